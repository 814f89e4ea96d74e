#include "services/audio_service.h"

#include "reporting/failure_reporter.h"

namespace tarvo {

AudioService::AudioService(AlertPlayer *player, Timing timing, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_timing(timing) {
    m_player->setParent(this);
    connect(m_player, &AlertPlayer::failed, this, &AudioService::onFailed);
    m_watch.setInterval(m_timing.check);
    connect(&m_watch, &QTimer::timeout, this, &AudioService::watch);
}

AudioService::AudioService(AlertPlayer *player, QObject *parent)
    : AudioService(player, Timing{}, parent) {}

AudioService::State AudioService::state() const {
    if (!m_muteReason.isEmpty())
        return State::Muted;
    return m_isAlerting ? State::Ringing : State::Silent;
}

void AudioService::play() {
    changeState([this] { m_isAlerting = true; });
    // A clip under way is left alone: the watch tells whether it is heard.
    if (!m_player || m_player->isPlaying())
        return;
    if (const QString silence = m_player->silenceReason(); !silence.isEmpty()) {
        onFailed(silence);
        return;
    }
    start();
}

void AudioService::stop() {
    m_watch.stop();
    if (m_player)
        m_player->stop();
    changeState([this] { m_isAlerting = false; });
}

void AudioService::checkOutput() {
    if (!m_player)
        return;
    if (const QString silence = m_player->silenceReason(); !silence.isEmpty())
        onFailed(silence);
}

void AudioService::dispose() {
    m_watch.stop();
    delete m_player;
}

void AudioService::start() {
    m_playedMs = 0;
    m_sinceProgress.start();
    m_watch.start();
    m_player->play();
}

void AudioService::watch() {
    if (!m_isAlerting || !m_player) {
        m_watch.stop();
        return;
    }
    const qint64 played = m_player->playedMs();
    if (m_player->isPlaying() && played > m_playedMs) {
        m_playedMs = played;
        m_sinceProgress.start();
        // One clip heard after each start is no alert: it is fine again once it outlasts a stall.
        if (played >= m_timing.stall.count())
            onHeard();
        return;
    }
    if (m_sinceProgress.elapsed() >= m_timing.stall.count()) {
        // It may say "playing", but nothing reaches the output: start afresh at the next poll.
        m_watch.stop();
        m_player->stop();
        onFailed(QStringLiteral("nothing was heard for %1 s")
                     .arg(static_cast<double>(m_timing.stall.count()) / 1000));
    }
}

void AudioService::onHeard() {
    if (m_muteReason.isEmpty())
        return;
    FailureReporter::instance().recover(failureKey(), QStringLiteral("Alert sound"));
    changeState([this] { m_muteReason.clear(); });
}

void AudioService::onFailed(const QString &reason) {
    m_watch.stop();
    // The alert stays on, so the next poll's play() tries again; the log hears of it once.
    FailureReporter::instance().fail(
        {failureKey(), reason, QStringLiteral("Alert sound muted: ") + reason, QString()});
    changeState([this, &reason] { m_muteReason = reason; });
}

void AudioService::changeState(const std::function<void()> &edit) {
    const State before = state();
    const QString reasonBefore = m_muteReason;
    edit();
    if (state() != before || m_muteReason != reasonBefore)
        emit stateChanged();
}

} // namespace tarvo
