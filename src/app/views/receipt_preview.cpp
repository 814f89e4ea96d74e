#include "views/receipt_preview.h"

#include <QPainter>

#include "errors.h"
#include "receipt/preview_sample.h"
#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

constexpr double millimetresPerPoint = 25.4 / 72.0;

} // namespace

ReceiptPreview::ReceiptPreview(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setOpaquePainting(false);
    layOut();
}

double ReceiptPreview::pageWidthMm() const {
    return m_page ? m_page->format.width * millimetresPerPoint : 0;
}

double ReceiptPreview::pageHeightMm() const {
    return m_page ? m_page->format.height * millimetresPerPoint : 0;
}

void ReceiptPreview::setPageFormat(const QString &format) {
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
    emit orderChanged();
    layOut();
}

void ReceiptPreview::setPixelsPerPoint(double pixels) {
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
    const OrderModel order =
        m_order.canConvert<OrderModel>() ? m_order.value<OrderModel>() : PreviewSample::order();
    try {
        ReceiptLayout layout(m_setting);
        m_page = layout.layOut(order);
        m_error.clear();
    } catch (const TarvoError &error) {
        // The same order would fail to print: say why instead of showing a receipt that never comes.
        m_page.reset();
        m_error = QStringLiteral("This order's receipt cannot be built: ") + error.text();
    }
    resize();
    emit laidOut();
    update();
}

void ReceiptPreview::resize() {
    const double width = m_page ? m_page->format.width : 0;
    const double height = m_page ? m_page->format.height : 0;
    setImplicitSize(width * m_pixelsPerPoint, height * m_pixelsPerPoint);
}

void ReceiptPreview::paint(QPainter *painter) {
    if (!m_page)
        return;
    // The item may be stretched by its parent; the paper keeps its proportions and fills the width.
    const double scale = width() > 0 ? width() / m_page->format.width : m_pixelsPerPoint;
    m_painter.paint(*painter, *m_page, scale);
}

} // namespace tarvo
