#pragma once

#include "alert/alert_player.h"

namespace tarvo::bench {

/// An alert that makes no sound and says it plays: the benches need the road, not the speaker.
class SilentAlertPlayer : public AlertPlayer {
public:
    [[nodiscard]] bool isPlaying() const override { return m_playing; }
    [[nodiscard]] qint64 playedMs() const override { return m_playing ? 1000 : 0; }
    void play(const AlertSound &) override { m_playing = true; }
    void stop() override { m_playing = false; }

private:
    bool m_playing = false;
};

} // namespace tarvo::bench
