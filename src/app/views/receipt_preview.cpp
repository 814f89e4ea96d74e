/*
 * Draws an order's receipt on screen as it would be printed, with a sample order standing in when
 * none is set. A change of order, setting or printer dots leads to layOut(), which builds the
 * document in points and, for a printer with known dots, also a picture of those dots. resize()
 * then derives the implicit size, and paint() draws either the picture or the separate pages. A
 * change of zoom skips the layout, as only the scale differs. When the receipt cannot be built,
 * the document is empty and the error text is set, so sizes and page count are 0.
 */
#include "views/receipt_preview.h"

#include <algorithm>

#include <QPainter>

#include "errors.h"
#include "intake/url_service.h"
#include "models/server_label.h"
#include "receipt/preview_sample.h"
#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

// A point is 1/72 inch and an inch 25.4 mm, so a page 144 points wide measures 50.8 mm.
constexpr double millimetresPerPoint = 25.4 / 72.0;
} // namespace

// shownOrder() reads m_order here, so m_order must be declared before m_serverLabel in the class:
// members are initialised in that order.
ReceiptPreview::ReceiptPreview(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_serverLabel(UrlService().serverLabel(shownOrder().url.value_or(QString()))) {
    setOpaquePainting(false);
    layOut();
}

OrderModel ReceiptPreview::shownOrder() const {
    return m_order.canConvert<OrderModel>() ? m_order.value<OrderModel>() : PreviewSample::order();
}

double ReceiptPreview::pageWidthMm() const {
    // Tells the size of the first page only; 0 when there is no document.
    return m_document ? m_document->pages.front().format.width * millimetresPerPoint : 0;
}

double ReceiptPreview::pageHeightMm() const {
    return m_document ? m_document->pages.front().format.height * millimetresPerPoint : 0;
}

int ReceiptPreview::pageCount() const {
    return m_document ? static_cast<int>(m_document->pages.size()) : 0;
}

void ReceiptPreview::setPageFormat(const QString &format) {
    // Each setter changes a copy, so changeSetting() can compare it with the old setting and skip
    // the layout when nothing changed.
    PrinterSetting setting = m_setting;
    setting.pageFormat = format;
    changeSetting(setting);
}

void ReceiptPreview::setFontSize(double size) {
    PrinterSetting setting = m_setting;
    setting.fontSize = size;
    changeSetting(setting);
}

void ReceiptPreview::setFontBold(bool on) {
    PrinterSetting setting = m_setting;
    setting.fontBold = on;
    changeSetting(setting);
}

void ReceiptPreview::setShowUnderLine(bool on) {
    PrinterSetting setting = m_setting;
    setting.showUnderLine = on;
    changeSetting(setting);
}

void ReceiptPreview::setFitPageToReceipt(bool on) {
    PrinterSetting setting = m_setting;
    setting.fitPageToReceipt = on;
    changeSetting(setting);
}

void ReceiptPreview::setSetting(const PrinterSetting &setting) {
    changeSetting(setting);
}

void ReceiptPreview::setOrder(const QVariant &order) {
    if (order == m_order)
        return;
    m_order = order;
    // The label belongs to the order's server, so it is renewed before layOut() puts it on the
    // receipt.
    m_serverLabel = UrlService().serverLabel(shownOrder().url.value_or(QString()));
    emit orderChanged();
    layOut();
}

void ReceiptPreview::setPrinterDots(int dots) {
    // Anything below 0 becomes 0, which selects the plain page layout instead of the dot picture.
    dots = std::max(dots, 0);
    if (dots == m_printerDots)
        return;
    m_printerDots = dots;
    emit settingChanged();
    layOut();
}

void ReceiptPreview::setPixelsPerPoint(double pixels) {
    // Zero or less is ignored: the item would lose its size.
    if (pixels == m_pixelsPerPoint || pixels <= 0)
        return;
    m_pixelsPerPoint = pixels;
    emit pixelsPerPointChanged();
    resize();
    update();
}

void ReceiptPreview::changeSetting(const PrinterSetting &setting) {
    if (setting == m_setting)
        return;
    m_setting = setting;
    emit settingChanged();
    layOut();
}

void ReceiptPreview::layOut() {
    const OrderModel order = shownOrder();
    try {
        // Cleared first, because totalHeight() and paint() take any picture present as a sign of a
        // roll.
        m_picture = QImage();
        if (m_printerDots > 0) {
            m_document = m_raster.layOut(order, m_setting, m_serverLabel, m_printerDots);
            m_picture = m_raster.paint(*m_document, m_printerDots);
        } else {
            ReceiptLayout layout(m_setting);
            m_document = layout.layOut(order, m_serverLabel);
        }
        m_error.clear();
    } catch (const TarvoError &error) {
        // The same order would fail to print: say why instead of showing a receipt that never comes.
        m_document.reset();
        m_picture = QImage();
        m_error = QStringLiteral("This order's receipt cannot be built: ") + error.text();
    }
    resize();
    emit laidOut();
    update();
}

void ReceiptPreview::resize() {
    const double width = m_document ? m_document->pages.front().format.width : 0;
    setImplicitSize(width * m_pixelsPerPoint, totalHeight() * m_pixelsPerPoint);
}

double ReceiptPreview::totalHeight() const {
    if (!m_document)
        return 0;
    // The picture's height is scaled to points by the page width: 400 by 1000 dots on a page 200
    // points wide gives 500 points.
    if (!m_picture.isNull()) // a roll: the pages follow each other without a gap
        return m_picture.height() * m_document->pages.front().format.width / m_picture.width();
    // Gaps lie only between pages, so three pages have two.
    double height = pageGap * static_cast<double>(m_document->pages.size() - 1);
    for (const ReceiptPage &page : m_document->pages)
        height += page.format.height;
    return height;
}

void ReceiptPreview::paint(QPainter *painter) {
    if (!m_document)
        return;
    // The item may be stretched by its parent; the paper keeps its proportions and fills the width.
    const double pageWidth = m_document->pages.front().format.width;
    // Pixels per point from the actual width: 400 pixels for a 200-point page gives 2. Before the
    // item has a width, the requested zoom is used.
    const double scale = width() > 0 ? width() / pageWidth : m_pixelsPerPoint;
    if (!m_picture.isNull()) {
        // The printer's own dots, each a square of screen, not smoothed: what comes out of it.
        painter->drawImage(QRectF(0, 0, pageWidth * scale, totalHeight() * scale), m_picture);
        return;
    }
    double top = 0;
    for (const ReceiptPage &page : m_document->pages) {
        // The grey strip fills the gap above each page but the first; top already includes that
        // gap, hence the step back.
        if (top > 0)
            painter->fillRect(QRectF(0, (top - pageGap) * scale, pageWidth * scale, pageGap * scale),
                              QColor(0x9E, 0x9E, 0x9E));
        painter->save();
        // Each page is painted from its own origin; save and restore keep this shift, and whatever
        // the page painting sets, from adding up over the pages.
        painter->translate(0, top * scale);
        m_painter.paint(*painter, page, scale);
        painter->restore();
        top += page.format.height + pageGap;
    }
}

} // namespace tarvo
