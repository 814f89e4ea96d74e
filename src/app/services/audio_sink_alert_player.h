#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QUrl>

#include "alert/alert_player.h"

class QAudioDecoder;
class QAudioSink;

namespace tarvo {

class SoundLoop;

/// Plays an alert clip on the default sound output, repeating it without a gap.
///
/// Each clip is decoded once, at its first play, and fed round and round to an audio sink; each
/// play() opens a fresh sink at the volume asked. The media player was not used: on GStreamer it played a
/// short clip once and then, reloaded or sought to its start, said "playing" while nothing was heard.
class AudioSinkAlertPlayer : public AlertPlayer {
    Q_OBJECT

public:
    explicit AudioSinkAlertPlayer(QObject *parent = nullptr);
    ~AudioSinkAlertPlayer() override;

    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] qint64 playedMs() const override;
    [[nodiscard]] QString silenceReason() const override;
    void play(const AlertSound &sound) override;
    void stop() override;

private:
    void decode();
    void onDecoded();
    void startSink();
    void closeSink();
    void fail(const QString &reason);
    void refuseClip(const QString &reason);

    struct Decoded {
        QByteArray pcm;
        QAudioFormat format;
    };

    QAudioDecoder *m_decoder = nullptr;
    QUrl m_decoding;                ///< the clip m_decoder reads
    Decoded m_read;                 ///< what m_decoder has read so far
    QHash<QUrl, Decoded> m_decoded; ///< each clip played so far
    AlertSound m_sound;             ///< the sound asked for last
    QPointer<QAudioSink> m_sink;
    QPointer<SoundLoop> m_loop;
    bool m_wanted = false; ///< play() was asked and no stop() since
};

} // namespace tarvo
