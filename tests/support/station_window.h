#pragma once

#include <algorithm>

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include "config/station_config.h"
#include "data/network_access.h"
#include "intake/order_server.h"
#include "intake/server_poller.h"
#include "platform/window_control.h"
#include "quick_test_setup.h"
#include "scratch_data_dir.h"
#include "station.h"
#include "test_network.h"

namespace tarvo::test {

/// Writes the installation settings to `iniPath`, the test network's login and certificate first and
/// `sections` after them, and reads them the way the station's start does.
inline StationConfig installStationSettings(const QString &iniPath, const QString &sections) {
    const StationConfig network = TestNetwork::config();
    writeRaw(iniPath, (QStringLiteral("[login]\nname=%1\nsecret=%2\n[server]\ncaFile=%3\n")
                           .arg(network.loginName, network.loginSecret, network.caFile) +
                       sections)
                          .toUtf8());
    qputenv("TARVO_CONFIG", QFile::encodeName(iniPath));
    const StationConfig config = StationConfig::load();
    StationConfig::setCurrent(config);
    NetworkAccess::install(config);
    return config;
}

/// Loads the station's main window into `engine` for `station` and waits until it is shown and
/// active; null when it did not come up.
inline QQuickWindow *openMainWindow(QQmlApplicationEngine &engine, Station &station) {
    addStationImports(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarvo/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return nullptr;
    station.windowControl()->attach(window);
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    window->requestActivate();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

/// Whether the station is still waiting for a server's answer. A test lets that answer come before
/// the station goes: a request left without it keeps what waits for it, which the sanitizer runs
/// call a leak.
inline bool anyServerBeingAsked(const Station &station) {
    const QList<const OrderServer *> servers = station.poller()->servers();
    return std::any_of(servers.begin(), servers.end(),
                       [](const OrderServer *server) { return server->isBeingAsked(); });
}

} // namespace tarvo::test
