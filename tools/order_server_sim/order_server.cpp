/*
 * Answers login, order list and update requests over HTTPS from an order list held in memory,
 * which a timer extends while the event loop runs. A login yields a token that the order list
 * demands in its Authorization header until it expires. An update changes the stored order in
 * place, so the next list shows it. The constructor fills the list and sets the routes; listen
 * must follow before a client can connect.
 */
#include "order_server.h"

#include <array>

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>

namespace tarvo::sim {
namespace {

using Status = QHttpServerResponse::StatusCode;

constexpr qsizetype keptOrders = 200;
const QByteArray textType = "text/html; charset=UTF-8";

// Login and update replies are JSON text served as HTML, as the station expects them.
QHttpServerResponse textReply(const Json &body, Status status = Status::Ok) {
    return QHttpServerResponse(textType, QByteArray::fromStdString(body.dump()), status);
}

QHttpServerResponse jsonReply(const Json &body, Status status) {
    return QHttpServerResponse("application/json; charset=utf-8", QByteArray::fromStdString(body.dump()),
                               status);
}

// The members of a JSON object body that must all be strings; an empty object when they are not.
Json stringMembers(const QByteArray &body, std::initializer_list<const char *> keys) {
    // The last argument turns off exceptions: malformed text gives a discarded value, which is not
    // an object. Callers test the result with empty(), which works because a successful result
    // holds at least the keys asked for.
    const Json object = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!object.is_object())
        return Json::object();
    for (const char *key : keys) {
        if (!object.contains(key) || !object[key].is_string())
            return Json::object();
    }
    return object;
}

// Takes as long for a wrong secret as for a right one.
bool sameSecret(const QByteArray &given, const QByteArray &expected) {
    // Differences are gathered without an early exit, and the index wraps round the expected
    // secret. Given "abcabc" for "abc", every byte matches, but the unequal sizes have already set
    // difference to 1.
    quint8 difference = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= quint8(given[i] ^ expected[i % qMax<qsizetype>(1, expected.size())]);
    return difference == 0;
}

QByteArray newToken() {
    std::array<quint32, 8> words;
    // Uses the system's generator, not the seeded one, so tokens stay unpredictable while the
    // orders repeat. Eight words make 32 bytes, which become 43 base64 characters without the
    // padding.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// The later initialisers read m_options because options has been moved from; m_options must
// therefore be declared before them in the class.
OrderServer::OrderServer(Options options)
    : m_options(std::move(options))
    , m_generator(m_options.seed)
    , m_nextId(m_options.firstId) {
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = m_options.initialOrders; i > 0; --i) {
        // Counting down puts the oldest first: with 6 orders the first is placed 3600 seconds ago
        // and the last 600, so ids rise with time as they do for later orders.
        m_orders.push_back(m_generator.order(m_nextId++, now.addSecs(-600 * i), m_generator.pastStatus()));
    }
    connect(&m_newOrders, &QTimer::timeout, this, [this] { addOrder(QStringLiteral("processing")); });
    m_newOrders.start(m_options.newOrderInterval);

    using Method = QHttpServerRequest::Method;
    m_http.route("/app/v1/login.php/post", Method::Post,
                 [this](const QHttpServerRequest &request) { return login(request); });
    m_http.route("/app/v1/orders.php/post", Method::Post,
                 [this](const QHttpServerRequest &request) { return orders(request); });
    m_http.route("/app/v1/update.php", Method::Post,
                 [this](const QHttpServerRequest &request) { return update(request); });
}

quint16 OrderServer::listen(const QSslCertificate &certificate, const QSslKey &key, quint16 port) {
    // The certificate must be set before listening, so that connections are served over TLS from
    // the first one.
    m_http.sslSetup(certificate, key);
    return m_http.listen(QHostAddress::LocalHost, port);
}

void OrderServer::addOrder(const QString &status) {
    m_orders.push_back(m_generator.order(m_nextId++, QDateTime::currentDateTime(), status));
    // One order came in, so one goes out: the 201st pushes out the oldest, and an update for that
    // one then gets 404.
    if (qsizetype(m_orders.size()) > keptOrders)
        m_orders.erase(m_orders.begin());
    QTextStream(stdout) << "new order " << (m_nextId - 1) << Qt::endl;
}

QHttpServerResponse OrderServer::login(const QHttpServerRequest &request) {
    const Json body = stringMembers(request.body(), {"username", "secret"});
    if (body.empty())
        return textReply({{"error", "username and secret must be texts"}}, Status::BadRequest);
    const bool known = jsonString(body["username"]) == m_options.loginName &&
                       sameSecret(QByteArray::fromStdString(body["secret"].get<std::string>()),
                                  m_options.loginSecret.toUtf8());
    if (!known)
        return textReply({{"error", "unknown login"}}, Status::Unauthorized);
    const QByteArray token = newToken();
    const qint64 expireAt = QDateTime::currentSecsSinceEpoch() + m_options.tokenLifetime.count();
    // Each login adds a token beside the earlier ones, so a second login does not end the first
    // client's session.
    m_tokens.insert(token, expireAt);
    return textReply({{"jwt", token.toStdString()}, {"expireAt", expireAt}});
}

bool OrderServer::tokenValid(const QByteArray &authorization) const {
    if (!authorization.startsWith("Bearer "))
        return false;
    // Skips the 7 characters of "Bearer ". The expiry must be later than the current second, so a
    // token is refused from the very second it names.
    const auto token = m_tokens.constFind(authorization.mid(7));
    return token != m_tokens.cend() && *token > QDateTime::currentSecsSinceEpoch();
}

QHttpServerResponse OrderServer::orders(const QHttpServerRequest &request) const {
    if (!tokenValid(request.value("Authorization")))
        return jsonReply({{"error", "token expired or unknown"}}, Status::Unauthorized);
    // Compression needs both the option and a client that offers deflate; otherwise the list goes
    // out plain.
    if (!m_options.deflate || !request.value("Accept-Encoding").contains("deflate"))
        return jsonReply(m_orders, Status::Ok);
    // A zlib stream without qCompress's leading length: what HTTP calls deflate.
    QHttpServerResponse reply("application/json; charset=utf-8",
                              qCompress(QByteArray::fromStdString(m_orders.dump())).mid(4), Status::Ok);
    // Without this header the client would take the compressed bytes for the JSON itself.
    reply.setHeader("Content-Encoding", "deflate");
    return reply;
}

QHttpServerResponse OrderServer::update(const QHttpServerRequest &request) {
    const Json body = stringMembers(request.body(), {"id", "status", "orderFor"});
    if (body.empty())
        return textReply({{"error", "id, status and orderFor must be texts"}}, Status::BadRequest);
    const std::string status = body["status"];
    // The status "processing" is given by the server to new orders and is refused from a client.
    // The order's present status is not looked at, so repeating an update succeeds again.
    if (status != "accepted" && status != "completed")
        return textReply({{"error", "status must be accepted or completed"}}, Status::BadRequest);
    for (Json &order : m_orders) {
        // JSON equality also compares types: body["id"] is a string here, so "1001" matches an
        // order_id held as text, not the number 1001. Ids count up without repeats, so the first
        // match is the one.
        if (order["order_id"] == body["id"]) {
            order["order_status"] = status;
            order["order_for_time"] = body["orderFor"];
            return textReply({{"success", true}});
        }
    }
    return textReply({{"error", "no such order"}}, Status::NotFound);
}

} // namespace tarvo::sim
