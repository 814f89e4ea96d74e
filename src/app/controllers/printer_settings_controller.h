#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "models/order_model.h"
#include "models/settings_model.h"
#include "storage/settings_service.h"

namespace tarvo {

class DialogService;

/// The printer settings panel's state: loads the stored settings when the panel opens and writes
/// them with Save. Each panel makes its own; nothing survives between openings but the file.
class PrinterSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loaded)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loaded)
    Q_PROPERTY(QStringList pageFormats READ pageFormats CONSTANT)
    Q_PROPERTY(QVariantList fontSizes READ fontSizes CONSTANT)
    Q_PROPERTY(QVariantList copyCounts READ copyCounts CONSTANT)
    Q_PROPERTY(QString selectedPageFormat READ selectedPageFormat WRITE setSelectedPageFormat NOTIFY changed)
    Q_PROPERTY(double selectedFontSize READ selectedFontSize WRITE setSelectedFontSize NOTIFY changed)
    Q_PROPERTY(double selectedCopies READ selectedCopies WRITE setSelectedCopies NOTIFY changed)
    Q_PROPERTY(bool showUnderLine READ showUnderLine WRITE setShowUnderLine NOTIFY changed)
    Q_PROPERTY(bool fontBold READ fontBold WRITE setFontBold NOTIFY changed)
    Q_PROPERTY(bool fitPageToReceipt READ fitPageToReceipt WRITE setFitPageToReceipt NOTIFY changed)
    /// The order the preview shows: the selected one when the panel opened, else none (the sample).
    Q_PROPERTY(QVariant previewOrder READ previewOrder CONSTANT)
    /// Which order the preview shows, for its caption.
    Q_PROPERTY(QString previewTitle READ previewTitle CONSTANT)

public:
    /// Gives the order selected on the orders page, if any.
    using SelectedOrder = std::function<std::optional<OrderModel>()>;

    explicit PrinterSettingsController(QObject *parent = nullptr);
    PrinterSettingsController(SettingService settings, DialogService *dialogs, QObject *parent = nullptr,
                              const SelectedOrder &selectedOrder = {});

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    /// Why the stored settings could not be used, naming the file; empty when they could.
    [[nodiscard]] QString loadError() const { return m_loadError; }
    [[nodiscard]] QStringList pageFormats() const;
    [[nodiscard]] QVariantList fontSizes() const;
    [[nodiscard]] QVariantList copyCounts() const;
    [[nodiscard]] QString selectedPageFormat() const { return m_model.printerSetting.pageFormat; }
    [[nodiscard]] double selectedFontSize() const { return m_model.printerSetting.fontSize; }
    [[nodiscard]] double selectedCopies() const { return m_model.printerSetting.copies; }
    [[nodiscard]] bool showUnderLine() const { return m_model.printerSetting.showUnderLine; }
    [[nodiscard]] bool fontBold() const { return m_model.printerSetting.fontBold; }
    [[nodiscard]] bool fitPageToReceipt() const { return m_model.printerSetting.fitPageToReceipt; }
    [[nodiscard]] QVariant previewOrder() const;
    [[nodiscard]] QString previewTitle() const;
    [[nodiscard]] const SettingsModel &model() const { return m_model; }

    void setSelectedPageFormat(const QString &format);
    void setSelectedFontSize(double size);
    void setSelectedCopies(double copies);
    void setShowUnderLine(bool on);
    void setFontBold(bool on);
    void setFitPageToReceipt(bool on);

    /// Reads the stored settings. A file that cannot be used leaves the defaults on screen and says why.
    Q_INVOKABLE void showSavedData();
    /// Writes the settings; "Settings Saved" only once they are on disk, else the reason.
    Q_INVOKABLE void save();

    /// A number as the lists show it: shortest form with at least one decimal (10.0, 10.5).
    Q_INVOKABLE static QString numberText(double value);

signals:
    void loaded();
    void changed();

private:
    SettingService m_settings;
    DialogService *m_dialogs;
    SettingsModel m_model;
    bool m_isLoading = true;
    bool m_fileUnreadable = false;
    QString m_loadError;
    std::optional<OrderModel> m_previewOrder;
};

} // namespace tarvo
