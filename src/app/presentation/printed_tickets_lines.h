#pragma once

#include <QList>
#include <QStringList>

#include "history/history_entry.h"

namespace tarvo {

/// A kept order's tickets as the history's details tell them: one line per print, each printer
/// with its copies and time ("Printed Fri 1st Mar on till-1: Counter 2 copies 6:02 PM, Kitchen
/// 6:02 PM"), the automatic print first, each reprint after it in the order they were made.
class PrintedTicketsLines {
public:
    [[nodiscard]] static QStringList of(const QList<HistoryTicket> &tickets);
};

} // namespace tarvo
