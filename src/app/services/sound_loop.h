#pragma once

#include <QByteArray>
#include <QIODevice>

namespace tarvo {

/// Decoded sound read round and round: the alert's clip as an endless stream, so the sound output
/// repeats it without a gap and without being asked again; or read once to its end.
class SoundLoop : public QIODevice {
    Q_OBJECT

public:
    /// `pcm` holds whole frames of the output's format; it must not be empty.
    explicit SoundLoop(QByteArray pcm, bool once = false, QObject *parent = nullptr);

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_pcm;
    qsizetype m_position = 0;
    bool m_once = false;
    bool m_ended = false; ///< read once to its end
};

} // namespace tarvo
