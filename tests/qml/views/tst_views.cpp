#include <memory>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include "quick_test_setup.h"
#include "station.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

// Gives the QML tests the station's module and a composition root for its singletons.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        tarvo::test::prepareQuickTests();
        m_station = std::make_unique<tarvo::Station>();
    }

    void qmlEngineAvailable(QQmlEngine *engine) { tarvo::test::addStationImports(engine); }

    void cleanupTestCase() { m_station.reset(); }

private:
    std::unique_ptr<tarvo::Station> m_station;
};

QUICK_TEST_MAIN_WITH_SETUP(tarvo_views, Setup)

#include "tst_views.moc"
