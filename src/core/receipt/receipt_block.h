#pragma once

#include <QList>

#include "receipt/placeholder_box.h"
#include "receipt/rule.h"
#include "receipt/text_run.h"

namespace tarvo {

/// A piece of a receipt: runs, rules and boxes positioned from the block's own top-left corner.
struct ReceiptBlock {
    QList<TextRun> runs;
    QList<Rule> rules;
    QList<PlaceholderBox> boxes;
    double width = 0;
    double height = 0;

    /// Copies everything of `child` into this block, moved by (dx, dy). Does not change the size.
    void place(const ReceiptBlock &child, double dx, double dy);
    void place(ReceiptBlock &&child, double dx, double dy);
    /// Places `child` below everything so far, at the left edge, and grows to hold it.
    void stack(const ReceiptBlock &child);
    void stack(ReceiptBlock &&child);

    /// A rule `thickness` high across `width`, as a block of its own.
    [[nodiscard]] static ReceiptBlock ruleAcross(double width, double thickness);
    /// Empty room `height` high.
    [[nodiscard]] static ReceiptBlock gap(double height);
};

} // namespace tarvo
