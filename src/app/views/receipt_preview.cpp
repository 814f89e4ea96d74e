/*
 * Lays out the ticket one printer would make of an order and paints it in a Qt Quick item. Most
 * setters compare, store, signal and then run layOut(), which builds m_document and, for a printer
 * with a dot width, m_picture. The size, page and text getters and paint() only read those two
 * results. Changing pixelsPerPoint resizes and repaints without a new layout. An order that fails
 * to build leaves no document and a message in m_error.
 */
#include "views/receipt_preview.h"

#include <algorithm>

#include <QPainter>

#include "config/station_config.h"
#include "errors.h"
#include "models/server_label.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "receipt/preview_sample.h"
#include "storage/url_service.h"
#include "views/preview_paper.h"

namespace tarvo {
namespace {

// A point is 1/72 inch and an inch 25.4 mm, so a page 595 points wide is reported as about 210 mm.
constexpr double millimetresPerPoint = 25.4 / 72.0;

PrinterDefinition printingSectionPrinter() {
    // constFirst() needs a list that is not empty: a default StationConfig has to name at least
    // one printer.
    return StationConfig().printers().constFirst();
}

// The runs of one page as lines of text, top to bottom; runs of one line that touch are one word.
QStringList pageLines(const ReceiptPage &page) {
    QList<TextRun> runs = page.content.runs;
    // Runs share a line only when their tops are exactly equal. The sort is stable, so runs with
    // the same top and x keep their order in the document.
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun &a, const TextRun &b) {
        return a.top != b.top ? a.top < b.top : a.x < b.x;
    });
    QStringList lines;
    const TextRun *previous = nullptr;
    for (const TextRun &run : runs) {
        // A gap over half a point becomes a space. After a run at x 10 that is 20 wide, one at
        // 30.3 is joined to it, while one at 31 starts a new word.
        if (!previous || run.top != previous->top)
            lines.append(run.text());
        else
            lines.last() +=
                (run.x - (previous->x + previous->width) > 0.5 ? QStringLiteral(" ") : QString()) +
                run.text();
        previous = &run;
    }
    return lines;
}

} // namespace

