#include "receipt/pdf_writer.h"

#include <memory>
#include <tuple>

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_fontdef.h>

#include <QFile>
#include <QHash>
#include <QSet>

#include "errors.h"

namespace tarvo {
namespace {

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// libharu's errors stick to the document until reset; it is checked after each step.
void check(HPDF_Doc doc, const char *step) {
    const HPDF_STATUS status = HPDF_GetError(doc);
    if (status == HPDF_OK)
        return;
    const HPDF_STATUS detail = HPDF_GetErrorDetail(doc);
    HPDF_ResetError(doc);
    throw IoError(QStringLiteral("cannot write the receipt PDF (%1): libharu error 0x%2, detail %3")
                      .arg(QLatin1String(step))
                      .arg(status, 4, 16, QLatin1Char('0'))
                      .arg(detail));
}

// The embedded fonts one document draws with, each loaded into it when first used: a receipt
// without such text is written as it was before there were any.
class DocumentFonts {
public:
    DocumentFonts(HPDF_Doc doc, EmbeddedFonts &fonts)
        : m_doc(doc)
        , m_fonts(fonts) {}

    /// The font for `run`'s fallback text, and what to draw with it as UTF-8; no font when none has it.
    [[nodiscard]] std::pair<HPDF_Font, QByteArray> fallback(const TextRun &run) {
        const std::optional<EmbeddedFonts::Placed> placed = m_fonts.place(run.fallback, run.style.face);
        if (!placed)
            return {nullptr, {}};
        const EmbeddedFonts::File file = m_fonts.file(placed->font);
        const QString key = file.path + QLatin1Char('#') + QString::number(file.ttcIndex);
        auto it = m_loaded.find(key);
        if (it == m_loaded.end())
            it = m_loaded.insert(key, load(file));
        if (it->font)
            embedGlyphs(*it, placed->drawn);
        return {it->font, placed->drawn.toUtf8()};
    }

private:
    struct Loaded {
        HPDF_Font font = nullptr;
        HPDF_FontDef definition = nullptr;
        std::shared_ptr<QFile> file; ///< the font file, read for the parts of composite glyphs
        QSet<char16_t> embedded;     ///< characters whose glyphs are flagged already
    };

    // libharu embeds the glyphs whose flag is set: those whose width was asked for, and the parts
    // of such a glyph when it is made of others, but not the parts of a part (DejaVu's Arabic
    // initial forms) nor a part numbered above 32767 (it reads them as signed: WenQuanYi's Chinese).
    // Its UTF-8 text output asks for none. The flags are set here for every glyph drawn and every
    // part of one, at any depth.
    static void embedGlyphs(Loaded &loaded, const QString &drawn) {
        for (const QChar c : drawn) {
            if (loaded.embedded.contains(c.unicode()))
                continue;
            loaded.embedded.insert(c.unicode());
            HPDF_TTFontDef_GetCharWidth(loaded.definition, c.unicode());
            markParts(loaded, HPDF_TTFontDef_GetGlyphid(loaded.definition, c.unicode()), 0);
        }
    }

