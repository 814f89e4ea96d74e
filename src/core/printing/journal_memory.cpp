/*
 * Replays the journal's lines into tables that say which automatic copies of an order went out and
 * which servers changed their name. load() fills them from the register and the file, and
 * appended() feeds later lines through the same take() and takeLine(), so both ways build the same
 * state. Memories of one path are reached through a process-wide list of weak pointers, which has
 * no lock of its own. The queries do not load anything: load() has to come first, and again after
 * reread().
 */
#include "printing/journal_memory.h"

#include <algorithm>

#include <QFileInfo>

#include "errors.h"
#include "printing/journal_start.h"
#include "printing/print_journal.h"
#include "storage/local_data_service.h"
#include "system/data_file.h"
#include "system/json.h"

namespace tarvo {
namespace {

// Searched for as raw bytes before any parsing, so a line is recognised only when the colon
// follows the quoted name directly, without a space.
const QByteArray idKey = QByteArrayLiteral("\"orderId\":");
const QByteArray formerlyKey = QByteArrayLiteral("\"formerly\":");

QString textMember(const Json &line, const char *key) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() ? jsonString(*it) : QString();
}

bool isText(const Json &line, const char *key, const char *expected) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() && it->get_ref<const Json::string_t &>() == expected;
}

// A missing member and one that is no integer both give 0, so a line without copy numbers is still
// taken.
int integer(const Json &line, const char *key) {
    const auto it = line.find(key);
    return it != line.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Every memory of each journal in this process: an append through any PrintJournal reaches them all.
QHash<QString, std::vector<std::weak_ptr<JournalMemory>>> &memories() {
    static QHash<QString, std::vector<std::weak_ptr<JournalMemory>>> all;
    return all;
}

// Expired entries are dropped on the way. The list is walked by reference, so `visit` must not
// create or look up memories itself.
template <typename Visit> void eachMemoryOf(const QString &path, Visit visit) {
    const auto found = memories().find(path);
    if (found == memories().end())
        return;
    std::vector<std::weak_ptr<JournalMemory>> &list = found.value();
    std::erase_if(list, [](const std::weak_ptr<JournalMemory> &memory) { return memory.expired(); });
    for (const std::weak_ptr<JournalMemory> &weak : list) {
        if (const std::shared_ptr<JournalMemory> memory = weak.lock())
            visit(*memory);
    }
}

} // namespace

JournalMemory::JournalMemory(QString path, QString printedIdsPath)
    : m_path(std::move(path))
    , m_printedIdsPath(std::move(printedIdsPath)) {}

std::shared_ptr<JournalMemory> JournalMemory::of(QString path, QString printedIdsPath) {
    // The constructor is private, which rules out make_shared. `path` is copied here because it is
    // still needed as the key below.
    std::shared_ptr<JournalMemory> memory(new JournalMemory(path, std::move(printedIdsPath)));
    std::vector<std::weak_ptr<JournalMemory>> &list = memories()[path];
    std::erase_if(list, [](const std::weak_ptr<JournalMemory> &each) { return each.expired(); });
    list.push_back(memory);
    return memory;
}

void JournalMemory::load() {
    if (m_loaded)
        return;
    // Where the journal began is measured before the journal itself is read, which may have to be
    // kept aside.
    readRegister();
    const QFileInfo info(m_path);
    if (info.exists() || info.isSymLink()) {
        if (!info.isFile())
            throw IoError(QStringLiteral("it is not a file"));
        // `bytes` has to outlive the view below: the copy made by value_or shares its buffer, and
        // the view points into that.
        const std::optional<QByteArray> bytes = DataFile::read(m_path);
        // A last line without its line feed was cut by a crash: the next append ends it first.
        const QByteArrayView complete =
            QByteArrayView(bytes.value_or(QByteArray())).first(bytes ? bytes->lastIndexOf('\n') + 1 : 0);
        // Both checks throw before any line is taken, so a failed load leaves no half-filled
        // tables and a retry counts nothing twice.
        if (const std::optional<QString> damage = damageIn(complete))
            throw FormatError(*damage);
        take(complete);
    }
    // Held lines come after those of the file, so they get the highest line numbers, whatever
    // their place was when they were appended.
    take(m_unwritten);
    m_loaded = true;
}

void JournalMemory::readRegister() {
    const JournalStart start = JournalStart::of(m_path, m_printedIdsPath);
    m_earlyEntries =
        LocalDataService(m_printedIdsPath).entriesWithin(start.printedIdsLength, start.printedIdsEnd);
}

void JournalMemory::appended(const QString &path, QByteArrayView lines, bool written) {
    eachMemoryOf(path, [lines, written](JournalMemory &memory) {
        // Kept even when the memory is loaded: forget() empties the tables but not this buffer,
        // and the next load() takes the lines from here.
        if (!written)
            memory.m_unwritten += lines;
        // An unloaded memory must not take the lines now, since load() will find them in the file
        // or in m_unwritten and would count them twice.
        if (memory.m_loaded)
            memory.take(lines);
    });
}

