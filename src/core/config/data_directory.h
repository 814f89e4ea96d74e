#pragma once

#include <QString>

namespace tarvo {

/// Where the station keeps its data files; TARVO_DATA_DIR overrides the platform's place.
class DataDirectory {
public:
    [[nodiscard]] static QString path();
    /// The folder's one name however TARVO_DATA_DIR spells it ("D/", "D/.", a link to D): absolute,
    /// with every link resolved. Makes the folder (its owner alone may look in) when it does not
    /// exist yet, since only an existing folder has such a name; the absolute path when it cannot.
    [[nodiscard]] static QString canonicalPath();
    [[nodiscard]] static QString filePath(const QString &fileName);

    [[nodiscard]] static QString urlsFile() { return filePath(QStringLiteral("urls.json")); }
    [[nodiscard]] static QString printedIdsFile() { return filePath(QStringLiteral("printed_ids.json")); }
    [[nodiscard]] static QString settingsFile() { return filePath(QStringLiteral("settings.json")); }
    [[nodiscard]] static QString logFile() { return filePath(QStringLiteral("logs.txt")); }
};

} // namespace tarvo
