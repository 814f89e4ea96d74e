/*
 * Decodes UTF-8 bytes into Json, rethrowing the library's parse errors as FormatError.
 */
#include "data/json.h"

#include "errors.h"

namespace tarvo {

Json parseJson(const QByteArray &utf8) {
    try {
        // Empty input also throws, rather than giving null.
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::parse_error &error) {
        throw FormatError(QStringLiteral("invalid JSON: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace tarvo
