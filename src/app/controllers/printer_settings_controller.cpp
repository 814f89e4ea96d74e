#include "controllers/printer_settings_controller.h"

#include <QFile>

#include "controllers/order_controller.h"
#include "errors.h"
#include "models/decimal_text.h"
#include "services/dialog_service.h"
#include "station.h"
#include "storage/data_file.h"

namespace tarvo {

PrinterSettingsController::PrinterSettingsController(QObject *parent)
    : PrinterSettingsController(SettingService(), Station::instance().dialogs(), parent, [] {
        // Only an orders page that is already open has a selection; opening the settings must not
        // start polling.
        const OrderController *orders = Station::instance().existingOrderController();
        return orders ? orders->selectedOrder() : std::nullopt;
    }) {}

PrinterSettingsController::PrinterSettingsController(SettingService settings, DialogService *dialogs,
                                                     QObject *parent, const SelectedOrder &selectedOrder)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_dialogs(dialogs)
    , m_previewOrder(selectedOrder ? selectedOrder() : std::nullopt) {
    showSavedData();
}

QVariant PrinterSettingsController::previewOrder() const {
    return m_previewOrder ? QVariant::fromValue(*m_previewOrder) : QVariant();
}

QString PrinterSettingsController::previewTitle() const {
    if (!m_previewOrder)
        return QStringLiteral("Sample receipt");
    return QStringLiteral("Receipt of order ") + m_previewOrder->order_id.value_or(QString());
}

QStringList PrinterSettingsController::pageFormats() const {
    return {QStringLiteral("Page size 80mm"), QStringLiteral("Page size 52mm")};
}

QVariantList PrinterSettingsController::fontSizes() const {
    return {8.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 18.0};
}

QVariantList PrinterSettingsController::copyCounts() const {
    return {1.0, 2.0, 3.0};
}

void PrinterSettingsController::showSavedData() {
    try {
        m_model = m_settings.get();
        m_fileUnreadable = false;
        m_loadError.clear();
    } catch (const TarvoError &error) {
        // The panel offers the defaults instead of waiting for ever; the bad file is kept aside
        // when Save replaces it.
        m_model = SettingsModel{};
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
        if (m_fileUnreadable && QFile::exists(m_settings.path()))
            DataFile::keepAside(m_settings.path());
        m_settings.saveOrThrow(m_model);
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
