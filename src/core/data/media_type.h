#pragma once

#include <QByteArray>
#include <QString>

namespace tarvo {

/// A Content-Type header value: its type and its charset parameter.
class MediaType {
public:
    [[nodiscard]] static MediaType parse(const QByteArray &header);

    /// The type and subtype in lower case, e.g. "application/json"; empty for an empty header.
    [[nodiscard]] const QByteArray &type() const { return m_type; }
    /// The charset parameter without quotes, empty when none is named.
    [[nodiscard]] const QByteArray &charset() const { return m_charset; }
    /// application/json, text/json or any type ending in "+json".
    [[nodiscard]] bool isJson() const;

    /// The body as text in the named charset; ISO-8859-1 when none is named or the name is unknown.
    /// Throws FormatError when the body is not valid in the named charset.
    [[nodiscard]] QString decode(const QByteArray &body) const;

private:
    QByteArray m_type;
    QByteArray m_charset;
};

} // namespace tarvo
