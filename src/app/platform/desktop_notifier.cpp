/*
 * Sends each new order to the desktop as one Notify call over D-Bus and turns a click on it back
 * into the activated signal. show() starts the call without waiting, and onReply() files the id
 * the service answered with under the order's key. onActionInvoked() looks a click up by that id,
 * so a click can be matched only once the reply has come in.
 */
#include "platform/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include "presentation/order_presenter.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // D-Bus finds the slot by its text signature, so the slot's name and its (uint, QString)
    // arguments must stay in step with the strings here and in the destructor.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
}

DesktopNotifier::~DesktopNotifier() {
    m_bus.disconnect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
}

void DesktopNotifier::show(const OrderModel &order, const QStringList &servers) {
    const OrderKey key = OrderKey::of(order);
    if (!key.orderId || m_shown.contains(key.text()))
        return;
    // Marked before the service answers, so an order whose call fails is not tried again.
    m_shown.insert(key.text());
    const QString label = OrderPresenter::serverLabel(order, servers);
    const QString summary = QStringLiteral("New order #%1").arg(*key.orderId) +
                            (label.isEmpty() ? QString() : QStringLiteral(" · ") + label);
    QStringList lines;
    if (const QString due = OrderPresenter::dueClock(order); !due.isEmpty())
        lines.append(QStringLiteral("Due ") + due);
    if (const std::optional<double> total = OrderPresenter::number(order.order_total))
        lines.append(OrderPresenter::amount(*total));
    // The body may be read as markup: what the order server sent is shown as text.
    const QString body = lines.join(QStringLiteral(" · ")).toHtmlEscaped();

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The notification specification wants the urgency as a byte, hence uchar: a plain int would
    // travel as another D-Bus type. 2 is critical.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The order and exact types of these arguments form the call's signature. The 0 replaces no
    // earlier notification, and -1 leaves the display time to the service.
    call << QStringLiteral("Tarvo") << uint(0) << QStringLiteral("app.tarvo.station") << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show the order")} << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<uint> reply = *done;
        done->deleteLater();
        onReply(reply.isError() ? reply.error().message() : QString(), reply.isError() ? 0 : reply.value(),
                key);
    });
}

void DesktopNotifier::onReply(const QString &error, uint id, const OrderKey &order) {
    if (!error.isEmpty()) {
        if (!m_unavailableTold)
            LogService::save(QStringLiteral("Desktop notifications are not shown: %1").arg(error));
        m_unavailableTold = true;
        return;
    }
    m_unavailableTold = false;
    m_byId.insert(id, order);
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action) {
    const auto order = m_byId.constFind(id);
    // The service may report clicks on other programs' notifications too; an id not filed here is
    // ignored.
    if (order == m_byId.cend() || action != QLatin1String("default"))
        return;
    emit activated(*order);
}

} // namespace tarvo
