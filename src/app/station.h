#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "alert/audio_service.h"
#include "controllers/home_controller.h"
#include "platform/auto_launch.h"
#include "printing/printer_service.h"

namespace tarvo {

class DesktopNotifier;
class DialogService;
class HealthModel;
class HistoryController;
class OrderHistory;
class OrderFlow;
class OrderController;
class ServerPoller;
class SettingsController;
class StationConfig;
class LayoutController;
class WindowControl;

/// The composition root: owns the services and controllers of one run. QML singletons take their
/// instance from here, so the first view that asks creates a controller and later views share it.
class Station : public QObject {
    Q_OBJECT

public:
    explicit Station(QObject *parent = nullptr);
    ~Station() override;

    /// The station of this process; created by main (or a test) before any view is loaded.
    [[nodiscard]] static Station &instance();
    [[nodiscard]] static bool exists();

    [[nodiscard]] DialogService *dialogs() const { return m_dialogs; }
    /// What works and what does not: servers, printer, alert.
    [[nodiscard]] HealthModel *health() const { return m_health; }
    /// Created by the first view that asks, on the orders' road.
    [[nodiscard]] OrderController *orderController();
    /// The order controller if a view has made it, without making one.
    [[nodiscard]] OrderController *existingOrderController() const { return m_orderController; }
    /// The poller of the order servers, made with the orders' road; null before.
    [[nodiscard]] ServerPoller *poller() const { return m_poller; }
    /// The orders' road (the history, the alert and the automatic receipts): made and started once
    /// the start gate found a server, or by the first view that needs it.
    OrderFlow *orderFlow();
    /// The orders' road if it was made, without making it.
    [[nodiscard]] OrderFlow *existingOrderFlow() const { return m_flow; }
    /// The order history in the data folder, opened (and pruned) on first use.
    [[nodiscard]] OrderHistory *history();
    /// The History page's state; made on first use.
    [[nodiscard]] HistoryController *historyController();
    /// Shared by every URL settings panel of the run.
    [[nodiscard]] SettingsController *settingsController();
    [[nodiscard]] WindowControl *windowControl() const { return m_windowControl; }

    /// Made and started on first use.
    [[nodiscard]] HomeController *homeController();
    /// Made on first use.
    [[nodiscard]] LayoutController *layoutController();
    /// The alert's sounds as the installation settings choose them.
    [[nodiscard]] static AudioService::Sounds alertSounds(const StationConfig &config);

    /// The auto-start registration that the start gate checks; by default this executable under the
    /// application's name. Takes effect for a home controller not made yet.
    void setAutoLaunch(AutoLaunch autoLaunch);
    /// How the start gate renews tokens; by default it logs each registered server in again, storing
    /// each token as it arrives.
    void setTokenRenewal(HomeController::TokenRenewal renewal);
    /// Prints nothing more and completes once the receipt printing now (if any) went out and was
    /// recorded: what the station awaits before it quits.
    [[nodiscard]] QCoro::Task<> finishForQuit();

private:
    void followSettings();
    void followOutOfSight();
    /// The one printer service of the run, on the installation's printer, recording every
    /// receipt in the history.
    PrinterService &printing();

    DialogService *m_dialogs;
    HealthModel *m_health;
    WindowControl *m_windowControl;
    HomeController *m_homeController = nullptr;
    LayoutController *m_layoutController = nullptr;
    std::optional<AutoLaunch> m_autoLaunch;
    HomeController::TokenRenewal m_tokenRenewal;
    SettingsController *m_settingsController = nullptr;
    ServerPoller *m_poller = nullptr;
    OrderFlow *m_flow = nullptr;
    OrderController *m_orderController = nullptr;
    OrderHistory *m_history = nullptr;
    HistoryController *m_historyController = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    std::optional<PrinterService> m_printing;
};

} // namespace tarvo
