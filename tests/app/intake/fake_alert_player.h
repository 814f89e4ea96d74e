#pragma once

#include <QTimer>

#include "services/alert_player.h"

namespace tarvo::test {

/// A player whose clip "ends" when the test says so, and which counts what it was asked to do.
class FakeAlertPlayer : public AlertPlayer {
    Q_OBJECT

public:
    int starts = 0;
    int stops = 0;
    bool broken = false;
    QString silence; ///< what silenceReason() answers

    [[nodiscard]] bool isPlaying() const override { return m_playing; }
    [[nodiscard]] QString silenceReason() const override { return silence; }
    void play() override {
        ++starts;
        if (broken) {
            // Like the real player, an unplayable clip is reported on a later turn of the loop.
            QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("no such clip")); });
            return;
        }
        m_playing = true;
    }
    void stop() override {
        ++stops;
        m_playing = false;
    }
    void finishClip() {
        m_playing = false;
        emit finished();
    }

private:
    bool m_playing = false;
};

} // namespace tarvo::test
