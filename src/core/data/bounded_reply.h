#pragma once

#include <chrono>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "data/http_reply.h"

class QNetworkReply;

namespace tarvo {

/// Reads one reply under an overall deadline and a cap on its decoded size, aborting it past either.
///
/// Lives as the reply's child, so it stays valid for as long as the reply, including inside the
/// reply's own signals.
class BoundedReply : public QObject {
    Q_OBJECT
public:
    BoundedReply(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBytes);

    /// The outcome; call once the reply has finished.
    [[nodiscard]] HttpReply result();

private:
    void readAvailable();
    void stop(const QString &reason);
    [[nodiscard]] bool transportFailed() const;

    QNetworkReply *m_reply;
    QTimer m_deadline;
    qint64 m_maxBytes;
    QByteArray m_body;
    QString m_stopReason;
};

} // namespace tarvo
