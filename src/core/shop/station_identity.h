#pragma once

#include <QString>

namespace tarvo {

/// The id that tells this station's runs from another station under the same name, kept in its data
/// folder ("shop_station_id") so that a station closed, killed or restarted by its autostart is
/// still itself in the shop register: it keeps its name and its unfinished claims at once.
///
/// One station runs per data folder, so the id stands for one station at a time. A file that
/// cannot be read is replaced; one that cannot be written leaves a fresh id for this run only, and
/// says so in the log.
class StationIdentity {
public:
    /// The id kept at `path`, made and kept there on first use; an empty path gives a fresh id.
    [[nodiscard]] static QString at(const QString &path);
    [[nodiscard]] static QString defaultPath();
};

} // namespace tarvo
