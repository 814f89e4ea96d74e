#pragma once

namespace tarvo {

/// Lets the print backend factory make receipt printers driven with ESC/POS.
class EscPosSupport {
public:
    static void install();
};

} // namespace tarvo
