#include "services/audio_service.h"

#include <QDebug>

#include "services/log_service.h"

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
    m_player->play();
}

void AudioService::stop() {
    if (m_player)
        m_player->stop();
    m_isAlerting = false;
}

void AudioService::dispose() {
    delete m_player;
}

void AudioService::onFinished() {
    if (m_isAlerting)
        play();
}

void AudioService::onFailed(const QString &reason) {
    // The alert stays on, so the next poll's play() tries again.
    LogService::save(reason);
    qWarning().noquote() << "alert sound:" << reason;
}

} // namespace tarvo
