#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvo {

/// Low-level file operations of the data directory, safe against crashes and full disks.
///
/// All of them are synchronous: the files are small, and running a read-modify-write without a
/// suspension point in the one UI thread is what keeps concurrent changes from losing each other.
class DataFile {
public:
    enum class Access { Default, OwnerOnly };

    /// The whole file, or nullopt when it does not exist. Throws IoError.
    [[nodiscard]] static std::optional<QByteArray> read(const QString &path);

    /// Replaces the file atomically: a crash or a full disk leaves the old content or the new one.
    /// Missing directories are created. Throws IoError; the old file is then untouched.
    static void replace(const QString &path, const QByteArray &content, Access access = Access::Default);

    /// Appends in one write to the end of the file, creating it (and its directories) when missing.
    /// A file created here gets `access`. Throws IoError; an append cut short (a full disk) is cut back
    /// first, so no torn entry stays.
    static void append(const QString &path, const QByteArray &content, Access access = Access::Default);

    /// Moves a file (or a folder in its place) that cannot be used to "<path>.bad", or to
    /// "<path>.bad.2", ".bad.3"... when older kept copies exist (none is ever replaced), so that
    /// nothing overwrites it unseen. Returns the new path. Throws IoError when it stays where it is.
    static QString keepAside(const QString &path);

    /// Deletes the temporary files that writers killed half-way left in `folder` (names matching
    /// one of `patterns`, e.g. "*.tmp-??????"). Returns how many were removed.
    static int removeLeftovers(const QString &folder, const QStringList &patterns);

    /// The names that replace() gives its temporary files.
    [[nodiscard]] static QStringList temporaryPatterns();
};

} // namespace tarvo
