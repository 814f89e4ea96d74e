/*
 * Builds the list of places for the settings file in order of precedence and takes the first that
 * exists. find() puts the file named by the environment ahead of standardPlaces() and keeps the
 * whole list, which summary() quotes when nothing was found.
 */
#include "config/config_file_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvo {
namespace {

const QString fileName = QStringLiteral("tarvo.ini");

#ifndef Q_OS_WIN
// The XDG base directory rules: unset, empty and relative values do not count.
QString configHome() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as empty, and an empty path is not absolute, so this one test covers
    // all three cases.
    if (QDir::isAbsolutePath(home))
        return home;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList configDirs() {
    QStringList dirs;
    // The order is kept because earlier folders win: "/a::b:/c" gives "/a" and "/c".
    for (const QString &dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
        if (QDir::isAbsolutePath(dir))
            dirs.append(dir);
    }
    if (dirs.isEmpty())
        dirs.append(QStringLiteral("/etc/xdg"));
    return dirs;
}
#endif

QStringList standardPlaces() {
    QStringList places;
#ifndef Q_OS_WIN
    places.append(QDir::cleanPath(configHome() + QStringLiteral("/tarvo/") + fileName));
    for (const QString &dir : configDirs())
        places.append(QDir::cleanPath(dir + QStringLiteral("/tarvo/") + fileName));
#endif
    // applicationDirPath() needs an application object; before there is one, the current folder
    // takes its place.
    const QString beside =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    places.append(QDir::cleanPath(beside + QLatin1Char('/') + fileName));
    return places;
}

} // namespace

ConfigFileLocation ConfigFileLocation::find() {
    ConfigFileLocation location;
    const QString named = qEnvironmentVariable("TARVO_CONFIG");
    if (!named.isEmpty()) {
        location.m_places.append(named);
        // The missing name is remembered for the report, and the search goes on to the standard
        // places.
        if (!QFileInfo::exists(named))
            location.m_missingNamedFile = named;
    }
    location.m_places.append(standardPlaces());
    for (const QString &place : std::as_const(location.m_places)) {
        if (QFileInfo::exists(place)) {
            location.m_path = place;
            break;
        }
    }
    return location;
}

QString ConfigFileLocation::summary() const {
    QString line =
        m_path.isEmpty()
            ? QStringLiteral("installation settings: none found, using the defaults (looked at %1)")
                  .arg(m_places.join(QStringLiteral(", ")))
            : QStringLiteral("installation settings: %1").arg(m_path);
    if (!m_missingNamedFile.isEmpty())
        line += QStringLiteral("; TARVO_CONFIG names %1, which does not exist").arg(m_missingNamedFile);
    return line;
}

} // namespace tarvo
