/*
 * Backs a print settings panel: it holds an editable copy of the saved settings, a list of the
 * station's printers with one of them chosen, and an order for the preview. Construction builds
 * the printer entries, takes the preview order and loads the settings. The setters then change the
 * copy in memory and emit changed(), and nothing is stored until save(). A test page is printed
 * with the settings as they stand in the panel, saved or not, by a coroutine that can outlive the
 * panel. A settings file or printer that cannot be used is reported as text, so the panel still
 * opens.
 */
#include "controllers/printer_settings_controller.h"

#include <QFile>

#include "controllers/order_controller.h"
#include "errors.h"
#include "models/decimal_text.h"
#include "models/printer_device.h"
#include "painting/receipt_raster.h"
#include "printing/print_backend_factory.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "receipt/preview_sample.h"
#include "services/dialog_service.h"
#include "station.h"
#include "storage/url_service.h"
#include "system/data_file.h"

namespace tarvo {

PrinterSettingsController::PrinterSettingsController(QObject *parent)
    : PrinterSettingsController(
          SettingService(), Station::instance().dialogs(), parent,
          [] {
              // Only an orders page that is already open has a selection; opening the settings must not
              // start polling.
              const OrderController *orders = Station::instance().existingOrderController();
              return orders ? orders->selectedOrder() : std::nullopt;
          },
          printersOf(StationConfig::current())) {}

// Calls `selectedOrder` once, here, so the preview keeps that order even if the operator selects
// another while the panel is open. An empty printer list is replaced by a single default entry, so
// index 0 exists for the methods that use the chosen printer.
PrinterSettingsController::PrinterSettingsController(SettingService settings, DialogService *dialogs,
                                                     QObject *parent, const SelectedOrder &selectedOrder,
                                                     QList<Printer> printers)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_dialogs(dialogs)
    , m_previewOrder(selectedOrder ? selectedOrder() : std::nullopt)
    , m_printers(printers.isEmpty() ? QList<Printer>{Printer{}} : std::move(printers)) {
    // Nobody outside can have connected yet, so the signals emitted in this call reach no view; a
    // view has to read the initial state itself.
    showSavedData();
}

// Describes the first configured printer. The configuration must list at least one, as
// constFirst() may not be called on an empty list.
PrinterSettingsController::Printer PrinterSettingsController::printerOf(const StationConfig &config) {
    return printerOf(config.printers().constFirst(), config);
}

// Pairs a definition with the text shown for it and the backend that prints to it. The text is set
// before the backend is created, so a failure can be appended to it and still say which printer is
// meant.
PrinterSettingsController::Printer PrinterSettingsController::printerOf(const PrinterDefinition &definition,
                                                                        const StationConfig &config) {
    Printer printer{nullptr, {}, definition};
    switch (definition.backend) {
    case StationConfig::PrintBackendKind::EscPos:
        printer.device = QStringLiteral("Receipt printer ") + PrinterDevice::parse(definition.device).shown();
        break;
    case StationConfig::PrintBackendKind::Folder:
        printer.device = QStringLiteral("PDF files in a folder");
        break;
    case StationConfig::PrintBackendKind::Cups:
        printer.device = definition.queue.isEmpty() ? QStringLiteral("The computer's default printer")
                                                    : QStringLiteral("The printer ") + definition.queue;
        break;
    }
    // A printer whose backend cannot be created stays in the list without one, and the reason
    // becomes part of its device text. printerDots() and printTestPage() test for the missing
    // backend before using it.
    try {
        printer.backend = PrintBackendFactory::create(definition, config);
    } catch (const TarvoError &error) {
        printer.device += QStringLiteral(" (cannot be used: %1)").arg(error.text());
    }
    return printer;
}

QList<PrinterSettingsController::Printer> PrinterSettingsController::printersOf(const StationConfig &config) {
    QList<PrinterDefinition> definitions = config.printers();
    // Receipt printers come first, so the panel starts on one if there is any. The partition must
    // be stable to keep the configured order within both groups: kitchen A, receipt B, kitchen C,
    // receipt D become B, D, A, C.
    std::stable_partition(definitions.begin(), definitions.end(), [](const PrinterDefinition &printer) {
        return printer.kind == PrinterDefinition::Kind::Receipt;
    });
    QList<Printer> printers;
    for (const PrinterDefinition &definition : definitions)
        printers.append(printerOf(definition, config));
    return printers;
}

QStringList PrinterSettingsController::printerNames() const {
    QStringList names;
    for (const Printer &printer : m_printers)
        names.append(printer.definition.name);
    return names;
}

QList<PrinterDefinition> PrinterSettingsController::definitions() const {
    QList<PrinterDefinition> all;
    for (const Printer &printer : m_printers)
        all.append(printer.definition);
    return all;
}

QVariant PrinterSettingsController::previewPrinters() const {
    return QVariant::fromValue(definitions());
}

bool PrinterSettingsController::kitchenTicket() const {
    return chosen().definition.kind == PrinterDefinition::Kind::Kitchen;
}

// Ignores an index outside the list, which keeps the chosen entry valid. The index is stored
// before the signals, so that their receivers read the new printer.
void PrinterSettingsController::setPrinterIndex(int index) {
    if (index == m_printerIndex || index < 0 || index >= m_printers.size())
        return;
    m_printerIndex = index;
    emit printerChanged();
    emit changed(); // the dots across are the new printer's
}

// The dots across of the page the chosen printer would get with the panel's current settings. It
// is 0 when the printer has no backend or its backend names no painted page format, and
// headWidths() then offers no choice.
int PrinterSettingsController::printerDots() const {
    if (!chosen().backend)
        return 0;
    const std::optional<PageFormat> painted =
        chosen().backend->paintedPageFormat(chosen().definition.settingFrom(m_model.printerSetting));
    return painted ? ReceiptRaster::widthDotsOf(*painted) : 0;
}

QVariantList PrinterSettingsController::headWidths() const {
    // A kitchen ticket is painted for its printer's own width, whatever the panel chooses.
    if (printerDots() == 0 || kitchenTicket())
        return {};
    // 80 mm, 72 mm (some 80 mm printers) and 58 mm rolls.
    return {576, 512, 384};
}

// The width belongs to the one setting shared by the listed printers, not to the chosen printer.
// It is refused whenever headWidths() is empty, that is, where the choice would have no effect.
void PrinterSettingsController::setPrinterDots(int dots) {
    if (dots == m_model.printerSetting.headDots || headWidths().isEmpty())
        return;
    m_model.printerSetting.headDots = dots;
    emit changed();
}

void PrinterSettingsController::printTestPage() {
    if (m_testPagePrinting)
        return;
    // The device text already carries the reason the backend could not be created, so the message
    // tells the operator why.
    if (!chosen().backend) {
        m_dialogs->showErrorDialog(QStringLiteral("Test page not printed: no printer can be used. ") +
                                   chosen().device);
        return;
    }
    // Must be set before the task starts: a QCoro task runs at once up to its first suspension, so
    // it may finish and clear the flag before the call returns.
    setTestPagePrinting(true);
    PrinterSetting setting = m_model.printerSetting;
    setting.copies = 1; // one page tells whether the printer prints
    printTestPageTask(this, chosen(), setting, definitions(), m_printers.size() > 1);
}

// Works on its own copies of the printer, setting and definitions, because the panel may be gone
// before printing ends. `self` becomes null in that case and must not be used before the check
// below.
QCoro::Task<> PrinterSettingsController::printTestPageTask(QPointer<PrinterSettingsController> self,
                                                           Printer printer, PrinterSetting setting,
                                                           QList<PrinterDefinition> printers, bool named) {
    QString failure;
    try {
        const OrderModel sample = PreviewSample::order();
        // The sample order goes through the same routing by printer. A printer that takes none of
        // its items gets no ticket, which is turned into an error here so that it is reported like
        // a failed print.
        std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(sample, printer.definition, printers);
        if (!ticket)
            throw FormatError(
                QStringLiteral("%1 takes none of the sample order's items").arg(printer.definition.name));
        PrinterTicket page = std::move(*ticket);
        // The ticket's printer has a copy count besides the one in the setting, which the caller
        // already set to 1.
        page.printer.copies = 1;
        const QString label = UrlService().serverLabel(sample.url.value_or(QString()));
        co_await printTicket(sample, page, printer.backend, setting, label);
    } catch (const std::exception &error) {
        // The caller drops the task, so an exception leaving it would be reported to nobody and
        // would leave the printing flag set, blocking further test pages.
        failure = QString::fromUtf8(error.what());
    }
    // The panel may have been closed while the page printed.
    if (!self)
        co_return;
    self->setTestPagePrinting(false);
    // The printer is named only if there are several: " on Bar" for a printer called Bar, nothing
    // for a single one.
    const QString on = named ? QStringLiteral(" on ") + printer.definition.name : QString();
    if (failure.isEmpty())
        self->m_dialogs->showSuccess(QStringLiteral("Test page printed") + on);
    else
        self->m_dialogs->showErrorDialog(
            QStringLiteral("Test page not printed%1 (%2): %3").arg(on, printer.device, failure));
}

void PrinterSettingsController::setTestPagePrinting(bool on) {
    if (on == m_testPagePrinting)
        return;
    m_testPagePrinting = on;
    emit testPagePrintingChanged();
}

// An invalid QVariant means that no order was selected, in which case previewTitle() speaks of the
// sample.
QVariant PrinterSettingsController::previewOrder() const {
    return m_previewOrder ? QVariant::fromValue(*m_previewOrder) : QVariant();
}

QString PrinterSettingsController::previewTitle() const {
    const bool kitchen = kitchenTicket();
    if (!m_previewOrder)
        return kitchen ? QStringLiteral("Kitchen ticket of the sample order")
                       : QStringLiteral("Sample receipt");
    return (kitchen ? QStringLiteral("Kitchen ticket of order ") : QStringLiteral("Receipt of order ")) +
           m_previewOrder->order_id.value_or(QString());
}

QStringList PrinterSettingsController::pageFormats() const {
    return {QStringLiteral("Page size 80mm"), QStringLiteral("Page size 52mm")};
}

// Given as doubles, the type setSelectedFontSize() takes and compares.
QVariantList PrinterSettingsController::fontSizes() const {
    return {8.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 18.0};
}

QVariantList PrinterSettingsController::copyCounts() const {
    return {1.0, 2.0, 3.0};
}

// Replaces the whole model, dropping unsaved changes. Loading ends on failure too, with the
// defaults in the model and the reason in the load error.
void PrinterSettingsController::showSavedData() {
    try {
        m_model = m_settings.get();
        m_fileUnreadable = false;
        m_loadError.clear();
    } catch (const TarvoError &error) {
        // The panel offers the defaults instead of waiting for ever; the bad file is kept aside
        // when Save replaces it.
        m_model = SettingsModel{};
        // Tells save() that the file on disk holds something that could not be read and has to be
        // kept aside first.
        m_fileUnreadable = true;
        m_loadError = QStringLiteral("The print settings in %1 cannot be used (%2). The defaults are shown; "
                                     "Save keeps the old file as settings.json.bad.")
                          .arg(m_settings.path(), error.text());
    }
    m_isLoading = false;
    emit loaded();
    emit changed();
}

// The unreadable file is kept aside before the new one is written, as writing first would lose it.
// The existence check covers a file that is gone by now, with nothing left to keep. If either step
// throws, the flag and the load error stay, so the next attempt starts from the same state.
void PrinterSettingsController::save() {
    try {
        if (m_fileUnreadable && QFile::exists(m_settings.path()))
            DataFile::keepAside(m_settings.path());
        m_settings.saveOrThrow(m_model);
        m_fileUnreadable = false;
        m_loadError.clear();
        // Emitted again so that views drop the load error cleared just above.
        emit loaded();
        m_dialogs->showSuccess(QStringLiteral("Settings Saved"));
    } catch (const TarvoError &error) {
        m_dialogs->showErrorDialog(QStringLiteral("Settings not saved: ") + error.text());
    }
}

QString PrinterSettingsController::numberText(double value) {
    return DecimalText::shortest(value);
}

// Like the setters below, does nothing for an unchanged value, so a control that writes back what
// it was just given starts no loop of changed() signals.
void PrinterSettingsController::setSelectedPageFormat(const QString &format) {
    if (format == m_model.printerSetting.pageFormat)
        return;
    m_model.printerSetting.pageFormat = format;
    emit changed();
}

void PrinterSettingsController::setSelectedFontSize(double size) {
    // Exact comparison is enough here: the offered sizes are whole numbers, which a double holds
    // exactly.
    if (size == m_model.printerSetting.fontSize)
        return;
    m_model.printerSetting.fontSize = size;
    emit changed();
}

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
