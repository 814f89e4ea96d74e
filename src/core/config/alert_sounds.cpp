#include "config/alert_sounds.h"

#include "config/install_layout.h"

namespace tarvo {
namespace {

// The first sound keeps the file name it always had: installations and their checks know it.
QString fileName(const QString &name) {
    if (name == QLatin1String("chime"))
        return QStringLiteral("spn.mp3");
    return name + QStringLiteral(".mp3");
}

} // namespace

QStringList AlertSounds::bundledNames() {
    return {QStringLiteral("chime"), QStringLiteral("bell"), QStringLiteral("beeper")};
}

QString AlertSounds::bundledFile(const QString &name) {
    if (!bundledNames().contains(name))
        return {};
    return InstallLayout::dataPath() + QStringLiteral("/sounds/") + fileName(name);
}

QString AlertSounds::fileOf(const QString &setting) {
    const QString bundled = bundledFile(setting);
    return bundled.isEmpty() ? setting : bundled;
}

QString AlertSounds::fallbackFile() {
    return bundledFile(QStringLiteral("chime"));
}

QString AlertSounds::urgentFile() {
    return bundledFile(QStringLiteral("beeper"));
}

} // namespace tarvo
