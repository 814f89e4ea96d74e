/*
 * Records each copy sent or refused as a line of JSON, so that a later look-up can tell what was
 * already printed. Writers build a line and hand it to append(), which adds it to the file and to
 * the JournalMemory that lookUp() answers from. Look-ups, appends and archiving first pass through
 * readable(), which sets a damaged journal aside and starts a new one from the lines that still
 * parse. archive() moves old lines of orders no longer listed into monthly files, then has the
 * memory read the journal again. inspect() stands apart: it reports on the file and changes
 * nothing.
 */
#include "printing/print_journal.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "errors.h"
#include "models/server_url.h"
#include "reporting/failure_reporter.h"
#include "system/data_file.h"
#include "system/json.h"

namespace tarvo {
namespace {

const char *const automaticKind = "auto";
const char *const sentOutcome = "sent";
// Compared with the raw bytes of a line, as formerlyKey is, which works because dump() without an
// indent writes no space after a colon. Changing how lines are written means changing both.
const QByteArray timeStart = QByteArrayLiteral("{\"time\":\"");
const QByteArray formerlyKey = QByteArrayLiteral("\"formerly\":");

// A missing id is written as JSON null, which keeps it apart from an id that is an empty text.
Json idValue(const std::optional<QString> &id) {
    return id ? jsonFromText(*id) : Json();
}

QByteArray idText(const std::optional<QString> &id) {
    return QByteArray::fromStdString(idValue(id).dump());
}

QString textOf(const Json &line, const char *key) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() ? jsonString(*it) : QString();
}

[[noreturn]] void cannotRead(const QString &path, const QString &reason) {
    throw IoError(QStringLiteral("cannot read %1: %2").arg(path, reason));
}

// Whether the file ends in the middle of a line: a crash cut its last append short.
bool endsMidLine(const QString &path) {
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return false;
    char last = '\n';
    // Reads just the last byte, so the check costs the same however long the journal has grown.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(file.size() - 1) || !file.getChar(&last))
        cannotRead(path, file.errorString());
    return last != '\n';
}

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// When the line was written, as ISO 8601 UTC with milliseconds (which sorts as text); empty when
// it says no time. The station writes the time first, so most lines need no parsing.
QString timeOf(QByteArrayView line) {
    constexpr qsizetype isoLength = 24; // 2024-03-01T14:05:09.123Z
    // timeStart is 9 bytes long, so the time fills bytes 9 to 32, with 'Z' at 32 and the closing
    // quote at 33. A line that differs in any of this is parsed instead.
    if (line.startsWith(timeStart) && line.size() > timeStart.size() + isoLength &&
        line[timeStart.size() + isoLength - 1] == 'Z' && line[timeStart.size() + isoLength] == '"')
        return QString::fromLatin1(line.sliced(timeStart.size(), isoLength));
    const Json parsed = Json::parse(line.begin(), line.end(), nullptr, false);
    if (!parsed.is_object())
        return {};
    // Other offsets are brought to UTC so that times still compare as text: 15:05:09.123+01:00
    // becomes 14:05:09.123Z.
    const QDateTime time = QDateTime::fromString(textOf(parsed, "time"), Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// The listed orders as the archive pass meets them: their ids as they stand in a line, and each
// id under every name its server had; and every name of the servers not heard from yet.
struct Listed {
    QSet<QByteArray> idTexts;
    QSet<QString> keys;
    QSet<QString> unheardServers;

    [[nodiscard]] bool holds(QByteArrayView line) const {
        // Comparing the id's bytes spares most lines the parsing. That shortcut holds only while
        // there are no unheard servers, since their lines are kept whatever the order id.
        const bool mayBeListed = idTexts.contains(JournalMemory::idValueIn(line).toByteArray());
        if (!mayBeListed && unheardServers.isEmpty())
            return false;
        const Json parsed = Json::parse(line.begin(), line.end(), nullptr, false);
        if (!parsed.is_object())
            return false;
        const QString server = PrintJournal::serverName(textOf(parsed, "server"));
        // The id alone does not decide, because two servers may both have an order 17. A line is
        // held when its server is unheard, or when server and id together are among the listed
        // keys.
        return unheardServers.contains(server) ||
               (mayBeListed && keys.contains(server + QLatin1Char('\n') + textOf(parsed, "orderId")));
    }
};

} // namespace

// The memory is looked up with the members, as the parameters have been moved from by then. Both
// paths must therefore stay declared ahead of m_memory in the class.
PrintJournal::PrintJournal(QString path, QString printedIdsPath)
    : m_path(std::move(path))
    , m_printedIdsPath(std::move(printedIdsPath))
    , m_memory(JournalMemory::of(m_path, m_printedIdsPath)) {}

QString PrintJournal::defaultPath() {
    return DataDirectory::filePath(QStringLiteral("print_journal.jsonl"));
}

// Used for writing lines and for looking them up, so both sides agree on a server's name. A URL
// without a canonical form goes by its trimmed, shown form instead of an empty name.
QString PrintJournal::serverName(const QString &baseUrl) {
    const QString canonical = ServerUrl::canonical(baseUrl);
    return canonical.isEmpty() ? ServerUrl::shown(baseUrl.trimmed()) : canonical;
}

// Ticket, reason and takenOverFrom are written only when the copy has them, so whoever reads a
// line must allow for their absence.
QByteArray PrintJournal::line(const PrintedCopy &copy, const QString &time) {
    Json line = Json::object();
    line["time"] = time.toStdString();
    line["server"] = serverName(copy.order.baseUrl).toStdString();
    line["orderId"] = idValue(copy.order.orderId);
    line["copy"] = copy.copy;
    line["copies"] = copy.copies;
    line["printer"] = copy.printer.toStdString();
    if (!copy.ticket.isEmpty())
        line["ticket"] = copy.ticket.toStdString();
    line["kind"] = copy.automatic ? automaticKind : "reprint";
    line["outcome"] = copy.sent() ? sentOutcome : "failed";
    if (copy.failure)
        line["reason"] = copy.failure->toStdString();
    if (!copy.takenOverFrom.isEmpty())
        line["takenOverFrom"] = copy.takenOverFrom.toStdString();
    return QByteArray::fromStdString(line.dump()) + '\n';
}

void PrintJournal::record(const PrintedCopy &copy) const {
    append(line(copy, nowText()));
}

// Files the new name under "server" and the old one under "formerly". archive() keeps such a line
// whatever its age.
void PrintJournal::recordServerMoved(const QString &formerUrl, const QString &newUrl) const {
    Json line = Json::object();
    line["time"] = nowText().toStdString();
    line["server"] = serverName(newUrl).toStdString();
    line["formerly"] = serverName(formerUrl).toStdString();
    append(QByteArray::fromStdString(line.dump()) + '\n');
}

void PrintJournal::recordTakenOver(const OrderKey &order, const QString &station) const {
    Json line = Json::object();
    line["time"] = nowText().toStdString();
    line["server"] = serverName(order.baseUrl).toStdString();
    line["orderId"] = idValue(order.orderId);
    line["kind"] = "taken over";
    line["by"] = station.toStdString();
    append(QByteArray::fromStdString(line.dump()) + '\n');
}

void PrintJournal::append(QByteArray bytes) const {
    // The start is measured before the journal's first line, and a journal that cannot be read is
    // kept aside before anything is added to it.
    std::ignore = start();
    // The result is ignored on purpose: a journal that stays unreadable does not keep the new line
    // from being tried.
    std::ignore = readable();
    try {
        // Ends the cut line first. Otherwise the new record would be glued to the fragment, and
        // the joined line would not parse, losing the record as well.
        if (endsMidLine(m_path))
            bytes.prepend('\n');
        DataFile::append(m_path, bytes, DataFile::Access::OwnerOnly);
    } catch (const IoError &) {
        // Known in memory all the same: the receipt went out, and prints once in this run.
        JournalMemory::appended(m_path, bytes, false);
        throw;
    }
    JournalMemory::appended(m_path, bytes, true);
}

JournalStart PrintJournal::start() const {
    return JournalStart::of(m_path, m_printedIdsPath);
}

// An order without an id, or a journal that cannot be read, gives an empty Entry, so the caller
// sees the order as not printed.
PrintJournal::Entry PrintJournal::lookUp(const OrderKey &order, const QString &ticket,
                                         bool withUnnamed) const {
    Entry entry;
    if (!order.orderId || !readable())
        return entry;
    const QList<JournalMemory::KnownName> names = m_memory->namesOf(serverName(order.baseUrl));
    for (const JournalMemory::SentCopy &sent : m_memory->sentCopiesOf(*order.orderId)) {
        const bool itsOwn = std::ranges::any_of(names, [&sent](const JournalMemory::KnownName &known) {
            return known.name == sent.server && sent.line < known.before;
        });
        if (!itsOwn || (sent.ticket != ticket && !(withUnnamed && sent.ticket.isEmpty())))
            continue;
        // Copies go out in order and a refused one ends the run, which the next one resumes: its
        // last copy sent means all were.
        entry.copiesSent = std::max(entry.copiesSent, sent.copy);
        // Of three copies, 1 and 2 sent give copiesSent 2 with allCopiesSent still false, and copy
        // 3 sets it. The first test keeps a line with 0 of 0 copies from counting as complete.
        if (sent.copies >= 1 && sent.copy == sent.copies)
            entry.allCopiesSent = true;
    }
    return entry;
}

bool PrintJournal::registeredBeforeJournal(const OrderKey &order) const {
    return order.orderId && readable() && m_memory->registeredBeforeJournal(*order.orderId);
}

// Tries twice: a failed load has the damaged file set aside, and the second load reads what took
// its place. When keepAside() fails it has already reported the failure, so nothing is added here.
bool PrintJournal::readable() const {
    try {
        m_memory->load();
        return true;
    } catch (const TarvoError &error) {
        if (!keepAside(error.text()))
            return false;
    }
    try {
        m_memory->load();
        return true;
    } catch (const TarvoError &error) {
        const QString told =
            QStringLiteral("The print journal %1 cannot be read (%2). Receipts go on printing; "
                           "orders printed before may print a second time.")
                .arg(m_path, error.text());
        FailureReporter::instance().fail({failureKey(m_path), error.text(), told, told});
        return false;
    }
}

bool PrintJournal::keepAside(const QString &reason) const {
    // Measured while the journal it measures is still in place.
    std::ignore = start();
    // The lines worth saving are collected before the file is moved, while it can still be read
    // under its own path. This local hides the method readable().
    QByteArray readable;
    qsizetype count = 0;
    try {
        const std::optional<QByteArray> bytes =
            QFileInfo(m_path).isFile() ? DataFile::read(m_path) : std::optional<QByteArray>();
        for (const QByteArray &line : bytes.value_or(QByteArray()).split('\n')) {
            // Parsing without exceptions marks a bad line as discarded, so one damaged line costs
            // only itself. The empty piece after the last line feed is dropped the same way.
            if (Json::parse(line.begin(), line.end(), nullptr, false).is_object()) {
                readable += line + '\n';
                ++count;
            }
        }
    } catch (const IoError &) {
        // With a count of 0 nothing is written back below, and the message says that a new journal
        // begins.
        count = 0;
    }
    QString keptAs;
    try {
        keptAs = DataFile::keepAside(m_path);
    } catch (const IoError &) {
        const QString told =
            QStringLiteral("The print journal %1 cannot be read (%2) nor kept aside. Receipts "
                           "go on printing; orders printed before may print a second time.")
                .arg(m_path, reason);
        FailureReporter::instance().fail({failureKey(m_path), reason, told, told});
        return false;
    }
    // Comes after the move and before the saved lines are written, so the memory does not go on
    // answering from the file that was set aside, even if that write fails.
    JournalMemory::reread(m_path);
    if (count > 0) {
        try {
            DataFile::replace(m_path, readable, DataFile::Access::OwnerOnly);
        } catch (const IoError &) {
            count = 0; // they stay in the kept file
        }
    }
    const QString kept = count == 0
                             ? QStringLiteral("It was kept as %1 and a new journal begins").arg(keptAs)
                             : QStringLiteral("It was kept as %1; the %2 lines that could still be read "
                                              "begin a new journal")
                                   .arg(keptAs)
                                   .arg(count);
    FailureReporter::instance().tell(
        QStringLiteral("The print journal %1 could not be read (%2). %3, and printing "
                       "goes on. An order may print a second time.")
            .arg(m_path, reason, kept));
    // True means that the damaged file is out of the way, not that its lines were saved.
    return true;
}

// The journal print_journal.jsonl and the month 2024-03 give print_journal-2024-03.jsonl in the
// same folder.
QString PrintJournal::archivePath(const QString &month) const {
    const QFileInfo journal(m_path);
    return journal.dir().filePath(QStringLiteral("%1-%2.jsonl").arg(journal.completeBaseName(), month));
}

// Returns how many lines were moved, 0 when there was nothing to do or the journal cannot be
// opened. An IoError while reading or writing the files goes on to the caller.
int PrintJournal::archive(const ListedOrders &listed, const QDateTime &now) const {
    std::ignore = start();
    if (!readable() || !QFileInfo::exists(m_path))
        return 0;
    // A journal that cannot be written would keep its lines and have them copied again at every pass.
    QFile probe(m_path);
    // Append keeps the probe from emptying the journal, and ExistingOnly keeps it from creating
    // one.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return 0;
    probe.close();
    const std::optional<QByteArray> bytes = DataFile::read(m_path);
    if (!bytes)
        return 0;

    Listed still;
    for (const OrderKey &order : listed.orders) {
        if (!order.orderId)
            continue;
        still.idTexts.insert(idText(order.orderId));
        // Each name the server has had gets a key, so lines written before it moved still count as
        // the listed order's.
        for (const JournalMemory::KnownName &known : m_memory->namesOf(serverName(order.baseUrl)))
            still.keys.insert(known.name + QLatin1Char('\n') + *order.orderId);
    }
    for (const QString &server : listed.unheardServers) {
        for (const JournalMemory::KnownName &known : m_memory->namesOf(serverName(server)))
            still.unheardServers.insert(known.name);
    }
    const QString cutoff = now.toUTC().addDays(-daysKept).toString(Qt::ISODateWithMs);
    const QString thisMonth = now.toUTC().toString(QStringLiteral("yyyy-MM"));
    // A last line without its line feed stays last, where the next append ends it.
    const qsizetype complete = bytes->lastIndexOf('\n') + 1;
    QByteArray kept;
    QMap<QString, QByteArray> moved;
    int count = 0;
    for (qsizetype start = 0; start < complete;) {
        // Always finds a line feed, because `complete` ends just behind the last one.
        const qsizetype end = bytes->indexOf('\n', start);
        const QByteArrayView line = QByteArrayView(*bytes).sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty())
            continue;
        // The tests below run from cheap to costly: a byte search, a text comparison, then
        // holds(), which may parse the line. Quotes inside JSON texts are escaped, so formerlyKey
        // matches a real key and not a printer's name or a reason.
        const QString time = timeOf(line);
        // A line without a time (cut short by a crash) counts for nothing and goes too.
        if (line.contains(formerlyKey) || (!time.isEmpty() && time >= cutoff) || still.holds(line)) {
            kept += line;
            kept += '\n';
            continue;
        }
        // The first seven characters name the month: 2024-03-01T14:05:09.123Z goes to 2024-03. A
        // line without a time goes to the current month's archive.
        QByteArray &archived = moved[time.isEmpty() ? thisMonth : time.left(7)];
        archived += line;
        archived += '\n';
        ++count;
    }
    // Nothing to move leaves the journal unwritten and the memory as it is.
    if (count == 0)
        return 0;
    kept += bytes->sliced(complete);
    // The archives first: a crash in between leaves a line in both places, never in neither.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        DataFile::append(archivePath(it.key()), it.value(), DataFile::Access::OwnerOnly);
    DataFile::replace(m_path, kept, DataFile::Access::OwnerOnly);
    // What moved to the archives is no longer known as printed here: the memory holds days, not years.
    JournalMemory::reread(m_path);
    return count;
}

// Stops at the first problem that keeps the journal from being read, and leaves the line count
// unset then. Setting the file aside is left to readable().
PrintJournal::Inspection PrintJournal::inspect() const {
    Inspection found;
    const QFileInfo info(m_path);
    // exists() follows a link, so a link to nothing would pass for a missing journal. The second
    // test catches it, and it is then reported as not being a file.
    if (!info.exists() && !info.isSymLink())
        return found;
    found.exists = true;
    const QString keptAside = QStringLiteral("; a start keeps it aside and begins a new one");
    if (!info.isFile()) {
        found.problem = QStringLiteral("the print journal %1 is not a file").arg(m_path) + keptAside;
        return found;
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = DataFile::read(m_path);
    } catch (const IoError &error) {
        found.problem = error.text() + keptAside;
        return found;
    }
    // The check for damage covers finished lines only, as a last line cut short is something
    // append() copes with. Without any line feed, lastIndexOf() gives -1 and the view is empty.
    const QByteArrayView lines = QByteArrayView(*bytes).first(bytes->lastIndexOf('\n') + 1);
    if (const std::optional<QString> damage = JournalMemory::damageIn(lines)) {
        found.problem =
            QStringLiteral("the print journal %1 cannot be read: %2").arg(m_path, *damage) + keptAside;
        return found;
    }
    found.lines = lines.count('\n');
    QFile probe(m_path);
    // Reached only by a journal that reads well, so this problem can stand beside a valid line
    // count.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        found.problem =
            QStringLiteral("the print journal %1 cannot be written (%2): orders printed may print "
                           "again after a restart")
                .arg(m_path, probe.errorString());
    return found;
}

} // namespace tarvo
