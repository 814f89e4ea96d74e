#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "config/station_config.h"

namespace tarvo {

/// What a start of the station would use: the installation settings, the data folder and its files,
/// the printer and the alert clip. Reads files and asks the print system for its printers; opens no
/// window and contacts no order server. The login secret is reported as set or not set, never shown.
class ConfigCheck {
public:
    /// Runs the check in the current environment.
    [[nodiscard]] static QCoro::Task<ConfigCheck> run();

    /// "what: value" lines, in the order a start uses them.
    [[nodiscard]] const QStringList &report() const { return m_report; }
    /// Why a start would fail or the station would not work; empty when everything is usable.
    [[nodiscard]] const QStringList &problems() const { return m_problems; }

private:
    void add(const QString &what, const QString &value);
    void checkSettingsFile();
    void checkLogin();
    void checkDataFiles();
    void checkPrintRecords();
    QCoro::Task<> checkPrinter();
    void checkEscPosPrinter(const StationConfig &config);
    QCoro::Task<> checkNamedPrinters(StationConfig config);
    QCoro::Task<> checkNamedPrinter(PrinterDefinition printer, StationConfig config);
    QCoro::Task<> checkShop();
    void checkAlertClip();

    QStringList m_report;
    QStringList m_problems;
    std::optional<StationConfig> m_config; ///< unset when the settings file cannot be used
};

} // namespace tarvo
