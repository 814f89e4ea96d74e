#pragma once

#include <QQuickImageProvider>

namespace tarvo {

/// The soft shadow under raised panels as a nine-patch picture, asked for as
/// "image://shadow/<radius>/<colour as rrggbb>": five rings of fading colour round a box of that
/// corner radius, 5 pixels lower, each 2 pixels wider than the last. The box is 2 * radius + 1
/// pixels, so that its middle row and column are what a BorderImage stretches. Painted once for
/// each radius and colour: every card of the list shares it.
class ShadowPictures : public QQuickImageProvider {
public:
    static constexpr int rings = 5;
    static constexpr int widest = 2 + (rings - 1) * 2; ///< how far the outer ring reaches beyond the box
    static constexpr int drop = 5;

    ShadowPictures();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace tarvo
