#pragma once

#include "receipt/page_format.h"
#include "receipt/receipt_block.h"
#include "receipt/rounded_box.h"

namespace tarvo {

/// One page of a laid-out receipt: its size, its content box, and everything drawn on it, in page
/// coordinates.
struct ReceiptPage {
    PageFormat format;
    RoundedBox contentBox;
    ReceiptBlock content;
};

} // namespace tarvo
