/*
 * Keeps the journal of receipt copies as JSON lines, and answers from it how much of an order was
 * already sent. Writers build one line and pass it to append(), which first fixes the journal's
 * start, has an unreadable file kept aside and ends a cut-off line. lookUp() refreshes the
 * JournalIndex of the path, takes from it the offsets of lines naming the id, and copiesSent()
 * reads just those. Because the index holds offsets into the file, whatever replaces or moves the
 * file must make the index forget. archive() moves old lines to monthly files; inspect() checks
 * the journal without repairing it.
 */
#include "printing/print_journal.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "data/json.h"
#include "errors.h"
#include "models/server_url.h"
#include "printing/journal_index.h"
#include "reporting/failure_reporter.h"
#include "storage/data_file.h"

namespace tarvo {
namespace {

const char *const automaticKind = "auto";
const char *const sentOutcome = "sent";
const QByteArray timeStart = QByteArrayLiteral("{\"time\":\"");
const QByteArray formerlyKey = QByteArrayLiteral("\"formerly\":");

Json idValue(const std::optional<QString> &id) {
    return id ? jsonFromText(*id) : Json();
}

// The id as JSON text, quoted and escaped, so it can be compared byte for byte with a line; an
// order without an id gives null.
QByteArray idText(const std::optional<QString> &id) {
    return QByteArray::fromStdString(idValue(id).dump());
}

// The member as it stands in every line that names this id; the writer and the search share it.
QByteArray idMember(const std::optional<QString> &id) {
    return QByteArrayLiteral("\"orderId\":") + idText(id);
}

bool isText(const Json &line, const char *key, const std::string &expected) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() && it->get_ref<const Json::string_t &>() == expected;
}

QString textOf(const Json &line, const char *key) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() ? jsonString(*it) : QString();
}

// A missing or non-integer member reads as 0, which copiesSent() cannot mistake for a finished run
// because it asks for at least one copy.
int integer(const Json &line, const char *key) {
    const auto it = line.find(key);
    return it != line.end() && it->is_number_integer() ? it->get<int>() : 0;
}

[[noreturn]] void cannotRead(const QString &path, const QString &reason) {
    throw IoError(QStringLiteral("cannot read %1: %2").arg(path, reason));
}

// Whether the file ends in the middle of a line: a crash cut its last append short.
bool endsMidLine(const QString &path) {
    QFile file(path);
    // A missing or empty file has no last byte to seek to, and there is no cut line to end.
    if (!file.exists() || file.size() == 0)
        return false;
    char last = '\n';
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
    // The opening text is 9 bytes long, so the time fills bytes 9 to 32, with 'Z' at 32 and the
    // closing quote at 33. The size test requires at least 34 bytes, which keeps both look-ups
    // inside the line.
    if (line.startsWith(timeStart) && line.size() > timeStart.size() + isoLength &&
        line[timeStart.size() + isoLength - 1] == 'Z' && line[timeStart.size() + isoLength] == '"')
        return QString::fromLatin1(line.sliced(timeStart.size(), isoLength));
    // The last argument makes a malformed line come back as a discarded value instead of throwing;
    // it is no object and so has no time.
    const Json parsed = Json::parse(line.begin(), line.end(), nullptr, false);
    if (!parsed.is_object())
        return {};
    const QDateTime time = QDateTime::fromString(textOf(parsed, "time"), Qt::ISODateWithMs);
    // Brought to UTC so that it compares as text with the archive's cutoff:
    // 2024-03-01T15:05:09.123+01:00 becomes 2024-03-01T14:05:09.123Z.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// The listed orders as the archive pass meets them: their ids as they stand in a line, and each
// id under every name its server had; and every name of the servers not heard from yet.
struct Listed {
    QSet<QByteArray> idTexts;
    QSet<QString> keys;
    QSet<QString> unheardServers;

    [[nodiscard]] bool holds(QByteArrayView line) const {
        // A cheap look at the id's bytes spares most lines a parse. It can rule a line out only
        // while no server is unheard, since a line of an unheard server is held whatever its id.
        const bool mayBeListed = idTexts.contains(JournalIndex::idValueIn(line).toByteArray());
        if (!mayBeListed && unheardServers.isEmpty())
            return false;
        const Json parsed = Json::parse(line.begin(), line.end(), nullptr, false);
        if (!parsed.is_object())
            return false;
        const QString server = PrintJournal::serverName(textOf(parsed, "server"));
        // The id alone is not enough, as two servers may use the same one; the key joins server
        // and id with a line feed, in the same form archive() builds.
        return unheardServers.contains(server) ||
               (mayBeListed && keys.contains(server + QLatin1Char('\n') + textOf(parsed, "orderId")));
    }
};

} // namespace

