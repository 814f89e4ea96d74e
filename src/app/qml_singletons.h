#pragma once

#include <QObject>
#include <QtQml/qqml.h>

#include "controllers/history_controller.h"
#include "controllers/home_controller.h"
#include "controllers/layout_controller.h"
#include "controllers/order_controller.h"
#include "controllers/settings_controller.h"
#include "presentation/health_model.h"
#include "services/dialog_service.h"

class QQmlEngine;
class QJSEngine;

// The station's shared objects as QML singletons, all in one place. Each is made by the station
// (the composition root) the first time a view names it, and stays owned by the station; the
// classes themselves know nothing of QML's registration. A wrapper's create() is used even for a
// class that has a default constructor.
namespace tarvo::qml {

struct DialogServiceSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::DialogService)
    QML_NAMED_ELEMENT(DialogService)
    QML_SINGLETON

public:
    static DialogService *create(QQmlEngine *, QJSEngine *);
};

struct HealthModelSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::HealthModel)
    QML_NAMED_ELEMENT(HealthModel)
    QML_SINGLETON

public:
    static HealthModel *create(QQmlEngine *, QJSEngine *);
};

struct HomeControllerSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::HomeController)
    QML_NAMED_ELEMENT(HomeController)
    QML_SINGLETON

public:
    static HomeController *create(QQmlEngine *, QJSEngine *);
};

struct LayoutControllerSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::LayoutController)
    QML_NAMED_ELEMENT(LayoutController)
    QML_SINGLETON

public:
    static LayoutController *create(QQmlEngine *, QJSEngine *);
};

/// Made by the first orders page: polling starts then, after the start gate's logins.
struct OrderControllerSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::OrderController)
    QML_NAMED_ELEMENT(OrderController)
    QML_SINGLETON

public:
    static OrderController *create(QQmlEngine *, QJSEngine *);
};

/// Made by the first History page.
struct HistoryControllerSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::HistoryController)
    QML_NAMED_ELEMENT(HistoryController)
    QML_SINGLETON

public:
    static HistoryController *create(QQmlEngine *, QJSEngine *);
};

struct SettingsControllerSingleton {
    Q_GADGET
    QML_FOREIGN(tarvo::SettingsController)
    QML_NAMED_ELEMENT(SettingsController)
    QML_SINGLETON

public:
    static SettingsController *create(QQmlEngine *, QJSEngine *);
};

} // namespace tarvo::qml
