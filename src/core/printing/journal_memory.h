#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tarvo {

/// What the print journal says, held in memory: read whole at the first look, then kept up to date
/// with the lines appended through any PrintJournal of the same file in this process, so that asking
/// whether an order was printed touches no file. Another process writing the journal goes unseen;
/// one station per data folder is the rule that makes that safe.
///
/// A line that could not be written to the file is held all the same, for as long as the process
/// runs, so that an order whose receipt went out while the disk was full prints once.
class JournalMemory {
public:
    /// One automatic copy that went out, as its line says.
    struct SentCopy {
        QString server;  ///< PrintJournal::serverName()
        qint64 line = 0; ///< where it stands among the journal's lines
        int copy = 0;
        int copies = 0;
        QString ticket; ///< PrintedCopy::ticket; empty on a line that names none
    };
    /// One name a server was known by, and the line up to which lines under that name are its own: a
    /// former name counts only for what was printed before the server moved away from it, since
    /// another server may take that address later.
    struct KnownName {
        QString name;
        qint64 before = std::numeric_limits<qint64>::max();
    };

    /// The memory of the journal at `path`; `printedIdsPath` is the printed-order register beside it,
    /// whose entries from before the journal began count for every server.
    [[nodiscard]] static std::shared_ptr<JournalMemory> of(QString path, QString printedIdsPath);

    /// Reads the journal (and the register's early entries) unless it was read already. A missing file
    /// is an empty journal. Throws IoError when the file cannot be read or is no file, FormatError when
    /// what it holds is no print journal (the error says why, the caller names the file); the memory
    /// then stays unread.
    void load();
    /// Takes complete `lines` appended to the journal at `path` into every memory of it in this
    /// process; `written` false: they are not in the file, and are held until the process ends.
    static void appended(const QString &path, QByteArrayView lines, bool written);
    /// Reads the file again at the next look (after it was rewritten or kept aside), keeping the
    /// lines held because they could not be written.
    static void reread(const QString &path);

    /// The automatic copies sent of order `orderId`, under any server, in journal order.
    [[nodiscard]] QList<SentCopy> sentCopiesOf(const QString &orderId) const;
    /// `server` itself (every line counts) and every name it was known by before it moved, following
    /// moves back as far as they go. Names are PrintJournal::serverName()s.
    [[nodiscard]] QList<KnownName> namesOf(const QString &server) const;
    /// Whether the printed-order register held `orderId` before the journal began.
    [[nodiscard]] bool registeredBeforeJournal(const QString &orderId) const;

    /// Why `lines` (complete journal lines) are no print journal: bytes that are not UTF-8, NULs that
    /// a crash left, or a line that is no JSON object. nullopt when they are one. A line cut short by
    /// a crash is still a journal line: it is skipped on reading.
    [[nodiscard]] static std::optional<QString> damageIn(QByteArrayView lines);
    /// The value of a line's id member as it stands there (a JSON string with its quotes, or null);
    /// empty when the line has none.
    [[nodiscard]] static QByteArrayView idValueIn(QByteArrayView line);

private:
    JournalMemory(QString path, QString printedIdsPath);
    void forget();
    void take(QByteArrayView lines);
    void takeLine(QByteArrayView line);
    void readRegister();
    [[nodiscard]] QString interned(const QString &text);

    QString m_path;
    QString m_printedIdsPath;
    bool m_loaded = false;
    qint64 m_lines = 0;
    QHash<QString, QList<SentCopy>> m_sent; ///< by order id
    struct Move {
        QString newName;
        QString formerName;
        qint64 line = 0;
    };
    std::vector<Move> m_moves;       ///< every server that moved, in journal order
    QSet<QByteArray> m_earlyEntries; ///< the register's entries from before the journal began
    QSet<QString> m_names;           ///< the servers and printers the copies name
    QByteArray m_unwritten;          ///< lines that could not be written, held for this run
};

} // namespace tarvo
