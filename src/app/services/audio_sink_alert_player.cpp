#include "services/audio_sink_alert_player.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QFileInfo>
#include <QMediaDevices>

#include "config/install_layout.h"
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

AudioSinkAlertPlayer::AudioSinkAlertPlayer(QUrl clip, QObject *parent)
    : AlertPlayer(parent)
    , m_clip(std::move(clip)) {}

AudioSinkAlertPlayer::~AudioSinkAlertPlayer() {
    closeSink();
}

QUrl AudioSinkAlertPlayer::defaultClip() {
    return QUrl::fromLocalFile(InstallLayout::alertClip());
}

bool AudioSinkAlertPlayer::isPlaying() const {
    return m_sink && m_sink->state() == QAudio::ActiveState;
}

qint64 AudioSinkAlertPlayer::playedMs() const {
    return m_sink ? m_sink->processedUSecs() / 1000 : 0;
}

QString AudioSinkAlertPlayer::silenceReason() const {
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("no sound output");
    return {};
}

void AudioSinkAlertPlayer::play() {
    m_wanted = true;
    if (m_clip.isLocalFile() && !QFileInfo::exists(m_clip.toLocalFile())) {
        fail(QStringLiteral("alert sound not found: ") + m_clip.toLocalFile());
        return;
    }
    if (m_pcm.isEmpty())
        decode();
    else
        startSink();
}

void AudioSinkAlertPlayer::stop() {
    m_wanted = false;
    closeSink();
}

// The decoder and its pipeline cost start-up time and memory; a station that never alerts, or has
// no sound output, never needs them.
void AudioSinkAlertPlayer::decode() {
    if (m_decoder)
        return; // under way: its end starts the sink
    m_decoder = new QAudioDecoder(this);
    connect(m_decoder, &QAudioDecoder::bufferReady, this, [this] {
        const QAudioBuffer buffer = m_decoder->read();
        m_format = buffer.format();
        m_pcm.append(buffer.constData<char>(), buffer.byteCount());
    });
    connect(m_decoder, &QAudioDecoder::finished, this, &AudioSinkAlertPlayer::onDecoded);
    connect(m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [this] {
        const QString reason = QStringLiteral("alert sound cannot be read: %1 (%2)")
                                   .arg(m_clip.toLocalFile(), m_decoder->errorString());
        m_decoder->deleteLater();
        m_decoder = nullptr;
        m_pcm.clear();
        fail(reason);
    });
    m_decoder->setSource(m_clip);
    m_decoder->start();
}

void AudioSinkAlertPlayer::onDecoded() {
    m_decoder->deleteLater();
    m_decoder = nullptr;
    if (m_pcm.isEmpty() || !m_format.isValid()) {
        fail(QStringLiteral("alert sound holds no sound: ") + m_clip.toLocalFile());
        return;
    }
    if (m_wanted)
        startSink();
}

void AudioSinkAlertPlayer::startSink() {
    closeSink();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        fail(QStringLiteral("no sound output"));
        return;
    }
    m_sink = new QAudioSink(output, m_format, this);
    m_loop = new SoundLoop(m_pcm, m_sink);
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

} // namespace tarvo
