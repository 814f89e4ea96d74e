#pragma once

#include <QString>
#include <QStringList>

namespace tarvo {

/// Fields of an order joined into one line of text that may hold right-to-left script.
class BidiText {
public:
    /// `fields` joined by `separator`. When any field holds right-to-left script, each field is set
    /// apart (between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE) so that it keeps its own
    /// order on screen: beside an Arabic name, a telephone "07700 900 333" would else show as
    /// "333 900 07700". A line of left-to-right script only is the plain join.
    [[nodiscard]] static QString joined(const QStringList &fields, const QString &separator);
    /// Whether `text` holds a right-to-left letter (Hebrew, Arabic, Syriac, Thaana and the like).
    [[nodiscard]] static bool hasRightToLeft(const QString &text);
};

} // namespace tarvo
