#include "config/install_layout.h"

#include "config/alert_sounds.h"

#include <QCoreApplication>
#include <QDir>

namespace tarvo {

QString InstallLayout::dataPath() {
    // The build sets the relative path from the executable's folder, as the install rules lay it out.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(TARVO_DATA_FROM_BINDIR));
}

QString InstallLayout::alertClip() {
    return AlertSounds::fallbackFile();
}

} // namespace tarvo
