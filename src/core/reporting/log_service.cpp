#include "reporting/log_service.h"

#include <cstdio>

#include "config/data_directory.h"
#include "errors.h"
#include "models/server_url.h"
#include "storage/data_file.h"

namespace tarvo {
namespace {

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
        // One append per entry: entries never overwrite each other, also while the file is new. The
        // log names servers and files: its owner alone reads it.
        DataFile::append(DataDirectory::logFile(), ServerUrl::withoutUserInfo(message).toUtf8() + '\n',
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
