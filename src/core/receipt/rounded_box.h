#pragma once

namespace tarvo {

/// A white rectangle with rounded corners: the receipt's content box.
struct RoundedBox {
    double x = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double radius = 0;
};

} // namespace tarvo
