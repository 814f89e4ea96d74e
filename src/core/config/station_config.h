#pragma once

#include <chrono>

#include <QList>
#include <QString>

#include "models/printer_definition.h"

namespace tarvo {

/// Installation settings: supplied with the station. Only the alert's sound, volume and escalation
/// are changed on screen, by the alert settings panel writing them into the same file
/// (ConfigFileWriter).
///
/// Read from the first INI file that ConfigFileLocation finds (TARVO_CONFIG, the XDG places, beside
/// the executable).
/// The login secret is held here only to be sent to the order servers: it is never logged or shown.
class StationConfig {
public:
    using PrintBackendKind = PrinterDefinition::Backend;

    QString loginName;
    QString loginSecret;
    QString defaultBaseUrl = QStringLiteral("https://");
    QString caFile; ///< extra CA certificates (PEM) trusted besides the system store
    std::chrono::milliseconds transferTimeout{20000};
    std::chrono::milliseconds requestDeadline{20000};
    qint64 maxReplyBytes = 8 * 1024 * 1024;
    PrintBackendKind printBackend = PrintBackendKind::Cups;
    QString printFolder;    ///< where the folder printer writes its PDF files
    QString printDevice;    ///< the ESC/POS printer: "tcp://HOST:PORT" or a device file (PrinterDevice)
    int printWidthDots = 0; ///< what the ESC/POS printer prints across; 0: from the receipt's page format
    /// The [printer.NAME] groups, in the order the file names them; empty when it names none.
    QList<PrinterDefinition> namedPrinters;
    std::chrono::milliseconds pollInterval{30000};
    /// How long after the operator's last input a new order still leaves the list alone.
    std::chrono::milliseconds operatorPresence{60000};
    /// [shop] database: a PostgreSQL connection string shared by the shop's stations; empty when this
    /// station keeps its register to itself. It may hold a password: never log or show it as it is.
    QString shopDatabase;
    /// [shop] station: this station's name in the shop; the host name when not set.
    QString shopStation;
    int historyDays = 90;    ///< how long the order history keeps an order after it was last seen
    bool reprintMark = true; ///< receipts printed again open with "REPRINT" and the time
    /// [alert] sound: a bundled sound by name (see AlertSounds) or the path of a sound file.
    QString alertSound = QStringLiteral("chime");
    int alertVolume = 80; ///< [alert] volume, in percent from 1 to 100
    /// [alert] escalateAfterMinutes: an order waiting this long raises the alert; 0 never.
    std::chrono::minutes escalateAfter{3};
    /// [orders] autoAccept: whether an order whose receipt printed whole is accepted by itself.
    bool autoAccept = false;
    /// [orders] autoAccept as a number of minutes: the due time it sets from the moment it accepts,
    /// one of the manual accept's spans; 0 keeps the time the customer ordered for.
    std::chrono::minutes autoAcceptSpan{0};

    /// Every printer: the named ones, or, when there are none, the one customer receipt printer of
    /// [printing] (printBackend, printFolder, printDevice, printWidthDots), whose paper and copies are
    /// the printer panel's. Never empty.
    [[nodiscard]] QList<PrinterDefinition> printers() const;

    /// The file that load() reads; empty when there is none.
    [[nodiscard]] static QString configFilePath();
    /// Reads configFilePath(); a missing file gives the defaults. Throws FormatError for a bad value.
    [[nodiscard]] static StationConfig load();
    [[nodiscard]] static StationConfig fromFile(const QString &path);
    [[nodiscard]] static StationConfig fromIniText(const QString &text);

    /// A warning naming `path` when users other than its owner can read it; empty otherwise.
    [[nodiscard]] static QString exposureWarning(const QString &path);

    /// The settings of this process: load() on first use unless setCurrent() came first.
    [[nodiscard]] static const StationConfig &current();
    static void setCurrent(const StationConfig &config);
    /// Takes the [login] name and secret of the settings file into current(), so that a corrected
    /// secret logs in without a restart. Nothing changes when there is no file; throws IoError or
    /// FormatError, naming the file, when it cannot be read.
    static void reloadLogin();
};

} // namespace tarvo
