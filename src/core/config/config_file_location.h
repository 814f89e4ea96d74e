#pragma once

#include <QString>
#include <QStringList>

namespace tarvo {

/// Which installation settings file a start reads: the first of these places that exists.
///
/// 1. the file named by TARVO_CONFIG;
/// 2. "$XDG_CONFIG_HOME/tarvo/tarvo.ini" (default "~/.config");
/// 3. "tarvo/tarvo.ini" in each folder of "$XDG_CONFIG_DIRS" (default "/etc/xdg");
/// 4. "tarvo.ini" beside the executable (Windows, and portable copies).
///
/// The XDG places do not apply on Windows. A file that exists wins even when it cannot be read: the
/// station then stops with the reason rather than log in with another file's settings.
class ConfigFileLocation {
public:
    /// Looks in the places of the current environment.
    [[nodiscard]] static ConfigFileLocation find();

    /// The file a start reads; empty when none of the places holds one (the defaults apply).
    [[nodiscard]] const QString &path() const { return m_path; }
    /// Every place looked at, in order.
    [[nodiscard]] const QStringList &places() const { return m_places; }
    /// The file TARVO_CONFIG names when that file does not exist; empty otherwise.
    [[nodiscard]] const QString &missingNamedFile() const { return m_missingNamedFile; }

    /// One console line naming the file used, or the places looked at when there is none.
    [[nodiscard]] QString summary() const;

private:
    QString m_path;
    QStringList m_places;
    QString m_missingNamedFile;
};

} // namespace tarvo
