/*
 * Edits the print settings as a copy in memory: the setters change that copy and announce it, and
 * only save() writes it to the file. The printer and the order for the preview are taken once at
 * construction and stay the same for the panel's life, while the settings can be read again with
 * showSavedData(). The test page uses the copy as it stands on screen and runs as a coroutine that
 * can outlive the panel, so it works on its own copies and looks for the panel again before
 * reporting.
 */
#include "controllers/printer_settings_controller.h"

#include <QFile>

#include "controllers/order_controller.h"
#include "errors.h"
#include "intake/url_service.h"
#include "models/decimal_text.h"
#include "painting/receipt_raster.h"
#include "printing/print_backend_factory.h"
#include "printing/printer_device.h"
#include "receipt/pdf_generator.h"
#include "receipt/preview_sample.h"
#include "services/dialog_service.h"
#include "station.h"
#include "storage/data_file.h"

namespace tarvo {

PrinterSettingsController::PrinterSettingsController(QObject *parent)
    : PrinterSettingsController(
          SettingService(), Station::instance().dialogs(), parent,
          [] {
              // Only an orders page that is already open has a selection; opening the settings must not
              // start polling.
              const OrderController *orders = Station::instance().existingOrderController();
              // No orders page and no selected order give the same empty result, and the preview
              // then falls back to the sample.
              return orders ? orders->selectedOrder() : std::nullopt;
          },
          printerOf(StationConfig::current())) {}

// `selectedOrder` is called once, here, so a later change of selection doesn't reach the preview.
// An empty function counts as no selection, and a default `printer` has no backend, which makes
// printerDots() 0 and headWidths() empty.
PrinterSettingsController::PrinterSettingsController(SettingService settings, DialogService *dialogs,
                                                     QObject *parent, const SelectedOrder &selectedOrder,
                                                     Printer printer)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_dialogs(dialogs)
    , m_previewOrder(selectedOrder ? selectedOrder() : std::nullopt)
    , m_printer(std::move(printer)) {
    // Loading happens inside the constructor, so isLoading() is already false when the caller gets
    // the object.
    showSavedData();
}

// Names the device before creating its backend, so that a failure can add its reason to the name.
// The result then has a null backend, which the other methods test for.
PrinterSettingsController::Printer PrinterSettingsController::printerOf(const StationConfig &config) {
    Printer printer;
    switch (config.printBackend) {
    case StationConfig::PrintBackendKind::EscPos:
        printer.device =
            QStringLiteral("Receipt printer ") + PrinterDevice::parse(config.printDevice).shown();
        break;
    case StationConfig::PrintBackendKind::Folder:
        printer.device = QStringLiteral("PDF files in a folder");
        break;
    case StationConfig::PrintBackendKind::Cups:
        printer.device = QStringLiteral("The computer's default printer");
        break;
    }
    try {
        printer.backend = PrintBackendFactory::create(config);
    } catch (const TarvoError &error) {
        printer.device += QStringLiteral(" (cannot be used: %1)").arg(error.text());
    }
    return printer;
}

// Asks the backend with the settings on screen, so the answer can change with every edit. A
// backend that gives no painted page format counts as 0 dots.
int PrinterSettingsController::printerDots() const {
    if (!m_printer.backend)
        return 0;
    const std::optional<PageFormat> painted = m_printer.backend->paintedPageFormat(m_model.printerSetting);
    return painted ? ReceiptRaster::widthDotsOf(*painted) : 0;
}

QVariantList PrinterSettingsController::headWidths() const {
    if (printerDots() == 0)
        return {};
    // 80 mm, 72 mm (some 80 mm printers) and 58 mm rolls.
    return {576, 512, 384};
}

// Compares with the stored head width, not with printerDots(), which is what the backend makes of
// it. With 576 stored, 576 again does nothing, while 512 is stored and announced. Without a dot
// width the call is ignored.
void PrinterSettingsController::setPrinterDots(int dots) {
    if (dots == m_model.printerSetting.headDots || printerDots() == 0)
        return;
    m_model.printerSetting.headDots = dots;
    emit changed();
}

void PrinterSettingsController::printTestPage() {
    if (m_testPagePrinting)
        return;
    if (!m_printer.backend) {
        m_dialogs->showErrorDialog(QStringLiteral("Test page not printed: no printer can be used. ") +
                                   m_printer.device);
        return;
    }
    // Must come before the task starts: a QCoro task runs at once up to its first suspension and
    // may even finish within the call, so setting the flag afterwards could leave it on for good.
    setTestPagePrinting(true);
    // A copy, so that the single page below doesn't change the number of copies chosen in the
    // panel.
    PrinterSetting setting = m_model.printerSetting;
    setting.copies = 1; // one page tells whether the printer prints
    printTestPageTask(this, m_printer.backend, setting, m_printer.device);
}

// Static and with parameters by value, because the coroutine frame then owns all it needs: the
// shared pointer keeps the backend alive, and the QPointer turns null when the panel is destroyed.
QCoro::Task<> PrinterSettingsController::printTestPageTask(QPointer<PrinterSettingsController> self,
                                                           std::shared_ptr<PrintBackend> backend,
                                                           PrinterSetting setting, QString device) {
    QString failure;
    try {
        const OrderModel sample = PreviewSample::order();
        const QString label = UrlService().serverLabel(sample.url.value_or(QString()));
        co_await generatePDF(sample, backend, setting, label);
    } catch (const std::exception &error) {
        // Only kept as text here, since the panel may be gone and has to be checked before
        // anything is shown.
        failure = QString::fromUtf8(error.what());
    }
    // The panel may have been closed while the page printed.
    if (!self)
        co_return;
    self->setTestPagePrinting(false);
    if (failure.isEmpty())
        self->m_dialogs->showSuccess(QStringLiteral("Test page printed"));
    else
        self->m_dialogs->showErrorDialog(
            QStringLiteral("Test page not printed (%1): %2").arg(device, failure));
}

void PrinterSettingsController::setTestPagePrinting(bool on) {
    if (on == m_testPagePrinting)
        return;
    m_testPagePrinting = on;
    emit testPagePrintingChanged();
}

// Without an order this is an invalid QVariant, which QML sees as undefined.
QVariant PrinterSettingsController::previewOrder() const {
    return m_previewOrder ? QVariant::fromValue(*m_previewOrder) : QVariant();
}

QString PrinterSettingsController::previewTitle() const {
    if (!m_previewOrder)
        return QStringLiteral("Sample receipt");
    return QStringLiteral("Receipt of order ") + m_previewOrder->order_id.value_or(QString());
}

// The settings hold the page format as one of these texts, not as an index, so a reworded entry no
// longer equals a format chosen earlier.
QStringList PrinterSettingsController::pageFormats() const {
    return {QStringLiteral("Page size 80mm"), QStringLiteral("Page size 52mm")};
}

QVariantList PrinterSettingsController::fontSizes() const {
    return {8.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 18.0};
}

QVariantList PrinterSettingsController::copyCounts() const {
    return {1.0, 2.0, 3.0};
}

// Replaces whatever is on screen, unsaved edits included. Success also clears an earlier load
// error.
void PrinterSettingsController::showSavedData() {
    try {
        m_model = m_settings.get();
        m_fileUnreadable = false;
        m_loadError.clear();
    } catch (const TarvoError &error) {
        // The panel offers the defaults instead of waiting for ever; the bad file is kept aside
        // when Save replaces it.
        m_model = SettingsModel{};
        // Tells save() to put the unusable file aside before writing.
        m_fileUnreadable = true;
        m_loadError = QStringLiteral("The print settings in %1 cannot be used (%2). The defaults are shown; "
                                     "Save keeps the old file as settings.json.bad.")
                          .arg(m_settings.path(), error.text());
    }
    m_isLoading = false;
    emit loaded();
    emit changed();
}

void PrinterSettingsController::save() {
    try {
        // Done before the write, which would otherwise replace the unusable file. If putting it
        // aside throws, nothing is written and the flag stays set for the next Save. The file may
        // also have vanished since it was read, hence the check that it exists.
        if (m_fileUnreadable && QFile::exists(m_settings.path()))
            DataFile::keepAside(m_settings.path());
        m_settings.saveOrThrow(m_model);
        // Reached only after a successful write, so a failed one leaves the load error on screen.
        m_fileUnreadable = false;
        m_loadError.clear();
        emit loaded();
        m_dialogs->showSuccess(QStringLiteral("Settings Saved"));
    } catch (const TarvoError &error) {
        m_dialogs->showErrorDialog(QStringLiteral("Settings not saved: ") + error.text());
    }
}

QString PrinterSettingsController::numberText(double value) {
    return DecimalText::shortest(value);
}

// Like the setters below, returns early on an equal value so that a view writing back what it just
// read sets off no further signal. `changed` is shared by all the settings, so one edit makes
// bound views read printerDots again too.
void PrinterSettingsController::setSelectedPageFormat(const QString &format) {
    if (format == m_model.printerSetting.pageFormat)
        return;
    m_model.printerSetting.pageFormat = format;
    emit changed();
}

void PrinterSettingsController::setSelectedFontSize(double size) {
    if (size == m_model.printerSetting.fontSize)
        return;
    m_model.printerSetting.fontSize = size;
    emit changed();
}

// Takes the count as given, without consulting copyCounts(). The test page ignores it and prints
// one.
void PrinterSettingsController::setSelectedCopies(double copies) {
    if (copies == m_model.printerSetting.copies)
        return;
    m_model.printerSetting.copies = copies;
    emit changed();
}

void PrinterSettingsController::setShowUnderLine(bool on) {
    if (on == m_model.printerSetting.showUnderLine)
        return;
    m_model.printerSetting.showUnderLine = on;
    emit changed();
}

void PrinterSettingsController::setFitPageToReceipt(bool on) {
    if (on == m_model.printerSetting.fitPageToReceipt)
        return;
    m_model.printerSetting.fitPageToReceipt = on;
    emit changed();
}

void PrinterSettingsController::setFontBold(bool on) {
    if (on == m_model.printerSetting.fontBold)
        return;
    m_model.printerSetting.fontBold = on;
    emit changed();
}

} // namespace tarvo
