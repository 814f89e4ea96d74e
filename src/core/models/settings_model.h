#pragma once

#include "models/printer_setting.h"

namespace tarvo {

/// The root of "settings.json".
struct SettingsModel {
    PrinterSetting printerSetting;

    /// Throws TypeError when "printerSetting" is missing or not a valid record.
    [[nodiscard]] static SettingsModel fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;

    friend bool operator==(const SettingsModel &, const SettingsModel &) = default;
};

} // namespace tarvo
