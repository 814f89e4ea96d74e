#include "station.h"

#include <QCoroQml>

#include "config/station_config.h"
#include "controllers/order_controller.h"
#include "controllers/settings_controller.h"
#include "printing/print_backend_factory.h"
#include "services/audio_service.h"
#include "services/dialog_service.h"
#include "services/media_alert_player.h"

namespace tarvo {
namespace {

Station *current = nullptr;

} // namespace

Station::Station(QObject *parent)
    : QObject(parent)
    , m_dialogs(new DialogService(this)) {
    Q_ASSERT(!current);
    current = this;
    QCoro::Qml::registerTypes();
}

Station::~Station() {
    current = nullptr;
}

Station &Station::instance() {
    Q_ASSERT(current);
    return *current;
}

OrderController *Station::orderController() {
    if (!m_orderController) {
        const StationConfig &config = StationConfig::current();
        OrderController::Services services{
            OrderService(),
            AuthService(),
            UrlService(),
            PrinterService(PrintBackendFactory::create(config)),
            new AudioService(new MediaAlertPlayer(MediaAlertPlayer::defaultClip())),
            m_dialogs,
            config.pollInterval};
        m_orderController = new OrderController(std::move(services), this);
        m_orderController->onInit();
    }
    return m_orderController;
}

SettingsController *Station::settingsController() {
    if (!m_settingsController)
        m_settingsController = new SettingsController(AuthService(), UrlService(), m_dialogs, this);
    return m_settingsController;
}

bool Station::exists() {
    return current != nullptr;
}

} // namespace tarvo
