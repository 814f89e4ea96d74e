#include <memory>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include "orders_test_bench.h"
#include "quick_test_setup.h"
#include "station.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

// Gives the QML tests the station's module, a composition root for its singletons and the orders
// bench as the singleton TarvoTest.Orders.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        tarvo::test::prepareQuickTests();
        m_station = std::make_unique<tarvo::Station>();
        m_orders = std::make_unique<tarvo::test::OrdersTestBench>();
        qmlRegisterSingletonInstance("TarvoTest", 1, 0, "Orders", m_orders.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { tarvo::test::addStationImports(engine); }

    void cleanupTestCase() {
        m_orders.reset();
        m_station.reset();
    }

private:
    std::unique_ptr<tarvo::Station> m_station;
    std::unique_ptr<tarvo::test::OrdersTestBench> m_orders;
};

QUICK_TEST_MAIN_WITH_SETUP(tarvo_views, Setup)

#include "tst_views.moc"
