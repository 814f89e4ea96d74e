#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace tarvo {

/// Keeps member order and tells 12 from 12.0, which the station's files depend on.
using Json = nlohmann::ordered_json;

inline QString jsonString(const Json &value) {
    const auto &text = value.get_ref<const Json::string_t &>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline Json jsonFromText(const QString &text) {
    return Json(text.toStdString());
}

/// Compact JSON, as all of the station's files and request bodies are written.
inline QString dumpJson(const Json &value) {
    return QString::fromStdString(value.dump());
}

/// Parses JSON text; throws FormatError naming the line and column where it went wrong (never the text).
Json parseJson(const QByteArray &utf8);

} // namespace tarvo