PrintJournal::PrintJournal(QString path, QString printedIdsPath)
    : m_path(std::move(path))
    , m_printedIdsPath(std::move(printedIdsPath)) {}

QString PrintJournal::defaultPath() {
    return DataDirectory::filePath(QStringLiteral("print_journal.jsonl"));
}

QString PrintJournal::serverName(const QString &baseUrl) {
    const QString canonical = ServerUrl::canonical(baseUrl);
    return canonical.isEmpty() ? ServerUrl::shown(baseUrl.trimmed()) : canonical;
}

QByteArray PrintJournal::line(const PrintedCopy &copy, const QString &time) {
    Json line = Json::object();
    line["time"] = time.toStdString();
    line["server"] = serverName(copy.order.baseUrl).toStdString();
    line["orderId"] = idValue(copy.order.orderId);
    line["copy"] = copy.copy;
    line["copies"] = copy.copies;
    line["printer"] = copy.printer.toStdString();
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

// The line carries no order id. Its "formerly" member is what archive() looks for to keep it at
// any age, since orders printed under the old name are found through it.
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
    // This line names the order too, so a search by id can meet it; its kind keeps copiesSent()
    // from counting it as a print.
    line["kind"] = "taken over";
    line["by"] = station.toStdString();
    append(QByteArray::fromStdString(line.dump()) + '\n');
}

void PrintJournal::append(QByteArray bytes) const {
    // The start is measured before the journal's first line, and a journal that cannot be read is
    // kept aside before anything is added to it.
    std::ignore = start();
    // The result is ignored on purpose: the line is still appended when the old journal could be
    // neither read nor kept aside. The call comes before the check for a cut line because it may
    // put another file in place.
    std::ignore = readable();
    // The line feed closes the cut line, so the new one starts on its own and only the fragment is
    // lost.
    if (endsMidLine(m_path))
        bytes.prepend('\n');
    DataFile::append(m_path, bytes, DataFile::Access::OwnerOnly);
}

JournalStart PrintJournal::start() const {
    return JournalStart::of(m_path, m_printedIdsPath);
}

PrintJournal::Entry PrintJournal::lookUp(const OrderKey &order) const {
    Entry entry;
    // Without an id there is nothing to search for, and with an unreadable journal nothing is
    // known; both answer that no copy was sent.
    if (!order.orderId || !readable())
        return entry;
    // Only the lines that name the id are read and parsed; the index finds them without reading
    // the whole journal again.
    const JournalIndex &index = JournalIndex::of(m_path);
    const QList<qint64> offsets = index.linesOf(idMember(order.orderId));
    if (offsets.isEmpty())
        return entry;
    try {
        // The entry is assigned only when every line was read. A throw midway leaves it at its
        // defaults, not with a partial count.
        entry = copiesSent(offsets, *order.orderId, index.namesOf(serverName(order.baseUrl)));
    } catch (const TarvoError &) {
        // Changed between the look and the read: the next look reads it afresh, and keeps it aside
        // if it cannot be read.
        JournalIndex::of(m_path).forget();
    }
    return entry;
}

