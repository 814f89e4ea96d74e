#pragma once

#include "receipt/page_format.h"
#include "receipt/receipt_block.h"
#include "receipt/rounded_box.h"

namespace tarvo {

/// A laid-out receipt: one page, its content box, and everything drawn, in page coordinates.
struct ReceiptPage {
    PageFormat format;
    RoundedBox contentBox;
    ReceiptBlock content;
};

} // namespace tarvo
