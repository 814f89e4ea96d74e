/*
 * Keeps a growing list of orders and serves it through a scripted fake server. m_orders holds each
 * order's JSON and m_ids the sequence in which they were added; a change to either, or to the
 * fault, is followed by publish(), which replaces the reply for the order list. Faults touch only
 * that path: login and update keep their replies from the constructor.
 */
#include "shop_order_server.h"

#include <QDateTime>

namespace tarvo::week {
namespace {

const QByteArray ordersPath = "/app/v1/orders.php/post";

} // namespace

ShopOrderServer::ShopOrderServer(QString name, quint32 seed, int firstId)
    : m_name(std::move(name))
    , m_generator(seed)
    , m_nextId(firstId) {
    // The token expires a day ahead of the harness's clock, so a shorter run meets a refusal
    // through the RefusesTokens fault, not through its age.
    const qint64 expireAt = QDateTime::currentSecsSinceEpoch() + 24 * 3600;
    m_server.script(
        "/app/v1/login.php/post",
        test::FakeReply::typed(
            "text/html; charset=UTF-8",
            QStringLiteral(R"({"jwt":"week-token-%1","expireAt":%2})").arg(m_name).arg(expireAt).toUtf8()));
    m_server.script("/app/v1/update.php",
                    test::FakeReply::typed("text/html; charset=UTF-8", R"({"success":true})"));
    publish();
}

// Ids count up from the first one: 1001, then 1002. The order must be in both m_ids and m_orders
// before publish(), which reads the two together.
QString ShopOrderServer::addOrder(int items) {
    const QString id = QString::number(m_nextId++);
    Json order = m_generator.order(id.toInt(), QDateTime::currentDateTime(), QStringLiteral("processing"));
    if (items > 0) {
        // A long order, as a party's: dishes whose names wrap, each with what the guest chose.
        QStringList lines;
        for (int i = 1; i <= items; ++i)
            lines.append(QStringLiteral("2x Chicken tikka masala number %1 with pilau rice and a garlic naan "
                                        "bread - 12.50~extra hot, no onions~large")
                             .arg(i));
        order["items"] = lines.join(QStringLiteral("<br>")).toStdString();
        order["CNT"] = QString::number(items).toStdString();
    }
    m_ids.append(id);
    m_orders.insert(id, order);
    publish();
    return id;
}

void ShopOrderServer::setStatus(const QString &id, const QString &status) {
    // Without this check, operator[] below would insert an empty order under an unknown id.
    if (!m_orders.contains(id))
        return;
    m_orders[id]["order_status"] = status.toStdString();
    publish();
}

// The orders stay as they are: one added during a fault is kept and appears in the list once the
// fault is cleared.
void ShopOrderServer::setFault(Fault fault) {
    m_fault = fault;
    publish();
}

QStringList ShopOrderServer::processingIds() const {
    QStringList processing;
    // Goes through m_ids because a QHash has no stable order; a caller that picks by index needs
    // the order of arrival.
    for (const QString &id : m_ids) {
        if (m_orders.value(id)["order_status"] == "processing")
            processing.append(id);
    }
    return processing;
}

void ShopOrderServer::publish() {
    using test::FakeReply;
    // The first three faults return before the list is built. Slow goes on with None and sends the
    // same full list, only 2.5 s later.
    switch (m_fault) {
    case Fault::Down:
        m_server.script(ordersPath, FakeReply::misbehaving(FakeReply::Behaviour::Reset));
        return;
    case Fault::RefusesTokens:
        m_server.script(ordersPath, FakeReply::json(R"({"error":"token expired or unknown"})", 401));
        return;
    case Fault::Garbage:
        m_server.script(ordersPath, FakeReply::json("<html><body>Bad gateway</body>\x01\x02"));
        return;
    case Fault::None:
    case Fault::Slow:
        break;
    }
    Json list = Json::array();
    for (const QString &id : m_ids)
        list.push_back(m_orders.value(id));
    // As the servers send it: UTF-8, and saying so (without a charset the station reads Latin-1).
    FakeReply reply =
        FakeReply::typed("application/json; charset=utf-8", QByteArray::fromStdString(list.dump()));
    if (m_fault == Fault::Slow)
        reply.delay = std::chrono::milliseconds(2500);
    m_server.script(ordersPath, reply);
}

} // namespace tarvo::week
