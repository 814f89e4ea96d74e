/*
 * Reads the glyph widths and vertical extents of two Helvetica faces from libharu once, then
 * answers every measurement from those tables. The constructor opens a temporary document, copies
 * the numbers out and lets it go. Each query picks the regular or bold table by the style and
 * scales thousandths of the font size to points.
 */
#include "receipt/helvetica_metrics.h"

#include <memory>

#include <hpdf.h>

#include "errors.h"

namespace tarvo {
namespace {

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// A template because the nested Face struct is private: this free function cannot name it, but the
// constructor can pass it in.
template <typename Face> Face readFace(HPDF_Doc doc, const char *name) {
    const HPDF_Font font = HPDF_GetFont(doc, name, "WinAnsiEncoding");
    if (!font)
        throw IoError(QStringLiteral("libharu has no font %1").arg(QLatin1String(name)));
    Face face;
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<HPDF_BYTE>(code);
        face.widths[code] = HPDF_Font_TextWidth(font, &byte, 1).width;
    }
    const HPDF_Box box = HPDF_Font_GetBBox(font);
    face.inkAbove = box.top;
    // The box's bottom lies below the baseline as a negative number; the sign is turned so that
    // heights can simply be added.
    face.inkBelow = -box.bottom;
    face.capHeight = HPDF_Font_GetCapHeight(font);
    return face;
}

// Between the deepest descender of one line and the tallest glyph of the next, in thousandths of
// the font size.
constexpr double lineGap = 50;

} // namespace

HelveticaMetrics::HelveticaMetrics() {
    const DocPtr doc(HPDF_New(nullptr, nullptr));
    if (!doc)
        throw IoError(QStringLiteral("libharu could not start"));
    m_regular = readFace<Face>(doc.get(), "Helvetica");
    m_bold = readFace<Face>(doc.get(), "Helvetica-Bold");
}

const HelveticaMetrics &HelveticaMetrics::instance() {
    // Built on the first call, and by one thread only; if construction throws, the next call tries
    // again.
    static const HelveticaMetrics metrics;
    return metrics;
}

double HelveticaMetrics::width(QByteArrayView text, const TextStyle &style) const {
    const Face &f = face(style);
    double units = 0;
    // The cast matters where char is signed: byte 0xE9 would otherwise be -23 and index before the
    // table.
    for (const char byte : text)
        units += f.widths[static_cast<unsigned char>(byte)];
    return units * style.size / 1000.0;
}

double HelveticaMetrics::charWidth(char byte, const TextStyle &style) const {
    return face(style).widths[static_cast<unsigned char>(byte)] * style.size / 1000.0;
}

double HelveticaMetrics::ascent(const TextStyle &style) const {
    // Half the line gap goes above the ink and half stays below. With inkAbove at 900 and size 10,
    // the baseline sits (25 + 900) * 10 / 1000 = 9.25 points down.
    return (lineGap / 2 + face(style).inkAbove) * style.size / 1000.0;
}

double HelveticaMetrics::lineHeight(const TextStyle &style) const {
    const Face &f = face(style);
    return (f.inkAbove + f.inkBelow + lineGap) * style.size / 1000.0;
}

double HelveticaMetrics::inkAbove(const TextStyle &style) const {
    return face(style).inkAbove * style.size / 1000.0;
}

double HelveticaMetrics::inkBelow(const TextStyle &style) const {
    return face(style).inkBelow * style.size / 1000.0;
}

double HelveticaMetrics::capHeight(const TextStyle &style) const {
    return face(style).capHeight * style.size / 1000.0;
}

const HelveticaMetrics::Face &HelveticaMetrics::face(const TextStyle &style) const {
    return style.face == TextStyle::Face::Bold ? m_bold : m_regular;
}

} // namespace tarvo