PrintJournal::Entry PrintJournal::copiesSent(const QList<qint64> &offsets, const QString &orderId,
                                             const QList<JournalIndex::KnownName> &names) const {
    Entry entry;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(m_path, file.errorString());
    const std::string id = orderId.toStdString();
    for (const qint64 offset : offsets) {
        if (!file.seek(offset))
            cannotRead(m_path, file.errorString());
        QByteArray bytes = file.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        const Json line = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        // The index finds lines by their bytes, so the parsed members are checked again. Reprints,
        // failed copies and takeover lines drop out here.
        if (!line.is_object() || !isText(line, "orderId", id) || !isText(line, "kind", automaticKind) ||
            !isText(line, "outcome", sentOutcome))
            continue;
        // Copies go out in order and a refused one ends the run, which the next one resumes: its
        // last copy sent means all were.
        const int copies = integer(line, "copies");
        const int copy = integer(line, "copy");
        const QString server = serverName(textOf(line, "server"));
        // A name counts only for lines that start before its limit. A line written under a former
        // name after that point is not credited to this server.
        const bool itsOwn = std::ranges::any_of(names, [&](const JournalIndex::KnownName &known) {
            return known.name == server && offset < known.before;
        });
        if (!itsOwn)
            continue;
        entry.copiesSent = std::max(entry.copiesSent, copy);
        // With two copies, "1 of 2" sent and the second refused gives copiesSent 1 and
        // allCopiesSent false; when the next run sends "2 of 2", they become 2 and true.
        if (copies >= 1 && copy == copies)
            entry.allCopiesSent = true;
    }
    return entry;
}

