#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace tarvo {

/// The single-byte encoding of the base-14 fonts (WinAnsiEncoding): which characters they can draw.
/// The table is fixed and small, so it is kept here rather than asked of ICU, which would load a
/// megabyte of converter code and data into every station for 27 characters.
class Windows1252 {
public:
    /// The byte for one character, or nullopt when windows-1252 has none for it.
    [[nodiscard]] static std::optional<char> encode(char32_t codePoint);

    [[nodiscard]] static QString decode(QByteArrayView bytes);
};

} // namespace tarvo
