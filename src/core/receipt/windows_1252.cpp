#include "receipt/windows_1252.h"

#include <QStringDecoder>

#include "errors.h"

namespace tarvo {
namespace {

constexpr const char *encodingName = "windows-1252";

} // namespace

Windows1252::Windows1252() {
    m_encoder.emplace(encodingName, QStringConverter::Flag::Stateless);
    // Qt knows this encoding only through ICU; without it every receipt would be boxes.
    if (!m_encoder->isValid())
        throw IoError(QStringLiteral("this Qt cannot encode windows-1252 (built without ICU?)"));
}

std::optional<char> Windows1252::encode(char32_t codePoint) {
    if (codePoint < 0x80)
        return static_cast<char>(codePoint);
    const QByteArray bytes = m_encoder->encode(QString::fromUcs4(&codePoint, 1));
    // A character the encoder cannot map comes out as a substitute byte with the error flag set.
    // The flag then sticks, resetState() included, so a failed encoder is replaced; in place,
    // because a moved ICU-backed encoder stops reporting errors.
    if (m_encoder->hasError() || bytes.size() != 1) {
        m_encoder.emplace(encodingName, QStringConverter::Flag::Stateless);
        return std::nullopt;
    }
    return bytes.front();
}

QString Windows1252::decode(QByteArrayView bytes) {
    QStringDecoder decoder(encodingName, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace tarvo
