#pragma once

#include <QByteArrayView>
#include <QString>

#include "models/order_key.h"
#include "printing/printed_copy.h"

namespace tarvo {

/// The print journal, "print_journal.jsonl": one JSON object a line for every receipt copy sent to a
/// printer, with its time, server, order id, copy k of n, printer, kind and outcome.
///
/// Each line is appended in one write, like the printed-order register, and the file is readable by
/// its owner only. A line cut short by a crash is skipped on reading and never glued to the next one.
class PrintJournal {
public:
    explicit PrintJournal(QString path = defaultPath());

    [[nodiscard]] static QString defaultPath();

    /// Appends the copy's line. Throws IoError.
    void record(const PrintedCopy &copy) const;

    /// Records that the server once named `formerUrl` is now reached at `newUrl` (both in any
    /// spelling): its orders printed under the former name stay printed under the new one.
    /// Throws IoError.
    void recordServerMoved(const QString &formerUrl, const QString &newUrl) const;

    /// What the journal knows of one order's automatic prints.
    struct Entry {
        bool allCopiesSent = false; ///< a run sent every copy of the order's receipt
        bool idKnown = false;       ///< some server's order with this id was printed automatically
    };
    /// Reads what was appended to the file since the last look, and the lines that name the id.
    /// Throws IoError.
    [[nodiscard]] Entry lookUp(const OrderKey &order) const;
    /// The line recorded for `copy`, with its line feed; `time` as ISO 8601 UTC.
    [[nodiscard]] static QByteArray line(const PrintedCopy &copy, const QString &time);

    [[nodiscard]] const QString &path() const { return m_path; }

private:
    static void takeLine(QByteArrayView line, const OrderKey &order, Entry &entry);

    QString m_path;
};

} // namespace tarvo
