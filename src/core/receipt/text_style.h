#pragma once

namespace tarvo {

struct PrinterSetting;

/// The font and size of one text on a receipt.
struct TextStyle {
    enum class Face { Regular, Bold };

    Face face = Face::Regular;
    double size = 12.0;

    /// The receipt's own text: Helvetica, bold when asked, at the configured size.
    [[nodiscard]] static TextStyle receipt(const PrinterSetting &setting);
    /// What any text without a style of its own gets: Helvetica 12 pt regular.
    [[nodiscard]] static TextStyle plain() { return {}; }

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

} // namespace tarvo
