#pragma once

#include <QString>
#include <QStringList>

namespace tarvo {

/// Which of an order's items a printer takes: all of them, only those whose names contain one of
/// the words, or all but those. Words match anywhere in a name, in any letter case ("cola" takes
/// "Coca-Cola 330ml").
struct ItemFilter {
    enum class Mode { All, Only, AllBut };

    Mode mode = Mode::All;
    QStringList words;

    [[nodiscard]] bool takes(const QString &itemName) const;
    /// "all items", "only cola, beer", "all but cola, beer".
    [[nodiscard]] QString shown() const;

    /// The words of a comma-separated list, each trimmed, empty ones left out.
    [[nodiscard]] static QStringList wordsOf(const QString &list);

    friend bool operator==(const ItemFilter &, const ItemFilter &) = default;
};

} // namespace tarvo
