/*
 * Reads and writes UTF-8 text files through DataFile and keeps the register of printed orders, a
 * comma-separated text. Storing and searching both pass the id through registerEntry(), so the two
 * spellings agree.
 */
#include "services/local_data_service.h"

#include <QList>
#include <QStringDecoder>
#include <QStringView>

#include "errors.h"

namespace tarvo {

LocalDataService::LocalDataService(QString printedIdsPath)
    : m_printedIdsPath(std::move(printedIdsPath)) {}

std::optional<QString> LocalDataService::readFromFile(const QString &path) const {
    const std::optional<QByteArray> bytes = DataFile::read(path);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a character cut off at the end of the file an error instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("%1 is not valid UTF-8").arg(path));
    return text;
}

void LocalDataService::writeToFile(const QString &content, const QString &path,
                                   DataFile::Access access) const {
    DataFile::replace(path, content.toUtf8(), access);
}

QString LocalDataService::getPrintedIds() const {
    // No register file yet means nothing was printed; an unreadable one throws.
    return readFromFile(m_printedIdsPath).value_or(QString());
}

bool LocalDataService::addToPrintedId(const QString &orderId) const {
    const QByteArray entry = registerEntry(orderId).toUtf8();
    // Appending ",id" (or writing "id," to a new file) gives the same text as rewriting the whole
    // register, without reading it and without losing an id to an overlapping append.
    DataFile::appendOrCreate(m_printedIdsPath, entry + ',', ',' + entry);
    return true;
}

bool LocalDataService::isRegistered(const QString &registerText, const QString &orderId) {
    const QString entry = registerEntry(orderId);
    // Adding 5 and then 6 to a new register gives "5,,6", whose empty piece would match an empty
    // id.
    if (entry.isEmpty())
        return false;
    // Whole pieces are compared, so "12" is not found in "112,".
    for (const QStringView piece : QStringView(registerText).split(QLatin1Char(','))) {
        if (piece == entry)
            return true;
    }
    return false;
}

QString LocalDataService::registerEntry(const QString &orderId) {
    if (!orderId.contains(QLatin1Char(',')))
        return orderId;
    QString escaped = orderId;
    // Percent signs go first, or the one in "%2C" would be escaped again: "a,5%" becomes
    // "a%2C5%25".
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    escaped.replace(QLatin1Char(','), QLatin1String("%2C"));
    return escaped;
}

} // namespace tarvo
