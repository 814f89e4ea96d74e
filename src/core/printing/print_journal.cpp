#include "printing/print_journal.h"

#include <QDateTime>
#include <QFile>

#include "config/data_directory.h"
#include "data/json.h"
#include "errors.h"
#include "models/server_url.h"
#include "printing/journal_index.h"
#include "storage/data_file.h"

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

void PrintJournal::recordServerMoved(const QString &formerUrl, const QString &newUrl) const {
    Json line = Json::object();
    line["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    line["server"] = ServerUrl::canonical(newUrl).toStdString();
    line["formerly"] = ServerUrl::canonical(formerUrl).toStdString();
    QByteArray bytes = QByteArray::fromStdString(line.dump()) + '\n';
    if (endsMidLine(m_path))
        bytes.prepend('\n');
    DataFile::append(m_path, bytes, DataFile::Access::OwnerOnly);
}

PrintJournal::Entry PrintJournal::lookUp(const OrderKey &order) const {
    Entry entry;
    if (!order.orderId)
        return entry;
    // Only the lines that name the id are read and parsed; the index finds them without reading
    // the whole journal again.
    const QList<qint64> offsets = JournalIndex::of(m_path).linesOf(idMember(order.orderId));
    if (offsets.isEmpty())
        return entry;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(m_path, file.errorString());
    for (const qint64 offset : offsets) {
        if (!file.seek(offset))
            cannotRead(m_path, file.errorString());
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        takeLine(line, order, entry);
        if (entry.allCopiesSent)
            break;
    }
    return entry;
}

void PrintJournal::takeLine(QByteArrayView bytes, const OrderKey &order, Entry &entry) {
    const Json line = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!line.is_object() || !isText(line, "orderId", order.orderId->toStdString()) ||
        !isText(line, "kind", automaticKind))
        return;
    entry.idKnown = true;
    // Copies go out in order and a refused one ends the run: its last copy sent means all were.
    const int copies = integer(line, "copies");
    if (copies >= 1 && integer(line, "copy") == copies &&
        isText(line, "server", order.baseUrl.toStdString()) && isText(line, "outcome", sentOutcome))
        entry.allCopiesSent = true;
}

} // namespace tarvo
