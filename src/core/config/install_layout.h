#pragma once

#include <QString>

namespace tarvo {

/// Where the station's read-only files lie relative to its executable: "<prefix>/bin/tarvo-station"
/// finds them under "<prefix>/share/tarvo". The build tree keeps the same layout, so a station
/// runs from its build folder as well as from an installation.
class InstallLayout {
public:
    /// The folder of the read-only files.
    [[nodiscard]] static QString dataPath();
    /// The alert clip rung when no other is chosen.
    [[nodiscard]] static QString alertClip();
};

} // namespace tarvo
