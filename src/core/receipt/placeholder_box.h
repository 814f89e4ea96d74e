#pragma once

namespace tarvo {

/// Stands for a character the receipt's fonts cannot draw: a rectangle with both diagonals, the size
/// of a capital letter, standing on the baseline. Page coordinates, y grows downwards.
struct PlaceholderBox {
    double x = 0; ///< the rectangle's path; its strokes reach half `lineWidth` beyond it
    double top = 0;
    double width = 0;
    double height = 0;
    double lineWidth = 1;
};

} // namespace tarvo
