#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "config/station_config.h"
#include "models/order_model.h"
#include "models/settings_model.h"
#include "printing/print_backend.h"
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
    /// Where receipts go, as the installation settings name it.
    Q_PROPERTY(QString printerDevice READ printerDevice CONSTANT)
    /// The dots across the receipt printer prints with the chosen settings; 0 for a PDF printer.
    /// Setting it chooses the printer head's width.
    Q_PROPERTY(int printerDots READ printerDots WRITE setPrinterDots NOTIFY changed)
    /// The head widths a receipt printer driven directly may have, in dots; none for a PDF printer.
    Q_PROPERTY(QVariantList headWidths READ headWidths CONSTANT)
    /// A test page is on its way: the button waits for it.
    Q_PROPERTY(bool testPagePrinting READ testPagePrinting NOTIFY testPagePrintingChanged)

public:
    /// Gives the order selected on the orders page, if any.
    using SelectedOrder = std::function<std::optional<OrderModel>()>;
    /// The printer receipts go to, and how the panel names it.
    struct Printer {
        std::shared_ptr<PrintBackend> backend;
        QString device;
    };

    explicit PrinterSettingsController(QObject *parent = nullptr);
    PrinterSettingsController(SettingService settings, DialogService *dialogs, QObject *parent = nullptr,
                              const SelectedOrder &selectedOrder = {}, Printer printer = {});

    /// The printer the installation settings choose.
    [[nodiscard]] static Printer printerOf(const StationConfig &config);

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
    [[nodiscard]] QString printerDevice() const { return m_printer.device; }
    [[nodiscard]] int printerDots() const;
    [[nodiscard]] QVariantList headWidths() const;
    [[nodiscard]] bool testPagePrinting() const { return m_testPagePrinting; }

    void setSelectedPageFormat(const QString &format);
    void setSelectedFontSize(double size);
    void setSelectedCopies(double copies);
    void setShowUnderLine(bool on);
    void setFontBold(bool on);
    void setFitPageToReceipt(bool on);
    void setPrinterDots(int dots);

    /// Reads the stored settings. A file that cannot be used leaves the defaults on screen and says why.
    Q_INVOKABLE void showSavedData();
    /// Writes the settings; "Settings Saved" only once they are on disk, else the reason.
    Q_INVOKABLE void save();

    /// Prints the sample receipt with the settings on screen, saved or not, on the printer receipts
    /// go to; says when it printed, or why not. Nothing is journaled or registered.
    Q_INVOKABLE void printTestPage();

    /// A number as the lists show it: shortest form with at least one decimal (10.0, 10.5).
    Q_INVOKABLE static QString numberText(double value);

signals:
    void loaded();
    void changed();
    void testPagePrintingChanged();

private:
    SettingService m_settings;
    DialogService *m_dialogs;
    SettingsModel m_model;
    bool m_isLoading = true;
    bool m_fileUnreadable = false;
    QString m_loadError;
    std::optional<OrderModel> m_previewOrder;
    Printer m_printer;
    bool m_testPagePrinting = false;

    static QCoro::Task<> printTestPageTask(QPointer<PrinterSettingsController> self,
                                           std::shared_ptr<PrintBackend> backend, PrinterSetting setting,
                                           QString device);
    void setTestPagePrinting(bool on);
};

} // namespace tarvo
