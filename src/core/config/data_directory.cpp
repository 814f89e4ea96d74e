/*
 * Works out the data folder from the environment anew on each call, so path() and filePath()
 * follow a changed variable; only canonicalPath() touches the disk to make it.
 */
#include "config/data_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvo {

QString DataDirectory::path() {
    const QString overridden = qEnvironmentVariable("TARVO_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
#ifdef Q_OS_WIN
    return QStringLiteral("C:/tarvo_oms");
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/tarvo_oms"));
#endif
}

QString DataDirectory::canonicalPath() {
    const QString folder = path();
    // Permissions are narrowed only on a folder made here; an existing one keeps its own.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // canonicalFilePath() is empty for a folder that does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

QString DataDirectory::filePath(const QString &fileName) {
    return path() + QLatin1Char('/') + fileName;
}

} // namespace tarvo
