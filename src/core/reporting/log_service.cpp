#include "reporting/log_service.h"

#include "config/data_directory.h"
#include "errors.h"
#include "storage/data_file.h"

namespace tarvo {

void LogService::save(const QString &message) {
    try {
        // One append per entry: entries never overwrite each other, also while the file is new. The
        // log names servers and files: its owner alone reads it.
        DataFile::append(DataDirectory::logFile(), message.toUtf8() + '\n', DataFile::Access::OwnerOnly);
    } catch (const TarvoError &) {
        // Nowhere left to report a failing log; the caller carries on.
    }
}

} // namespace tarvo
