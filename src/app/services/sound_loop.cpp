/*
 * Serves a block of sound as a sequential, read-only stream whose position wraps to the start, or
 * which ends there when read once.
 */
#include "services/sound_loop.h"

#include <algorithm>
#include <cstring>

namespace tarvo {

SoundLoop::SoundLoop(QByteArray pcm, bool once, QObject *parent)
    : QIODevice(parent)
    , m_pcm(std::move(pcm))
    , m_once(once) {
    Q_ASSERT(!m_pcm.isEmpty());
}

// There is always more: the output reads what it has room for.
qint64 SoundLoop::bytesAvailable() const {
    if (m_once)
        return (m_ended ? 0 : m_pcm.size() - m_position) + QIODevice::bytesAvailable();
    return m_pcm.size() + QIODevice::bytesAvailable();
}

qint64 SoundLoop::readData(char *data, qint64 maxSize) {
    qint64 done = 0;
    while (done < maxSize && !m_ended) {
        // With 10 bytes, position 8 and maxSize 5, the first pass copies 2 and wraps to 0, the
        // second copies 3; read once, it stops after the 2.
        const qint64 chunk = std::min<qint64>(maxSize - done, m_pcm.size() - m_position);
        std::memcpy(data + done, m_pcm.constData() + m_position, static_cast<size_t>(chunk));
        done += chunk;
        m_position = (m_position + chunk) % m_pcm.size();
        m_ended = m_once && m_position == 0;
    }
    return done;
}

qint64 SoundLoop::writeData(const char *, qint64) {
    return -1;
}

} // namespace tarvo
