#include "receipt/pdf_writer.h"

#include <memory>

#include <hpdf.h>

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

class PageDrawer {
public:
    PageDrawer(HPDF_Doc doc, HPDF_Page page, double height)
        : m_page(page)
        , m_height(height)
        , m_regular(HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding"))
        , m_bold(HPDF_GetFont(doc, "Helvetica-Bold", "WinAnsiEncoding")) {}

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
        const TextStyle *current = nullptr;
        for (const TextRun &run : runs) {
            if (!current || !(*current == run.style)) {
                HPDF_Page_SetFontAndSize(m_page, font(run.style), run.style.size);
                current = &run.style;
            }
            HPDF_Page_TextOut(m_page, run.x, y(run.baseline), run.bytes.constData());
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

QByteArray PdfWriter::write(const ReceiptDocument &document) {
    const DocPtr doc(HPDF_New(nullptr, nullptr));
    if (!doc)
        throw IoError(QStringLiteral("cannot write the receipt PDF: libharu could not start"));
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    for (const ReceiptPage &page : document.pages) {
        const HPDF_Page pdfPage = HPDF_AddPage(doc.get());
        HPDF_Page_SetWidth(pdfPage, page.format.width);
        HPDF_Page_SetHeight(pdfPage, page.format.height);
        check(doc.get(), "page");

        const PageDrawer drawer(doc.get(), pdfPage, page.format.height);
        check(doc.get(), "fonts");
        drawer.contentBox(page.contentBox);
        drawer.rules(page.content.rules);
        drawer.boxes(page.content.boxes);
        drawer.runs(page.content.runs);
        check(doc.get(), "drawing");
    }
    return readStream(doc.get());
}

} // namespace tarvo
