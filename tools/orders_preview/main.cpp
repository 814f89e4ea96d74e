// Shows the main window with simulated orders and saves a picture of it:
//   tarvo-preview <file.png> [<width>x<height>]
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>

#include "station.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList size =
        argc == 3 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x')) : QStringList();
    if ((argc != 2 && argc != 3) || (argc == 3 && size.size() != 2)) {
        qCritical("usage: tarvo-preview <file.png> [<width>x<height>]");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    tarvo::Station station;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/preview/Preview.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (!size.isEmpty())
        window->resize(size.at(0).toInt(), size.at(1).toInt());
    // Long enough for the first frames, the icons and the pulsing notice to be drawn.
    QTimer::singleShot(1500, &app, [window, output] {
        const QImage image = window->grabWindow();
        QCoreApplication::exit(!image.isNull() && image.save(output) ? 0 : 1);
    });
    return QGuiApplication::exec();
}
