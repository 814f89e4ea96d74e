#pragma once

namespace tarvo {

/// A filled black bar: the receipt's rules and item underlines. Page coordinates, y grows downwards.
struct Rule {
    double x = 0;
    double top = 0;
    double width = 0;
    double height = 1;
};

} // namespace tarvo
