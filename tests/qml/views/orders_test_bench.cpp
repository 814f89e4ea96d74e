/*
 * Turns plain QML objects into the station's order models and views, so that no server has to run.
 * Maps of server fields pass through orderOf() into an OrderModel, which then goes to a list model
 * or to the real presenter. detailsView() bypasses the presenter and fills the view field by
 * field, handing unknown names to refuse(). Apart from the lists it owns as their parent, the
 * bench keeps nothing of what a test passes in.
 */
#include "orders_test_bench.h"

#include <QHash>
#include <QJSEngine>
#include <QQmlEngine>

#include "models/order_key.h"
#include "presentation/order_list_model.h"
#include "presentation/order_presenter.h"
#include "system/json.h"

namespace tarvo::test {
namespace {

OrderModel orderOf(const QVariantMap &fields) {
    Json element = Json::object();
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        // "url" is the bench's own key, not a field of the order, so it stays out of the JSON and
        // is passed to fromJson() separately.
        if (field.key() != QLatin1String("url"))
            element[field.key().toStdString()] = jsonFromText(field.value().toString());
    }
    return OrderModel::fromJson(
        element, fields.value(QStringLiteral("url"), QStringLiteral("https://a.example")).toString());
}

} // namespace

OrderListModel *OrdersTestBench::newList() {
    auto *model = new OrderListModel(this);
    // Explicit C++ ownership keeps the JavaScript garbage collector from deleting the list while
    // C++ still owns it. The lists live until the bench is destroyed.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void OrdersTestBench::list(OrderListModel *model, const QVariantList &orders, const QStringList &servers) {
    QList<OrderModel> listed;
    for (const QVariant &order : orders)
        listed.append(orderOf(order.toMap()));
    // The servers are set first, so the model already knows them when the orders come in.
    model->setServers(servers);
    model->replaceAll(listed);
}

OrderDetailsView OrdersTestBench::details(const QVariantMap &order, const QStringList &servers) const {
    return OrderPresenter::details(orderOf(order), servers);
}

OrderDetailsView OrdersTestBench::detailsView(const QVariantMap &fields) const {
    // Maps each text field's name to its member, so one assignment below serves them all:
    // {"total": "4.00"} sets view.total. Fields of other types have their own branches, and a new
    // text field must be added here or it is refused.
    static const QHash<QString, QString OrderDetailsView::*> texts{
        {QStringLiteral("orderId"), &OrderDetailsView::orderId},
        {QStringLiteral("orderKey"), &OrderDetailsView::orderKey},
        {QStringLiteral("serverLabel"), &OrderDetailsView::serverLabel},
        {QStringLiteral("status"), &OrderDetailsView::status},
        {QStringLiteral("dateLine"), &OrderDetailsView::dateLine},
        {QStringLiteral("placedLine"), &OrderDetailsView::placedLine},
        {QStringLiteral("dueLine"), &OrderDetailsView::dueLine},
        {QStringLiteral("customerLine"), &OrderDetailsView::customerLine},
        {QStringLiteral("note"), &OrderDetailsView::note},
        {QStringLiteral("deliveryCollection"), &OrderDetailsView::deliveryCollection},
        {QStringLiteral("deliveryCharge"), &OrderDetailsView::deliveryCharge},
        {QStringLiteral("discount"), &OrderDetailsView::discount},
        {QStringLiteral("totalLabel"), &OrderDetailsView::totalLabel},
        {QStringLiteral("total"), &OrderDetailsView::total},
        {QStringLiteral("printedElsewhere"), &OrderDetailsView::printedElsewhere},
        {QStringLiteral("printNote"), &OrderDetailsView::printNote},
    };
    OrderDetailsView view;
    // Fields that are not given keep the view's defaults. The loop goes on after a refusal, but
    // the calling script gets the error instead of the view.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (texts.contains(field.key()))
            view.*texts.value(field.key()) = field.value().toString();
        else if (field.key() == QLatin1String("stage"))
            view.stage = field.value().toInt();
        else if (field.key() == QLatin1String("addressLines"))
            view.addressLines = field.value().toStringList();
        else if (field.key() == QLatin1String("items"))
            view.items = itemsOf(field.value().toList());
        else
            refuse(QStringLiteral("the order details have no field \"%1\"").arg(field.key()));
    }
    return view;
}

QList<OrderItemView> OrdersTestBench::itemsOf(const QVariantList &items) const {
    QList<OrderItemView> views;
    for (const QVariant &item : items) {
        const QVariantMap fields = item.toMap();
        for (const QString &name : fields.keys()) {
            if (name != QLatin1String("left") && name != QLatin1String("price") &&
                name != QLatin1String("options"))
                refuse(QStringLiteral("an order item has no field \"%1\"").arg(name));
        }
        // The values go in by position: left, price, options. A missing one becomes an empty text
        // or an empty list.
        views.append({fields.value(QStringLiteral("left")).toString(),
                      fields.value(QStringLiteral("price")).toString(),
                      fields.value(QStringLiteral("options")).toStringList()});
    }
    return views;
}

// With a JavaScript engine this raises an error in the calling script and returns normally, so
// callers run on. Without one there is no script to tell, and qFatal() ends the process.
void OrdersTestBench::refuse(const QString &why) const {
    if (QJSEngine *engine = qjsEngine(this))
        engine->throwError(why);
    else
        qFatal("%s", qPrintable(why));
}

NewTimeEffectView OrdersTestBench::newTimeEffect(const QVariantMap &order, int seconds) const {
    // The present is the real clock's, read anew at each call, so the result can depend on when
    // the test runs.
    return OrderPresenter::newTimeEffect(orderOf(order), QDateTime::currentDateTime(), seconds);
}

} // namespace tarvo::test
