#include <memory>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>

#include "station.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

// Gives the QML tests the station's module and a composition root for its singletons.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty()) {
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_station = std::make_unique<tarvo::Station>();
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void cleanupTestCase() { m_station.reset(); }

private:
    std::unique_ptr<tarvo::Station> m_station;
};

QUICK_TEST_MAIN_WITH_SETUP(tarvo_views, Setup)

#include "tst_views.moc"
