/*
 * Finds how much of the printed-order register was there before the journal began, and keeps the
 * answer in a mark file so that it is measured once. JournalStart::of() returns the stored mark if
 * it parses; otherwise it measures, or falls back to zero for a damaged mark, and writes the
 * result. Failing to write the mark is reported, not thrown, and the caller still gets the start.
 * Measuring has to come before the journal's first line is written, or a new journal is taken for
 * an older one.
 */
#include "printing/journal_start.h"

#include <optional>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "errors.h"
#include "printing/journal_memory.h"
#include "reporting/failure_reporter.h"
#include "storage/local_data_service.h"
#include "system/data_file.h"
#include "system/json.h"

namespace tarvo {
namespace {

constexpr qsizetype endBytes = 32;

// The register's last bytes before `length`, starting on a whole UTF-8 character so that the mark
// stays text.
QByteArray endBefore(const QByteArray &printedIds, qsizetype length) {
    qsizetype from = std::max<qsizetype>(0, length - endBytes);
    // Bytes of the form 10xxxxxx continue a character. With length 100 the search starts at 68; if
    // bytes 68 and 69 are such bytes, the end starts at 70 and is 30 bytes long. Half a character
    // would make the JSON dump in write() throw.
    while (from < length && (static_cast<unsigned char>(printedIds[from]) & 0xC0) == 0x80)
        ++from;
    return printedIds.sliced(from, length - from);
}

JournalStart at(const QByteArray &printedIds, qsizetype length) {
    return {length, endBefore(printedIds, length)};
}

// Completed means the last copy went out: copy 2 of 2 qualifies, copy 1 of 2 does not.
bool isCompletedAutoPrint(const Json &line) {
    const auto text = [&line](const char *key, const char *expected) {
        const auto it = line.find(key);
        return it != line.end() && it->is_string() && it->get_ref<const Json::string_t &>() == expected;
    };
    const auto copy = line.find("copy");
    const auto copies = line.find("copies");
    return text("kind", "auto") && text("outcome", "sent") && copy != line.end() && copies != line.end() &&
           copy->is_number_integer() && copies->is_number_integer() && *copy == *copies &&
           line.find("orderId") != line.end() && line["orderId"].is_string();
}

// A journal from before the mark: its orders went into the register after their lines, so the
// entry of its first completed automatic print is the first one written since it began.
JournalStart measureBeside(const QByteArray &journal, const QByteArray &printedIds) {
    // The piece after the last line feed is looked at as well; if it was cut short it does not
    // parse and is passed over.
    for (const QByteArray &bytes : journal.split('\n')) {
        const Json line = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!line.is_object() || !isCompletedAutoPrint(line))
            continue;
        const QByteArray entry = LocalDataService::registerEntry(jsonString(line["orderId"])).toUtf8();
        const qsizetype offset = LocalDataService::entryOffset(printedIds, entry);
        // An order whose entry is not in the register gives no position, so the next completed
        // print is tried.
        if (offset >= 0)
            return at(printedIds, offset);
    }
    // No completed print has an entry, so nothing in the register is known to be newer than the
    // journal and all of it counts as earlier.
    return at(printedIds, printedIds.size());
}

JournalStart measure(const QString &journalPath, const LocalDataService &printedIds) {
    const QFileInfo journal(journalPath);
    // A link to a missing target does not "exist" but is no absent journal either; it goes on to
    // the isFile() check and yields zero.
    if (!journal.exists() && !journal.isSymLink()) {
        const QByteArray ids = printedIds.getPrintedIds().toUtf8();
        return at(ids, ids.size());
    }
    // A journal that cannot be read may have begun anywhere: no entry counts for every server.
    if (!journal.isFile())
        return {};
    std::optional<QByteArray> lines;
    try {
        lines = DataFile::read(journalPath);
    } catch (const IoError &) {
        return {};
    }
    // Only whole lines are checked. Without any line feed lastIndexOf gives -1, the length becomes
    // 0 and nothing counts as damage.
    if (!lines || JournalMemory::damageIn(lines->first(lines->lastIndexOf('\n') + 1)))
        return {};
    return measureBeside(*lines, printedIds.getPrintedIds().toUtf8());
}

std::optional<JournalStart> parse(const QByteArray &bytes) {
    const Json mark = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!mark.is_object())
        return std::nullopt;
    const auto length = mark.find("printedIdsLength");
    const auto end = mark.find("printedIdsEnd");
    // A negative length or a missing member makes the whole mark unusable; there is no partial
    // result.
    if (length == mark.end() || !length->is_number_integer() || length->get<qint64>() < 0 ||
        end == mark.end() || !end->is_string())
        return std::nullopt;
    return JournalStart{length->get<qint64>(), QByteArray::fromStdString(end->get<std::string>())};
}

// A mark that cannot be read says nothing of where the journal began: kept aside, it is told once.
JournalStart damagedMark(const QString &path, const QString &reason) {
    QString keptAs;
    try {
        keptAs = DataFile::keepAside(path);
    } catch (const IoError &) {
        // This is the key write() uses too, so a mark written successfully afterwards ends this
        // failure.
        FailureReporter::instance().fail(
            {QStringLiteral("journal-start:") + path, reason,
             QStringLiteral("Where the print journal began cannot be read from %1 (%2)").arg(path, reason),
             QString()});
        return {};
    }
    FailureReporter::instance().tell(
        QStringLiteral("Where the print journal began could not be read from %1 (%2). It was kept as %3. "
                       "Orders printed before the print journal began may print a second time.")
            .arg(path, reason, keptAs));
    return {};
}

void write(const QString &path, const JournalStart &start) {
    Json mark = Json::object();
    mark["printedIdsLength"] = start.printedIdsLength;
    mark["printedIdsEnd"] = start.printedIdsEnd.toStdString();
    // Not read back by parse().
    mark["written"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    const QString failureKey = QStringLiteral("journal-start:") + path;
    try {
        DataFile::replace(path, QByteArray::fromStdString(mark.dump()) + '\n');
        FailureReporter::instance().recover(failureKey, QStringLiteral("Writing ") + path);
    } catch (const IoError &error) {
        // Measured again at the next look, with the same result while the files stand as they are.
        FailureReporter::instance().fail({failureKey, error.text(), error.text(), QString()});
    }
}

} // namespace

QString JournalStart::markPath(const QString &journalPath) {
    // Only the last suffix is dropped: "day.2.jsonl" gets the mark "day.2_start.json".
    const QFileInfo journal(journalPath);
    return journal.dir().filePath(journal.completeBaseName() + QStringLiteral("_start.json"));
}

JournalStart JournalStart::of(const QString &journalPath, const QString &printedIdsPath) {
    const QString path = markPath(journalPath);
    std::optional<QByteArray> bytes;
    try {
        bytes = DataFile::read(path);
    } catch (const IoError &error) {
        const JournalStart start = damagedMark(path, error.text());
        // The zero start is stored like a measured one, so the next look finds a readable mark and
        // does not report the damage again.
        write(path, start);
        return start;
    }
    if (bytes) {
        if (const std::optional<JournalStart> start = parse(*bytes))
            return *start;
        const JournalStart start = damagedMark(path, QStringLiteral("it is no start mark"));
        write(path, start);
        return start;
    }
    // With no journal yet and a register of 120 bytes, the mark says 120 and all entries so far
    // count for every server.
    const JournalStart start = measure(journalPath, LocalDataService(printedIdsPath));
    write(path, start);
    return start;
}

} // namespace tarvo
