/*
 * Keeps an alert ringing and notices when it is not heard. play() starts the player unless the
 * wanted sound is already under way, and a timer runs watch(), which checks that the output keeps
 * taking sound. A stall or failure ends in onFailed(), which notes why but leaves the alert on, so
 * the caller has to repeat play() to try again. A test by playOnce() shares the player, and
 * m_testing steers its failures to testFailed(). Edits of what state() and the notes show go
 * through changeState().
 */
#include "alert/audio_service.h"

#include "reporting/failure_reporter.h"

namespace tarvo {

AudioService::AudioService(AlertPlayer *player, Sounds sounds, Timing timing, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_sounds(std::move(sounds))
    , m_timing(timing) {
    // With no fallback given, it equals the chosen clip, and onClipUnusable() then has nothing to
    // switch to and mutes the alert.
    if (m_sounds.fallback.isEmpty())
        m_sounds.fallback = m_sounds.chosen;
    if (m_sounds.urgent.isEmpty())
        m_sounds.urgent = m_sounds.chosen;
    m_player->setParent(this);
    connect(m_player, &AlertPlayer::failed, this, &AudioService::onFailed);
    connect(m_player, &AlertPlayer::clipUnusable, this, &AudioService::onClipUnusable);
    m_watch.setInterval(m_timing.check);
    connect(&m_watch, &QTimer::timeout, this, &AudioService::watch);
}

AudioService::AudioService(AlertPlayer *player, Sounds sounds, QObject *parent)
    : AudioService(player, std::move(sounds), Timing{}, parent) {}

AudioService::AudioService(AlertPlayer *player, QObject *parent)
    : AudioService(player, Sounds{}, Timing{}, parent) {}

AudioService::State AudioService::state() const {
    // A mute reason outranks ringing and outlives stop(): the state stays Muted until onHeard()
    // clears it.
    if (!m_muteReason.isEmpty())
        return State::Muted;
    return m_isAlerting ? State::Ringing : State::Silent;
}

void AudioService::play(Level level) {
    changeState([this] { m_isAlerting = true; });
    if (!m_player)
        return;
    const AlertSound wanted = soundFor(level);
    // A clip under way is left alone: the watch tells whether it is heard.
    if (m_player->isPlaying()) {
        // The volume is compared too, so a change of level restarts the clip if either differs. A
        // running test always gives way to the alert.
        if (!m_testing && wanted == m_sound)
            return;
        m_player->stop();
    }
    // Cleared before the output is checked, or onFailed() would take the alert's failure for the
    // test's.
    m_testing = false;
    m_sound = wanted;
    if (const QString silence = m_player->silenceReason(); !silence.isEmpty()) {
        onFailed(silence);
        return;
    }
    start();
}

QString AudioService::playOnce(const QUrl &clip, int volume) {
    if (!m_player)
        return QStringLiteral("the alert's sound is shut down");
    if (m_isAlerting)
        return QStringLiteral("the alert rings now: that is its sound");
    if (const QString silence = m_player->silenceReason(); !silence.isEmpty())
        return silence;
    // Set before the player is touched, so that a failure it reports during these calls already
    // counts as the test's.
    m_testing = true;
    if (m_player->isPlaying())
        m_player->stop();
    m_player->play({clip, volume, true});
    return {};
}

AlertSound AudioService::soundFor(Level level) const {
    if (level == Level::Urgent) {
        // The fallback rings for an urgent alert if the urgent clip failed, or if it is the same
        // file as a chosen one that failed. The urgent volume is 100 whatever the settings say.
        const bool standIn = m_urgentUnusable || (m_useFallback && m_sounds.urgent == m_sounds.chosen);
        return {standIn ? m_sounds.fallback : m_sounds.urgent, 100};
    }
    return {m_useFallback ? m_sounds.fallback : m_sounds.chosen, m_sounds.volume};
}

void AudioService::stop() {
    // Nothing rings; the settings page's test, if any, plays on.
    if (!m_isAlerting)
        return;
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
    // Stopped first, so that no later tick reaches for the deleted player.
    m_watch.stop();
    delete m_player;
}

void AudioService::setSounds(Sounds sounds) {
    // An empty fallback or urgent clip keeps the one in use; an empty chosen clip is taken as
    // given.
    if (sounds.fallback.isEmpty())
        sounds.fallback = m_sounds.fallback;
    if (sounds.urgent.isEmpty())
        sounds.urgent = m_sounds.urgent;
    m_sounds = std::move(sounds);
    // New files get a new chance, even if the urgent one is unchanged. A clip already sounding is
    // left alone until the next play() compares it.
    m_urgentUnusable = false;
    if (!m_useFallback)
        return;
    m_useFallback = false;
    FailureReporter::instance().recover(soundFileKey(), QStringLiteral("Alert sound, chosen anew,"));
    changeState([this] { m_soundNote.clear(); });
}

void AudioService::start() {
    // The count and the clock are reset together, and the watch runs before the player starts: if
    // play() fails at once, onFailed() stops the watch, which starting it afterwards would undo.
    m_playedMs = 0;
    m_sinceProgress.start();
    m_watch.start();
    m_player->play(m_sound);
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
    // With a stall of 4000 ms, an output that stops taking sound at 1500 ms is given up at the
    // first tick at least 4000 ms after that last progress.
    if (m_sinceProgress.elapsed() >= m_timing.stall.count()) {
        // It may say "playing", but nothing reaches the output: start afresh at the next poll.
        m_watch.stop();
        // A player still claiming to play would make the next play() return early instead of
        // starting afresh.
        m_player->stop();
        onFailed(QStringLiteral("nothing was heard for %1 s")
                     .arg(static_cast<double>(m_timing.stall.count()) / 1000));
    }
}

void AudioService::onHeard() {
    // Without a mute there is nothing to recover, so ordinary ringing reports nothing.
    if (m_muteReason.isEmpty())
        return;
    FailureReporter::instance().recover(failureKey(), QStringLiteral("Alert sound"));
    changeState([this] { m_muteReason.clear(); });
}

void AudioService::onFailed(const QString &reason) {
    // A failed test leaves the alert's state and the failure log untouched.
    if (m_testing) {
        m_testing = false;
        emit testFailed(reason);
        return;
    }
    m_watch.stop();
    // The alert stays on, so the next poll's play() tries again; the log hears of it once.
    FailureReporter::instance().fail(
        {failureKey(), reason, QStringLiteral("Alert sound muted: ") + reason, QString()});
    changeState([this, &reason] { m_muteReason = reason; });
}

// The chosen file cannot be used: the bundled sound rings in its place, and this is told once.
void AudioService::onClipUnusable(const QString &reason) {
    if (m_testing) {
        m_testing = false;
        emit testFailed(reason);
        return;
    }
    // If the fallback itself is unusable there is no further clip to try, so the alert is muted.
    if (m_sound.clip == m_sounds.fallback || !m_isAlerting) {
        onFailed(reason);
        return;
    }
    // The urgent clip cannot be used: the fallback rings urgently in its place; the chosen one stays.
    if (m_sound.clip != m_sounds.chosen) {
        m_urgentUnusable = true;
        // m_sound now equals what soundFor() gives for this level, so the next play() finds the
        // wanted sound and does not restart it.
        m_sound = {m_sounds.fallback, m_sound.volume};
        start();
        return;
    }
    m_useFallback = true;
    const QString note = QStringLiteral("%1; the bundled sound rings instead").arg(reason);
    FailureReporter::instance().fail(
        {soundFileKey(), reason, QStringLiteral("Chosen alert sound unusable: ") + note, QString()});
    changeState([this, &note] { m_soundNote = note; });
    m_sound = {m_sounds.fallback, m_sound.volume};
    start();
}

void AudioService::changeState(const std::function<void()> &edit) {
    // Compares before and after, so one edit sends at most one signal, and a repeated failure with
    // the same reason sends none.
    const State before = state();
    const QString reasonBefore = m_muteReason;
    const QString noteBefore = m_soundNote;
    edit();
    if (state() != before || m_muteReason != reasonBefore || m_soundNote != noteBefore)
        emit stateChanged();
}

} // namespace tarvo
