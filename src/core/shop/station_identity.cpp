/*
 * Gives the station its id: the kept one if it parses, otherwise a new UUID that at() tries to
 * store. A TarvoError from reading or writing the file ends here, so the caller gets an id in
 * either case.
 */
#include "shop/station_identity.h"

#include <QUuid>

#include "config/data_directory.h"
#include "errors.h"
#include "reporting/log_service.h"
#include "system/data_file.h"

namespace tarvo {

QString StationIdentity::defaultPath() {
    return DataDirectory::filePath(QStringLiteral("shop_station_id"));
}

QString StationIdentity::at(const QString &path) {
    if (path.isEmpty())
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        if (const std::optional<QByteArray> kept = DataFile::read(path)) {
            // trimmed() drops the newline that is written behind the id below. Text that is no
            // UUID parses to a null id and falls through to the replacement, as an absent file
            // does.
            const QUuid id = QUuid::fromString(QString::fromLatin1(kept->trimmed()));
            if (!id.isNull())
                return id.toString(QUuid::WithoutBraces);
        }
    } catch (const TarvoError &) {
        // replaced below
    }
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        DataFile::replace(path, fresh.toLatin1() + '\n');
    } catch (const TarvoError &error) {
        LogService::save(QStringLiteral("This station's id for the shop register cannot be kept in %1 (%2): "
                                        "after a restart it waits for its name until the old run's lease "
                                        "runs out")
                             .arg(path, error.text()));
    }
    return fresh;
}

} // namespace tarvo
