#pragma once

#include <vector>

#include <QImage>
#include <QRawFont>

namespace tarvo {

/// Puts glyphs on an 8-bit grey picture, white where nothing was drawn yet, as QPainter draws them, from a
/// picture of each glyph that QPainter drew once: drawing text through QPainter blends every glyph's coverage
/// anew, which made up most of the time a thermal receipt took to paint.
///
/// Each glyph is drawn once for each quarter of a pixel it may stand across (and the last 64th), and for the
/// upper and lower half of a pixel, as the raster engine places glyphs, so that a glyph alone on white gets
/// the very pixels QPainter gives it. Where two glyphs (or a glyph and a rule) share a pixel, their greys
/// multiply, as ink on ink does; QPainter's blend differs there by a level or two of grey.
class GlyphStamper {
public:
    /// The picture stamped on: QImage::Format_Grayscale8, not shared, while QPainter may paint it too.
    void setTarget(QImage *target) {
        m_target = target;
        m_bits = target->bits();
        m_inked.assign(std::size_t(target->height()), false);
    }

    /// Whether row `y` of the target may hold ink: a glyph was stamped on it, or markInked() named it.
    [[nodiscard]] bool inked(int y) const { return m_inked[std::size_t(y)]; }
    /// Ink drawn on the target by other means, from row `top` to `bottom` (in the target's pixels).
    void markInked(double top, double bottom);

    /// Stamps glyph `glyph` of `font` (already at its pixel size; `face` tells the faces apart) with
    /// its origin at `position`, in the target's pixels.
    void stamp(const QRawFont &font, int face, quint32 glyph, QPointF position);

private:
    /// A glyph's grey pixels, cropped to its ink, and where they stand from its whole pixel origin.
    struct Stamp {
        QImage grey; ///< Format_Grayscale8, 255 white; null for a glyph without ink
        int left = 0;
        int top = 0;
    };
    /// The stamps of one face at one size, and where each glyph's at each position within a pixel
    /// stands among them (by glyph and position; -1 for one not drawn yet).
    struct Sized {
        int face = 0;
        double pixelSize = 0;
        std::vector<int> places;
        std::vector<Stamp> stamps;
    };

    [[nodiscard]] Sized &sized(const QRawFont &font, int face);
    [[nodiscard]] static Stamp drawn(const QRawFont &font, quint32 glyph, int across, int down);
    void put(const Stamp &stamp, int x, int y);

    QImage *m_target = nullptr;
    uchar *m_bits = nullptr;
    std::vector<bool> m_inked;
    std::vector<Sized> m_sized;
    std::size_t m_last = 0; ///< the sized font asked for last: a run's glyphs share it
};

} // namespace tarvo
