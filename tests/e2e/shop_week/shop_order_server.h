#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "fake_order_server.h"
#include "order_generator.h"
#include "system/json.h"

namespace tarvo::week {

/// One order server of the shop's week: the test fake serving a list of orders that grows, whose
/// statuses someone else may change, and that can be down, slow, refuse tokens or answer garbage.
class ShopOrderServer {
public:
    enum class Fault { None, Down, Slow, RefusesTokens, Garbage };

    /// Orders numbered from `firstId`: two servers with the same first id list colliding ids.
    ShopOrderServer(QString name, quint32 seed, int firstId);

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] QString baseUrl() const { return m_server.baseUrl(); }

    /// A new order still being processed; its id. `items` 0: as the generator chooses.
    QString addOrder(int items = 0);
    void setStatus(const QString &id, const QString &status);
    void setFault(Fault fault);
    [[nodiscard]] Fault fault() const { return m_fault; }

    [[nodiscard]] QStringList processingIds() const;
    [[nodiscard]] QStringList ids() const { return m_ids; }
    [[nodiscard]] Json order(const QString &id) const { return m_orders.value(id); }

private:
    void publish();

    QString m_name;
    tarvo::sim::OrderGenerator m_generator;
    test::FakeOrderServer m_server;
    int m_nextId;
    QStringList m_ids;
    QHash<QString, Json> m_orders;
    Fault m_fault = Fault::None;
};

} // namespace tarvo::week
