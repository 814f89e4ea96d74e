#include "services/print_journal.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QDateTime>
#include <QFile>

#include "config/data_directory.h"
#include "data/json.h"
#include "errors.h"
#include "services/data_file.h"

namespace tarvo {
namespace {

const char *const automaticKind = "auto";
const char *const sentOutcome = "sent";

Json idValue(const std::optional<QString> &id) {
    return id ? jsonFromText(*id) : Json();
}

// The member as it stands in every line that names this id; the writer and the search share it.
QByteArray idMember(const std::optional<QString> &id) {
    return QByteArrayLiteral("\"orderId\":") + QByteArray::fromStdString(idValue(id).dump());
}

bool isText(const Json &line, const char *key, const std::string &expected) {
    const auto it = line.find(key);
    return it != line.end() && it->is_string() && it->get_ref<const Json::string_t &>() == expected;
}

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
    if (!file.exists() || file.size() == 0)
        return false;
    char last = '\n';
    if (!file.open(QIODevice::ReadOnly) || !file.seek(file.size() - 1) || !file.getChar(&last))
        cannotRead(path, file.errorString());
    return last != '\n';
}

} // namespace

PrintJournal::PrintJournal(QString path)
    : m_path(std::move(path)) {}

QString PrintJournal::defaultPath() {
    return DataDirectory::filePath(QStringLiteral("print_journal.jsonl"));
}

QByteArray PrintJournal::line(const PrintedCopy &copy, const QString &time) {
    Json line = Json::object();
    line["time"] = time.toStdString();
    line["server"] = copy.order.baseUrl.toStdString();
    line["orderId"] = idValue(copy.order.orderId);
    line["copy"] = copy.copy;
    line["copies"] = copy.copies;
    line["printer"] = copy.printer.toStdString();
    line["kind"] = copy.automatic ? automaticKind : "reprint";
    line["outcome"] = copy.sent() ? sentOutcome : "failed";
    if (copy.failure)
        line["reason"] = copy.failure->toStdString();
    return QByteArray::fromStdString(line.dump()) + '\n';
}

void PrintJournal::record(const PrintedCopy &copy) const {
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QByteArray bytes = line(copy, time);
    if (endsMidLine(m_path))
        bytes.prepend('\n');
    DataFile::append(m_path, bytes, DataFile::Access::OwnerOnly);
}

PrintJournal::Entry PrintJournal::lookUp(const OrderKey &order) const {
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(m_path, file.errorString());
    // Checked for every new order at every poll; a buffer kept between checks spares reallocating
    // (and page-faulting in) megabytes each time.
    static thread_local std::vector<char> buffer;
    buffer.resize(static_cast<size_t>(file.size()));
    const qint64 read = file.read(buffer.data(), file.size());
    if (read < 0)
        cannotRead(m_path, file.errorString());
    return lookUpIn(QByteArrayView(buffer.data(), read), order);
}

PrintJournal::Entry PrintJournal::lookUpIn(QByteArrayView journal, const OrderKey &order) {
    Entry entry;
    if (!order.orderId)
        return entry;
    // Only the lines that name the id are parsed: a substring search over the whole journal is far
    // quicker than reading 100,000 JSON objects.
    const QByteArray needle = idMember(order.orderId);
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    const std::string server = order.baseUrl.toStdString();
    const std::string id = order.orderId->toStdString();
    const char *const begin = journal.begin();
    const char *const end = journal.end();
    for (const char *at = std::search(begin, end, searcher); at != end; at = std::search(at, end, searcher)) {
        const char *lineStart = at;
        while (lineStart != begin && lineStart[-1] != '\n')
            --lineStart;
        const char *const lineEnd = std::find(at, end, '\n');
        at = lineEnd;
        const Json line = Json::parse(lineStart, lineEnd, nullptr, false);
        if (!line.is_object() || !isText(line, "orderId", id) || !isText(line, "kind", automaticKind))
            continue;
        entry.idKnown = true;
        // Copies go out in order and a refused one ends the run: its last copy sent means all were.
        const int copies = integer(line, "copies");
        if (copies >= 1 && integer(line, "copy") == copies && isText(line, "server", server) &&
            isText(line, "outcome", sentOutcome)) {
            entry.allCopiesSent = true;
            return entry;
        }
    }
    return entry;
}

} // namespace tarvo
