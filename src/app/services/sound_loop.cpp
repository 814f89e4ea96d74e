#include "services/sound_loop.h"

#include <algorithm>
#include <cstring>

namespace tarvo {

SoundLoop::SoundLoop(QByteArray pcm, QObject *parent)
    : QIODevice(parent)
    , m_pcm(std::move(pcm)) {
    Q_ASSERT(!m_pcm.isEmpty());
}

// There is always more: the output reads what it has room for.
qint64 SoundLoop::bytesAvailable() const {
    return m_pcm.size() + QIODevice::bytesAvailable();
}

qint64 SoundLoop::readData(char *data, qint64 maxSize) {
    qint64 done = 0;
    while (done < maxSize) {
        const qint64 chunk = std::min<qint64>(maxSize - done, m_pcm.size() - m_position);
        std::memcpy(data + done, m_pcm.constData() + m_position, static_cast<size_t>(chunk));
        done += chunk;
        m_position = (m_position + chunk) % m_pcm.size();
    }
    return done;
}

qint64 SoundLoop::writeData(const char *, qint64) {
    return -1;
}

} // namespace tarvo
