/*
 * Fills pages from top to bottom with the blocks it is given, breaking a block only where no text
 * line, rule or box is crossed. paginate() drives everything: startPage() opens a page, place()
 * moves the cursor m_y down, and finishPage() closes the page into m_document. The cursor counts
 * from the top of the content box, and m_pageStart marks where it stood once the continuation
 * heading was down. When a block overflows, cutAt() finds the break and split() makes two blocks
 * of it, the lower one going round the loop again.
 */
#include "receipt/receipt_paginator.h"

#include <algorithm>
#include <utility>

#include "receipt/helvetica_metrics.h"

namespace tarvo {
namespace {

// Heights are sums of doubles: allow for rounding when a block fills a page exactly.
constexpr double tolerance = 1e-9;

struct Extent {
    double top;
    double bottom;
};

// Vertical spans that a page break must not cross. A box's stroke is centred on its outline, so
// half the line width is added at both ends: top 10, height 8 and stroke 1 span 9.5 to 18.5.
QList<Extent> extentsOf(const ReceiptBlock &block) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    QList<Extent> extents;
    for (const TextRun &run : block.runs)
        extents.append({run.top, run.top + metrics.lineHeight(run.style)});
    for (const Rule &rule : block.rules)
        extents.append({rule.top, rule.top + rule.height});
    for (const PlaceholderBox &box : block.boxes)
        extents.append({box.top - box.lineWidth / 2, box.top + box.height + box.lineWidth / 2});
    return extents;
}

bool isBlank(const ReceiptBlock &block) {
    return block.runs.isEmpty() && block.rules.isEmpty() && block.boxes.isEmpty();
}

} // namespace

ReceiptPaginator::ReceiptPaginator(const PageFormat &format, bool fitPage, double cornerRadius,
                                   ReceiptBlock continuation)
    : m_format(format)
    , m_fitPage(fitPage)
    , m_cornerRadius(cornerRadius)
    , m_continuation(std::move(continuation)) {}

ReceiptDocument ReceiptPaginator::paginate(const QList<Piece> &pieces) {
    m_document = {};
    startPage(false);
    for (const Piece &piece : pieces) {
        ReceiptBlock block = piece.block;
        for (;;) {
            // Blank space is dropped at the top of a continued page but kept on the first, where
            // no page has been finished yet.
            if (isBlank(block) && fresh() && !m_document.pages.isEmpty())
                break;
            const double room = capacity() - m_y;
            if (block.height <= room + tolerance) {
                place(std::move(block));
                break;
            }
            const bool fitsOnAPage = block.height <= capacity() - m_pageStart + tolerance;
            // Moving helps only if the block fits whole on a page and something already stands on
            // this one; without the fresh() test the same block could be moved on for ever.
            if (piece.keepTogether && fitsOnAPage && !fresh()) {
                finishPage();
                startPage(true);
                continue;
            }
            if (const double cut = cutAt(block, room); cut > tolerance) {
                auto [head, tail] = split(block, cut);
                place(std::move(head));
                finishPage();
                startPage(true);
                block = std::move(tail);
                continue;
            }
            // Ends the loop for a block with no usable cut: a new page would offer no more room.
            if (fresh()) {
                // A single line taller than a whole page (a huge text size): it runs over the end.
                place(std::move(block));
                break;
            }
            finishPage();
            startPage(true);
        }
    }
    finishPage();
    return std::exchange(m_document, {});
}

void ReceiptPaginator::startPage(bool continued) {
    m_page = ReceiptPage{m_format, {}, {}};
    m_y = 0;
    if (continued)
        place(m_continuation);
    // Must follow the heading's placement, since fresh() compares the cursor with this mark.
    m_pageStart = m_y;
}

void ReceiptPaginator::finishPage() {
    const double inset = PageFormat::contentInset;
    m_page.content.width = m_format.contentWidth();
    m_page.content.height = m_y;
    if (m_fitPage)
        m_page.format.height = m_y + 2 * inset;
    m_page.contentBox = {inset, inset, m_format.contentWidth(), m_page.format.height - 2 * inset,
                         m_cornerRadius};
    m_document.pages.append(std::exchange(m_page, {}));
}

void ReceiptPaginator::place(ReceiptBlock block) {
    const double inset = PageFormat::contentInset;
    const double height = block.height;
    m_page.content.place(std::move(block), inset, inset + m_y);
    m_y += height;
}

double ReceiptPaginator::capacity() const {
    return (m_fitPage ? longestPage : m_format.height) - 2 * PageFormat::contentInset;
}

bool ReceiptPaginator::fresh() const {
    return m_y <= m_pageStart + tolerance;
}

// Tries the limit itself and the edges of everything drawn, keeping the lowest that crosses
// nothing. With lines at 0–12 and 12–24 and a limit of 20, 20 crosses the second line and 24 is
// too low, so the cut is 12.
double ReceiptPaginator::cutAt(const ReceiptBlock &block, double limit) {
    const QList<Extent> extents = extentsOf(block);
    const auto cuts = [&extents](double y) {
        return std::any_of(extents.begin(), extents.end(), [y](const Extent &e) {
            return e.top < y - tolerance && e.bottom > y + tolerance;
        });
    };
    QList<double> candidates{limit};
    for (const Extent &e : extents)
        candidates << e.top << e.bottom;
    double best = 0;
    for (const double y : candidates) {
        if (y > best && y <= limit + tolerance && !cuts(y))
            best = y;
    }
    return best;
}

// Expects a `y` from cutAt(), so that each item lies wholly on one side. Cut at 12, a line with
// its top at 12 starts the tail at 0, its baseline shifted equally.
std::pair<ReceiptBlock, ReceiptBlock> ReceiptPaginator::split(const ReceiptBlock &block, double y) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    ReceiptBlock head;
    ReceiptBlock tail;
    for (TextRun run : block.runs) {
        if (run.top + metrics.lineHeight(run.style) <= y + tolerance) {
            head.runs.append(std::move(run));
        } else {
            run.top -= y;
            run.baseline -= y;
            tail.runs.append(std::move(run));
        }
    }
    for (Rule rule : block.rules) {
        if (rule.top + rule.height <= y + tolerance) {
            head.rules.append(rule);
        } else {
            rule.top -= y;
            tail.rules.append(rule);
        }
    }
    for (PlaceholderBox box : block.boxes) {
        if (box.top + box.height <= y + tolerance) {
            head.boxes.append(box);
        } else {
            box.top -= y;
            tail.boxes.append(box);
        }
    }
    head.width = tail.width = block.width;
    head.height = y;
    tail.height = std::max(block.height - y, 0.0);
    return {head, tail};
}

} // namespace tarvo
