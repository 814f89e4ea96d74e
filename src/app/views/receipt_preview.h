#pragma once

#include <optional>

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "models/order_model.h"
#include "models/printer_definition.h"
#include "models/printer_setting.h"
#include "painting/receipt_painter.h"
#include "painting/receipt_raster.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// A printer's ticket as it will print: the same layout the PDF is written from, painted on screen at
/// the page's true proportions, its pages one under the other with a grey band between them. A
/// customer receipt is laid out with the printer panel's settings, a kitchen ticket for its
/// printer's paper with only the items that printer takes. Lays out again whenever a setting, the
/// printer or the order changes.
class ReceiptPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pageFormat READ pageFormat WRITE setPageFormat NOTIFY settingChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY settingChanged)
    Q_PROPERTY(bool fontBold READ fontBold WRITE setFontBold NOTIFY settingChanged)
    Q_PROPERTY(bool showUnderLine READ showUnderLine WRITE setShowUnderLine NOTIFY settingChanged)
    Q_PROPERTY(bool fitPageToReceipt READ fitPageToReceipt WRITE setFitPageToReceipt NOTIFY settingChanged)
    /// The order to show (an OrderModel); the built-in sample when it holds none.
    Q_PROPERTY(QVariant order READ order WRITE setOrder NOTIFY orderChanged)
    /// The dots across of a receipt printer that prints pictures (ESC/POS); 0 for a PDF printer. With
    /// dots the preview is the very picture that printer prints, laid out for its width on one long
    /// page.
    Q_PROPERTY(int printerDots READ printerDots WRITE setPrinterDots NOTIFY settingChanged)
    /// The printer whose ticket is shown (a PrinterDefinition); none: the one customer receipt
    /// printer of an installation that names no printers.
    Q_PROPERTY(QVariant printer READ printer WRITE setPrinter NOTIFY settingChanged)
    /// Every printer of the installation (a QList<PrinterDefinition>): a kitchen ticket names the
    /// others that take part of the order ("also at: Bar").
    Q_PROPERTY(QVariant printers READ printers WRITE setPrinters NOTIFY settingChanged)
    /// Screen pixels for one point of paper.
    Q_PROPERTY(double pixelsPerPoint READ pixelsPerPoint WRITE setPixelsPerPoint NOTIFY pixelsPerPointChanged)
    Q_PROPERTY(double pageWidthMm READ pageWidthMm NOTIFY laidOut)
    /// The first page's height; every page has it unless the page fits the receipt.
    Q_PROPERTY(double pageHeightMm READ pageHeightMm NOTIFY laidOut)
    /// How many pages the receipt takes: more than one when it is longer than a page.
    Q_PROPERTY(int pageCount READ pageCount NOTIFY laidOut)
    /// Why the order's receipt cannot be built; empty when it can.
    Q_PROPERTY(QString error READ error NOTIFY laidOut)
    /// Why the printer prints nothing of the order (it takes none of its items); empty when it
    /// prints a ticket.
    Q_PROPERTY(QString nothingToPrint READ nothingToPrint NOTIFY laidOut)
    /// The words painted, a line of the ticket a line of text, for a screen reader.
    Q_PROPERTY(QString text READ text NOTIFY laidOut)

public:
    explicit ReceiptPreview(QQuickItem *parent = nullptr);

    [[nodiscard]] QString pageFormat() const { return m_setting.pageFormat; }
    [[nodiscard]] double fontSize() const { return m_setting.fontSize; }
    [[nodiscard]] bool fontBold() const { return m_setting.fontBold; }
    [[nodiscard]] bool showUnderLine() const { return m_setting.showUnderLine; }
    [[nodiscard]] bool fitPageToReceipt() const { return m_setting.fitPageToReceipt; }
    [[nodiscard]] QVariant order() const { return m_order; }
    [[nodiscard]] int printerDots() const { return m_printerDots; }
    [[nodiscard]] double pixelsPerPoint() const { return m_pixelsPerPoint; }
    [[nodiscard]] double pageWidthMm() const;
    [[nodiscard]] double pageHeightMm() const;
    [[nodiscard]] int pageCount() const;
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString nothingToPrint() const { return m_nothingToPrint; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] QVariant printer() const { return QVariant::fromValue(m_printer); }
    [[nodiscard]] QVariant printers() const { return QVariant::fromValue(m_printers); }

    void setPageFormat(const QString &format);
    void setFontSize(double size);
    void setFontBold(bool on);
    void setShowUnderLine(bool on);
    void setFitPageToReceipt(bool on);
    void setOrder(const QVariant &order);
    void setPrinterDots(int dots);
    void setPixelsPerPoint(double pixels);
    void setPrinter(const QVariant &printer);
    void setPrinters(const QVariant &printers);

    /// Everything at once, as the print settings hold it.
    void setSetting(const PrinterSetting &setting);
    [[nodiscard]] const PrinterSetting &setting() const { return m_setting; }

    void paint(QPainter *painter) override;

    /// Points of grey between two pages.
    static constexpr double pageGap = 8.0;

signals:
    void settingChanged();
    void orderChanged();
    void pixelsPerPointChanged();
    void laidOut();

private:
    void changeSetting(const PrinterSetting &setting);
    void layOut();
    [[nodiscard]] ReceiptDocument ticketOf(const OrderModel &order);
    /// The order given, or the built-in sample.
    [[nodiscard]] OrderModel shownOrder() const;
    void resize();
    [[nodiscard]] double totalHeight() const;

    PrinterSetting m_setting;
    QVariant m_order;
    double m_pixelsPerPoint = 1.5;
    QString m_serverLabel;
    std::optional<ReceiptDocument> m_document;
    QString m_error;
    QString m_nothingToPrint;
    PrinterDefinition m_printer;
    QList<PrinterDefinition> m_printers;
    ReceiptPainter m_painter;
    int m_printerDots = 0;
    ReceiptRaster m_raster;
    QImage m_picture; ///< what the receipt printer prints; null for a PDF printer
};

} // namespace tarvo
