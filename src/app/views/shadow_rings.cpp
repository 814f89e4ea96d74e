/*
 * Works out each ring's place, corners and strength from its index alone, with no state. Indexes
 * run from 0 to count - 1 and are not checked.
 */
#include "views/shadow_rings.h"

namespace tarvo {
namespace {

constexpr qreal drop = 5;

qreal growthOf(int ring) {
    return 2 + ring * 2;
}

} // namespace

QRectF ShadowRings::area(int ring, QSizeF box) {
    const qreal grow = growthOf(ring);
    // Ring 0 of a box 100 by 50 grows by 2: it starts at (-2, 3) and measures 104 by 54.
    return {-grow, drop - grow, box.width() + 2 * grow, box.height() + 2 * grow};
}

qreal ShadowRings::radius(int ring, qreal boxRadius) {
    return boxRadius + growthOf(ring);
}

qreal ShadowRings::opacity(int ring) {
    return 0.7 * (count - ring) / 15.0;
}

QRectF ShadowRings::bounds(QSizeF box) {
    return area(count - 1, box);
}

} // namespace tarvo
