#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "presentation/new_time_effect_view.h"
#include "presentation/order_details_view.h"

namespace tarvo {
class OrderListModel;
} // namespace tarvo

namespace tarvo::test {

/// The station's own order list and details for the views' QML tests, filled from orders as a
/// server sends them: what a card and the details panel show is read by the real presenter.
class OrdersTestBench : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// A new, empty list, owned by the bench.
    Q_INVOKABLE tarvo::OrderListModel *newList();
    /// Lists `orders` (each a map of the server's fields; "url" names its server, by default
    /// https://a.example) as a poll of the registered `servers` would.
    Q_INVOKABLE void list(tarvo::OrderListModel *model, const QVariantList &orders,
                          const QStringList &servers);
    /// What the order controller gives the details panel for `order`, its key included.
    Q_INVOKABLE tarvo::OrderDetailsView details(const QVariantMap &order, const QStringList &servers) const;
    /// The typed details the controllers give, made from a plain object with some of their
    /// fields (items as plain objects too). A name the details lack is an error: a fake never shows
    /// what the station cannot give.
    Q_INVOKABLE tarvo::OrderDetailsView detailsView(const QVariantMap &fields) const;
    /// What the order controller tells of a new time `seconds` from now for `order`.
    Q_INVOKABLE tarvo::NewTimeEffectView newTimeEffect(const QVariantMap &order, int seconds) const;

private:
    [[nodiscard]] QList<tarvo::OrderItemView> itemsOf(const QVariantList &items) const;
    /// Fails the calling test with `why`.
    void refuse(const QString &why) const;
};

} // namespace tarvo::test
