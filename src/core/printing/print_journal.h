#pragma once

#include <memory>

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include "config/data_directory.h"
#include "models/order_key.h"
#include "printing/journal_memory.h"
#include "printing/journal_start.h"
#include "printing/listed_orders.h"
#include "printing/printed_copy.h"

namespace tarvo {

/// The print journal, "print_journal.jsonl": one JSON object a line for every receipt copy sent to a
/// printer, with its time, server, order id, copy k of n, printer, kind and outcome (and the shop
/// station whose stale claim it took over, and the installation's printer whose ticket it is when the
/// installation names its printers); a line for every server reached at a new address; and
/// one for every order whose claim another shop station took over while this one printed it.
///
/// The journal is read once, at the first look, and then known in memory (JournalMemory): a look
/// touches no file. A server is named by its canonical URL (serverName()); lines written before that, with
/// the URL as typed, are read the same way. Each line is appended in one write, like the printed-order
/// register, and the file is readable by its owner only. A line cut short by a crash is skipped on
/// reading and never glued to the next one.
///
/// A journal that cannot be read (a folder in its place, bytes that are no journal lines) is kept
/// aside as "print_journal.jsonl.bad" (numbered when older ones are there), the lines that can still
/// be read go into a new one, and the operator is told once. Lines of orders printed long ago move
/// to monthly archives beside it ("print_journal-2024-03.jsonl"), so it holds days, not years.
class PrintJournal {
public:
    explicit PrintJournal(QString path = defaultPath(),
                          QString printedIdsPath = DataDirectory::printedIdsFile());

    [[nodiscard]] static QString defaultPath();
    /// Lines older than this many days move to the archive, unless their order is still listed.
    static constexpr int daysKept = 3;

    /// Appends the copy's line. Throws IoError when it cannot be written.
    void record(const PrintedCopy &copy) const;

    /// Records that the server once named `formerUrl` is now reached at `newUrl` (both in any
    /// spelling): its orders printed under the former name stay printed under the new one.
    /// Throws IoError.
    void recordServerMoved(const QString &formerUrl, const QString &newUrl) const;

    /// Records that `station` of the shop took the claim on `order` over before this station's
    /// receipt of it was marked sent: the order may have printed at both. Throws IoError.
    void recordTakenOver(const OrderKey &order, const QString &station) const;

    /// What the journal knows of one order's automatic prints.
    struct Entry {
        bool allCopiesSent = false; ///< a run sent every copy of the order's receipt, under its server
                                    ///< or a name the server had before it moved
        int copiesSent = 0;         ///< the highest copy number sent so (1 for the first copy)
    };
    /// From memory; the first look reads the journal, keeping one that cannot be read aside first;
    /// one that cannot even be kept aside knows nothing, and the operator is told once. Throws
    /// nothing for the journal's own state.
    /// Only the lines of `ticket` count (PrintedCopy::ticket; empty: the lines that name none), and
    /// with `withUnnamed` the lines that name none too: those of the installation's one printer
    /// before it named its printers, which its first customer receipt printer takes over.
    [[nodiscard]] Entry lookUp(const OrderKey &order, const QString &ticket = {},
                               bool withUnnamed = false) const;
    /// Whether the printed-order register of a station that kept no journal yet held the order's id
    /// (read once, at the first look): such an order counts as printed for every server.
    [[nodiscard]] bool registeredBeforeJournal(const OrderKey &order) const;

    /// Where the journal began in the printed-order register (written at the first look).
    [[nodiscard]] JournalStart start() const;

    /// Moves the lines of copies printed before `now` less daysKept days to the monthly archives
    /// beside the journal, except lines of the `listed` orders, of its unheard servers and of
    /// servers that moved. Returns how many lines moved. A journal that cannot be written is left
    /// as it is. Throws IoError.
    int archive(const ListedOrders &listed, const QDateTime &now) const;
    /// The archive that holds the lines of `month` ("2024-03").
    [[nodiscard]] QString archivePath(const QString &month) const;

    /// What a start would find, without changing anything.
    struct Inspection {
        bool exists = false;
        qsizetype lines = 0;
        QString problem; ///< why it cannot be read or written; empty when usable
    };
    [[nodiscard]] Inspection inspect() const;

    /// The line recorded for `copy`, with its line feed; `time` as ISO 8601 UTC.
    [[nodiscard]] static QByteArray line(const PrintedCopy &copy, const QString &time);
    /// How the journal names the server of `baseUrl`: its canonical URL, or for a text that is no
    /// URL that text without user-info.
    [[nodiscard]] static QString serverName(const QString &baseUrl);
    /// The failure key under which trouble with the journal at `path` is told.
    [[nodiscard]] static QString failureKey(const QString &path) { return QStringLiteral("journal:") + path; }

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &printedIdsPath() const { return m_printedIdsPath; }

private:
    /// Reads the journal into memory unless it is known there, keeping a journal that cannot be read
    /// aside. False when the journal can neither be read nor kept aside (told once).
    [[nodiscard]] bool readable() const;
    [[nodiscard]] bool keepAside(const QString &reason) const;
    void append(QByteArray bytes) const;

    QString m_path;
    QString m_printedIdsPath;
    std::shared_ptr<JournalMemory> m_memory; ///< shared by the copies of this journal
};

} // namespace tarvo
