#include "station.h"

#include <QCoreApplication>

#include "controllers/layout_controller.h"
#include "platform/window_control.h"
#include "services/dialog_service.h"

namespace tarvo {
namespace {

Station *current = nullptr;

QCoro::Task<void> renewNone(QList<RemoteSource>) {
    co_return;
}

} // namespace

Station::Station(QObject *parent)
    : QObject(parent)
    , m_dialogs(new DialogService(this))
    , m_windowControl(new WindowControl(this))
    , m_tokenRenewal(renewNone) {
    Q_ASSERT(!current);
    current = this;
}

Station::~Station() {
    current = nullptr;
}

Station &Station::instance() {
    Q_ASSERT(current);
    return *current;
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
