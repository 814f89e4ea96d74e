#pragma once

#include <QByteArray>

#include "receipt/receipt_document.h"

namespace tarvo {

/// Draws a laid-out receipt as a PDF with libharu, one PDF page for each of its pages.
///
/// Text uses the base-14 Helvetica and Helvetica-Bold in WinAnsiEncoding, never embedded. The same
/// page gives the same bytes on every run: the document carries no date and no random ID.
class PdfWriter {
public:
    /// The document's bytes. Throws IoError when libharu fails.
    [[nodiscard]] static QByteArray write(const ReceiptDocument &document);
};

} // namespace tarvo
