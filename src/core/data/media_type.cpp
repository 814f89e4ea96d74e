/*
 * Splits a Content-Type value into type and charset and decodes a body accordingly, with
 * ISO-8859-1 as the fallback.
 */
#include "data/media_type.h"

#include <QList>
#include <QStringDecoder>

#include "errors.h"

namespace tarvo {
namespace {

QByteArray unquoted(const QByteArray &value) {
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

MediaType MediaType::parse(const QByteArray &header) {
    MediaType media;
    // Splitting yields at least one part even for an empty header, so first() is valid.
    const QList<QByteArray> parts = header.split(';');
    media.m_type = parts.first().trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        // Parameter names match in any case, and a repeated charset replaces the earlier one.
        if (equals > 0 && parameter.left(equals).trimmed().toLower() == "charset")
            media.m_charset = unquoted(parameter.mid(equals + 1).trimmed());
    }
    return media;
}

bool MediaType::isJson() const {
    return m_type == "application/json" || m_type == "text/json" || m_type.endsWith("+json");
}

QString MediaType::decode(const QByteArray &body) const {
    if (m_charset.isEmpty())
        return QString::fromLatin1(body);
    QStringDecoder decoder(m_charset.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    // The conversion to QString is what runs the decoder; hasError tells nothing about this body
    // until then, so the order matters.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("reply is not valid %1 text").arg(QString::fromLatin1(m_charset)));
    return text;
}

} // namespace tarvo
