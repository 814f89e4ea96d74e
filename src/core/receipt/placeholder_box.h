#pragma once

namespace tarvo {

/// Stands for a character the receipt's fonts cannot draw: a rectangle with both diagonals.
struct PlaceholderBox {
    double x = 0;
    double top = 0;
    double width = 0;  ///< half the font size
    double height = 0; ///< the font size
};

} // namespace tarvo
