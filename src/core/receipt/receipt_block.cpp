#include "receipt/receipt_block.h"

#include <algorithm>

namespace tarvo {
namespace {

// Room for `more` items, growing by at least half again: a page takes its blocks one by one.
template <typename T> void makeRoom(QList<T> &list, qsizetype more) {
    const qsizetype needed = list.size() + more;
    if (needed > list.capacity())
        list.reserve(std::max(needed, list.capacity() + list.capacity() / 2));
}

TextRun moved(TextRun run, double dx, double dy) {
    run.x += dx;
    run.top += dy;
    run.baseline += dy;
    return run;
}

// The rules and boxes of `child`, moved by (dx, dy); its runs are the caller's.
void placeShapes(ReceiptBlock &parent, const ReceiptBlock &child, double dx, double dy) {
    makeRoom(parent.rules, child.rules.size());
    for (Rule rule : child.rules) {
        rule.x += dx;
        rule.top += dy;
        parent.rules.append(rule);
    }
    makeRoom(parent.boxes, child.boxes.size());
    for (PlaceholderBox box : child.boxes) {
        box.x += dx;
        box.top += dy;
        parent.boxes.append(box);
    }
}

} // namespace

void ReceiptBlock::place(const ReceiptBlock &child, double dx, double dy) {
    makeRoom(runs, child.runs.size());
    for (const TextRun &run : child.runs)
        runs.append(moved(run, dx, dy));
    placeShapes(*this, child, dx, dy);
}

void ReceiptBlock::place(ReceiptBlock &&child, double dx, double dy) {
    // The child's runs are taken rather than copied: their texts are not shared again.
    makeRoom(runs, child.runs.size());
    for (TextRun &run : child.runs)
        runs.append(moved(std::move(run), dx, dy));
    placeShapes(*this, child, dx, dy);
}

void ReceiptBlock::stack(const ReceiptBlock &child) {
    // The old height is the child's top, so this must run before the height grows.
    place(child, 0, height);
    height += child.height;
    width = std::max(width, child.width);
}

void ReceiptBlock::stack(ReceiptBlock &&child) {
    const double childHeight = child.height;
    const double childWidth = child.width;
    place(std::move(child), 0, height);
    height += childHeight;
    width = std::max(width, childWidth);
}

ReceiptBlock ReceiptBlock::ruleAcross(double width, double thickness) {
    ReceiptBlock block;
    block.rules.append({0, 0, width, thickness});
    block.width = width;
    block.height = thickness;
    return block;
}

ReceiptBlock ReceiptBlock::gap(double height) {
    ReceiptBlock block;
    block.height = height;
    return block;
}

} // namespace tarvo
