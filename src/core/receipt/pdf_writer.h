#pragma once

#include <memory>

#include <QByteArray>

#include "receipt/embedded_fonts.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// Draws a laid-out receipt as a PDF with libharu, one PDF page for each of its pages.
///
/// Text uses the base-14 Helvetica and Helvetica-Bold in WinAnsiEncoding, never embedded; text the
/// layout set in a fallback font (what windows-1252 cannot encode) is drawn in that font of
/// EmbeddedFonts, embedded with the glyphs used. The same page gives the same bytes on every run:
/// the document carries no date and no random ID.
class PdfWriter {
public:
    /// The document's bytes, drawing fallback text with `fonts` (the process's own unless told).
    /// Throws IoError when libharu fails.
    [[nodiscard]] static QByteArray write(const ReceiptDocument &document,
                                          const std::shared_ptr<EmbeddedFonts> &fonts = nullptr);
};

} // namespace tarvo
