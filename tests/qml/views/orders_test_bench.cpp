#include "orders_test_bench.h"

#include <QQmlEngine>

#include "data/json.h"
#include "models/order_key.h"
#include "models/order_list_model.h"
#include "models/order_presenter.h"

namespace tarvo::test {
namespace {

OrderModel orderOf(const QVariantMap &fields) {
    Json element = Json::object();
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (field.key() != QLatin1String("url"))
            element[field.key().toStdString()] = jsonFromText(field.value().toString());
    }
    return OrderModel::fromJson(
        element, fields.value(QStringLiteral("url"), QStringLiteral("https://a.example")).toString());
}

} // namespace

OrderListModel *OrdersTestBench::newList() {
    auto *model = new OrderListModel(this);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void OrdersTestBench::list(OrderListModel *model, const QVariantList &orders, const QStringList &servers) {
    QList<OrderModel> listed;
    for (const QVariant &order : orders)
        listed.append(orderOf(order.toMap()));
    model->setServers(servers);
    model->replaceAll(listed);
}

OrderDetailsView OrdersTestBench::details(const QVariantMap &order, const QStringList &servers) const {
    return OrderPresenter::details(orderOf(order), servers);
}

NewTimeEffectView OrdersTestBench::newTimeEffect(const QVariantMap &order, int seconds) const {
    return OrderPresenter::newTimeEffect(orderOf(order), QDateTime::currentDateTime(), seconds);
}

} // namespace tarvo::test
