/*
 * Plays a simulated shop week against real station processes and gathers what is needed to judge
 * it. play() sets up the database, order servers, fake printers and stations, turns the seeded
 * schedule into one list of timed actions, and runs that list from a 50 ms tick on a local event
 * loop. begin() and end() switch faults on and off, printer signals record cuts as they arrive,
 * and sample() adds up how long an order could have been printed. After the stations stop,
 * pictureOwners() paints the orders again so that a cut's digest leads back to its order.
 */
#include "shop_week.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include "counter_station.h"
#include "escpos/escpos_print_backend.h"
#include "fake_escpos_printer.h"
#include "models/order_model.h"
#include "models/printer_device.h"
#include "models/printer_setting.h"
#include "models/server_label.h"
#include "painting/receipt_raster.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "shop_database.h"
#include "shop_order_server.h"
#include "test_certificates.h"

namespace tarvo::week {
namespace {

// Both widths are multiples of 8, as digestOf() needs: 576 dots make 72 bytes a row, 384 make 48.
constexpr int wideDots = 576;
constexpr int narrowDots = 384;
constexpr int slowMmPerSecond = 50;
constexpr int longOrderItems = 35;
constexpr qint64 firstEventMs = 8000;
constexpr qint64 newOrderEveryMs = 3000;
constexpr qint64 stepMs = 250;

// The row width goes into the hash because the bits alone are ambiguous: 144 blank bytes could be
// two rows of 72 or three of 48, and the prefixes "72:" and "48:" tell them apart.
QByteArray digestOf(int rowBytes, const QByteArray &bits) {
    return QCryptographicHash::hash(QByteArray::number(rowBytes) + ':' + bits, QCryptographicHash::Sha1);
}

// Must give the same digest as a printer's cut of the same picture, so it expects one bit a dot
// and a width divisible by 8. Rows are copied one by one because QImage pads scan lines to a
// 4-byte boundary, and padding would change the hash.
QByteArray digestOf(const QImage &picture) {
    const int rowBytes = picture.width() / 8;
    QByteArray bits;
    bits.reserve(qsizetype(rowBytes) * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        bits.append(reinterpret_cast<const char *>(picture.constScanLine(y)), rowBytes);
    return digestOf(rowBytes, bits);
}

// The "-" sends the text to standard output. Without the tool the text is empty, and
// collectFolderReceipts() then marks the receipt as unknown.
QString pdfText(const QString &path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    pdftotext.waitForFinished(10000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString seconds(qint64 ms) {
    return QStringLiteral("+%1 s").arg(double(ms) / 1000.0, 6, 'f', 1);
}

} // namespace

ShopWeek::ShopWeek(WeekOptions options)
    : m_options(std::move(options))
    , m_folder(QDir::tempPath() + QStringLiteral("/tarvo-week-XXXXXX"))
    , m_random(m_options.seed ^ 0x5eedU)
    , m_loginSecret(QStringLiteral("Week-S3cret-%1").arg(m_options.seed))
    , m_databasePassword(QStringLiteral("Db-Pa55-%1").arg(m_options.seed))
    , m_urlPassword(QStringLiteral("Url-Pa55-%1").arg(m_options.seed)) {
    m_folder.setAutoRemove(!m_options.keepFolder);
    // The database server runs as its own user when the harness runs as root.
    QFile::setPermissions(m_folder.path(), QFile::permissions(m_folder.path()) | QFile::ExeGroup |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ReadOther);
}

ShopWeek::~ShopWeek() = default;

void ShopWeek::tell(const QString &line) {
    m_record.timeline.append(line);
    QTextStream(stdout) << line << Qt::endl;
}

// Index i is server i in both spellings: registerServers() takes its ids from that order, and
// pictureOwners() and collectFolderReceipts() pair the URLs with m_servers by it.
QStringList ShopWeek::urls(bool respelled) const {
    QStringList all;
    for (const auto &server : m_servers)
        all.append(server->baseUrl());
    if (respelled) {
        // Upper-case scheme and a trailing "/" for one; a user and password in the other's.
        all[0] = all.at(0).toUpper() + QLatin1Char('/');
        all[1] = QString(all.at(1)).replace(QStringLiteral("https://"),
                                            QStringLiteral("https://clerk:%1@").arg(m_urlPassword));
    }
    return all;
}

// The folder station keeps the one printer of its [printing] settings; every other station names its
// own receipt printer and the shop's one kitchen printer, which each of them reaches.
QString ShopWeek::settingsOf(int station, const QString &database) const {
    const QString printing =
        station == m_options.folderStation()
            ? QStringLiteral("[printing]\nbackend=folder\nfolder=%1").arg(receiptFolder())
            : QStringLiteral("[printer.Receipt]\nkind=receipt\ndevice=%1\n"
                             "[printer.Kitchen]\nkind=kitchen\ndevice=%2\nwidthDots=%3")
                  .arg(m_printers.at(size_t(station))->device(), m_printers.at(size_t(kitchen()))->device())
                  .arg(wideDots);
    // The database text is a parameter so that playOddDatabasePasswords() can put a broken one
    // into otherwise equal settings. Its "50%off" survives the last arg(), since "%o" is no place
    // marker.
    return QStringLiteral(
               "[login]\nname=week\nsecret=%1\n[server]\ncaFile=%2\n[network]\ntransferTimeoutMs=%3\n"
               "deadlineMs=%4\n[orders]\npollIntervalMs=%5\n%6\n"
               "[shop]\ndatabase=\"%7\"\nstation=S%8\n")
        .arg(m_loginSecret, test::TestCertificates::shared().caFile())
        .arg(deadlineMs - 1000)
        .arg(deadlineMs)
        .arg(pollMs)
        .arg(printing, database)
        .arg(station + 1);
}

QString ShopWeek::receiptFolder() const {
    return m_folder.filePath(QStringLiteral("receipts"));
}

// The order matters: settingsOf() needs the database's connection and the printers' devices, and
// urls() needs the servers, so the stations come last.
void ShopWeek::setUp() {
    m_database =
        std::make_unique<ShopDatabase>(m_options.fixtureScript, m_folder.filePath(QStringLiteral("pg")));
    for (int i = 0; i < 2; ++i) {
        // Both number their orders from 1001: the same ids name different orders.
        m_servers.push_back(
            std::make_unique<ShopOrderServer>(QString(QChar('A' + i)), m_options.seed * 2 + i, 1001));
        m_servers.back()->addOrder();
        m_servers.back()->addOrder();
    }
    // One receipt printer a station, then the shop's kitchen printer.
    for (int i = 0; i <= m_options.stations; ++i) {
        // The folder station gets a printer too, though its settings do not name it, so that
        // printer i belongs to station i.
        auto printer = std::make_unique<test::FakeEscPosPrinter>();
        printer->setPace(m_options.paceMmPerSecond);
        QObject::connect(printer.get(), &test::FakeEscPosPrinter::cutReceived,
                         [this, i](const test::PrintedCut &cut) {
                             recordCut(i, digestOf(cut.picture.rowBytes, cut.picture.bits),
                                       cut.picture.rowBytes * 8, cut.picture.rows);
                         });
        QObject::connect(printer.get(), &test::FakeEscPosPrinter::jobStarted, [this, i] { onJobStarted(i); });
        m_printers.push_back(std::move(printer));
        // These lists run parallel to m_printers, the kitchen printer included. The handlers index
        // them with at(), so new per-printer state needs its entry here.
        m_headDots.push_back(wideDots);
        m_printerOn.push_back(true);
        m_coverArmed.push_back(0);
        m_paperEnding.push_back(false);
    }
    for (int i = 0; i < m_options.stations; ++i) {
        const bool clockOff = i == m_options.stations - 1 && m_options.clockOffMinutes != 0;
        m_stations.push_back(std::make_unique<CounterStation>(
            m_options.stationProgram, m_folder.filePath(QStringLiteral("S%1").arg(i + 1)),
            QStringLiteral("S%1").arg(i + 1), settingsOf(i, m_database->connection(m_databasePassword)),
            urls(false), clockOff ? m_options.clockOffMinutes : 0));
        m_record.stationHomes.append(m_stations.back()->home());
    }
    m_record.secrets = {m_loginSecret, m_databasePassword, m_urlPassword};
}

void ShopWeek::plan() {
    const qint64 endMs = qint64(m_options.minutes * 60000);
    QStringList kinds = m_options.events;
    if (m_options.folderStation() < 0)
        kinds.removeAll(QStringLiteral("folder-gone"));
    for (WeekEvent event : WeekSchedule::plan(m_options.seed, kinds, firstEventMs, endMs, m_options.stations,
                                              int(m_servers.size()))) {
        // Folder events go to the folder's station, receipt printer events to a printer's.
        if (event.kind == QStringLiteral("folder-gone"))
            event.target = m_options.folderStation();
        else if (WeekSchedule::isPrinterEvent(event.kind) && event.target == m_options.folderStation())
            event.target = 0;
        m_actions.append({event.atMs, [this, event] {
                              begin(event);
                          }});
        // An event of no length is over with begin() and gets no end(). One at 12000 lasting 5000
        // ends at 17000.
        if (event.lastsMs > 0)
            m_actions.append({event.atMs + event.lastsMs, [this, event] {
                                  end(event);
                              }});
    }
    // One minute gives 19 orders, at 3000, 6000 and so on to 57000; 60000 itself is left out. The
    // servers are drawn here, before the week runs, so what happens later cannot change the
    // choice.
    for (qint64 at = newOrderEveryMs; at < endMs; at += newOrderEveryMs) {
        const int server = m_random.bounded(int(m_servers.size()));
        m_actions.append({at, [this, server] {
                              const QString id = m_servers.at(size_t(server))->addOrder();
                              tell(QStringLiteral("%1  new order %2/%3")
                                       .arg(seconds(now()), m_servers.at(size_t(server))->name(), id));
                          }});
    }
    // Stability keeps actions of the same millisecond in the order they were appended, so an event
    // at 9000 begins before the new order of 9000, in every run of a seed.
    std::stable_sort(m_actions.begin(), m_actions.end(),
                     [](const Action &a, const Action &b) { return a.atMs < b.atMs; });
}

// Tells whether a printer could put out a receipt right now, which sample() turns into printable
// time. A paper end or cover opening that is armed but has not struck yet does not count against
// it.
bool ShopWeek::printerWorks(int printer) const {
    if (printer == kitchen()) {
        const bool reached =
            std::ranges::any_of(m_stations, [](const auto &station) { return station->running(); });
        return reached && m_printerOn.at(size_t(printer)) && !m_printers.at(size_t(printer))->condition();
    }
    if (!m_stations.at(size_t(printer))->running())
        return false;
    // A path that does not exist yet counts as working. Only something other than a folder in its
    // place, such as the file setFolderGone() leaves there, stops the printing.
    if (printer == m_options.folderStation())
        return QFileInfo(receiptFolder()).isDir() || !QFileInfo::exists(receiptFolder());
    return m_printerOn.at(size_t(printer)) && !m_printers.at(size_t(printer))->condition();
}

void ShopWeek::setFolderGone(bool gone) {
    // A file stands where the folder was (a mistyped copy, a drive letter gone): the folder
    // printer cannot write; what it wrote before waits aside and comes back with the folder.
    const QString aside = receiptFolder() + QStringLiteral(".aside");
    if (gone) {
        // If the folder does not exist yet, this rename does nothing, and neither does the one on
        // the way back, which leaves the path free again.
        QDir().rename(receiptFolder(), aside);
        QFile file(receiptFolder());
        if (file.open(QIODevice::WriteOnly))
            file.write("not a folder\n");
    } else {
        // The placeholder file must go first, because the rename does not replace what stands at
        // its target.
        QFile::remove(receiptFolder());
        QDir().rename(aside, receiptFolder());
    }
}

// A PDF has no raster to hash, so its digest is built from the order named in its text: "Order
// 1001 · " followed by server A's label gives "folder:A/1001", a key that pictureOwners()
// registers too.
void ShopWeek::collectFolderReceipts() {
    static const QRegularExpression orderLine(QStringLiteral("Order (\\S+) \u00B7 (\\S+)"));
    // Both spellings are mapped, as receipts printed before and after a url-respelled event may
    // carry different labels.
    QHash<QString, QString> serverOfLabel;
    for (const bool respelled : {false, true}) {
        const QStringList registered = urls(respelled);
        for (size_t s = 0; s < m_servers.size(); ++s)
            serverOfLabel.insert(ServerLabel::of(registered.at(qsizetype(s)), registered),
                                 m_servers.at(s)->name());
    }
    const QDir folder(receiptFolder());
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
        PaperCut cut;
        cut.printer = m_options.folderStation();
        // Other cuts count from the start of play(), whereas files carry wall-clock time, so the
        // start's wall-clock reading is taken off: a file written 12 s in gets 12000.
        cut.atMs = file.lastModified().toMSecsSinceEpoch() - m_startedAtMs;
        const QRegularExpressionMatch match = orderLine.match(pdfText(file.filePath()));
        const QString server = serverOfLabel.value(match.captured(2));
        // A file that names no order of the shop matches no expected picture and is told as such.
        cut.digest = match.hasMatch() && !server.isEmpty()
                         ? QByteArray("folder:") + (server + QLatin1Char('/') + match.captured(1)).toUtf8()
                         : QByteArray("folder:?") + file.fileName().toUtf8();
        cut.headDots = cut.widthDots = 0;
        m_record.cuts.append(cut);
    }
}

// Keeps the head width and the condition as they are when the cut arrives, since both can change
// before the verdict: a cut made at 576 dots must not be held against the 384 of a later narrow
// printer.
void ShopWeek::recordCut(int printer, const QByteArray &digest, int width, int rows) {
    PaperCut cut;
    cut.atMs = now();
    cut.printer = printer;
    cut.digest = digest;
    cut.widthDots = width;
    cut.rows = rows;
    cut.headDots = m_headDots.at(size_t(printer));
    // Out of paper or with its cover open, a printer takes the bytes and prints nothing.
    cut.cameOut = !m_printers.at(size_t(printer))->condition().has_value();
    m_record.cuts.append(cut);
}

void ShopWeek::onJobStarted(int printer) {
    if (m_paperEnding.at(size_t(printer))) {
        m_paperEnding.at(size_t(printer)) = false;
        m_printers.at(size_t(printer))->setCondition(test::FakeEscPosPrinter::paperOut);
        tell(QStringLiteral("%1    P%2 ran out of paper in a receipt").arg(seconds(now())).arg(printer + 1));
    }
    int &armed = m_coverArmed.at(size_t(printer));
    // Armed with 2, the first job leaves 1, and the second reaches 0 and opens the cover. At 0,
    // later jobs pass untouched.
    if (armed > 0 && --armed == 0) {
        m_printers.at(size_t(printer))->setCondition(test::FakeEscPosPrinter::coverOpen);
        tell(QStringLiteral("%1    P%2 cover opened during a job").arg(seconds(now())).arg(printer + 1));
    }
}

void ShopWeek::begin(const WeekEvent &event) {
    const QString &kind = event.kind;
    const size_t target = size_t(event.target);
    const bool shopWide = kind.startsWith(QStringLiteral("db-")) || kind == QStringLiteral("all-paper-out");
    const QString who = WeekSchedule::isServerEvent(kind)
                            ? QStringLiteral("server %1").arg(m_servers.at(target)->name())
                        : shopWide ? QStringLiteral("the shop")
                                   : QStringLiteral("S%1").arg(event.target + 1);
    QString line = QStringLiteral("%1  %2 (%3)").arg(seconds(now()), kind, who);
    if (event.lastsMs > 0)
        line += QStringLiteral(" for %1 s").arg(double(event.lastsMs) / 1000.0, 0, 'f', 1);
    tell(line);
    ++m_record.eventsPlayed;
    // The target can be the index of a station, a printer or a server, and both references are
    // made whatever the kind, so each is clamped to keep at() from throwing. Only a branch that
    // fits the kind uses them.
    test::FakeEscPosPrinter &printer = *m_printers.at(std::min(target, m_printers.size() - 1));
    ShopOrderServer &server = *m_servers.at(std::min(target, m_servers.size() - 1));
    if (kind == "restart-term" || kind == "restart-kill" || kind == "url-respelled" ||
        kind == "narrow-printer") {
        CounterStation &station = *m_stations.at(target);
        // Only restart-kill kills; the other kinds let the station finish. The files below are
        // written between stop and start, because the station reads them when it starts.
        station.stop(kind == "restart-kill");
        if (kind == "url-respelled")
            station.registerServers(urls(true));
        if (kind == "narrow-printer") {
            // A 58 mm printer now stands where the 80 mm one was (whatever the old one held is gone
            // with it); the operator chose its head width in the printer panel before the station
            // printed again.
            printer.switchOff();
            printer.switchOn();
            m_headDots.at(target) = narrowDots;
            station.choosePrintSettings(narrowDots);
        }
        station.start();
    } else if (kind == "odd-db-password") {
        playOddDatabasePasswords(event.target);
    } else if (kind == "db-stop" || kind == "db-pause") {
        // Away from the moment it starts to go: a stop takes a while, and the stations notice sooner.
        if (!m_awaySince)
            m_awaySince = now();
        kind == "db-stop" ? m_database->stop() : m_database->freeze();
    } else if (kind == "paper-out" || kind == "all-paper-out") {
        // A roll runs out while it prints: a receipt cut whole came out, whatever happens next.
        for (size_t i = 0; i < m_printers.size(); ++i)
            m_paperEnding.at(i) = m_paperEnding.at(i) || kind == "all-paper-out" || i == target;
    } else if (kind == "cover-open") {
        m_coverArmed.at(target) = 2; // the second job from now: copy 2 of an order, as often as not
    } else if (kind == "hangup-after-cut") {
        printer.setHangUpAfterCut(true);
    } else if (kind == "stray-byte") {
        printer.setStrayByteAfterStatus(true);
    } else if (kind == "printer-off") {
        printer.switchOff();
        m_printerOn.at(target) = false;
    } else if (kind == "printer-slow") {
        printer.setPace(slowMmPerSecond);
    } else if (kind == "folder-gone") {
        setFolderGone(true);
    } else if (kind == "long-order") {
        tell(QStringLiteral("%1    new order %2/%3 of %4 items")
                 .arg(seconds(now()), server.name(), server.addOrder(longOrderItems))
                 .arg(longOrderItems));
    } else if (kind == "server-down") {
        server.setFault(ShopOrderServer::Fault::Down);
    } else if (kind == "server-slow") {
        server.setFault(ShopOrderServer::Fault::Slow);
    } else if (kind == "token-refused") {
        server.setFault(ShopOrderServer::Fault::RefusesTokens);
    } else if (kind == "server-garbage") {
        server.setFault(ShopOrderServer::Fault::Garbage);
    } else if (kind == "accepted-elsewhere" || kind == "cancelled-elsewhere") {
        // With no order in process the event passes without effect. plan() has already taken its
        // draws from m_random, so the one here cannot shift the planned orders.
        const QStringList processing = server.processingIds();
        if (!processing.isEmpty()) {
            const QString id = processing.at(m_random.bounded(int(processing.size())));
            server.setStatus(id, kind == "accepted-elsewhere" ? QStringLiteral("accepted")
                                                              : QStringLiteral("cancelled"));
            tell(QStringLiteral("%1    order %2/%3 is %4 now")
                     .arg(seconds(now()), server.name(), id, kind.section(QLatin1Char('-'), 0, 0)));
        }
    }
}

void ShopWeek::end(const WeekEvent &event) {
    const QString &kind = event.kind;
    const size_t target = size_t(event.target);
    test::FakeEscPosPrinter &printer = *m_printers.at(std::min(target, m_printers.size() - 1));
    if (kind == "db-stop" || kind == "db-pause") {
        kind == "db-stop" ? m_database->resume() : m_database->thaw();
        // The interval is closed after resume() or thaw() has returned, so the time that call
        // takes still counts as away.
        m_record.databaseAway.append({m_awaySince.value_or(now()), now()});
        m_awaySince.reset();
    } else if (kind == "paper-out" || kind == "all-paper-out" || kind == "cover-open") {
        m_coverArmed.at(target) = 0;
        // Both are cleared: the condition in case the fault struck, and the flag in case no job
        // came to set it off, which would otherwise empty the printer after the event's end.
        for (size_t i = 0; i < m_printers.size(); ++i) {
            if (kind == "all-paper-out" || i == target) {
                m_paperEnding.at(i) = false;
                m_printers.at(i)->setCondition(std::nullopt);
            }
        }
    } else if (kind == "hangup-after-cut") {
        printer.setHangUpAfterCut(false);
    } else if (kind == "stray-byte") {
        printer.setStrayByteAfterStatus(false);
    } else if (kind == "printer-off") {
        printer.switchOn();
        m_printerOn.at(target) = true;
    } else if (kind == "printer-slow") {
        printer.setPace(m_options.paceMmPerSecond);
    } else if (kind == "folder-gone") {
        setFolderGone(false);
    } else if (WeekSchedule::isServerEvent(kind)) {
        m_servers.at(std::min(target, m_servers.size() - 1))->setFault(ShopOrderServer::Fault::None);
    }
    tell(QStringLiteral("%1  %2 ends").arg(seconds(now()), kind));
}

void ShopWeek::playOddDatabasePasswords(int station) {
    // Passwords that a connection string's parser stumbles on: its message must not repeat them.
    const QString folder = m_database->folder();
    // The first breaks the URI form, where "%" needs two hex digits after it and "of" is not that.
    // The second breaks the key=value form: the space ends the password, and "Zr9w" is taken for a
    // key with no "=", so that is the part a message might repeat.
    const QStringList odd{QStringLiteral("postgresql://tarvo:50%off@/tarvo?host=%1").arg(folder),
                          QStringLiteral("host=%1 user=tarvo dbname=tarvo password=Xq7 Zr9w").arg(folder)};
    for (const QString &secret : {QStringLiteral("50%off"), QStringLiteral("Zr9w")}) {
        if (!m_record.secrets.contains(secret))
            m_record.secrets.append(secret);
    }
    CounterStation &target = *m_stations.at(size_t(station));
    for (qsizetype i = 0; i < odd.size(); ++i) {
        const QString settings = target.home() + QStringLiteral("/odd-%1.ini").arg(i + 1);
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(settingsOf(station, odd.at(i)).toUtf8());
        file.close();
        QFile output(target.home() + QStringLiteral("/check-config-%1.txt").arg(i + 1));
        if (output.open(QIODevice::WriteOnly))
            output.write(target.checkConfig(settings));
    }
}

// Credits step milliseconds to the orders in process that could be printed. Four samples with a
// working receipt printer but no working kitchen printer add 1000 ms to "A/1001" and nothing to
// its kitchen ticket.
void ShopWeek::sample(qint64 step) {
    bool shopPrints = false;
    for (int i = 0; i < m_options.stations; ++i)
        shopPrints = shopPrints || printerWorks(i);
    const bool kitchenPrints = printerWorks(kitchen());
    for (const auto &server : m_servers) {
        const ShopOrderServer::Fault fault = server->fault();
        // A slow server still hands out its orders, so their time runs on. Under the other faults
        // it stands still, as the stations cannot fetch them.
        if (fault != ShopOrderServer::Fault::None && fault != ShopOrderServer::Fault::Slow)
            continue;
        for (const QString &id : server->processingIds()) {
            const QString key = server->name() + QLatin1Char('/') + id;
            if (shopPrints)
                m_printableMs[key] += step;
            if (kitchenPrints)
                m_printableMs[key + kitchenSuffix()] += step;
        }
    }
    for (const auto &station : m_stations)
        m_record.maxResidentKb = std::max(m_record.maxResidentKb, station->residentKb());
    // The cuts are recorded as they come: a long week keeps no printer's old connections.
    for (const auto &printer : m_printers)
        printer->forgetClosedConnections();
}

// Paints again, with the application's own painting code, what the stations could have printed,
// and maps the digest of each picture to its order's key. Two variants that look the same share
// one entry.
QHash<QByteArray, QString> ShopWeek::pictureOwners() const {
    ReceiptRaster raster;
    PrinterSetting setting;
    // Must agree with the setting choosePrintSettings() writes for the stations, or the digests
    // may not match the paper.
    setting.copies = 2.0;
    PrinterDefinition kitchenPrinter;
    kitchenPrinter.name = QStringLiteral("Kitchen");
    kitchenPrinter.kind = PrinterDefinition::Kind::Kitchen;
    kitchenPrinter.backend = PrinterDefinition::Backend::EscPos;
    kitchenPrinter.widthDots = wideDots;
    // Kitchen tickets are painted by the print backend, not by ReceiptRaster, and at one width, as
    // settingsOf() fixes the kitchen printer's at 576 dots.
    EscPosPrintBackend kitchenPainter(PrinterDevice::parse(m_printers.at(size_t(kitchen()))->device()),
                                      wideDots, EscPosPrintBackend::Timing{});
    QHash<QByteArray, QString> owners;
    for (const bool respelled : {false, true}) {
        const QStringList registered = urls(respelled);
        for (size_t s = 0; s < m_servers.size(); ++s) {
            const ShopOrderServer &server = *m_servers.at(s);
            const QString label = ServerLabel::of(registered.at(qsizetype(s)), registered);
            for (const QString &id : server.ids()) {
                const OrderModel order = OrderModel::fromJson(server.order(id), server.baseUrl());
                const QString key = server.name() + QLatin1Char('/') + id;
                for (const int dots : {wideDots, narrowDots})
                    owners.insert(digestOf(raster.paint(order, setting, label, dots)), key);
                owners.insert(QByteArray("folder:") + key.toUtf8(), key);
                const std::optional<PrinterTicket> ticket =
                    TicketRouting::ticketFor(order, kitchenPrinter, {kitchenPrinter});
                owners.insert(
                    digestOf(kitchenPainter.picture(ticketDocument(
                        order, *ticket, kitchenPrinter.settingFrom(setting), kitchenPainter, label))),
                    key + kitchenSuffix());
            }
        }
    }
    return owners;
}

WeekRecord ShopWeek::play() {
    setUp();
    plan();
    m_record.seed = m_options.seed;
    m_record.dueAfterMs = leaseMs + pollMs;
    m_record.graceMs = leaseMs + 2 * pollMs;
    const qint64 endMs = qint64(m_options.minutes * 60000);
    // Long enough for the last order to be due and printed, and a job at the slowest pace to end.
    const qint64 settleMs = leaseMs + 3 * pollMs + 8000;
    tell(QStringLiteral("shop's week: seed %1, %2 min, %3 stations, printers at %4 mm/s%5; folder %6")
             .arg(m_options.seed)
             .arg(m_options.minutes)
             .arg(m_options.stations)
             .arg(m_options.paceMmPerSecond)
             .arg(m_options.clockOffMinutes != 0 ? QStringLiteral(", S%1's clock %2 min off")
                                                       .arg(m_options.stations)
                                                       .arg(m_options.clockOffMinutes)
                                                 : QString(),
                  m_folder.path()));
    // Both clocks start together, before the stations do: m_clock times the week, and the
    // wall-clock reading serves collectFolderReceipts().
    m_clock.start();
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    for (const auto &station : m_stations)
        station->start();
    QEventLoop loop;
    QTimer tick;
    qint64 sampled = 0;
    qsizetype next = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // next moves on before run(), so an action is not taken twice. An action may hold up the
        // tick for long, as a stop does; those that fell due meanwhile then run one after another,
        // in order.
        while (next < m_actions.size() && m_actions.at(next).atMs <= now())
            m_actions.at(next++).run();
        // Catches up after a late tick: 600 ms after the start with nothing sampled yet, it takes
        // two steps, to 250 and 500, and leaves 100 ms for a later tick.
        while (sampled + stepMs <= now()) {
            sample(stepMs);
            sampled += stepMs;
        }
        if (now() >= endMs + settleMs)
            loop.quit();
    });
    tick.start(50);
    QTimer::singleShot(
        endMs, [this] { tell(QStringLiteral("%1  the week ends; the shop settles").arg(seconds(now()))); });
    loop.exec();
    tick.stop();
    // Stopped without a kill at first, so that a receipt in hand can be finished. The stop runs an
    // event loop, so its cut is still recorded.
    for (const auto &station : m_stations)
        station->stop(false);
    // Two entries an order, the receipt and then the kitchen ticket. append() copies, so the same
    // variable can be changed for the second: "A/1001", then that key with kitchenSuffix() added.
    for (const auto &server : m_servers) {
        for (const QString &id : server->ids()) {
            WeekOrder order;
            order.server = server->name();
            order.id = id;
            order.key = server->name() + QLatin1Char('/') + id;
            order.printableMs = m_printableMs.value(order.key);
            m_record.orders.append(order);
            // Its kitchen ticket: one copy, at the kitchen printer.
            order.key += kitchenSuffix();
            order.printableMs = m_printableMs.value(order.key);
            order.copies = 1;
            m_record.orders.append(order);
        }
    }
    m_record.pictureOwners = pictureOwners();
    // Read only now, when the stations have been stopped and pictureOwners() has its keys, so that
    // late receipts are in the folder too.
    if (m_options.folderStation() >= 0)
        collectFolderReceipts();
    return m_record;
}

} // namespace tarvo::week
