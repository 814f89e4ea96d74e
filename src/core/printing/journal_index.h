#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

namespace tarvo {

/// Where in the print journal the lines of each order id stand, kept up to date by reading only what
/// was appended since the last look.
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

    /// Reads what was appended since the last call (or the whole file when it is new or changed)
    /// and gives the offsets of the complete lines whose id member is `idMember`, in file order.
    /// Throws IoError when the file cannot be read.
    [[nodiscard]] QList<qint64> linesOf(const QByteArray &idMember);

    /// Forgets every index, so that the next look reads the whole file (measurements of a first check).
    static void forgetAll();

private:
    explicit JournalIndex(QString path);
    void refresh();
    void reset();
    void indexLines(const QByteArray &bytes, qint64 at);
    [[nodiscard]] bool stillTheSameFile(qint64 size);

    QString m_path;
    qint64 m_indexedUpTo = 0; ///< just after the last complete line indexed
    QByteArray m_head;        ///< the file's first bytes when it was indexed
    QByteArray m_lastIndexed; ///< the bytes just before m_indexedUpTo
    /// (hash of the id member, offset of its line): sorted, then the lines indexed since the last
    /// sort. Sixteen bytes a line keep a long journal's index small.
    std::vector<std::pair<size_t, qint64>> m_sorted;
    std::vector<std::pair<size_t, qint64>> m_recent;
};

} // namespace tarvo
