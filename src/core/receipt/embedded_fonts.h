#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <hpdf.h>

#include "receipt/fallback_glyphs.h"

namespace tarvo {

/// The TrueType fonts a PDF receipt embeds for what Helvetica cannot draw: the families the painted
/// receipts fall back on (DejaVu Sans, Noto for Arabic, Hebrew, Devanagari and Thai, WenQuanYi Micro
/// Hei for Chinese and Japanese), read from their Debian packages' files with libharu.
///
/// A text is set whole in the first font whose character map has all of it. libharu draws glyph by
/// glyph from that map, so Arabic is joined here first (ArabicShaping) and drawn in its presentation
/// forms from the left. Measuring and drawing use the same widths, the font's own (in thousandths of
/// the size, as the PDF's width table has them). Only characters of the Basic Multilingual Plane are
/// drawn: libharu's UTF-8 encoder maps no others.
///
/// A font file that is missing or unreadable is skipped; the log names it once, and what only it
/// would draw stays a placeholder box. Safe to use from several threads.
class EmbeddedFonts : public FallbackGlyphs {
public:
    /// A text as it is drawn: in font `font` (an index into files()), these characters from the left.
    struct Placed {
        int font = -1;
        QString drawn;
        double width = 0; ///< in thousandths of the size
    };

    /// One font file: for the regular face or the bold one.
    struct File {
        QString path;
        int ttcIndex = -1; ///< the face's number in a collection (.ttc); -1 for a plain .ttf
        QString package;   ///< the Debian package that installs it
    };

    /// The fonts under `directory`, Debian's /usr/share/fonts/truetype unless told.
    explicit EmbeddedFonts(const QString &directory = defaultDirectory());
    ~EmbeddedFonts() override;
    EmbeddedFonts(const EmbeddedFonts &) = delete;
    EmbeddedFonts &operator=(const EmbeddedFonts &) = delete;

    /// The fonts every PDF receipt of this process uses: under $TARVO_FONT_DIR when that is set.
    [[nodiscard]] static std::shared_ptr<EmbeddedFonts> shared();
    [[nodiscard]] static QString defaultDirectory();

    [[nodiscard]] std::optional<double> width(QStringView text, const TextStyle &style) override;
    /// How `text` (in reading order) is drawn in `face`; none when no font at hand has all of it.
    [[nodiscard]] std::optional<Placed> place(QStringView text, TextStyle::Face face);
    /// The file of font `font` from place().
    [[nodiscard]] File file(int font) const;
    /// Closes the fonts read for measuring; what was placed stays known, and a text placed later
    /// reads its font again. Between two receipts the fonts would hold about a megabyte (Chinese
    /// and Japanese alone 0.4 MB), for a few receipts an hour.
    void closeFonts();

private:
    struct Loaded;

    [[nodiscard]] Placed placeUncached(const QString &text, TextStyle::Face face);
    /// The font's definition in the measuring document, loaded on first need; null when it cannot be.
    [[nodiscard]] HPDF_FontDef definition(int font);

    QList<File> m_files; ///< regular and bold of each family, in the order they are tried
    std::mutex m_mutex;
    std::unique_ptr<Loaded> m_loaded;
    QHash<QString, Placed> m_regular;
    QHash<QString, Placed> m_bold;
};

} // namespace tarvo
