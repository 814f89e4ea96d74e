/*
 * Works through what a start would use and collects two lists: report lines for what was found,
 * and problems for what would keep the station from working. run calls the checks one after
 * another, which also sets the order of the lines. The settings file comes first because it fills
 * m_config, which the login, printer, shop and alert checks read. Failed reads and lookups become
 * problem lines where they arise, so the later checks still run. The printer and shop checks are
 * awaited, as they ask services outside the process.
 */
#include "platform/config_check.h"

#include <algorithm>

#include <QFileInfo>

#include "config/alert_sounds.h"
#include "config/config_file_location.h"
#include "config/data_directory.h"
#include "config/install_layout.h"
#include "errors.h"
#include "models/printer_device.h"
#include "models/remote_source.h"
#include "models/server_url.h"
#include "printing/default_printer.h"
#include "printing/folder_print_backend.h"
#include "printing/print_backend_factory.h"
#include "printing/print_journal.h"
#include "shop/shop_register.h"
#include "shop/shop_schema.h"
#include "storage/local_data_service.h"
#include "storage/settings_service.h"
#include "storage/url_service.h"
#include "system/data_file.h"

namespace tarvo {

namespace {

// Tells only whether a secret or token is there, so its value stays out of the report.
QString setOrNot(const QString &value) {
    return value.isEmpty() ? QStringLiteral("not set") : QStringLiteral("set");
}

// Whole seconds are shown as seconds, anything else in milliseconds: 15000 gives "15 s", 1500
// gives "1500 ms".
QString interval(std::chrono::milliseconds span) {
    if (span.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(span.count() / 1000);
    return QStringLiteral("%1 ms").arg(span.count());
}

// A parser's message may quote the file, and the register holds tokens: only the kind of damage is told.
QString damaged(const QString &path, const TarvoError &error) {
    // The error's own text is dropped for this type alone. A TypeError's text follows the path,
    // and other errors are passed on as they are, without the path in front.
    if (dynamic_cast<const FormatError *>(&error))
        return QStringLiteral("%1 is damaged: not valid JSON").arg(path);
    if (dynamic_cast<const TypeError *>(&error))
        return QStringLiteral("%1 is damaged: %2").arg(path, error.text());
    return error.text();
}

} // namespace

QCoro::Task<ConfigCheck> ConfigCheck::run() {
    // Lives in the coroutine's frame, so the awaited member checks can use it across their
    // suspensions until it is handed to the caller.
    ConfigCheck check;
    check.checkSettingsFile();
    check.checkLogin();
    check.checkDataFiles();
    check.checkPrintRecords();
    co_await check.checkPrinter();
    co_await check.checkShop();
    check.checkAlertClip();
    co_return check;
}

// Gives "what: value" lines. Indented detail lines are appended to m_report directly.
void ConfigCheck::add(const QString &what, const QString &value) {
    m_report.append(what + QStringLiteral(": ") + value);
}

void ConfigCheck::checkSettingsFile() {
    const ConfigFileLocation location = ConfigFileLocation::find();
    // Told in addition to what follows: the search result below is still reported, whether it
    // found another file or none.
    if (!location.missingNamedFile().isEmpty())
        m_problems.append(
            QStringLiteral("TARVO_CONFIG names %1, which does not exist").arg(location.missingNamedFile()));
    if (location.path().isEmpty()) {
        add(QStringLiteral("settings file"), QStringLiteral("none (the defaults apply)"));
        m_problems.append(QStringLiteral("no installation settings file in %1")
                              .arg(location.places().join(QStringLiteral(", "))));
        // The defaults let the later checks go on, although the missing file itself already counts
        // as a problem.
        m_config = StationConfig{};
        return;
    }
    add(QStringLiteral("settings file"), location.path());
    try {
        m_config = StationConfig::fromFile(location.path());
    } catch (const TarvoError &error) {
        // m_config stays empty here, unlike in the case without a file. The login, printer and
        // shop checks then skip themselves, and the alert check uses the defaults.
        m_problems.append(error.text());
    }
}

void ConfigCheck::checkLogin() {
    if (!m_config)
        return;
    const StationConfig &config = *m_config;
    add(QStringLiteral("login name"),
        config.loginName.isEmpty() ? QStringLiteral("not set") : config.loginName);
    add(QStringLiteral("login secret"), setOrNot(config.loginSecret));
    // One of the two missing is enough for a problem. The name is shown in the report, the secret
    // only as set or not set.
    if (config.loginName.isEmpty() || config.loginSecret.isEmpty())
        m_problems.append(QStringLiteral("[login] name and secret must both be set: every login needs them"));
    add(QStringLiteral("default base URL"), config.defaultBaseUrl);
    // The extra CA file is optional, so leaving it out gives neither a line nor a problem. Only
    // its readability is tested, not its content.
    if (!config.caFile.isEmpty()) {
        add(QStringLiteral("extra CA file"), config.caFile);
        if (!QFileInfo(config.caFile).isReadable())
            m_problems.append(QStringLiteral("cannot read the CA file %1").arg(config.caFile));
    }
    add(QStringLiteral("poll interval"), interval(config.pollInterval));
}

void ConfigCheck::checkDataFiles() {
    const QString folder = DataDirectory::path();
    add(QStringLiteral("data folder"),
        QFileInfo(folder).isDir() ? folder : folder + QStringLiteral(" (made by the first save)"));
    const UrlService urls;
    try {
        // A failure here comes before the count is added, so the report does not get both a count
        // and "cannot be read".
        const QList<RemoteSource> sources = urls.sources();
        add(QStringLiteral("order servers"),
            sources.isEmpty() ? QStringLiteral("none registered (the first start asks for one)")
                              : QString::number(sources.size()));
        for (const RemoteSource &source : sources)
            m_report.append(QStringLiteral("  %1 (token %2)")
                                .arg(ServerUrl::shown(source.baseUrl), setOrNot(source.jwt)));
    } catch (const TarvoError &error) {
        add(QStringLiteral("order servers"), QStringLiteral("cannot be read"));
        m_problems.append(damaged(urls.path(), error));
    }
    const SettingService settings;
    try {
        // Read only to see whether it throws. Usable settings leave no line in the report, damaged
        // ones a problem.
        std::ignore = settings.get();
    } catch (const TarvoError &error) {
        m_problems.append(damaged(settings.path(), error));
    }
}

QCoro::Task<> ConfigCheck::checkPrinter() {
    if (!m_config)
        co_return;
    const StationConfig &config = *m_config;
    // Named printers take the place of the single one from [printing], so just one of the two
    // setups is described.
    if (!config.namedPrinters.isEmpty()) {
        co_await checkNamedPrinters(config);
        co_return;
    }
    // front() relies on printers() giving at least one entry when no printer is named.
    add(QStringLiteral("printers"), config.printers().front().shown() + QStringLiteral(" (from [printing])"));
    // This kind is checked by its device alone, without creating a print backend or asking for a
    // default printer.
    if (config.printBackend == StationConfig::PrintBackendKind::EscPos) {
        checkEscPosPrinter(config);
        co_return;
    }
    const std::shared_ptr<PrintBackend> backend = PrintBackendFactory::create(config);
    // The line follows the object the factory made, not the setting. Whatever is not a folder
    // backend is told as cups.
    if (const auto *folder = dynamic_cast<const FolderPrintBackend *>(backend.get()))
        add(QStringLiteral("print backend"), QStringLiteral("folder %1").arg(folder->folder()));
    else
        add(QStringLiteral("print backend"), QStringLiteral("cups"));
    try {
        // An error thrown inside the awaited lookup surfaces at this co_await, so the catch below
        // sees it like one from a plain call.
        const PrinterInfo printer = co_await DefaultPrinter::of(backend);
        add(QStringLiteral("default printer"), printer.id);
    } catch (const TarvoError &error) {
        add(QStringLiteral("default printer"), QStringLiteral("none"));
        m_problems.append(error.text() + QStringLiteral(": receipts cannot be printed"));
    }
}

void ConfigCheck::checkEscPosPrinter(const StationConfig &config) {
    // The printer itself is not asked: a check must not print, and it may stand unplugged.
    const PrinterDevice device = PrinterDevice::parse(config.printDevice);
    add(QStringLiteral("print backend"), QStringLiteral("escpos"));
    add(QStringLiteral("printer device"), device.shown());
    add(QStringLiteral("print width"), config.printWidthDots > 0
                                           ? QStringLiteral("%1 dots").arg(config.printWidthDots)
                                           : QStringLiteral("576 dots for 80mm receipts, 384 for 52mm"));
    // A network printer has no file to look for. For a symbolic link exists() looks at the target,
    // so a link left behind by an unplugged printer counts as missing.
    if (!device.isNetwork() && !QFileInfo::exists(device.path))
        m_problems.append(QStringLiteral("the printer device %1 does not exist: is the printer plugged in?")
                              .arg(device.shown()));
}

// The settings are taken by value because a coroutine's frame keeps its own copy, which stays
// valid over each suspension whoever calls it.
QCoro::Task<> ConfigCheck::checkNamedPrinters(StationConfig config) {
    add(QStringLiteral("printers"), QString::number(config.namedPrinters.size()));
    for (const PrinterDefinition &printer : config.namedPrinters)
        m_report.append(QStringLiteral("  ") + printer.shown());
    const bool receipt =
        std::any_of(config.namedPrinters.cbegin(), config.namedPrinters.cend(),
                    [](const auto &p) { return p.kind == PrinterDefinition::Kind::Receipt; });
    // A note, not a problem: it leaves the exit code of the check as it is.
    if (!receipt)
        m_report.append(QStringLiteral("  no printer prints the customer receipt"));
    // Tells the user that values in [printing] have no effect beside named printers. A backend of
    // cups does not bring the note by itself.
    if (config.printBackend != StationConfig::PrintBackendKind::Cups || !config.printFolder.isEmpty() ||
        !config.printDevice.isEmpty() || config.printWidthDots > 0)
        m_report.append(QStringLiteral("  [printing] backend, folder, device and widthDots are not used: the "
                                       "[printer.NAME] groups name the printers"));
    // Awaited one at a time, so problems come in the order the printers are listed above.
    for (const PrinterDefinition &printer : config.namedPrinters)
        co_await checkNamedPrinter(printer, config);
}

// Only what can be told without printing: the queue is listed, the device file is there.
QCoro::Task<> ConfigCheck::checkNamedPrinter(PrinterDefinition printer, StationConfig config) {
    // A folder printer has no queue or device to look up, so nothing is added for it.
    if (printer.backend == PrinterDefinition::Backend::Folder)
        co_return;
    if (printer.backend == PrinterDefinition::Backend::EscPos) {
        const PrinterDevice device = PrinterDevice::parse(printer.device);
        if (!device.isNetwork() && !QFileInfo::exists(device.path))
            m_problems.append(
                QStringLiteral("printer %1: the device %2 does not exist: is the printer plugged in?")
                    .arg(printer.name, device.shown()));
        co_return;
    }
    try {
        // Only whether this throws matters; the printer itself is already in the report.
        const PrinterInfo found = co_await DefaultPrinter::of(PrintBackendFactory::create(printer, config));
        Q_UNUSED(found)
    } catch (const TarvoError &error) {
        m_problems.append(
            QStringLiteral("printer %1: %2: its tickets cannot be printed").arg(printer.name, error.text()));
    }
}

// The shop register, when the installation names one: reached, its tables read, nothing changed.
QCoro::Task<> ConfigCheck::checkShop() {
    // A station without a shop database gets no shop lines at all, as does one whose settings
    // could not be read.
    if (!m_config || m_config->shopDatabase.isEmpty())
        co_return;
    ShopRegister shop(ShopRegister::settingsOf(*m_config));
    add(QStringLiteral("shop database"), shop.shownDatabase());
    add(QStringLiteral("station name"), shop.station());
    try {
        // Version 0 stands for a register without tables, which is no problem. If the latest known
        // version were 3, tables of version 2 would give just the report line, and version 4 would
        // add the problem below.
        const int version = co_await shop.check();
        if (version == 0)
            add(QStringLiteral("shop register"),
                QStringLiteral("answers; no tables yet (the first start makes them)"));
        else
            add(QStringLiteral("shop register"),
                QStringLiteral("answers; tables of version %1").arg(version));
        if (version > ShopSchema::latest)
            m_problems.append(QStringLiteral("the shop register's tables are of version %1, newer than this "
                                             "station knows (%2): update this station")
                                  .arg(version)
                                  .arg(ShopSchema::latest));
    } catch (const TarvoError &error) {
        add(QStringLiteral("shop register"), QStringLiteral("no answer"));
        m_problems.append(error.text() + QStringLiteral("; the station would print on its own"));
    }
    // Every station of the shop must name each server alike for its orders to be one.
    try {
        // Has its own try, so the names are listed even when the register gave no answer. Showing
        // the canonical form beside each URL lets the reports of two stations be compared.
        for (const RemoteSource &source : UrlService().sources())
            m_report.append(QStringLiteral("  shop name of %1: %2")
                                .arg(ServerUrl::shown(source.baseUrl), ServerUrl::canonical(source.baseUrl)));
    } catch (const TarvoError &) {
        // told by the data files' check
    }
}

void ConfigCheck::checkPrintRecords() {
    const LocalDataService printedIds;
    const QString registerPath = printedIds.printedIdsPath();
    try {
        // Keeps three cases apart: no value means there is no register yet, an IoError means it
        // cannot be read, and bytes are looked at for damage. The file is only read, so a damaged
        // one stays in place until a start deals with it.
        const std::optional<QByteArray> bytes = DataFile::read(registerPath);
        if (!bytes) {
            add(QStringLiteral("printed-order register"), QStringLiteral("none yet"));
        } else if (LocalDataService::holdsDamage(*bytes)) {
            add(QStringLiteral("printed-order register"), QStringLiteral("cannot be read"));
            m_problems.append(
                QStringLiteral("the printed-order register %1 holds bytes that are no order ids; a "
                               "start keeps it aside with the entries that can still be read")
                    .arg(registerPath));
        } else {
            // Empty pieces are not counted: "a,b,," splits into four pieces and counts as 2, and
            // an empty file splits into one empty piece and counts as 0. An id that is there twice
            // counts twice.
            const QList<QByteArray> pieces = bytes->split(',');
            const auto entries = std::count_if(pieces.begin(), pieces.end(),
                                               [](const QByteArray &piece) { return !piece.isEmpty(); });
            add(QStringLiteral("printed-order register"),
                QStringLiteral("%1 (%2 orders)").arg(registerPath).arg(entries));
        }
    } catch (const IoError &error) {
        add(QStringLiteral("printed-order register"), QStringLiteral("cannot be read"));
        m_problems.append(error.text() + QStringLiteral("; a start keeps it aside"));
    }
    const PrintJournal journal;
    const PrintJournal::Inspection found = journal.inspect();
    // A missing journal is normal before the first print, so it is told apart from one that cannot
    // be used.
    if (!found.exists)
        add(QStringLiteral("print journal"), QStringLiteral("none yet"));
    else if (found.problem.isEmpty())
        add(QStringLiteral("print journal"),
            QStringLiteral("%1 (%2 lines)").arg(journal.path()).arg(found.lines));
    else
        add(QStringLiteral("print journal"), QStringLiteral("cannot be used"));
    // Asked apart from the cases above, so a problem reaches the list whether or not the journal
    // exists.
    if (!found.problem.isEmpty())
        m_problems.append(found.problem);
}

void ConfigCheck::checkAlertClip() {
    // Goes on with the defaults when the settings could not be read, where the login, printer and
    // shop checks stop.
    const StationConfig config = m_config.value_or(StationConfig{});
    const QString clip = AlertSounds::fileOf(config.alertSound);
    add(QStringLiteral("alert sound"), clip);
    if (!QFileInfo(clip).isReadable()) {
        const QString fallback = AlertSounds::fallbackFile();
        // The clip is called missing when nothing else could ring: it is the fallback itself, or
        // the fallback cannot be read either. Otherwise the text names the clip that would ring.
        // Both count as problems.
        m_problems.append(clip == fallback || !QFileInfo(fallback).isReadable()
                              ? QStringLiteral("the alert sound %1 is missing").arg(clip)
                              : QStringLiteral("the alert sound %1 cannot be read: the bundled %2 would ring")
                                    .arg(clip, fallback));
    }
    add(QStringLiteral("alert volume"), QStringLiteral("%1 %").arg(config.alertVolume));
    // A waiting time of zero or less switches the escalation off.
    add(QStringLiteral("alert escalation"),
        config.escalateAfter.count() > 0
            ? QStringLiteral("after %1 min waiting: louder sound, window to the front")
                  .arg(config.escalateAfter.count())
            : QStringLiteral("off"));
    QString autoAccept = QStringLiteral("off");
    // The span matters only while auto accept is on. With 20 the order is due in 20 min; zero or
    // less means the time the customer ordered for.
    if (config.autoAccept)
        autoAccept = config.autoAcceptSpan.count() > 0
                         ? QStringLiteral("after the receipt printed, due in %1 min")
                               .arg(config.autoAcceptSpan.count())
                         : QStringLiteral("after the receipt printed, at the time ordered for");
    add(QStringLiteral("auto accept"), autoAccept);
}

} // namespace tarvo