    static void markParts(const Loaded &loaded, HPDF_UINT16 gid, int depth) {
        const auto *attr = static_cast<HPDF_TTFontDefAttr>(loaded.definition->attr);
        if (gid == 0 || gid >= attr->num_glyphs || depth > 8 || !attr->glyph_tbl.offsets)
            return;
        // Composite glyph: contours -1, a bounding box, then parts of flags, glyph, arguments and
        // an optional scale, as long as a part's flags say that more follow.
        constexpr quint16 argsAreWords = 0x1, scale = 0x8, moreParts = 0x20, xyScale = 0x40, twoByTwo = 0x80;
        const quint32 offset = attr->glyph_tbl.offsets[gid] * (attr->header.index_to_loc_format == 0 ? 2 : 1);
        QFile &file = *loaded.file;
        if (!file.seek(attr->glyph_tbl.base_offset + offset))
            return;
        const QByteArray glyph = file.read(4096);
        const auto u16 = [&](qsizetype at) -> int {
            return at + 2 <= glyph.size() ? (quint8(glyph[at]) << 8) | quint8(glyph[at + 1]) : -1;
        };
        if (u16(0) != 0xFFFF)
            return;
        qsizetype at = 10;
        for (;;) {
            const int flags = u16(at);
            const int part = u16(at + 2);
            if (flags < 0 || part < 0)
                return;
            if (part < attr->num_glyphs) {
                // Even when libharu has flagged the part: it does not look inside a part.
                attr->glyph_tbl.flgs[part] = 1;
                markParts(loaded, HPDF_UINT16(part), depth + 1);
            }
            at += 4 + ((flags & argsAreWords) ? 4 : 2) +
                  ((flags & scale)      ? 2
                   : (flags & xyScale)  ? 4
                   : (flags & twoByTwo) ? 8
                                        : 0);
            if (!(flags & moreParts))
                return;
        }
    }

    [[nodiscard]] Loaded load(const EmbeddedFonts::File &file) {
        if (!m_utf8) {
            HPDF_UseUTFEncodings(m_doc);
            m_utf8 = true;
        }
        const QByteArray path = QFile::encodeName(file.path);
        // Embedded with only the glyphs the document draws (libharu writes a subset).
        const char *name = file.ttcIndex < 0 ? HPDF_LoadTTFontFromFile(m_doc, path.constData(), HPDF_TRUE)
                                             : HPDF_LoadTTFontFromFile2(m_doc, path.constData(),
                                                                        HPDF_UINT(file.ttcIndex), HPDF_TRUE);
        const HPDF_Font font = name ? HPDF_GetFont(m_doc, name, "UTF-8") : nullptr;
        auto opened = std::make_shared<QFile>(file.path);
        if (!font || !opened->open(QIODevice::ReadOnly)) {
            // Read when measured, gone since: the text is left out rather than the receipt.
            HPDF_ResetError(m_doc);
            return {};
        }
        return {font, HPDF_GetFontDef(m_doc, name), std::move(opened), {}};
    }

