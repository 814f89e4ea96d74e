#pragma once

#include <QChar>

namespace tarvo {

/// The character classes that texts from servers, settings and files are read by: ASCII only, as
/// the formats name them, whatever digits or blanks of other scripts Unicode knows.
struct Ascii {
    [[nodiscard]] static constexpr bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    [[nodiscard]] static constexpr bool isLetter(QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }
    /// Space, tab, line feed, vertical tab, form feed and carriage return.
    [[nodiscard]] static constexpr bool isBlank(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
};

} // namespace tarvo
