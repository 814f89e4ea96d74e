/*
 * Decides which item names a filter takes and turns filters and word lists to and from text. An
 * empty word list names nothing, so Only then takes no item and AllBut takes all of them.
 */
#include "models/item_filter.h"

#include <algorithm>

namespace tarvo {

bool ItemFilter::takes(const QString &itemName) const {
    if (mode == Mode::All)
        return true;
    const bool named = std::any_of(words.cbegin(), words.cend(), [&itemName](const QString &word) {
        return itemName.contains(word, Qt::CaseInsensitive);
    });
    return mode == Mode::Only ? named : !named;
}

QString ItemFilter::shown() const {
    switch (mode) {
    case Mode::All:
        break;
    case Mode::Only:
        return QStringLiteral("only ") + words.join(QStringLiteral(", "));
    case Mode::AllBut:
        return QStringLiteral("all but ") + words.join(QStringLiteral(", "));
    }
    return QStringLiteral("all items");
}

QStringList ItemFilter::wordsOf(const QString &list) {
    QStringList words;
    for (const QString &piece : list.split(QLatin1Char(','))) {
        // An empty word is contained in every name, so the gap in "cola,,beer" would otherwise
        // match all items.
        if (const QString word = piece.trimmed(); !word.isEmpty())
            words.append(word);
    }
    return words;
}

} // namespace tarvo
