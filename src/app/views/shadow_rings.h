#pragma once

#include <QRectF>
#include <QSizeF>

namespace tarvo {

/// A soft grey shadow under a box, offset 5 downwards: rings of fading grey, each 2 wider than the
/// one inside it, stand in for a blur. Ring 0 is the innermost and the darkest.
class ShadowRings {
public:
    static constexpr int count = 5;

    /// Where ring `ring` lies under a box of `box`, in the box's coordinates.
    [[nodiscard]] static QRectF area(int ring, QSizeF box);
    /// Its corners' radius, round a box whose corners have `boxRadius`.
    [[nodiscard]] static qreal radius(int ring, qreal boxRadius);
    /// How much of the shadow's colour it lays down.
    [[nodiscard]] static qreal opacity(int ring);
    /// What all the rings cover, in the box's coordinates.
    [[nodiscard]] static QRectF bounds(QSizeF box);
};

} // namespace tarvo
