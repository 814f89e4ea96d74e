#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include "services/alert_player.h"

class QAudioDecoder;
class QAudioSink;

namespace tarvo {

class SoundLoop;

/// Plays the alert clip on the default sound output, repeating it without a gap.
///
/// The clip is decoded once, at the first play, and fed round and round to an audio sink; each
/// play() opens a fresh sink. The media player was not used: on GStreamer it played a short clip
/// once and then, reloaded or sought to its start, said "playing" while nothing was heard.
class AudioSinkAlertPlayer : public AlertPlayer {
    Q_OBJECT

public:
    explicit AudioSinkAlertPlayer(QUrl clip, QObject *parent = nullptr);
    ~AudioSinkAlertPlayer() override;

    /// The clip of the installation (or of the build tree).
    [[nodiscard]] static QUrl defaultClip();

    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] qint64 playedMs() const override;
    [[nodiscard]] QString silenceReason() const override;
    void play() override;
    void stop() override;

private:
    void decode();
    void onDecoded();
    void startSink();
    void closeSink();
    void fail(const QString &reason);

    QUrl m_clip;
    QAudioDecoder *m_decoder = nullptr;
    QByteArray m_pcm;
    QAudioFormat m_format;
    QPointer<QAudioSink> m_sink;
    QPointer<SoundLoop> m_loop;
    bool m_wanted = false; ///< play() was asked and no stop() since
};

} // namespace tarvo
