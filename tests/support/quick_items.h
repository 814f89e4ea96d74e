#pragma once

#include <functional>

#include <QQuickItem>

namespace tarvo::test {

/// The first visible item under `root`, depth first, that `matches`; null when none does.
inline QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches) {
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (matches(child))
            return child;
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

/// Matches the item with that object name.
inline std::function<bool(QQuickItem *)> named(const QString &name) {
    return [name](QQuickItem *item) {
        return item->objectName() == name;
    };
}

} // namespace tarvo::test
