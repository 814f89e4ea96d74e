/*
 * Clears, plants and reads back files for tests, and picks out of the print journal the orders
 * whose automatic printing was finished, using readRaw for the journal.
 */
#include "scratch_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "config/data_directory.h"
#include "printing/print_journal.h"

namespace tarvo::test {

QString resetDataDirectory() {
    const QString path = DataDirectory::path();
    QDir(path).removeRecursively();
    return path;
}

void writeRaw(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write is as fatal as a failed open: qFatal ends the process, so no test runs on half
    // a file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot plant %s", qPrintable(path));
}

QByteArray readRaw(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList journaledOrders() {
    QStringList ids;
    // With 3 copies, the lines for copies 1 and 2 are passed over and copy 3 adds the id. A blank
    // line parses to an empty object and is skipped.
    for (const QByteArray &line : readRaw(PrintJournal::defaultPath()).split('\n')) {
        const QJsonObject copy = QJsonDocument::fromJson(line).object();
        if (copy.value("kind").toString() == "auto" && copy.value("outcome").toString() == "sent" &&
            copy.value("copy").toInt() == copy.value("copies").toInt())
            ids.append(copy.value("orderId").toString());
    }
    return ids;
}

} // namespace tarvo::test