// shownOrder() reads m_order, which is declared before m_serverLabel and so is already constructed
// here. It is still empty, so the first layout shows the sample.
ReceiptPreview::ReceiptPreview(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_serverLabel(UrlService().serverLabel(shownOrder().url.value_or(QString())))
    , m_printer(printingSectionPrinter()) {
    setOpaquePainting(false);
    layOut();
}

OrderModel ReceiptPreview::shownOrder() const {
    // A variant holding anything that does not convert to an OrderModel counts as no order.
    return m_order.canConvert<OrderModel>() ? m_order.value<OrderModel>() : PreviewSample::order();
}

double ReceiptPreview::pageWidthMm() const {
    // front() relies on a document having at least one page, here and wherever the width is taken.
    return m_document ? m_document->pages.front().format.width * millimetresPerPoint : 0;
}

double ReceiptPreview::pageHeightMm() const {
    return m_document ? m_document->pages.front().format.height * millimetresPerPoint : 0;
}

int ReceiptPreview::pageCount() const {
    return m_document ? static_cast<int>(m_document->pages.size()) : 0;
}

void ReceiptPreview::setPageFormat(const QString &format) {
    // The edit is made on a copy because changeSetting() compares it with m_setting; changed in
    // place, the two would be equal and no layout would follow.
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
    // The label depends on the order's url, so it is renewed before layOut() hands it to
    // ticketDocument.
    m_serverLabel = UrlService().serverLabel(shownOrder().url.value_or(QString()));
    emit orderChanged();
    layOut();
}

void ReceiptPreview::setPrinterDots(int dots) {
    // A negative count is taken as 0, a PDF page, before the comparison: -5 after 0 changes
    // nothing.
    dots = std::max(dots, 0);
    if (dots == m_printerDots)
        return;
    m_printerDots = dots;
    emit settingChanged();
    layOut();
}

void ReceiptPreview::setPrinter(const QVariant &printer) {
    const PrinterDefinition chosen = printer.canConvert<PrinterDefinition>()
                                         ? printer.value<PrinterDefinition>()
                                         : printingSectionPrinter();
    if (chosen == m_printer)
        return;
    m_printer = chosen;
    emit settingChanged();
    layOut();
}

void ReceiptPreview::setPrinters(const QVariant &printers) {
    // A variant without such a list gives an empty one, so the preview then knows of no other
    // printers.
    const QList<PrinterDefinition> all = printers.value<QList<PrinterDefinition>>();
    if (all == m_printers)
        return;
    m_printers = all;
    emit settingChanged();
    layOut();
}

QString ReceiptPreview::text() const {
    if (!m_document)
        return {};
    QStringList lines;
    for (const ReceiptPage &page : m_document->pages)
        lines += pageLines(page);
    return lines.join(QLatin1Char('\n'));
}

void ReceiptPreview::setPixelsPerPoint(double pixels) {
    // Zero or less is refused and the old scale stays. The document is measured in points, so a
    // new scale needs no new layout.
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
    // Cleared first because not every path below sets them again. For a PDF page the picture has
    // to stay null: paint() and totalHeight() tell a roll from separate pages by it.
    m_picture = QImage();
    m_nothingToPrint.clear();
    try {
        const std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, m_printer, m_printers);
        if (ticket) {
            // Laid out as printTicket lays it out, on the paper the printer is given.
            const PreviewPaper paper(m_printerDots, m_raster.fallback());
            m_document =
                ticketDocument(order, *ticket, m_printer.settingFrom(m_setting), paper, m_serverLabel);
            if (m_printerDots > 0)
                m_picture = m_raster.paint(*m_document, m_printerDots);
        } else {
            m_document.reset();
            m_nothingToPrint = QStringLiteral("%1 prints nothing of this order: it takes none of its items.")
                                   .arg(m_printer.name);
        }
        // Reached when nothing threw, also when the printer takes none of the items: that is told
        // in m_nothingToPrint and is no error.
        m_error.clear();
    } catch (const TarvoError &error) {
        // The same order would fail to print: say why instead of showing a ticket that never comes.
        m_document.reset();
        m_picture = QImage();
        m_error = (m_printer.kind == PrinterDefinition::Kind::Kitchen
                       ? QStringLiteral("This order's kitchen ticket cannot be built: ")
                       : QStringLiteral("This order's receipt cannot be built: ")) +
                  error.text();
    }
    // Sized before the signal, so that a handler of laidOut() already reads the new implicit size.
    resize();
    emit laidOut();
    update();
}

void ReceiptPreview::resize() {
    // The first page's width stands for all pages; without a document the item shrinks to nothing.
    const double width = m_document ? m_document->pages.front().format.width : 0;
    setImplicitSize(width * m_pixelsPerPoint, totalHeight() * m_pixelsPerPoint);
}

double ReceiptPreview::totalHeight() const {
    if (!m_document)
        return 0;
    if (!m_picture.isNull()) // a roll: the pages follow each other without a gap
        return m_picture.height() * m_document->pages.front().format.width / m_picture.width();
    // There is one gap fewer than there are pages: three pages of 800 points take 2 * 8 + 2400 =
    // 2416.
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
    // An item 300 pixels wide showing a page of 200 points paints at 1.5. Until the item has a
    // width, the asked scale is used.
    const double scale = width() > 0 ? width() / pageWidth : m_pixelsPerPoint;
    if (!m_picture.isNull()) {
        // The printer's own dots, each a square of screen, not smoothed: what comes out of it.
        painter->drawImage(QRectF(0, 0, pageWidth * scale, totalHeight() * scale), m_picture);
        return;
    }
    // Kept in points and scaled at each use. With pages 800 high the second starts at 808, and the
    // band fills 800 to 808 just above it; the first page, at 0, gets none.
    double top = 0;
    for (const ReceiptPage &page : m_document->pages) {
        if (top > 0)
            painter->fillRect(QRectF(0, (top - pageGap) * scale, pageWidth * scale, pageGap * scale),
                              QColor(0x9E, 0x9E, 0x9E));
        // Each page is moved from the item's own origin, so the shift is undone after it;
        // otherwise the offsets would add up.
        painter->save();
        painter->translate(0, top * scale);
        m_painter.paint(*painter, page, scale);
        painter->restore();
        top += page.format.height + pageGap;
    }
}

} // namespace tarvo
