/*
 * Keeps in memory, for each journal path, the hash of every indexed order id value with the offset
 * of its line, and a list of server moves. refresh() does the reading: it checks that the part
 * already indexed is unchanged, reads on from m_indexedUpTo, turns damaged text away and hands the
 * complete lines to indexLines(). linesOf() and namesOf() look only in memory, so they need a
 * refresh() first. New entries gather in m_recent and join m_sorted once there are many; a lookup
 * searches both.
 */
#include "printing/journal_index.h"

#include <algorithm>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "data/json.h"
#include "errors.h"
#include "printing/print_journal.h"

namespace tarvo {
namespace {

constexpr qint64 headBytes = 256;
constexpr qint64 lastBytes = 64;
// Both keys are searched as raw bytes, so lookups match only lines written without spaces around
// the colon.
const QByteArray idKey = QByteArrayLiteral("\"orderId\":");
const QByteArray formerlyKey = QByteArrayLiteral("\"formerly\":");

// The reader names the file; the error says what is wrong with it.
[[noreturn]] void cannotRead(const QString &reason) {
    throw IoError(QStringLiteral("it cannot be read: %1").arg(reason));
}

QByteArray readAt(QFile &file, qint64 at, qint64 count) {
    if (!file.seek(at))
        cannotRead(file.errorString());
    QByteArray bytes = file.read(count);
    // A short read is a failure too, for instance when the file shrank after its size was taken.
    if (bytes.size() != count)
        cannotRead(file.errorString());
    return bytes;
}

// The id member's value as it stands in the line: a JSON string with its quotes, or null.
QByteArrayView idValue(QByteArrayView line) {
    // The value is cut out without parsing the JSON: {"orderId":"17","copy":1} gives "17" with its
    // quotes, four bytes.
    const qsizetype at = line.indexOf(idKey);
    if (at < 0)
        return {};
    const qsizetype start = at + idKey.size();
    qsizetype end = start;
    if (end < line.size() && line[end] == '"') {
        for (++end; end < line.size() && line[end] != '"'; ++end) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // value.
            if (line[end] == '\\')
                ++end;
        }
        ++end;
    } else {
        while (end < line.size() && line[end] != ',' && line[end] != '}')
            ++end;
    }
    // In a line cut inside the string, end has run past the line; the value is then whatever is
    // left.
    return line.sliced(start, std::min(end, line.size()) - start);
}

QString textMember(const Json &line, const char *key) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() ? jsonString(*it) : QString();
}

QHash<QString, std::shared_ptr<JournalIndex>> &indexes() {
    static QHash<QString, std::shared_ptr<JournalIndex>> all;
    return all;
}

} // namespace

JournalIndex::JournalIndex(QString path)
    : m_path(std::move(path)) {}

JournalIndex &JournalIndex::of(const QString &path) {
    // Paths are compared as text, so two spellings of one path get an index each.
    std::shared_ptr<JournalIndex> &index = indexes()[path];
    if (!index)
        index.reset(new JournalIndex(path));
    return *index;
}

void JournalIndex::forgetAll() {
    // The map holds the owning pointers, so a reference that of() returned earlier must not be
    // used after this.
    indexes().clear();
}

QList<qint64> JournalIndex::linesOf(const QByteArray &idMember) const {
    // idMember is key and value together, such as "orderId":"17". It must begin with the key,
    // because that many bytes are dropped unchecked, and the rest must equal what idValue() cuts
    // out, quotes included.
    const size_t hash = qHash(QByteArrayView(idMember).sliced(idKey.size()));
    QList<qint64> offsets;
    const auto byHash = [](const std::pair<size_t, qint64> &a, const std::pair<size_t, qint64> &b) {
        return a.first < b.first;
    };
    const auto [from, to] =
        std::equal_range(m_sorted.begin(), m_sorted.end(), std::pair{hash, qint64(0)}, byHash);
    for (auto it = from; it != to; ++it)
        offsets.append(it->second);
    // Recent lines all stand after the sorted ones in the file, so adding them last keeps the
    // offsets in file order.
    for (const auto &[lineHash, offset] : m_recent) {
        if (lineHash == hash)
            offsets.append(offset);
    }
    return offsets;
}

QStringList JournalIndex::namesOf(const QString &server) const {
    // With the moves (B, A) and (C, B), asking for C gives C, B, A.
    QStringList names{server};
    // Each pass adds the former names of the names found so far; a name is taken once, so moves
    // that go round in a circle end too.
    for (qsizetype known = 0; known < names.size(); ++known) {
        for (const auto &[newName, formerName] : m_moves) {
            if (newName == names.at(known) && !names.contains(formerName))
                names.append(formerName);
        }
    }
    return names;
}

