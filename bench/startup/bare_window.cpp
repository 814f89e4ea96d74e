// The floor of the start-up bench: a bare Qt Quick window with a 500-row list of buttons named after
// the simulator's customers (BareWindow.qml), started and timed the way the station is.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(QStringLiteral(TARVO_BARE_WINDOW_QML)));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    window->showMaximized();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { qInfo("first frame shown"); },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
