#pragma once

#include <QByteArray>
#include <QString>

namespace tarvo {

/// Where the print journal began in the printed-order register, kept in "print_journal_start.json"
/// beside the journal.
///
/// The register holds bare ids, which cannot tell two servers' order 17 apart. Its entries written
/// before the journal began come from stations that kept no journal, and count as printed for every
/// server, so that an upgrade prints nothing twice. Every later entry has its journal lines, and
/// counts only through them: a journal archived or kept aside never makes an id printed for every
/// server. The mark is written once and never moves with the journal.
struct JournalStart {
    qint64 printedIdsLength = 0; ///< the register's length in bytes when the journal began
    QByteArray printedIdsEnd;    ///< its last bytes then (up to 32), to tell a register rewritten since

    /// The start of the journal at `journalPath` beside the register at `printedIdsPath`, written
    /// first when it was never written: the register's length when there is no journal yet; for a
    /// journal written before the mark existed, where the entry of its first completed automatic
    /// print stands; zero (no entry counts for every server) when the journal cannot be read. A
    /// mark that cannot be read is kept aside and the operator told once; zero then. Never throws
    /// for the mark itself; throws IoError when the register can neither be read nor kept aside.
    [[nodiscard]] static JournalStart of(const QString &journalPath, const QString &printedIdsPath);

    /// "print_journal_start.json" beside `journalPath`.
    [[nodiscard]] static QString markPath(const QString &journalPath);
};

} // namespace tarvo
