#pragma once

#include <QUrl>

#include "services/alert_player.h"

class QMediaPlayer;

namespace tarvo {

/// Plays the alert clip through Qt Multimedia (GStreamer). Without an audio device it plays silently.
/// The media player is made at the first play.
class MediaAlertPlayer : public AlertPlayer {
    Q_OBJECT

public:
    explicit MediaAlertPlayer(QUrl clip, QObject *parent = nullptr);

    /// The clip of the installation (or of the build tree).
    [[nodiscard]] static QUrl defaultClip();

    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] QString silenceReason() const override;
    void play() override;
    void stop() override;

private:
    QMediaPlayer &player();

    QUrl m_clip;
    QMediaPlayer *m_player = nullptr;
};

} // namespace tarvo
