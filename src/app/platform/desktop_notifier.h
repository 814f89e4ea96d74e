#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include "models/order_key.h"
#include "models/order_model.h"

namespace tarvo {

/// Shows a new order on the desktop through the freedesktop notification service (on the session
/// bus), for an operator whose window is out of sight; clicking it hands back the order.
///
/// Each order is shown once. Where no notification service answers, nothing else changes and the
/// log says so once, and again only after the service answered in between.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifier(QDBusConnection bus, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    /// Shows the order: its id and server label, due time and total. `servers` are the registered
    /// ones, which the label tells apart.
    void show(const OrderModel &order, const QStringList &servers);

signals:
    /// The operator clicked the notification of this order.
    void activated(const tarvo::OrderKey &order);

private slots:
    void onActionInvoked(uint id, const QString &action);

private:
    void onReply(const QString &error, uint id, const OrderKey &order);

    QDBusConnection m_bus;
    QSet<QString> m_shown;        ///< orders shown, by key text
    QHash<uint, OrderKey> m_byId; ///< the service's id of each notification shown
    bool m_unavailableTold = false;
};

} // namespace tarvo
