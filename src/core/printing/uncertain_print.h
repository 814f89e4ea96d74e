#pragma once

#include "errors.h"

namespace tarvo {

/// A copy that left for the printer whole, and that nothing says failed, but whose printing was not
/// confirmed (no status came back after it, or the printer hung up): it counts as printed and is not
/// sent again by itself, since a second ticket in a kitchen is a second meal. Whoever does not know
/// this kind treats it as the IoError it is.
class UncertainPrint : public IoError {
public:
    using IoError::IoError;
};

} // namespace tarvo
