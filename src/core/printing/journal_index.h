#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

/// Where in the print journal the lines of each order id stand, and which servers were reached at a
/// new address, kept up to date by reading only what was appended since the last look.
///
/// The journal grows by a line for every receipt copy; reading all of it at every check would cost
/// far more than the check itself. The index holds a hash of each line's id member and the line's
/// offset, nothing of the content: the lines it points to are read from the file again and checked
/// there, so a hash collision costs a read, never a wrong answer. A file that was replaced, cut or
/// rewritten (its beginning or the last indexed bytes differ) is indexed afresh.
class JournalIndex {
public:
    /// The index of the journal at `path`, shared by everyone in the process who reads that file.
    [[nodiscard]] static JournalIndex &of(const QString &path);

    /// Reads what was appended since the last call (or the whole file when it is new or changed).
    /// A missing file is an empty journal. Throws IoError when the file cannot be read or is no
    /// file, FormatError when what it holds is no print journal (the error says why, the caller
    /// names the file); the index is then empty.
    void refresh();
    /// The offsets of the complete lines whose id member is `idMember`, in file order, as of the
    /// last refresh().
    [[nodiscard]] QList<qint64> linesOf(const QByteArray &idMember) const;
    /// `server` and every name it was known by before it moved, following moves back as far as
    /// they go, as of the last refresh(). Names are PrintJournal::serverName()s.
    [[nodiscard]] QStringList namesOf(const QString &server) const;

    /// Why `lines` (complete journal lines) are no print journal: bytes that are not UTF-8, NULs
    /// that a crash left, or a line that is no JSON object. nullopt when they are one. A line cut
    /// short by a crash is still a journal line: it is skipped on reading.
    [[nodiscard]] static std::optional<QString> damageIn(QByteArrayView lines);

    /// The value of a line's id member as it stands there (a JSON string with its quotes, or null);
    /// empty when the line has none.
    [[nodiscard]] static QByteArrayView idValueIn(QByteArrayView line);

    /// Forgets what was read of this file, so that the next refresh() reads all of it.
    void forget();
    /// Forgets every index, so that the next look reads the whole file (measurements of a first check).
    static void forgetAll();

private:
    explicit JournalIndex(QString path);
    void indexLines(const QByteArray &bytes, qint64 at);
    void takeMove(QByteArrayView line);
    [[nodiscard]] bool stillTheSameFile(qint64 size);

    QString m_path;
    qint64 m_indexedUpTo = 0; ///< just after the last complete line indexed
    QByteArray m_head;        ///< the file's first bytes when it was indexed
    QByteArray m_lastIndexed; ///< the bytes just before m_indexedUpTo
    /// (hash of the id member, offset of its line): sorted, then the lines indexed since the last
    /// sort. Sixteen bytes a line keep a long journal's index small.
    std::vector<std::pair<size_t, qint64>> m_sorted;
    std::vector<std::pair<size_t, qint64>> m_recent;
    /// (new name, former name) of every server that moved, in file order.
    std::vector<std::pair<QString, QString>> m_moves;
};

} // namespace tarvo
