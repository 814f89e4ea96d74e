/*
 * Turns the installation settings into short texts for the settings panel and plays the alert's
 * sound once on request. A test goes through the running station's alert when there is one,
 * otherwise through a service created here at the first test. testSound() writes the immediate
 * outcome, which a later testFailed signal may replace. The settings are taken at construction, so
 * the texts stay the same while the controller lives.
 */
#include "controllers/alert_settings_controller.h"

#include "config/alert_sounds.h"
#include "intake/incoming_orders.h"
#include "services/audio_sink_alert_player.h"
#include "station.h"

namespace tarvo {

AlertSettingsController::AlertSettingsController(QObject *parent)
    : AlertSettingsController(
          StationConfig::current(),
          [] {
              // Opening the settings must not start polling: only an alert already made is used.
              IncomingOrders *incoming = Station::instance().incomingOrders();
              return incoming ? &incoming->alert() : nullptr;
          },
          parent) {
    // Set in this constructor alone: a controller given its settings directly reports an empty
    // path.
    m_settingsFile = StationConfig::configFilePath();
}

AlertSettingsController::AlertSettingsController(StationConfig config, RunningAlert running, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_running(std::move(running)) {}

QString AlertSettingsController::soundFile() const {
    return AlertSounds::fileOf(m_config.alertSound);
}

QString AlertSettingsController::escalation() const {
    if (m_config.escalateAfter.count() <= 0)
        return QStringLiteral("Off");
    return QStringLiteral("After %1 min waiting: the beeper at full volume, the window to the front")
        .arg(m_config.escalateAfter.count());
}

QString AlertSettingsController::autoAccept() const {
    if (!m_config.autoAccept)
        return QStringLiteral("Off");
    // A span of 20 reads "due in 20 min"; zero or less falls through to the time ordered for.
    if (m_config.autoAcceptSpan.count() > 0)
        return QStringLiteral("Once its receipt printed, due in %1 min").arg(m_config.autoAcceptSpan.count());
    return QStringLiteral("Once its receipt printed, at the time ordered for");
}

void AlertSettingsController::testSound() {
    AudioService *alert = audio();
    const QString refused = alert->playOnce(QUrl::fromLocalFile(soundFile()), m_config.alertVolume);
    setTestResult(refused.isEmpty() ? QStringLiteral("Playing") : QStringLiteral("Not played: ") + refused);
}

AudioService *AlertSettingsController::audio() {
    if (AudioService *running = m_running ? m_running() : nullptr) {
        // The same running service comes back at each press, and without UniqueConnection one
        // failure would call onTestFailed() once per earlier press.
        connect(running, &AudioService::testFailed, this, &AlertSettingsController::onTestFailed,
                Qt::UniqueConnection);
        return running;
    }
    // Kept for later tests and owned by this controller. Since m_running is asked first every
    // time, a station alert made later takes over.
    if (!m_ownAudio) {
        m_ownAudio = new AudioService(new AudioSinkAlertPlayer, Station::alertSounds(m_config), this);
        connect(m_ownAudio, &AudioService::testFailed, this, &AlertSettingsController::onTestFailed);
    }
    return m_ownAudio;
}

void AlertSettingsController::onTestFailed(const QString &reason) {
    setTestResult(QStringLiteral("Not heard: ") + reason);
}

void AlertSettingsController::setTestResult(const QString &text) {
    if (text == m_testResult)
        return;
    m_testResult = text;
    emit testResultChanged();
}

} // namespace tarvo
