/*
 * Plays alert clips by decoding each one whole to PCM and feeding it to an audio sink through a
 * SoundLoop. play() records the wanted sound, then starts a sink at once from m_decoded or lets
 * decode() fill m_read first; onDecoded() files the result under its URL and starts the sink if
 * that clip is still wanted.
 */
#include "services/audio_sink_alert_player.h"

#include <utility>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QFileInfo>
#include <QMediaDevices>

#include "services/sound_loop.h"

namespace tarvo {
namespace {

QString outputFault(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the sound output could not be opened");
    case QAudio::UnderrunError:
        return QStringLiteral("the sound output ran dry");
    case QAudio::IOError:
    case QAudio::FatalError:
    case QAudio::NoError:
        break;
    }
    return QStringLiteral("the sound output failed");
}

} // namespace

AudioSinkAlertPlayer::AudioSinkAlertPlayer(QObject *parent)
    : AlertPlayer(parent) {}

AudioSinkAlertPlayer::~AudioSinkAlertPlayer() {
    closeSink();
}

bool AudioSinkAlertPlayer::isPlaying() const {
    return m_sink && m_sink->state() == QAudio::ActiveState;
}

qint64 AudioSinkAlertPlayer::playedMs() const {
    // Counts from the present sink's start, so a new sink begins at 0 again, and it is 0 while
    // there is no sink, as during a first decoding; 2500000 µs gives 2500.
    return m_sink ? m_sink->processedUSecs() / 1000 : 0;
}

QString AudioSinkAlertPlayer::silenceReason() const {
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("no sound output");
    return {};
}

void AudioSinkAlertPlayer::play(const AlertSound &sound) {
    m_wanted = true;
    m_sound = sound;
    const QUrl &clip = sound.clip;
    // Checked even for a clip already in m_decoded, so a file removed since then is refused.
    if (clip.isLocalFile() && !QFileInfo::exists(clip.toLocalFile())) {
        refuseClip(QStringLiteral("alert sound not found: ") + clip.toLocalFile());
        return;
    }
    if (m_decoded.contains(clip))
        startSink();
    else
        decode();
}

void AudioSinkAlertPlayer::stop() {
    // A decode under way is not cancelled: clearing m_wanted keeps onDecoded() from starting a
    // sink, while the PCM is still kept for the next play().
    m_wanted = false;
    closeSink();
}

// The decoder and its pipeline cost start-up time and memory; a station that never alerts, or has
// no sound output, never needs them.
void AudioSinkAlertPlayer::decode() {
    if (m_decoder) {
        if (m_decoding == m_sound.clip)
            return; // under way: its end starts the sink
        // Another clip is wanted now: the one under way is not needed any more.
        m_decoder->disconnect(this);
        // Its handlers read through m_decoder, which soon points to the new decoder, so they had
        // to be cut off first.
        m_decoder->deleteLater();
    }
    m_decoding = m_sound.clip;
    m_read = {};
    m_decoder = new QAudioDecoder(this);
    connect(m_decoder, &QAudioDecoder::bufferReady, this, [this] {
        const QAudioBuffer buffer = m_decoder->read();
        m_read.format = buffer.format();
        m_read.pcm.append(buffer.constData<char>(), buffer.byteCount());
    });
    connect(m_decoder, &QAudioDecoder::finished, this, &AudioSinkAlertPlayer::onDecoded);
    connect(m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [this] {
        const QString reason = QStringLiteral("alert sound cannot be read: %1 (%2)")
                                   .arg(m_decoding.toLocalFile(), m_decoder->errorString());
        // Let go before refuseClip(): AudioService may answer that signal by calling play() with
        // the fallback at once, and the decoder made there must not be overwritten here.
        m_decoder->deleteLater();
        m_decoder = nullptr;
        m_read = {};
        refuseClip(reason);
    });
    m_decoder->setSource(m_decoding);
    m_decoder->start();
}

void AudioSinkAlertPlayer::onDecoded() {
    m_decoder->deleteLater();
    m_decoder = nullptr;
    if (m_read.pcm.isEmpty() || !m_read.format.isValid()) {
        refuseClip(QStringLiteral("alert sound holds no sound: ") + m_decoding.toLocalFile());
        return;
    }
    m_decoded.insert(m_decoding, std::exchange(m_read, {}));
    if (m_wanted && m_sound.clip == m_decoding)
        startSink();
}

void AudioSinkAlertPlayer::startSink() {
    closeSink();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        fail(QStringLiteral("no sound output"));
        return;
    }
    // The clip must be decoded by now; for a missing one, operator[] would add an empty entry.
    const Decoded &decoded = m_decoded[m_sound.clip];
    m_sink = new QAudioSink(output, decoded.format, this);
    // The setting is the loudness a listener hears; the sink takes a linear factor.
    m_sink->setVolume(QAudio::convertVolume(m_sound.volume / 100.0, QAudio::LogarithmicVolumeScale,
                                            QAudio::LinearVolumeScale));
    m_loop = new SoundLoop(decoded.pcm, m_sound.once, m_sink);
    m_loop->open(QIODevice::ReadOnly);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            fail(outputFault(m_sink->error()));
    });
    m_sink->start(m_loop);
}

void AudioSinkAlertPlayer::closeSink() {
    if (!m_sink)
        return;
    QAudioSink *sink = m_sink;
    // Cleared and disconnected before stop(), so the state change that stop() brings cannot reach
    // the handler in startSink().
    m_sink = nullptr;
    sink->disconnect(this);
    sink->stop();
    // Its state notices may still be on their way: it goes once they are delivered.
    sink->deleteLater();
}

void AudioSinkAlertPlayer::fail(const QString &reason) {
    closeSink();
    emit failed(reason);
}

void AudioSinkAlertPlayer::refuseClip(const QString &reason) {
    // Closed before the signal: a listener may start the fallback from within it, and closing
    // afterwards would cut that new sink off.
    closeSink();
    emit clipUnusable(reason);
}

} // namespace tarvo