void JournalMemory::reread(const QString &path) {
    eachMemoryOf(path, [](JournalMemory &memory) { memory.forget(); });
}

void JournalMemory::forget() {
    m_loaded = false;
    m_lines = 0;
    m_sent.clear();
    m_moves.clear();
    m_earlyEntries.clear();
    m_names.clear();
}

void JournalMemory::take(QByteArrayView lines) {
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        if (end > start)
            takeLine(lines.sliced(start, end - start));
        // Blank and skipped lines count too, so numbers match positions in the file: in "a\n\nb\n"
        // the line b is number 2, counted from 0.
        ++m_lines;
        start = end + 1;
    }
}

void JournalMemory::takeLine(QByteArrayView bytes) {
    // The byte search spares parsing the lines that have neither an order id nor a former name.
    const bool names = !idValueIn(bytes).isEmpty();
    if (!names && !bytes.contains(formerlyKey))
        return;
    const Json line = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!line.is_object())
        return; // cut short by a crash
    if (!names) {
        const QString newName = textMember(line, "server");
        const QString formerName = textMember(line, "formerly");
        if (!newName.isEmpty() && !formerName.isEmpty())
            m_moves.push_back(
                {PrintJournal::serverName(newName), PrintJournal::serverName(formerName), m_lines});
        return;
    }
    const auto id = line.find("orderId");
    // Only automatic copies that were sent matter for printing once; manual prints and refused
    // copies leave no trace in the tables.
    if (!id->is_string() || !isText(line, "kind", "auto") || !isText(line, "outcome", "sent"))
        return;
    m_sent[jsonString(*id)].append({interned(PrintJournal::serverName(textMember(line, "server"))), m_lines,
                                    integer(line, "copy"), integer(line, "copies"),
                                    interned(textMember(line, "ticket"))});
}

// A day's copies name a few servers and printers: each line shares their one string.
QString JournalMemory::interned(const QString &text) {
    if (text.isEmpty())
        return {};
    // insert() returns the element already in the set when an equal one is there, so the copy
    // handed out shares that string's buffer.
    return *m_names.insert(text);
}

QList<JournalMemory::SentCopy> JournalMemory::sentCopiesOf(const QString &orderId) const {
    return m_sent.value(orderId);
}

QList<JournalMemory::KnownName> JournalMemory::namesOf(const QString &server) const {
    QList<KnownName> names{{server}};
    // Each pass adds the former names of the names found so far, each counting up to the move away
    // from it (and never beyond the later name's own limit); a name is taken once, so moves that go
    // round in a circle end too.
    for (qsizetype known = 0; known < names.size(); ++known) {
        // A copy, not a reference: the append below may move the list's elements.
        const KnownName later = names.at(known);
        for (const Move &move : m_moves) {
            const bool taken = std::ranges::any_of(
                names, [&move](const KnownName &name) { return name.name == move.formerName; });
            if (move.newName == later.name && move.line < later.before && !taken)
                names.append({move.formerName, move.line});
        }
    }
    return names;
}

bool JournalMemory::registeredBeforeJournal(const QString &orderId) const {
    // The id is turned into the register's own entry form first, because the set holds whole
    // entries as bytes.
    return m_earlyEntries.contains(LocalDataService::registerEntry(orderId).toUtf8());
}

QByteArrayView JournalMemory::idValueIn(QByteArrayView line) {
    const qsizetype at = line.indexOf(idKey);
    if (at < 0)
        return {};
    const qsizetype start = at + idKey.size();
    qsizetype end = start;
    if (end < line.size() && line[end] == '"') {
        // An escaped character is stepped over as a pair, so the quote in "a\"b" does not end the
        // value.
        for (++end; end < line.size() && line[end] != '"'; ++end) {
            if (line[end] == '\\')
                ++end;
        }
        ++end;
    } else {
        while (end < line.size() && line[end] != ',' && line[end] != '}')
            ++end;
    }
    // In a line cut inside the string, `end` runs past the last byte; without the limit the slice
    // would reach outside the view.
    return line.sliced(start, std::min(end, line.size()) - start);
}

std::optional<QString> JournalMemory::damageIn(QByteArrayView lines) {
    if (!lines.isValidUtf8())
        return QStringLiteral("it holds bytes that are not text");
    // A zero byte is valid UTF-8, so the check above lets it through.
    if (lines.contains('\0'))
        return QStringLiteral("it holds zero bytes, as a crash may leave");
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        // Only the first byte is looked at. A line cut short still begins with a brace and passes,
        // and so does an empty line.
        if (end > start && lines[start] != '{')
            return QStringLiteral("it holds lines that are no journal entries");
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace tarvo
