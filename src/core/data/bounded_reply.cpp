#include "data/bounded_reply.h"

#include <QNetworkReply>

namespace tarvo {

BoundedReply::BoundedReply(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes) {
    // The transfer time-out alone does not stop a server that sends one byte every few seconds.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { stop(QStringLiteral("no complete reply within %1 ms").arg(m_deadline.interval())); });
    m_deadline.start(deadline);
    // Counting what readyRead delivers counts the body after gzip or deflate decoding, so a small
    // compressed reply cannot unpack into gigabytes.
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::readAvailable);
}

void BoundedReply::readAvailable() {
    if (!m_stopReason.isEmpty() || !m_reply->isOpen())
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_maxBytes)
        stop(QStringLiteral("reply larger than %1 bytes").arg(m_maxBytes));
}

void BoundedReply::stop(const QString &reason) {
    if (!m_stopReason.isEmpty())
        return;
    m_stopReason = reason;
    m_body.clear();
    if (!m_reply->isFinished())
        m_reply->abort();
}

bool BoundedReply::transportFailed() const {
    // Errors below 200 are connection, TLS, time-out, redirect and proxy trouble, 3xx ones protocol
    // trouble; 2xx and 4xx errors stand for an HTTP status, which the caller judges.
    const int code = m_reply->error();
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

HttpReply BoundedReply::result() {
    m_deadline.stop();
    readAvailable();
    HttpReply reply;
    if (!m_stopReason.isEmpty()) {
        reply.failure = m_stopReason;
        return reply;
    }
    if (transportFailed()) {
        reply.failure = m_reply->errorString();
        return reply;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        reply.failure = QStringLiteral("no HTTP status in the reply");
        return reply;
    }
    reply.completed = true;
    reply.status = status.toInt();
    reply.contentType = m_reply->rawHeader("Content-Type");
    reply.body = std::move(m_body);
    return reply;
}

} // namespace tarvo
