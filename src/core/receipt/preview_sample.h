#pragma once

#include "models/order_model.h"

namespace tarvo {

/// The order a receipt preview shows when no order is selected: one of every kind of line.
class PreviewSample {
public:
    [[nodiscard]] static OrderModel order();
};

} // namespace tarvo
