#pragma once

#include <QString>
#include <QStringView>

namespace tarvo {

/// Arabic letters joined without a shaping engine: each letter becomes its presentation form
/// (isolated, initial, medial or final; lam with alef as one ligature), and the word is turned into
/// the order it is drawn in, from the left.
///
/// For fonts drawn glyph by glyph from their character map (libharu's embedded TrueType fonts),
/// which is how Arabic has long been printed by programs that cannot shape. Letters without a
/// presentation form stay as they are; marks stay on their letter; a run of digits keeps its order.
class ArabicShaping {
public:
    /// `word`, read from the right, as the characters to draw from the left.
    [[nodiscard]] static QString visual(QStringView word);
    /// Whether `word` has anything that changes shape: otherwise `visual` only reverses it.
    [[nodiscard]] static bool hasJoiningLetters(QStringView word);
};

} // namespace tarvo
