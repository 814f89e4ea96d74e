/*
 * Reads and writes whole text files, and reads the printed-order register along with its recovery.
 * getPrintedIds() and readChecked() test the bytes with isDamaged() and hand a register that fails
 * to recoverRegister(), which sets it aside, writes back the entries found in the bytes it was
 * given and tells the operator. The static methods look for an id in register bytes without
 * touching a file. An id has to pass through registerEntry() before a search by bytes, since that
 * is the form the register holds.
 */
#include "storage/local_data_service.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QStringView>

#include "errors.h"
#include "reporting/failure_reporter.h"

namespace tarvo {
namespace {

// Bytes that no append of ours writes: text that is not UTF-8, or NULs (a file that a crash
// left zero-filled). Anything else is taken as it stands, so an odd id never counts as damage.
bool isDamaged(QByteArrayView bytes) {
    return !bytes.isValidUtf8() || bytes.contains('\0');
}

// The whole entries of a damaged register, written back the way the appends wrote them.
QByteArray readableEntries(const QByteArray &bytes, int &count) {
    QByteArray kept;
    count = 0;
    // Splitting by bytes cannot cut a character in two, because UTF-8 uses the comma's byte for
    // nothing but a comma. Damage therefore costs only the pieces it stands in.
    for (const QByteArray &piece : bytes.split(',')) {
        if (piece.isEmpty() || isDamaged(piece))
            continue;
        // The first entry takes its comma behind it and later ones in front: "17", "18" and "19"
        // become "17,", then "17,,18", then "17,,18,19". The empty piece between the two commas is
        // skipped on the next read.
        kept += count == 0 ? piece + ',' : ',' + piece;
        ++count;
    }
    return kept;
}

} // namespace

LocalDataService::LocalDataService(QString printedIdsPath)
    : m_printedIdsPath(std::move(printedIdsPath)) {}

std::optional<QString> LocalDataService::readFromFile(const QString &path) const {
    const std::optional<QByteArray> bytes = DataFile::read(path);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a character cut off at the end of the file an error, where a stateful
    // decoder would wait for the rest of it.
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
    std::optional<QByteArray> bytes;
    try {
        bytes = DataFile::read(m_printedIdsPath);
    } catch (const IoError &error) {
        recoverRegister({}, error.text());
        return QString();
    }
    if (!bytes)
        return QString();
    if (isDamaged(*bytes)) {
        recoverRegister(*bytes, QStringLiteral("it holds bytes that are no order ids"));
        // Entries written back have each passed isDamaged(), and commas between them add no
        // damage, so the second read can return their text.
        return getPrintedIds();
    }
    return QString::fromUtf8(*bytes);
}

void LocalDataService::recoverRegister(const QByteArray &readable, const QString &reason) const {
    int count = 0;
    const QByteArray entries = readableEntries(readable, count);
    QString keptAs;
    try {
        // This comes before the replace() below: if the old register cannot be set aside, the
        // throw leaves it as it is, not overwritten by the shorter one.
        keptAs = DataFile::keepAside(m_printedIdsPath);
    } catch (const IoError &) {
        throw IoError(QStringLiteral("the printed-order register %1 cannot be read (%2) nor kept aside")
                          .arg(m_printedIdsPath, reason));
    }
    if (count > 0)
        DataFile::replace(m_printedIdsPath, entries);
    FailureReporter::instance().tell(
        QStringLiteral("The printed-order register %1 could not be read (%2). It was kept as %3; the %4 "
                       "printed orders that could still be read were kept, and printing goes on. An order "
                       "may print a second time.")
            .arg(m_printedIdsPath, reason, keptAs)
            .arg(count));
}

std::optional<QByteArray> LocalDataService::readChecked(qint64 limit) const {
    QFile file(m_printedIdsPath);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        recoverRegister({}, file.errorString());
        return std::nullopt;
    }
    const qint64 wanted = limit < 0 ? file.size() : std::min(limit, file.size());
    QByteArray bytes = file.read(wanted);
    // A short read without an error is let through, as when the file shrank after its size was
    // taken; entriesWithin() compares the length itself.
    if (bytes.size() < wanted && file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("cannot read %1: %2").arg(m_printedIdsPath, file.errorString()));
    if (isDamaged(bytes)) {
        // The file is closed before recovery works on the same path, since Windows can refuse to
        // rename or replace a file that is still open.
        file.close();
        recoverRegister(bytes, QStringLiteral("it holds bytes that are no order ids"));
        return std::nullopt;
    }
    return bytes;
}

QSet<QByteArray> LocalDataService::entriesWithin(qint64 length, QByteArrayView endingWith) const {
    QSet<QByteArray> entries;
    if (length <= 0)
        return entries;
    const std::optional<QByteArray> bytes = readChecked(length);
    if (!bytes || bytes->size() < length || !bytes->endsWith(endingWith))
        return entries;
    // For "17,,18" this takes "17" at 0, finds an empty piece at 3 and skips it, then takes "18"
    // at 4, where the missing comma makes the end of the bytes the end of the entry. start is then
    // 7, past the size of 6, and the loop ends.
    for (qsizetype start = 0; start <= bytes->size();) {
        qsizetype end = bytes->indexOf(',', start);
        if (end < 0)
            end = bytes->size();
        if (end > start)
            entries.insert(bytes->sliced(start, end - start));
        start = end + 1;
    }
    return entries;
}

bool LocalDataService::isRegistered(const QString &registerText, const QString &orderId) {
    return containsEntry(registerText.toUtf8(), registerEntry(orderId).toUtf8());
}

bool LocalDataService::holdsDamage(QByteArrayView registerBytes) {
    return isDamaged(registerBytes);
}

bool LocalDataService::containsEntry(QByteArrayView registerBytes, QByteArrayView entry) {
    return entryOffset(registerBytes, entry) >= 0;
}

qsizetype LocalDataService::entryOffset(QByteArrayView registerBytes, QByteArrayView entry) {
    // An empty entry would otherwise be found between the two commas of "17,,18".
    if (entry.isEmpty())
        return -1;
    // A substring search is far quicker than splitting 100,000 entries; a match counts only when
    // it is a whole entry, so "12" is not found in "112".
    const std::boyer_moore_horspool_searcher searcher(entry.begin(), entry.end());
    const char *const begin = registerBytes.begin();
    const char *const end = registerBytes.end();
    // After a rejected match the search goes on one byte further, so overlapping matches are seen
    // too. For "12" in "112,12" the match at 1 fails because "1" stands before it, and the one at
    // 4 counts.
    for (const char *at = std::search(begin, end, searcher); at != end;
         at = std::search(at + 1, end, searcher)) {
        const char *const after = at + entry.size();
        // The tests against begin and end come first, so that neither at[-1] nor *after reads
        // outside the bytes.
        if ((at == begin || at[-1] == ',') && (after == end || *after == ','))
            return at - begin;
    }
    return -1;
}

QString LocalDataService::registerEntry(const QString &orderId) {
    // Escaping only the ids that hold "," or "%" keeps every other id byte for byte as received, and
    // an escaped id always holds "%", which no raw id does: no two ids share an entry.
    if (!orderId.contains(QLatin1Char(',')) && !orderId.contains(QLatin1Char('%')))
        return orderId;
    QString escaped = orderId;
    // "%" has to be replaced first: "a,b%" becomes "a,b%25" and then "a%2Cb%25". In the other
    // order the "%" of a fresh "%2C" would be escaped again, to "%252C".
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    escaped.replace(QLatin1Char(','), QLatin1String("%2C"));
    return escaped;
}

} // namespace tarvo
