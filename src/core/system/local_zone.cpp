/*
 * Under glibc, points an unset TZ at /etc/localtime and has tzset() apply it at once.
 */
#include "system/local_zone.h"

#include <ctime>

#include <QByteArray>
#include <QtGlobal>

namespace tarvo {

void LocalZone::pinToComputer() {
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
#endif
}

} // namespace tarvo
