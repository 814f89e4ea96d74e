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
#include "models/printer_definition.h"
#include "models/settings_model.h"
#include "printing/print_backend.h"
#include "storage/settings_service.h"

namespace tarvo {

class DialogService;

/// The printer settings panel's state: loads the stored settings when the panel opens and writes
/// them with Save, and offers each printer of the installation for its preview and test page. Each
/// panel makes its own; nothing survives between openings but the file.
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
    /// Which ticket of which order the preview shows, for its caption.
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY printerChanged)
    /// The installation's printers by name, the customer receipt printers first; one ("Receipt")
    /// when it names none.
    Q_PROPERTY(QStringList printerNames READ printerNames CONSTANT)
    /// Which of printerNames the preview and the test page are for.
    Q_PROPERTY(int printerIndex READ printerIndex WRITE setPrinterIndex NOTIFY printerChanged)
    /// The chosen printer (a PrinterDefinition), for the preview.
    Q_PROPERTY(QVariant previewPrinter READ previewPrinter NOTIFY printerChanged)
    /// Every printer (a QList<PrinterDefinition>), for what a kitchen ticket says of the others.
    Q_PROPERTY(QVariant previewPrinters READ previewPrinters CONSTANT)
    /// The chosen printer prints kitchen tickets, which take none of the panel's choices.
    Q_PROPERTY(bool kitchenTicket READ kitchenTicket NOTIFY printerChanged)
    /// Where the chosen printer prints, as the installation settings name it.
    Q_PROPERTY(QString printerDevice READ printerDevice NOTIFY printerChanged)
    /// The dots across the chosen printer prints with the chosen settings; 0 for a PDF printer.
    /// Setting it chooses a receipt printer head's width.
    Q_PROPERTY(int printerDots READ printerDots WRITE setPrinterDots NOTIFY changed)
    /// The head widths the chosen printer may have, in dots, when it is a customer receipt printer
    /// driven directly; none otherwise.
    Q_PROPERTY(QVariantList headWidths READ headWidths NOTIFY printerChanged)
    /// A test page is on its way: the button waits for it.
    Q_PROPERTY(bool testPagePrinting READ testPagePrinting NOTIFY testPagePrintingChanged)

public:
    /// Gives the order selected on the orders page, if any.
    using SelectedOrder = std::function<std::optional<OrderModel>()>;
    /// One printer of the installation, its backend (none when it cannot be used) and how the
    /// panel names where it prints.
    struct Printer {
        std::shared_ptr<PrintBackend> backend;
        QString device;
        /// The one customer receipt printer of an installation that names none, when not given.
        PrinterDefinition definition = StationConfig().printers().constFirst();
    };

    explicit PrinterSettingsController(QObject *parent = nullptr);
    /// With `printers` in the order the panel offers them; none: one printer that cannot print.
    PrinterSettingsController(SettingService settings, DialogService *dialogs, QObject *parent = nullptr,
                              const SelectedOrder &selectedOrder = {}, QList<Printer> printers = {});

    /// The first printer the installation settings name.
    [[nodiscard]] static Printer printerOf(const StationConfig &config);
    /// `definition`'s printer, with the network's time-outs of `config`.
    [[nodiscard]] static Printer printerOf(const PrinterDefinition &definition, const StationConfig &config);
    /// Every printer of the installation, the customer receipt printers first, each kind in the
    /// settings' order.
    [[nodiscard]] static QList<Printer> printersOf(const StationConfig &config);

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
    [[nodiscard]] QStringList printerNames() const;
    [[nodiscard]] int printerIndex() const { return m_printerIndex; }
    [[nodiscard]] QVariant previewPrinter() const { return QVariant::fromValue(chosen().definition); }
    [[nodiscard]] QVariant previewPrinters() const;
    [[nodiscard]] bool kitchenTicket() const;
    [[nodiscard]] QString printerDevice() const { return chosen().device; }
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
    void setPrinterIndex(int index);

    /// Reads the stored settings. A file that cannot be used leaves the defaults on screen and says why.
    Q_INVOKABLE void showSavedData();
    /// Writes the settings; "Settings Saved" only once they are on disk, else the reason.
    Q_INVOKABLE void save();

    /// Prints the chosen printer's ticket of the sample order, a receipt with the settings on
    /// screen, saved or not, on that printer; says when it printed, or why not. One copy; nothing
    /// is journaled or registered.
    Q_INVOKABLE void printTestPage();

    /// A number as the lists show it: shortest form with at least one decimal (10.0, 10.5).
    Q_INVOKABLE static QString numberText(double value);

signals:
    void loaded();
    void changed();
    void testPagePrintingChanged();
    void printerChanged();

private:
    SettingService m_settings;
    DialogService *m_dialogs;
    SettingsModel m_model;
    bool m_isLoading = true;
    bool m_fileUnreadable = false;
    QString m_loadError;
    std::optional<OrderModel> m_previewOrder;
    QList<Printer> m_printers;
    int m_printerIndex = 0;
    bool m_testPagePrinting = false;

    [[nodiscard]] const Printer &chosen() const { return m_printers.at(m_printerIndex); }
    [[nodiscard]] QList<PrinterDefinition> definitions() const;
    static QCoro::Task<> printTestPageTask(QPointer<PrinterSettingsController> self, Printer printer,
                                           PrinterSetting setting, QList<PrinterDefinition> printers,
                                           bool named);
    void setTestPagePrinting(bool on);
};

} // namespace tarvo
