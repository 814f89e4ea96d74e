#pragma once

#include <utility>

#include <QList>

#include "receipt/page_format.h"
#include "receipt/receipt_block.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// Puts a receipt's blocks on pages, top to bottom, so that nothing is left off.
///
/// A block that does not fit the rest of a page goes on to the next: a block kept together starts
/// the next page whole when it fits on one, any other block breaks between its lines. Every page
/// after the first opens with the continuation heading; blank space never opens a page. With the
/// page fitted to the receipt each page is as long as what it holds, up to the longest page a PDF
/// may have; otherwise every page has the format's height.
class ReceiptPaginator {
public:
    struct Piece {
        ReceiptBlock block;
        bool keepTogether = false;
    };

    /// The longest page libharu writes and PDF readers accept: 14,400 pt (5.08 m).
    static constexpr double longestPage = 14400.0;

    ReceiptPaginator(const PageFormat &format, bool fitPage, double cornerRadius, ReceiptBlock continuation);

    [[nodiscard]] ReceiptDocument paginate(const QList<Piece> &pieces);

private:
    void startPage(bool continued);
    void finishPage();
    void place(ReceiptBlock block);
    /// Room for content on one page, from the content box's top.
    [[nodiscard]] double capacity() const;
    /// Nothing but the continuation heading stands on the page yet.
    [[nodiscard]] bool fresh() const;
    /// The lowest cut at or above `limit` that leaves every line, rule and box whole; 0 when none.
    [[nodiscard]] static double cutAt(const ReceiptBlock &block, double limit);
    /// What stands above `y`, and what stands below it moved up by `y`.
    [[nodiscard]] static std::pair<ReceiptBlock, ReceiptBlock> split(const ReceiptBlock &block, double y);

    PageFormat m_format;
    bool m_fitPage;
    double m_cornerRadius;
    ReceiptBlock m_continuation;
    ReceiptDocument m_document;
    ReceiptPage m_page;
    double m_y = 0;         ///< below the last block placed, from the content box's top
    double m_pageStart = 0; ///< below the continuation heading
};

} // namespace tarvo
