/*
 * Builds larger blocks by copying a child's content in with its coordinates shifted, so children
 * stay unchanged and reusable.
 */
#include "receipt/receipt_block.h"

#include <algorithm>

namespace tarvo {

void ReceiptBlock::place(const ReceiptBlock &child, double dx, double dy) {
    for (TextRun run : child.runs) {
        run.x += dx;
        run.top += dy;
        run.baseline += dy;
        runs.append(std::move(run));
    }
    for (Rule rule : child.rules) {
        rule.x += dx;
        rule.top += dy;
        rules.append(rule);
    }
    for (PlaceholderBox box : child.boxes) {
        box.x += dx;
        box.top += dy;
        boxes.append(box);
    }
}

void ReceiptBlock::stack(const ReceiptBlock &child) {
    // The old height is the child's top, so this must run before the height grows.
    place(child, 0, height);
    height += child.height;
    width = std::max(width, child.width);
}

} // namespace tarvo
