#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QPair>

namespace tarvo::test {

/// One reply that a test scripts for the fake order server, well-formed or not.
struct FakeReply {
    enum class Behaviour {
        Normal,     ///< the whole reply, then the connection closes
        Silent,     ///< reads the request and never answers
        Drip,       ///< the headers, then the body one byte every 50 ms
        Endless,    ///< the headers, then a body that never ends
        Reset,      ///< the connection is reset instead of answered
        EarlyClose, ///< the headers promise more body than is sent before the connection closes
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    int status = 200;
    QByteArray contentType; ///< no Content-Type header when empty
    QByteArray body;
    Headers headers; ///< further headers, such as Location or Content-Encoding
    std::chrono::milliseconds delay{0};
    Behaviour behaviour = Behaviour::Normal;

    [[nodiscard]] static FakeReply json(QByteArray body, int status = 200);
    [[nodiscard]] static FakeReply text(QByteArray body, int status = 200);
    [[nodiscard]] static FakeReply typed(QByteArray contentType, QByteArray body, int status = 200);
    [[nodiscard]] static FakeReply redirect(QByteArray location);
    [[nodiscard]] static FakeReply misbehaving(Behaviour behaviour, QByteArray body = {});
    /// `plain` gzip-compressed, served with Content-Encoding gzip.
    [[nodiscard]] static FakeReply gzipped(const QByteArray &plain, QByteArray contentType);
};

} // namespace tarvo::test
