/*
 * Clears the data directory and writes or reads whole files as raw bytes.
 */
#include "scratch_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "config/data_directory.h"

namespace tarvo::test {

QString resetDataDirectory() {
    const QString path = DataDirectory::path();
    // Removes the folder itself too and does not create it again.
    QDir(path).removeRecursively();
    return path;
}

void writeRaw(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A partial write also ends the process, so no test runs on a half-planted file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot plant %s", qPrintable(path));
}

QByteArray readRaw(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tarvo::test
