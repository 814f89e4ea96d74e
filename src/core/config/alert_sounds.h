#pragma once

#include <QString>
#include <QStringList>

namespace tarvo {

/// The alert sounds the station brings along, and what an [alert] sound setting names.
///
/// Each is made by assets/sounds/make-alert.sh: "chime" (two soft tones), "bell" (a struck bell)
/// and "beeper" (sharp square-wave beeps, the one an order that waits too long rings with).
class AlertSounds {
public:
    [[nodiscard]] static QStringList bundledNames();
    /// The file of a bundled sound; empty for a name that is none.
    [[nodiscard]] static QString bundledFile(const QString &name);
    /// The file a sound setting names: a bundled sound's, or the setting itself as a path.
    [[nodiscard]] static QString fileOf(const QString &setting);
    /// What plays when the chosen file cannot: the first bundled sound.
    [[nodiscard]] static QString fallbackFile();
    /// What an order that waited too long rings with.
    [[nodiscard]] static QString urgentFile();
};

} // namespace tarvo
