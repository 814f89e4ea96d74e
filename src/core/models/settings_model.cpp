/*
 * Wraps the printer settings in the root object of the settings file and unwraps them again,
 * leaving the checks inside the record to PrinterSetting.
 */
#include "models/settings_model.h"

#include "errors.h"

namespace tarvo {

SettingsModel SettingsModel::fromMap(const Json &map) {
    if (!map.is_object())
        throw TypeError(QStringLiteral("print settings file does not hold a JSON object"));
    const auto it = map.find("printerSetting");
    // A missing key is an error, not a reason to use defaults.
    if (it == map.end())
        throw TypeError(QStringLiteral("print settings without \"printerSetting\""));
    return SettingsModel{PrinterSetting::fromMap(*it)};
}

Json SettingsModel::toMap() const {
    Json map = Json::object();
    map["printerSetting"] = printerSetting.toMap();
    return map;
}

} // namespace tarvo
