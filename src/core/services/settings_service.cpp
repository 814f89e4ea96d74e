/*
 * Keeps the settings as JSON in one file; without that file, get() returns a default
 * SettingsModel.
 */
#include "services/settings_service.h"

#include "errors.h"

namespace tarvo {

SettingService::SettingService(QString path)
    : m_path(std::move(path)) {}

SettingsModel SettingService::get() const {
    const std::optional<QString> text = m_files.readFromFile(m_path);
    if (!text)
        return SettingsModel{};
    return SettingsModel::fromMap(parseJson(text->toUtf8()));
}

bool SettingService::save(const SettingsModel &model) const {
    // Only a TarvoError becomes false; other exceptions still reach the caller. Use saveOrThrow()
    // where the reason for the failure is needed.
    try {
        saveOrThrow(model);
        return true;
    } catch (const TarvoError &) {
        return false;
    }
}

void SettingService::saveOrThrow(const SettingsModel &model) const {
    m_files.writeToFile(dumpJson(model.toMap()), m_path);
}

} // namespace tarvo