    HPDF_Doc m_doc;
    EmbeddedFonts &m_fonts;
    bool m_utf8 = false;
    QHash<QString, Loaded> m_loaded;
};

class PageDrawer {
public:
    PageDrawer(HPDF_Doc doc, HPDF_Page page, double height, DocumentFonts &embedded)
        : m_page(page)
        , m_height(height)
        , m_regular(HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding"))
        , m_bold(HPDF_GetFont(doc, "Helvetica-Bold", "WinAnsiEncoding"))
        , m_embedded(embedded) {}

    void contentBox(const RoundedBox &box) const {
        // Bezier arcs: the control points sit this fraction of the radius from each corner's ends.
        constexpr double k = 0.5522847498;
        const double r = box.radius;
        const double left = box.x;
        const double right = box.x + box.width;
        const double top = y(box.top);
        const double bottom = y(box.top + box.height);
        HPDF_Page_SetRGBFill(m_page, 1, 1, 1);
        HPDF_Page_MoveTo(m_page, left + r, bottom);
        HPDF_Page_LineTo(m_page, right - r, bottom);
        HPDF_Page_CurveTo(m_page, right - r + k * r, bottom, right, bottom + r - k * r, right, bottom + r);
        HPDF_Page_LineTo(m_page, right, top - r);
        HPDF_Page_CurveTo(m_page, right, top - r + k * r, right - r + k * r, top, right - r, top);
        HPDF_Page_LineTo(m_page, left + r, top);
        HPDF_Page_CurveTo(m_page, left + r - k * r, top, left, top - r + k * r, left, top - r);
        HPDF_Page_LineTo(m_page, left, bottom + r);
        HPDF_Page_CurveTo(m_page, left, bottom + r - k * r, left + r - k * r, bottom, left + r, bottom);
        HPDF_Page_Fill(m_page);
    }

    void rules(const QList<Rule> &rules) const {
        HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
        for (const Rule &rule : rules)
            HPDF_Page_Rectangle(m_page, rule.x, y(rule.top + rule.height), rule.width, rule.height);
        if (!rules.isEmpty())
            HPDF_Page_Fill(m_page);
    }

    void boxes(const QList<PlaceholderBox> &boxes) const {
        HPDF_Page_SetRGBStroke(m_page, 0, 0, 0);
        for (const PlaceholderBox &box : boxes) {
            HPDF_Page_SetLineWidth(m_page, box.lineWidth);
            const double bottom = y(box.top + box.height);
            const double top = y(box.top);
            HPDF_Page_Rectangle(m_page, box.x, bottom, box.width, box.height);
            HPDF_Page_MoveTo(m_page, box.x, bottom);
            HPDF_Page_LineTo(m_page, box.x + box.width, top);
            HPDF_Page_MoveTo(m_page, box.x, top);
            HPDF_Page_LineTo(m_page, box.x + box.width, bottom);
            HPDF_Page_Stroke(m_page);
        }
    }

    void runs(const QList<TextRun> &runs) const {
        HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
        HPDF_Page_BeginText(m_page);
        HPDF_Font currentFont = nullptr;
        double currentSize = 0;
        for (const TextRun &run : runs) {
            HPDF_Font runFont = font(run.style);
            QByteArray text = run.bytes;
            if (!run.fallback.isEmpty()) {
                std::tie(runFont, text) = m_embedded.fallback(run);
                if (!runFont)
                    continue;
            }
            if (runFont != currentFont || run.style.size != currentSize) {
                HPDF_Page_SetFontAndSize(m_page, runFont, run.style.size);
                currentFont = runFont;
                currentSize = run.style.size;
            }
            HPDF_Page_TextOut(m_page, run.x, y(run.baseline), text.constData());
        }
        HPDF_Page_EndText(m_page);
    }

private:
    // Layouts measure from the top; PDF measures from the bottom.
    [[nodiscard]] double y(double fromTop) const { return m_height - fromTop; }
    [[nodiscard]] HPDF_Font font(const TextStyle &style) const {
        return style.face == TextStyle::Face::Bold ? m_bold : m_regular;
    }

    HPDF_Page m_page;
    double m_height;
    HPDF_Font m_regular;
    HPDF_Font m_bold;
    DocumentFonts &m_embedded;
};

QByteArray readStream(HPDF_Doc doc) {
    HPDF_SaveToStream(doc);
    check(doc, "save");
    QByteArray bytes(static_cast<qsizetype>(HPDF_GetStreamSize(doc)), Qt::Uninitialized);
    auto size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    check(doc, "read");
    bytes.truncate(size);
    return bytes;
}

} // namespace

QByteArray PdfWriter::write(const ReceiptDocument &document, const std::shared_ptr<EmbeddedFonts> &fonts) {
    const DocPtr doc(HPDF_New(nullptr, nullptr));
    if (!doc)
        throw IoError(QStringLiteral("cannot write the receipt PDF: libharu could not start"));
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    EmbeddedFonts &measured = fonts ? *fonts : *EmbeddedFonts::shared();
    DocumentFonts embedded(doc.get(), measured);
    for (const ReceiptPage &page : document.pages) {
        const HPDF_Page pdfPage = HPDF_AddPage(doc.get());
        HPDF_Page_SetWidth(pdfPage, page.format.width);
        HPDF_Page_SetHeight(pdfPage, page.format.height);
        check(doc.get(), "page");

        const PageDrawer drawer(doc.get(), pdfPage, page.format.height, embedded);
        check(doc.get(), "fonts");
        drawer.contentBox(page.contentBox);
        drawer.rules(page.content.rules);
        drawer.boxes(page.content.boxes);
        drawer.runs(page.content.runs);
        check(doc.get(), "drawing");
    }
    // The receipt holds what it needs of them now.
    measured.closeFonts();
    return readStream(doc.get());
}

} // namespace tarvo
