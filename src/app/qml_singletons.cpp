/*
 * Hands QML the objects the station owns: every create() asks Station::instance() for one and
 * passes it through shared() on the way out. The engine arguments go unused, so
 * Station::instance() must work by the time a view first names a singleton.
 */
#include "qml_singletons.h"

#include <QQmlEngine>

#include "station.h"

namespace tarvo::qml {
namespace {

// The engine must not delete what the station owns.
template <typename T> T *shared(T *instance) {
    // Without this mark the engine takes what create() returns as its own and deletes it when the
    // engine goes.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

} // namespace

DialogService *DialogServiceSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().dialogs());
}

HealthModel *HealthModelSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().health());
}

HomeController *HomeControllerSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().homeController());
}

LayoutController *LayoutControllerSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().layoutController());
}

OrderController *OrderControllerSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().orderController());
}

HistoryController *HistoryControllerSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().historyController());
}

SettingsController *SettingsControllerSingleton::create(QQmlEngine *, QJSEngine *) {
    return shared(Station::instance().settingsController());
}

} // namespace tarvo::qml
