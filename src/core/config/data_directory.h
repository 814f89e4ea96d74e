#pragma once

#include <QString>

namespace tarvo {

/// Where the station keeps its data files; TARVO_DATA_DIR overrides the platform's place.
class DataDirectory {
public:
    [[nodiscard]] static QString path();
    [[nodiscard]] static QString filePath(const QString &fileName);

    [[nodiscard]] static QString urlsFile() { return filePath(QStringLiteral("urls.json")); }
    [[nodiscard]] static QString printedIdsFile() { return filePath(QStringLiteral("printed_ids.json")); }
    [[nodiscard]] static QString settingsFile() { return filePath(QStringLiteral("settings.json")); }
    [[nodiscard]] static QString logFile() { return filePath(QStringLiteral("logs.txt")); }
};

} // namespace tarvo