QByteArrayView JournalIndex::idValueIn(QByteArrayView line) {
    return idValue(line);
}

std::optional<QString> JournalIndex::damageIn(QByteArrayView lines) {
    if (!lines.isValidUtf8())
        return QStringLiteral("it holds bytes that are not text");
    if (lines.contains('\0'))
        return QStringLiteral("it holds zero bytes, as a crash may leave");
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        // Only the first byte of a line is tested, and an empty line passes.
        if (end > start && lines[start] != '{')
            return QStringLiteral("it holds lines that are no journal entries");
        start = end + 1;
    }
    return std::nullopt;
}

void JournalIndex::forget() {
    m_indexedUpTo = 0;
    m_head.clear();
    m_lastIndexed.clear();
    m_sorted.clear();
    m_recent.clear();
    m_moves.clear();
}

bool JournalIndex::stillTheSameFile(qint64 size) {
    // A file shorter than the indexed part was cut or replaced. With nothing indexed yet there is
    // nothing to compare, so any file will do.
    if (size < m_indexedUpTo)
        return false;
    if (m_indexedUpTo == 0)
        return true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file.errorString());
    return readAt(file, 0, m_head.size()) == m_head &&
           readAt(file, m_indexedUpTo - m_lastIndexed.size(), m_lastIndexed.size()) == m_lastIndexed;
}

void JournalIndex::refresh() {
    const QFileInfo info(m_path);
    // exists() is false for a link whose target is gone; the second test sends such a link to the
    // error below instead of taking it for an empty journal.
    if (!info.exists() && !info.isSymLink()) {
        forget();
        return;
    }
    if (!info.isFile()) {
        forget();
        throw IoError(QStringLiteral("it is not a file"));
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        forget();
        cannotRead(file.errorString());
    }
    const qint64 size = file.size();
    if (!stillTheSameFile(size))
        forget();
    if (size == m_indexedUpTo)
        return;
    const QByteArray appended = readAt(file, m_indexedUpTo, size - m_indexedUpTo);
    // A last line without its line feed is still being written, or was cut by a crash: it is
    // indexed once it is complete (the next append ends it first).
    const qsizetype complete = appended.lastIndexOf('\n') + 1;
    // If 150 bytes were appended and the last line feed is at index 119, complete is 120 and the
    // other 30 bytes are read again next time.
    if (complete == 0)
        return;
    if (const std::optional<QString> damage = damageIn(QByteArrayView(appended).first(complete))) {
        forget();
        throw FormatError(*damage);
    }
    indexLines(appended.first(complete), m_indexedUpTo);
    m_indexedUpTo += complete;
    // A journal first indexed at 100 bytes has a head of 100; it is read anew as the file grows,
    // until it holds 256.
    if (m_head.size() < headBytes)
        m_head = readAt(file, 0, std::min(headBytes, m_indexedUpTo));
    m_lastIndexed =
        readAt(file, m_indexedUpTo - std::min(lastBytes, m_indexedUpTo), std::min(lastBytes, m_indexedUpTo));
}

void JournalIndex::takeMove(QByteArrayView bytes) {
    // With exceptions off, a broken line parses to a value that is no object, and is skipped.
    const Json line = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!line.is_object())
        return;
    const QString newName = textMember(line, "server");
    const QString formerName = textMember(line, "formerly");
    if (!newName.isEmpty() && !formerName.isEmpty())
        m_moves.emplace_back(PrintJournal::serverName(newName), PrintJournal::serverName(formerName));
}

void JournalIndex::indexLines(const QByteArray &bytes, qint64 at) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Every line in bytes must end in a line feed, or end would be -1 here; refresh() passes
        // only complete lines.
        const qsizetype end = bytes.indexOf('\n', start);
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        const QByteArrayView id = idValue(line);
        // An id of null is a value too and is indexed under its own hash. A line with an id is
        // never read as a move.
        if (!id.isEmpty())
            m_recent.emplace_back(qHash(id), at + start);
        else if (line.contains(formerlyKey))
            takeMove(line);
        start = end + 1;
    }
    // The recent lines are searched one by one; past a few thousand they join the sorted part.
    if (m_recent.size() > 4096) {
        m_sorted.insert(m_sorted.end(), m_recent.begin(), m_recent.end());
        // The sort must be stable: lines with the same hash keep their file order, which linesOf()
        // promises.
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        m_recent.clear();
    }
}

} // namespace tarvo
