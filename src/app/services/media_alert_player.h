#pragma once

#include <QUrl>

#include "services/alert_player.h"

class QAudioOutput;
class QMediaPlayer;

namespace tarvo {

/// Plays the alert clip through Qt Multimedia (GStreamer). Without an audio device it plays silently.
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
    QUrl m_clip;
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
};

} // namespace tarvo