bool PrintJournal::readable() const {
    JournalIndex &index = JournalIndex::of(m_path);
    try {
        index.refresh();
        return true;
    } catch (const TarvoError &error) {
        // The second refresh below is worth trying only once the bad file is out of the way; when
        // that fails, keepAside() has already told the operator.
        if (!keepAside(error.text()))
            return false;
    }
    try {
        index.refresh();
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

// Saves the readable lines in memory, moves the bad file away, then writes those lines as the new
// journal. Returns true once the file is moved, even if the new one could not be written, and
// false when the old one is still in place.
bool PrintJournal::keepAside(const QString &reason) const {
    // Measured while the journal it measures is still in place.
    std::ignore = start();
    QByteArray readable;
    qsizetype count = 0;
    try {
        const std::optional<QByteArray> bytes =
            QFileInfo(m_path).isFile() ? DataFile::read(m_path) : std::optional<QByteArray>();
        for (const QByteArray &line : bytes.value_or(QByteArray()).split('\n')) {
            // Any line that parses as a JSON object is saved, including a last one that lacks its
            // line feed, which it gains here. Fragments and empty lines stay only in the kept
            // file.
            if (Json::parse(line.begin(), line.end(), nullptr, false).is_object()) {
                readable += line + '\n';
                ++count;
            }
        }
    } catch (const IoError &) {
        // A journal that cannot be read at all, for example for want of permission, yields no
        // lines but can still be moved aside.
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
    // The index still describes the file that was just moved, and its offsets mean nothing in the
    // one that follows.
    JournalIndex::of(m_path).forget();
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
    return true;
}

QString PrintJournal::archivePath(const QString &month) const {
    const QFileInfo journal(m_path);
    // For print_journal.jsonl and month 2024-03 this gives print_journal-2024-03.jsonl in the same
    // directory.
    return journal.dir().filePath(QStringLiteral("%1-%2.jsonl").arg(journal.completeBaseName(), month));
}

int PrintJournal::archive(const ListedOrders &listed, const QDateTime &now) const {
    std::ignore = start();
    if (!readable() || !QFileInfo::exists(m_path))
        return 0;
    // A journal that cannot be written would keep its lines and have them copied again at every pass.
    QFile probe(m_path);
    // Append keeps the probe from truncating the journal, and ExistingOnly from creating one.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return 0;
    probe.close();
    const std::optional<QByteArray> bytes = DataFile::read(m_path);
    if (!bytes)
        return 0;

    const JournalIndex &index = JournalIndex::of(m_path);
    Listed still;
    for (const OrderKey &order : listed.orders) {
        if (!order.orderId)
            continue;
        still.idTexts.insert(idText(order.orderId));
        // Every known name is taken without its offset limit, unlike in copiesSent(). This can
        // keep a line longer than needed but does not archive one a listed order may still depend
        // on.
        for (const JournalIndex::KnownName &known : index.namesOf(serverName(order.baseUrl)))
            still.keys.insert(known.name + QLatin1Char('\n') + *order.orderId);
    }
    for (const QString &server : listed.unheardServers) {
        for (const JournalIndex::KnownName &known : index.namesOf(serverName(server)))
            still.unheardServers.insert(known.name);
    }
    // With `now` at 2024-03-10T08:00:00.000Z and three days kept, the cutoff is
    // 2024-03-07T08:00:00.000Z. A line of exactly that time stays; one a millisecond older may
    // move.
    const QString cutoff = now.toUTC().addDays(-daysKept).toString(Qt::ISODateWithMs);
    const QString thisMonth = now.toUTC().toString(QStringLiteral("yyyy-MM"));
    // A last line without its line feed stays last, where the next append ends it.
    const qsizetype complete = bytes->lastIndexOf('\n') + 1;
    QByteArray kept;
    QMap<QString, QByteArray> moved;
    int count = 0;
    for (qsizetype start = 0; start < complete;) {
        const qsizetype end = bytes->indexOf('\n', start);
        const QByteArrayView line = QByteArrayView(*bytes).sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty())
            continue;
        const QString time = timeOf(line);
        // A line without a time (cut short by a crash) counts for nothing and goes too.
        if (line.contains(formerlyKey) || (!time.isEmpty() && time >= cutoff) || still.holds(line)) {
            kept += line;
            kept += '\n';
            continue;
        }
        // The line's own month names its archive: 2024-02-29T... goes to 2024-02 even in a pass
        // run in March. A line without a time goes to the current month.
        QByteArray &archived = moved[time.isEmpty() ? thisMonth : time.left(7)];
        archived += line;
        archived += '\n';
        ++count;
    }
    // With nothing to move, the journal is not rewritten and its index stays valid.
    if (count == 0)
        return 0;
    kept += bytes->sliced(complete);
    // The archives first: a crash in between leaves a line in both places, never in neither.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        DataFile::append(archivePath(it.key()), it.value(), DataFile::Access::OwnerOnly);
    // An append that throws ends the pass before this step, with the journal still whole. The next
    // pass then appends those lines again, so an archive can hold a line twice.
    DataFile::replace(m_path, kept, DataFile::Access::OwnerOnly);
    JournalIndex::of(m_path).forget();
    return count;
}

PrintJournal::Inspection PrintJournal::inspect() const {
    Inspection found;
    const QFileInfo info(m_path);
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // tested too; it is then reported as not a file.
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
    // Only complete lines are judged, so a last line cut short is not called damage. Without any
    // line feed, lastIndexOf() gives -1 and the view is empty.
    const QByteArrayView lines = QByteArrayView(*bytes).first(bytes->lastIndexOf('\n') + 1);
    if (const std::optional<QString> damage = JournalIndex::damageIn(lines)) {
        found.problem =
            QStringLiteral("the print journal %1 cannot be read: %2").arg(m_path, *damage) + keptAside;
        return found;
    }
    found.lines = lines.count('\n');
    QFile probe(m_path);
    // Opened as in archive(), without truncating or creating. The line count is already set, so a
    // journal that can be read but not written reports both its lines and the problem.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        found.problem =
            QStringLiteral("the print journal %1 cannot be written (%2): orders printed may print "
                           "again after a restart")
                .arg(m_path, probe.errorString());
    return found;
}

} // namespace tarvo
