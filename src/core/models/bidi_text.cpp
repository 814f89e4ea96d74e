/*
 * Joins text fields into one line and wraps the non-empty ones in direction isolates when at least
 * one field holds a right-to-left letter.
 */
#include "models/bidi_text.h"

#include <algorithm>

namespace tarvo {
namespace {

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

} // namespace

QString BidiText::joined(const QStringList &fields, const QString &separator) {
    if (std::none_of(fields.cbegin(), fields.cend(), hasRightToLeft))
        return fields.join(separator);
    QStringList isolated;
    isolated.reserve(fields.size());
    for (const QString &field : fields)
        isolated.append(field.isEmpty() ? field : firstStrongIsolate + field + popDirectionalIsolate);
    return isolated.join(separator);
}

bool BidiText::hasRightToLeft(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        // Arabic-Indic digits have a direction of their own (DirAN), so a field of those alone
        // does not count.
        return direction == QChar::DirR || direction == QChar::DirAL;
    });
}

} // namespace tarvo
