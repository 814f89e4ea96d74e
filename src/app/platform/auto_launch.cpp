#include "platform/auto_launch.h"

#include <algorithm>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "errors.h"
#include "system/ascii.h"
#include "system/data_file.h"

namespace tarvo {
namespace {

#ifdef Q_OS_WIN
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Windows splits an unquoted Run value at its first blank: "C:\Program Files\Tarvo\tarvo-station.exe"
// would start "C:\Program". A path cannot hold a double quote, so quoting it whole is enough.
QString runValue(const QString &appPath) {
    return QLatin1Char('"') + QDir::toNativeSeparators(appPath) + QLatin1Char('"');
}
#endif

// The value of `key` in the [Desktop Entry] group, or a null string.
QString desktopEntryValue(const QString &text, const QString &key) {
    bool inEntry = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0 && trimmed.left(equals).trimmed() == key)
            return trimmed.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

AutoLaunch::AutoLaunch(QString appName, QString appPath)
    : m_appName(std::move(appName))
    , m_appPath(std::move(appPath)) {}

QString AutoLaunch::desktopFilePath() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + m_appName + QStringLiteral(".desktop");
}

QString AutoLaunch::execLine() const {
    // Desktop entries split Exec at blanks; a quoted argument escapes `"`, `` ` ``, `$` and `\`.
    const auto plain = [](QChar c) {
        return Ascii::isLetter(c) || Ascii::isDigit(c) || QStringView(u"_./+,:@-").contains(c);
    };
    if (!m_appPath.isEmpty() && std::all_of(m_appPath.begin(), m_appPath.end(), plain))
        return m_appPath;
    QString escaped;
    for (const QChar c : m_appPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // A literal percent sign is written twice in Exec, also inside quotes.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

#ifdef Q_OS_WIN

bool AutoLaunch::isEnabled() const {
    const QSettings run(runKey, QSettings::NativeFormat);
    // An older unquoted value counts as not enabled, so the start gate writes the quoted one.
    return run.value(m_appName).toString() == runValue(m_appPath);
}

void AutoLaunch::enable() const {
    QSettings run(runKey, QSettings::NativeFormat);
    run.setValue(m_appName, runValue(m_appPath));
    run.sync();
    if (run.status() != QSettings::NoError)
        throw IoError(QStringLiteral("cannot write the auto-start value %1").arg(m_appName));
}

#else

bool AutoLaunch::isEnabled() const {
    std::optional<QByteArray> bytes;
    try {
        bytes = DataFile::read(desktopFilePath());
    } catch (const IoError &) {
        return false;
    }
    return bytes && desktopEntryValue(QString::fromUtf8(*bytes), QStringLiteral("Exec")) == execLine();
}

void AutoLaunch::enable() const {
    // A line break would end the Exec line and let the rest of the path become entries of its own.
    if (m_appPath.contains(QLatin1Char('\n')) || m_appPath.contains(QLatin1Char('\r')))
        throw IoError(QStringLiteral("cannot register auto start for a path with a line break"));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(m_appName, execLine());
    DataFile::replace(desktopFilePath(), entry.toUtf8());
}

#endif

} // namespace tarvo
