#pragma once

#include <chrono>

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "order_generator.h"
#include "system/json.h"

namespace tarvo::sim {

/// The order server's three endpoints over HTTPS, with orders that keep coming in.
class OrderServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString loginName;
        QString loginSecret;
        quint32 seed = 1;
        std::chrono::seconds newOrderInterval{45};
        std::chrono::seconds tokenLifetime{3600};
        int initialOrders = 6;
        /// Sends the list of orders deflated to a client that accepts it, as a web server that
        /// compresses JSON does.
        bool deflate = false;
        int firstId = 1001; ///< two simulators with the same first id list colliding ids
    };

    explicit OrderServer(Options options);

    /// Listens on 127.0.0.1 only; returns the port, 0 when listening failed.
    [[nodiscard]] quint16 listen(const QSslCertificate &certificate, const QSslKey &key, quint16 port);

private:
    [[nodiscard]] QHttpServerResponse login(const QHttpServerRequest &request);
    [[nodiscard]] QHttpServerResponse orders(const QHttpServerRequest &request) const;
    [[nodiscard]] QHttpServerResponse update(const QHttpServerRequest &request);
    [[nodiscard]] bool tokenValid(const QByteArray &authorization) const;
    void addOrder(const QString &status);

    Options m_options;
    OrderGenerator m_generator;
    QHttpServer m_http;
    QTimer m_newOrders;
    Json m_orders = Json::array();
    int m_nextId;
    QHash<QByteArray, qint64> m_tokens; ///< token -> expiry, seconds since the epoch
};

} // namespace tarvo::sim
