#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>

namespace tarvo {

/// The single-byte encoding of the base-14 fonts (WinAnsiEncoding): which characters they can draw.
class Windows1252 {
public:
    Windows1252();

    /// The byte for one character, or nullopt when windows-1252 has none for it.
    [[nodiscard]] std::optional<char> encode(char32_t codePoint);

    [[nodiscard]] static QString decode(QByteArrayView bytes);

private:
    std::optional<QStringEncoder> m_encoder;
};

} // namespace tarvo
