#include "services/media_alert_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>

#include "config/install_layout.h"

namespace tarvo {

MediaAlertPlayer::MediaAlertPlayer(QUrl clip, QObject *parent)
    : AlertPlayer(parent)
    , m_clip(std::move(clip)) {}

// The player and its pipeline cost start-up time and memory; a station that never alerts, or has
// no sound output, never needs them.
QMediaPlayer &MediaAlertPlayer::player() {
    if (m_player)
        return *m_player;
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit finished();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &reason) { emit failed(reason); });
    return *m_player;
}

QUrl MediaAlertPlayer::defaultClip() {
    return QUrl::fromLocalFile(InstallLayout::alertClip());
}

bool MediaAlertPlayer::isPlaying() const {
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

QString MediaAlertPlayer::silenceReason() const {
    // GStreamer plays to the end without a device and reports nothing: ask first.
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("no sound output");
    return {};
}

void MediaAlertPlayer::play() {
    if (m_clip.isLocalFile() && !QFileInfo::exists(m_clip.toLocalFile())) {
        emit failed(QStringLiteral("alert sound not found: ") + m_clip.toLocalFile());
        return;
    }
    // Setting the source again reloads the clip, so each repetition starts from its beginning.
    player().setSource(m_clip);
    player().play();
}

void MediaAlertPlayer::stop() {
    if (m_player)
        m_player->stop();
}

} // namespace tarvo
