#include <memory>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include "quick_test_setup.h"
#include "settings_test_bench.h"
#include "station.h"
#include "test_network.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

// Gives the QML tests the station's module, a composition root for its singletons, a network that
// trusts the test CA and the test bench as the singleton TarvoTest.TestBench.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        tarvo::test::prepareQuickTests();
        tarvo::test::TestNetwork::install();
        m_station = std::make_unique<tarvo::Station>();
        m_bench = std::make_unique<tarvo::test::SettingsTestBench>();
        qmlRegisterSingletonInstance("TarvoTest", 1, 0, "TestBench", m_bench.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { tarvo::test::addStationImports(engine); }

    void cleanupTestCase() {
        m_bench.reset();
        m_station.reset();
    }

private:
    std::unique_ptr<tarvo::Station> m_station;
    std::unique_ptr<tarvo::test::SettingsTestBench> m_bench;
};

QUICK_TEST_MAIN_WITH_SETUP(tarvo_settings_views, Setup)

#include "tst_settings_views.moc"
