#include "reporting/log_service.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include "config/data_directory.h"
#include "errors.h"
#include "models/server_url.h"
#include "system/data_file.h"

namespace tarvo {
namespace {

// The log is kept to a few files of this size: a counter PC runs for years.
constexpr qint64 rotateAtBytes = 1024 * 1024;
constexpr int keptOldLogs = 3;

QMutex rotation;

// "logs.txt" becomes "logs.txt.1", which becomes "logs.txt.2", and so on; the oldest goes.
void rotateWhenFull(const QString &path) {
    if (QFileInfo(path).size() < rotateAtBytes)
        return;
    const auto old = [&path](int number) {
        return path + QLatin1Char('.') + QString::number(number);
    };
    QFile::remove(old(keptOldLogs));
    for (int number = keptOldLogs - 1; number >= 1; --number)
        QFile::rename(old(number), old(number + 1));
    QFile::rename(path, old(1));
}

bool filtering = false;
QtMessageHandler unfiltered = nullptr;

void withoutPasswords(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const QString cleaned = ServerUrl::withoutUserInfo(message);
    if (unfiltered)
        unfiltered(type, context, cleaned);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, cleaned)));
}

} // namespace

void LogService::save(const QString &message) {
    try {
        const QString path = DataDirectory::logFile();
        const QMutexLocker locked(&rotation);
        rotateWhenFull(path);
        // One append per entry: entries never overwrite each other, also while the file is new. The
        // log names servers and files: its owner alone reads it.
        DataFile::append(path, ServerUrl::withoutUserInfo(message).toUtf8() + '\n',
                         DataFile::Access::OwnerOnly);
    } catch (const TarvoError &) {
        // Nowhere left to report a failing log; the caller carries on.
    }
}

void LogService::installConsoleFilter() {
    // Once only: a second filter would hand every message to the first, and that one to itself.
    if (filtering)
        return;
    filtering = true;
    unfiltered = qInstallMessageHandler(withoutPasswords);
}

} // namespace tarvo
