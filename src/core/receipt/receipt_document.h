#pragma once

#include <QList>

#include "receipt/receipt_page.h"

namespace tarvo {

/// A laid-out receipt: its pages in printing order, each of the same width. There is always at
/// least one.
struct ReceiptDocument {
    QList<ReceiptPage> pages;
};

} // namespace tarvo
