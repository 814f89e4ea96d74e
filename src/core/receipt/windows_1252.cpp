/*
 * Converts between Unicode characters and single windows-1252 bytes without keeping state. Both
 * directions share one table: encode() searches it for a character, decode() indexes it by byte,
 * and all other values keep their number.
 */
#include "receipt/windows_1252.h"

#include <array>

namespace tarvo {
namespace {

// Bytes 0x80 to 0x9F, the only ones where windows-1252 differs from Latin-1; 0 where the byte is
// undefined.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr unsigned char firstHighControl = 0x80;
constexpr unsigned char firstLatin1 = 0xA0;

} // namespace

std::optional<char> Windows1252::encode(char32_t codePoint) {
    // U+0080 to U+009F pass this test by and match no table entry, so they end as nullopt; U+20AC
    // is found at index 0 and becomes 0x80.
    if (codePoint < firstHighControl || (codePoint >= firstLatin1 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (std::size_t i = 0; i < highControls.size(); ++i) {
        if (highControls[i] != 0 && highControls[i] == codePoint)
            return static_cast<char>(firstHighControl + i);
    }
    return std::nullopt;
}

QString Windows1252::decode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Where char is signed, byte 0x80 would be negative and miss the range test below.
        const auto code = static_cast<unsigned char>(byte);
        const bool highControl = code >= firstHighControl && code < firstLatin1;
        const char16_t mapped = highControl ? highControls[code - firstHighControl] : char16_t(code);
        text.append(mapped != 0 ? QChar(mapped) : QChar::ReplacementCharacter);
    }
    return text;
}

} // namespace tarvo
