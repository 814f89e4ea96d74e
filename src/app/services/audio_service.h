#pragma once

#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "services/alert_player.h"

namespace tarvo {

/// The new-order alert: the clip repeats, without a pause, from play() until stop().
///
/// Whether the alert is heard is read from the sound output's own progress, never assumed: a
/// player that says it plays while its output takes nothing is stopped and told as muted, and the
/// next play() (the next poll that lists an order still to be taken in) starts it afresh. An alert
/// that cannot be heard is told once through the failure reporter under failureKey(), and its end
/// once sound is heard again.
class AudioService : public QObject {
    Q_OBJECT

public:
    enum class State {
        Silent,  ///< off
        Ringing, ///< on, and sounding as far as the output tells
        Muted,   ///< cannot be heard; muteReason() says why
    };

    struct Timing {
        /// How often the output's progress is read while the alert is on.
        std::chrono::milliseconds check{500};
        /// An output that takes nothing this long while the alert is on is not heard.
        std::chrono::milliseconds stall{3000};
    };

    [[nodiscard]] static QString failureKey() { return QStringLiteral("alert"); }

    /// Takes ownership of the player.
    explicit AudioService(AlertPlayer *player, Timing timing, QObject *parent = nullptr);
    explicit AudioService(AlertPlayer *player, QObject *parent = nullptr);

    /// Turns the alert on; starts the clip unless the output is taking it already.
    void play();
    /// Stops the clip at once and turns the alert off.
    void stop();
    /// Tells at once (before any order) when the alert could not be heard.
    void checkOutput();
    /// Releases the player; no further notices arrive.
    void dispose();

    [[nodiscard]] bool isAlerting() const { return m_isAlerting; }
    [[nodiscard]] State state() const;
    [[nodiscard]] QString muteReason() const { return m_muteReason; }

signals:
    /// state() or muteReason() changed.
    void stateChanged();

private:
    void start();
    void watch();
    void onHeard();
    void onFailed(const QString &reason);
    void changeState(const std::function<void()> &edit);

    QPointer<AlertPlayer> m_player;
    Timing m_timing;
    QTimer m_watch;
    QElapsedTimer m_sinceProgress; ///< since the output last took sound, or since the start
    qint64 m_playedMs = 0;         ///< the output's progress at the last look
    bool m_isAlerting = false;
    QString m_muteReason;
};

} // namespace tarvo
