#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include "config/config_file_location.h"
#include "config/station_config.h"
#include "data/network_access.h"
#include "errors.h"
#include "escpos/escpos_support.h"
#include "models/server_url.h"
#include "platform/auto_launch.h"
#include "platform/command_line.h"
#include "platform/single_instance.h"
#include "platform/window_control.h"
#include "reporting/log_service.h"
#include "station.h"
#include "storage/startup_cleanup.h"
#include "system/orderly_quit.h"
#include "system/process_setup.h"
#include "views/view_engine.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

namespace {

// Every platform-dependent default of the controls looks the same on Windows and Linux.
void enablePlatformOverrideForDesktop() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX)
    QQuickStyle::setStyle(QStringLiteral("Basic"));
#endif
}

// The installation settings that every HTTPS request is built from (CA file, time-outs, size cap);
// a broken settings file stops the start here rather than at the first poll.
void installHttpClientFactory() {
    qInfo().noquote() << tarvo::ConfigFileLocation::find().summary();
    const tarvo::StationConfig config = tarvo::StationConfig::load();
    tarvo::StationConfig::setCurrent(config);
    if (const QString warning = tarvo::StationConfig::exposureWarning(tarvo::StationConfig::configFilePath());
        !warning.isEmpty()) {
        tarvo::LogService::save(warning);
        qWarning("%s", qPrintable(warning));
    }
    tarvo::NetworkAccess::install(config);
}

QQuickWindow *showRoot(QQmlApplicationEngine &engine) {
    tarvo::ViewEngine::prepare(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarvo/qml/Main.qml")));
    QQuickWindow *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        throw tarvo::TarvoError(QStringLiteral("cannot load the station's window"));
    return window;
}

// For demos without a display: the window is saved as a picture every few seconds.
void keepScreenshot(QQuickWindow *window) {
    const QString path = qEnvironmentVariable("TARVO_SCREENSHOT_FILE");
    if (path.isEmpty())
        return;
    auto *timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [window, path] { window->grabWindow().save(path); });
    timer->start(5000);
}

// One console line when the window has drawn its first frame: the start-up bench times it.
void reportFirstFrame(QQuickWindow *window) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { qInfo("first frame shown"); },
        Qt::SingleShotConnection);
}

int fail(const QString &message) {
    tarvo::LogService::save(message);
    qCritical("%s", qPrintable(message));
    return 1;
}

// Without a display (or any usable platform) the toolkit ends the process with a fatal message
// and an abort. The reason goes to the error log and the console instead, and the exit code is 1.
QtMessageHandler toolkitHandler = nullptr;

void reportFatalStart(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtFatalMsg) {
        toolkitHandler(type, context, message);
        return;
    }
    tarvo::LogService::save(QStringLiteral("The station cannot start its window: ") + message);
    std::fprintf(stderr, "The station cannot start its window: %s\n",
                 qPrintable(tarvo::ServerUrl::withoutUserInfo(message)));
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[]) {
    // Before anything can print: no console line shows the password of a URL.
    tarvo::LogService::installConsoleFilter();
    tarvo::ProcessSetup::forStation();
    tarvo::EscPosSupport::install();
    tarvo::CommandLine commandLine(argc, argv);
    if (const std::optional<int> exitCode = commandLine.answerWithoutWindow())
        return *exitCode;
    try {
        toolkitHandler = qInstallMessageHandler(reportFatalStart);
        QGuiApplication app(argc, argv);
        qInstallMessageHandler(toolkitHandler);
        tarvo::Station station;
        // Closing the window ends the station as a termination signal does: once the receipt it
        // is printing went out.
        tarvo::OrderlyQuit::onTerminationSignal([&station] { return station.finishForQuit(); });
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &tarvo::OrderlyQuit::request);
        enablePlatformOverrideForDesktop();
        QCoreApplication::setApplicationName(QStringLiteral("Tarvo"));
        station.setAutoLaunch(
            tarvo::AutoLaunch(QCoreApplication::applicationName(), QCoreApplication::applicationFilePath()));
        installHttpClientFactory();

        tarvo::SingleInstance instance;
        if (!instance.ensureSingle(QCoreApplication::arguments()))
            return 0;
        tarvo::StartupCleanup::run(tarvo::StationConfig::current());
        tarvo::WindowControl *windowControl = station.windowControl();
        QObject::connect(&instance, &tarvo::SingleInstance::secondStart, windowControl,
                         &tarvo::WindowControl::bringToFront);

        QQmlApplicationEngine engine;
        QQuickWindow *window = showRoot(engine);
        windowControl->attach(window);
        reportFirstFrame(window);
        keepScreenshot(window);
        return QGuiApplication::exec();
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}
