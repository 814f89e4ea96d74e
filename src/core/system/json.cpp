#include "system/json.h"

#include <algorithm>

#include "errors.h"

namespace tarvo {
namespace {

// Where the parser stopped, as a person counts it. The parser's own message is never passed on:
// it quotes the text it read last, and that may be a token or a password.
QString position(const QByteArray &utf8, std::size_t byte) {
    const qsizetype end = std::min<qsizetype>(static_cast<qsizetype>(byte), utf8.size());
    const qsizetype stop = end > 0 ? end - 1 : 0; // nlohmann counts the offending byte from 1
    const QByteArray before = utf8.left(stop);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

Json parseJson(const QByteArray &utf8) {
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::parse_error &error) {
        const bool cutShort = error.byte >= static_cast<std::size_t>(utf8.size());
        throw FormatError(
            (cutShort ? QStringLiteral("JSON ends too early at ") : QStringLiteral("invalid JSON at ")) +
            position(utf8, error.byte));
    }
}

} // namespace tarvo
