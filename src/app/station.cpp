#include "station.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QWindow>

#include <QCoroQml>

#include "alert/audio_service.h"
#include "config/alert_sounds.h"
#include "config/station_config.h"
#include "controllers/history_controller.h"
#include "controllers/layout_controller.h"
#include "controllers/order_controller.h"
#include "controllers/settings_controller.h"
#include "errors.h"
#include "flow/order_flow.h"
#include "history/order_history.h"
#include "intake/server_poller.h"
#include "models/server_url.h"
#include "platform/desktop_notifier.h"
#include "platform/window_control.h"
#include "presentation/health_model.h"
#include "printing/default_printer.h"
#include "printing/print_backend_factory.h"
#include "printing/print_failure.h"
#include "reporting/failure_reporter.h"
#include "reporting/log_service.h"
#include "services/audio_sink_alert_player.h"
#include "services/dialog_service.h"
#include "shop/shop_register.h"

namespace tarvo {
namespace {

// Set by the constructor and cleared by the destructor; not owned here.
Station *current = nullptr;

// Logs each registered server in again at start, storing each token as it arrives: a server that
// refuses leaves the others logged in. A failed login does not hold the start gate: the poller logs
// in again by itself when a server then refuses the stored token.
QCoro::Task<void> renewAll(QList<RemoteSource> sources, HomeController::Progress progress) {
    // The exception ends here, so whoever awaits this task sees it finish normally even when the
    // logins failed.
    try {
        const AuthService auth;
        const std::function<void(const RemoteSource &)> beforeEach = [progress](const RemoteSource &source) {
            if (progress)
                progress(ServerUrl::shown(source.baseUrl));
        };
        // The coroutine's frame keeps auth and beforeEach alive until this await is over.
        co_await auth.renewEach(std::move(sources), beforeEach);
    } catch (const std::exception &error) {
        LogService::save(QStringLiteral("Logging in at start failed: ") + QString::fromUtf8(error.what()));
    }
}

// Finds the default printer at start, so the health strip names it (or says that none is set)
// before the first order comes.
QCoro::Task<void> probePrinter(StationPrinter printer, QPointer<HealthModel> health) {
    const QString key = PrintFailure::printerKey(printer.definition);
    try {
        const PrinterInfo found = co_await DefaultPrinter::of(printer.backend);
        if (health) {
            health->printerStatusKnown(key, printer.backend->answersStatus());
            health->printerReady(key, found.displayName);
        }
    } catch (const std::exception &error) {
        const QString reason = QString::fromUtf8(error.what());
        const QString message = PrintFailure::printerMessage(reason, printer.definition);
        FailureReporter::instance().fail({key, reason, message, QString()});
    }
}

} // namespace

AudioService::Sounds Station::alertSounds(const StationConfig &config) {
    AudioService::Sounds sounds;
    sounds.chosen = QUrl::fromLocalFile(AlertSounds::fileOf(config.alertSound));
    sounds.volume = config.alertVolume;
    sounds.fallback = QUrl::fromLocalFile(AlertSounds::fallbackFile());
    sounds.urgent = QUrl::fromLocalFile(AlertSounds::urgentFile());
    return sounds;
}

// One station at a time: a second one made while the first lives trips the assertion in a debug
// build.
Station::Station(QObject *parent)
    : QObject(parent)
    , m_dialogs(new DialogService(this))
    , m_health(new HealthModel(this))
    , m_windowControl(new WindowControl(this))
    , m_tokenRenewal(renewAll) {
    Q_ASSERT(!current);
    current = this;
    QCoro::Qml::registerTypes();
}

Station::~Station() {
    // QObject deletes the children after this body, so their destructors must not call instance();
    // exists() already tells them false.
    current = nullptr;
}

Station &Station::instance() {
    Q_ASSERT(current);
    return *current;
}

// The orders' road: the poller, the history, the alert and the printing. It starts once the start
// gate found a server (after it logged the servers in again), or with the first server added.
OrderFlow *Station::orderFlow() {
    if (!m_flow) {
        const StationConfig &config = StationConfig::current();
        auto *audio = new AudioService(new AudioSinkAlertPlayer, alertSounds(config));
        m_poller = new ServerPoller(UrlService(), OrderService(), AuthService(), config.pollInterval, this);
        OrderFlow::Options options = OrderFlow::optionsOf(config);
        options.history = history();
        m_flow = new OrderFlow(m_poller, printing(), audio, std::move(options), this);
        connect(m_flow, &OrderFlow::escalated, m_windowControl, &WindowControl::demandAttention);
        m_health->followServers(m_poller);
        m_health->followAlert(m_flow);
        if (const std::shared_ptr<ShopRegister> shop = ShopRegister::shared())
            m_health->followShop(shop.get());
        followSettings();
        m_poller->start();
        audio->checkOutput();
        QList<PrinterDefinition> printers;
        for (const StationPrinter &printer : printing().printers())
            printers.append(printer.definition);
        m_health->setPrinters(printers);
        for (const StationPrinter &printer : printing().printers())
            probePrinter(printer, m_health);
    }
    return m_flow;
}

OrderController *Station::orderController() {
    if (!m_orderController) {
        const StationConfig &config = StationConfig::current();
        OrderFlow *flow = orderFlow();
        m_orderController = new OrderController({m_poller, flow, OrderService(), printing(), m_dialogs,
                                                 config.operatorPresence, config.autoAcceptSpan},
                                                this);
        followOutOfSight();
    }
    return m_orderController;
}

QCoro::Task<> Station::finishForQuit() {
    if (m_printing)
        co_await m_printing->finishForQuit();
}

PrinterService &Station::printing() {
    if (!m_printing) {
        m_printing.emplace(PrinterService::printersOf(StationConfig::current()), PrintLedger(),
                           PrinterService::Context::of(StationConfig::current()));
        QPointer<Station> self(this);
        m_printing->ledger().addReceiptListener([self](const OrderModel &order, bool automatic) {
            if (self)
                self->history()->recordReceipt(order, automatic);
        });
        m_printing->ledger().addTicketListener([self](const OrderModel &order, const PrintedTicket &ticket) {
            if (self)
                self->history()->recordTicket(order, ticket.printer, ticket.copies, ticket.automatic,
                                              ticket.batch);
        });
    }
    return *m_printing;
}

// The settings are read once, at the first call: a later change of historyDays does not reach the
// history already made.
OrderHistory *Station::history() {
    if (!m_history) {
        OrderHistory::Options options;
        options.keepDays = StationConfig::current().historyDays;
        m_history = new OrderHistory(options, this);
        m_history->open();
    }
    return m_history;
}

HistoryController *Station::historyController() {
    if (!m_historyController)
        m_historyController = new HistoryController({history(), printing(), m_dialogs}, this);
    return m_historyController;
}

SettingsController *Station::settingsController() {
    if (!m_settingsController) {
        m_settingsController = new SettingsController(AuthService(), UrlService(), m_dialogs, this);
        // If the order controller exists already, its poller is connected here; if not,
        // orderController() does it.
        followSettings();
    }
    return m_settingsController;
}

// While the window is minimised or another window is active, a new order also shows on the desktop;
// a click on it brings the window forward with that order selected.
void Station::followOutOfSight() {
    m_notifier = new DesktopNotifier(QDBusConnection::sessionBus(), this);
    connect(m_flow, &OrderFlow::processingListed, this, [this](const QList<OrderModel> &orders) {
        const QWindow *window = m_windowControl->window();
        if (!window || (window->isActive() && !(window->windowStates() & Qt::WindowMinimized)))
            return;
        for (const OrderModel &order : orders)
            m_notifier->show(order, m_orderController->orders()->servers());
    });
    connect(m_notifier, &DesktopNotifier::activated, this, [this](const OrderKey &order) {
        m_windowControl->bringToFront();
        m_orderController->showOrder(order.text());
    });
}

// A server added, edited or removed in the settings is followed at once, not at the next poll.
void Station::followSettings() {
    // Does nothing until both ends exist. The unique connection keeps a repeated call from making
    // sourcesChanged run followRegister twice.
    if (m_poller && m_settingsController)
        connect(m_settingsController, &SettingsController::sourcesChanged, m_poller,
                &ServerPoller::followRegister, Qt::UniqueConnection);
}

bool Station::exists() {
    return current != nullptr;
}

HomeController *Station::homeController() {
    if (!m_homeController) {
        AutoLaunch autoLaunch = m_autoLaunch.value_or(
            AutoLaunch(QCoreApplication::applicationName(), QCoreApplication::applicationFilePath()));
        m_homeController = new HomeController(UrlService(), m_tokenRenewal, std::move(autoLaunch),
                                              m_windowControl, m_dialogs, this);
        // The orders' road starts with the station once the gate found a server, whatever page
        // shows first.
        connect(m_homeController, &HomeController::isLoadingChanged, this, [this] {
            if (!m_homeController->isLoading() && m_homeController->hasRemoteSource())
                orderFlow();
        });
        m_homeController->start();
    }
    return m_homeController;
}

LayoutController *Station::layoutController() {
    if (!m_layoutController)
        m_layoutController = new LayoutController(this);
    return m_layoutController;
}

void Station::setAutoLaunch(AutoLaunch autoLaunch) {
    m_autoLaunch = std::move(autoLaunch);
}

void Station::setTokenRenewal(HomeController::TokenRenewal renewal) {
    m_tokenRenewal = std::move(renewal);
}

} // namespace tarvo
