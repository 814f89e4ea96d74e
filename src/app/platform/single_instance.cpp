#include "platform/single_instance.h"

#include <optional>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>

#include "config/data_directory.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tarvo {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "tarvo.instance", QtInfoMsg)

constexpr int connectTimeoutMs = 1000;

QByteArray encode(const QStringList &arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

// Anything but a JSON array of strings is not from a start of ours: it is ignored.
std::optional<QStringList> decode(const QByteArray &bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name)) {
#ifdef Q_OS_LINUX
    // An abstract socket vanishes with its process, so a crash leaves nothing stale behind.
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
#else
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::pipeName() const {
    // Two stations on one data folder would both print every order; stations on separate folders
    // (demos, tests, several shops on one PC) are separate instances. A Windows pipe name is seen
    // by every user of the machine, so the user is part of it too.
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    const QByteArray folder = (user + QLatin1Char('\n') + DataDirectory::canonicalPath()).toUtf8();
    return m_name + QLatin1Char('-') + user + QLatin1Char('-') +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstance::ensureSingle(const QStringList &arguments) {
    if (handOver(arguments))
        return false;
    if (listen())
        return true;
    // Another start may have won the race to listen between our two attempts.
    if (handOver(arguments))
        return false;
    qCWarning(lcInstance) << "cannot listen on" << pipeName() << ":" << m_server.errorString()
                          << "- later starts cannot reach this one";
    return true;
}

bool SingleInstance::handOver(const QStringList &arguments) const {
    QLocalSocket socket;
#ifdef Q_OS_LINUX
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket.connectToServer(pipeName(), QIODevice::WriteOnly);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(encode(arguments));
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(connectTimeoutMs)) {
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (m_server.listen(pipeName())) {
        qCInfo(lcInstance) << "listening on" << pipeName();
        return true;
    }
#ifndef Q_OS_LINUX
    // A file socket left by a crashed instance: nobody answered on it, so it can go.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError &&
        QLocalServer::removeServer(pipeName()))
        return m_server.listen(pipeName());
#endif
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maxMessageBytes) {
                qCWarning(lcInstance) << "dropped an oversized message from a later start";
                disconnect(socket, nullptr, this, nullptr);
                socket->abort();
                socket->deleteLater();
            }
        });
        const auto finish = [this, socket] {
            socket->deleteLater();
            const std::optional<QStringList> arguments = decode(socket->readAll());
            if (!arguments) {
                qCWarning(lcInstance) << "ignored a message that is not a list of arguments";
                return;
            }
            qCInfo(lcInstance).noquote() << "second start with" << QString::fromUtf8(encode(*arguments));
            emit secondStart(*arguments);
        };
        connect(socket, &QLocalSocket::disconnected, this, finish);
        // A quick sender may be gone already; its bytes are still buffered.
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
    }
}

} // namespace tarvo
