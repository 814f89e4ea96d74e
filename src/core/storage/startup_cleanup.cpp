/*
 * Narrows access to the data folder and the log, then deletes leftover temporary files and adds up
 * how many went. It has to run before other writers start, because a temporary file in use matches
 * the same patterns.
 */
#include "storage/startup_cleanup.h"

#include <QFile>
#include <QFileInfo>

#include "config/data_directory.h"
#include "system/data_file.h"

namespace tarvo {
namespace {

// Takes every right of the group and of others away; the owner keeps hers.
void ownerOnly(const QString &path) {
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(path);
    // A symbolic link is passed over, since setPermissions() would change its target. For a folder
    // with mode 755 the result is 700.
    if (info.exists() && !info.isSymLink() && (info.permissions() & others))
        QFile::setPermissions(path, info.permissions() & ~others);
}

} // namespace

QString StartupCleanup::receiptFolder(const StationConfig &config) {
    return config.printFolder.isEmpty() ? DataDirectory::filePath(QStringLiteral("receipts"))
                                        : config.printFolder;
}

int StartupCleanup::run(const StationConfig &config) {
    ownerOnly(DataDirectory::path());
    ownerOnly(DataDirectory::logFile());
    int removed = DataFile::removeLeftovers(DataDirectory::path(), DataFile::temporaryPatterns());
    // With another backend the receipt folder is left alone, even when printFolder is set.
    if (config.printBackend == StationConfig::PrintBackendKind::Folder)
        removed += DataFile::removeLeftovers(receiptFolder(config), {QStringLiteral(".job-*.part")});
    return removed;
}

} // namespace tarvo
