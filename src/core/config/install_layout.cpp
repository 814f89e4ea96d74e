#include "config/install_layout.h"

#include <QCoreApplication>
#include <QDir>

namespace tarvo {

QString InstallLayout::dataPath() {
    // The build sets the relative path from the executable's folder, as the install rules lay it out.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(TARVO_DATA_FROM_BINDIR));
}

QString InstallLayout::alertClip() {
    return dataPath() + QStringLiteral("/sounds/spn.mp3");
}

} // namespace tarvo
