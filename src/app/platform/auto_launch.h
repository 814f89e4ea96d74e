#pragma once

#include <QString>

namespace tarvo {

/// Starts the station when the user logs on: the current user's "Run" registry value on Windows (the
/// executable's path in double quotes), an XDG autostart entry ("<name>.desktop" under the user's
/// autostart folder) on Linux.
class AutoLaunch {
public:
    AutoLaunch(QString appName, QString appPath);

    /// True only when the registration exists and starts exactly this executable.
    [[nodiscard]] bool isEnabled() const;
    /// Writes the registration for this executable. Throws IoError.
    void enable() const;

    [[nodiscard]] const QString &appName() const { return m_appName; }
    [[nodiscard]] const QString &appPath() const { return m_appPath; }

    /// Linux: where the autostart entry lives.
    [[nodiscard]] QString desktopFilePath() const;
    /// Linux: the entry's "Exec" value for this executable, quoted when the path needs it.
    [[nodiscard]] QString execLine() const;

private:
    QString m_appName;
    QString m_appPath;
};

} // namespace tarvo
