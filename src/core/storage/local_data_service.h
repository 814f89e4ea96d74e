#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include "config/data_directory.h"
#include "system/data_file.h"

namespace tarvo {

/// Reads and writes the station's data files, and reads the printed-order register that versions
/// before the print journal kept.
///
/// The register ("printed_ids.json", not JSON despite its name) is one line of order ids joined by
/// commas in printing order; the first id ever written is followed by a comma ("17,,18,19").
class LocalDataService {
public:
    explicit LocalDataService(QString printedIdsPath = DataDirectory::printedIdsFile());

    /// The file's text, or nullopt when it does not exist. Throws IoError, or FormatError for bad UTF-8.
    [[nodiscard]] std::optional<QString> readFromFile(const QString &path) const;

    /// Replaces the whole file atomically, creating missing folders. Throws IoError.
    void writeToFile(const QString &content, const QString &path,
                     DataFile::Access access = DataFile::Access::Default) const;

    /// The register's text; empty when the file does not exist. A register that cannot be read
    /// (bytes that are no text, a folder in its place) is kept aside, its readable whole entries go
    /// into a new register, and the operator is told once; throws IoError only when it cannot even
    /// be kept aside.
    [[nodiscard]] QString getPrintedIds() const;

    /// The entries of the register's first `length` bytes, provided those bytes still end with
    /// `endingWith`: none when the register is shorter or was rewritten since, so that a register
    /// replaced or recovered never lends an entry to a place it did not stand in. Entries are in their
    /// stored form (registerEntry()). Recovers a damaged register as getPrintedIds() does.
    [[nodiscard]] QSet<QByteArray> entriesWithin(qint64 length, QByteArrayView endingWith) const;

    /// Whether `orderId` is an entry of `registerText` (pieces between commas; empty pieces are none).
    [[nodiscard]] static bool isRegistered(const QString &registerText, const QString &orderId);

    /// Whether `entry` stands between commas (or the ends) somewhere in `registerBytes`.
    [[nodiscard]] static bool containsEntry(QByteArrayView registerBytes, QByteArrayView entry);
    /// Whether `registerBytes` hold bytes that no append of the station writes (text that is not
    /// UTF-8, or NULs that a crash left): such a register is kept aside when read.
    [[nodiscard]] static bool holdsDamage(QByteArrayView registerBytes);
    /// Where `entry` first stands as a whole entry in `registerBytes`; -1 when nowhere.
    [[nodiscard]] static qsizetype entryOffset(QByteArrayView registerBytes, QByteArrayView entry);

    [[nodiscard]] const QString &printedIdsPath() const { return m_printedIdsPath; }

    /// The form in which an id is stored: an id holding "," or "%" is escaped whole ("%" as "%25",
    /// "," as "%2C"), so that it can neither split into other ids nor read back as another id; every
    /// other id is stored exactly as received.
    [[nodiscard]] static QString registerEntry(const QString &orderId);

private:
    /// Keeps a damaged register aside and writes the entries that can still be read (`readable`,
    /// empty when nothing could be read) as a new one. Throws IoError when it cannot be kept aside.
    void recoverRegister(const QByteArray &readable, const QString &reason) const;
    /// The register's first `limit` bytes (all of it when negative); nullopt when there is no register
    /// or it had to be recovered.
    [[nodiscard]] std::optional<QByteArray> readChecked(qint64 limit) const;

    QString m_printedIdsPath;
};

} // namespace tarvo
