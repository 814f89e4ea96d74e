#pragma once

#include <QString>

#include "config/data_directory.h"
#include "models/settings_model.h"
#include "storage/local_data_service.h"

namespace tarvo {

/// Reads and writes the print settings, "settings.json". Nothing is cached: each receipt reads afresh.
class SettingService {
public:
    explicit SettingService(QString path = DataDirectory::settingsFile());

    /// The stored settings, or the defaults when the file does not exist (the file is not created).
    /// Throws IoError, FormatError or TypeError for a file that cannot be used.
    [[nodiscard]] SettingsModel get() const;
    /// The settings a receipt prints with; never throws. A file that cannot be used is kept aside
    /// as "settings.json.bad" (numbered when older copies are there), the operator is told once
    /// naming the file, and the defaults apply until new settings are saved.
    [[nodiscard]] SettingsModel getForPrinting() const;
    /// Writes the settings; false when that failed (the old file then stays as it was).
    bool save(const SettingsModel &model) const;
    /// Like save(), but throws IoError with the reason instead of returning false.
    void saveOrThrow(const SettingsModel &model) const;

    [[nodiscard]] const QString &path() const { return m_path; }

private:
    LocalDataService m_files;
    QString m_path;
};

} // namespace tarvo
