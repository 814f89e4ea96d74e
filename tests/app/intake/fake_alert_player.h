#pragma once

#include <algorithm>

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include "alert/alert_player.h"

namespace tarvo::test {

/// A sound output in real time: once started it takes the clip at the clip's pace, round and round,
/// until stopped; it counts what it was asked to do and records each sound asked for, in turn.
///
/// With `soundsOnce` it behaves as the media player did on a real sound server: the first clip is
/// heard, and then it keeps saying "playing" while it takes nothing more.
class FakeAlertPlayer : public AlertPlayer {
    Q_OBJECT

public:
    static constexpr qint64 clipMs = 600;

    int starts = 0;
    int stops = 0;
    QList<AlertSound> played; ///< what each play() asked for
    bool broken = false;      ///< the clip cannot be played
    QList<QUrl> unusable;     ///< clips that cannot be read
    bool soundsOnce = false;  ///< heard for one clip, then stuck "playing"
    QString silence;          ///< what silenceReason() answers

    /// The sound of the last play(); none before.
    [[nodiscard]] AlertSound last() const { return played.isEmpty() ? AlertSound{} : played.last(); }
    [[nodiscard]] bool isPlaying() const override { return m_playing; }
    [[nodiscard]] qint64 playedMs() const override {
        if (!m_playing)
            return 0;
        return soundsOnce ? std::min(m_since.elapsed(), clipMs) : m_since.elapsed();
    }
    [[nodiscard]] QString silenceReason() const override { return silence; }
    void play(const AlertSound &sound) override {
        ++starts;
        played.append(sound);
        if (unusable.contains(sound.clip)) {
            QTimer::singleShot(0, this,
                               [this] { emit clipUnusable(QStringLiteral("cannot read the clip")); });
            return;
        }
        if (broken) {
            // Like the real player, an unplayable clip is reported on a later turn of the loop.
            QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("no such clip")); });
            return;
        }
        m_playing = true;
        m_since.start();
    }
    void stop() override {
        ++stops;
        m_playing = false;
    }

private:
    bool m_playing = false;
    QElapsedTimer m_since;
};

} // namespace tarvo::test
