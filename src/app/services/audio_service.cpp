#include "services/audio_service.h"

#include "reporting/failure_reporter.h"

namespace tarvo {

AudioService::AudioService(AlertPlayer *player, QObject *parent)
    : QObject(parent)
    , m_player(player) {
    m_player->setParent(this);
    connect(m_player, &AlertPlayer::finished, this, &AudioService::onFinished);
    connect(m_player, &AlertPlayer::failed, this, &AudioService::onFailed);
}

void AudioService::play() {
    m_isAlerting = true;
    if (!m_player || m_player->isPlaying())
        return;
    if (const QString silence = m_player->silenceReason(); !silence.isEmpty()) {
        onFailed(silence);
        return;
    }
    m_player->play();
}

void AudioService::stop() {
    if (m_player)
        m_player->stop();
    m_isAlerting = false;
}

void AudioService::checkOutput() {
    if (!m_player)
        return;
    if (const QString silence = m_player->silenceReason(); !silence.isEmpty())
        onFailed(silence);
}

void AudioService::dispose() {
    delete m_player;
}

void AudioService::onFinished() {
    FailureReporter::instance().recover(failureKey(), QStringLiteral("Alert sound"));
    if (m_isAlerting)
        play();
}

void AudioService::onFailed(const QString &reason) {
    // The alert stays on, so the next poll's play() tries again; the log hears of it once.
    FailureReporter::instance().fail(
        {failureKey(), reason, QStringLiteral("Alert sound muted: ") + reason, QString()});
}

} // namespace tarvo
