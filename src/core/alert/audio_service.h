#pragma once

#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "alert/alert_player.h"

namespace tarvo {

/// The new-order alert: the chosen clip repeats, without a pause, at the chosen volume from play()
/// until stop(); an urgent alert rings the urgent clip at full volume instead.
///
/// A chosen clip that cannot be used (missing, unreadable) is told once, under soundFileKey(), and
/// the bundled fallback rings in its place from then on.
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

    /// How loud the alert rings.
    enum class Level {
        Normal, ///< the chosen sound at the chosen volume
        Urgent, ///< an order waited too long: the urgent sound at full volume
    };

    /// The alert's sounds. Left empty, each is the chosen one.
    struct Sounds {
        QUrl chosen;
        int volume = 100; ///< percent
        QUrl fallback;    ///< rings when the chosen clip cannot be used
        QUrl urgent;      ///< rings at Level::Urgent, at full volume
    };

    struct Timing {
        /// How often the output's progress is read while the alert is on.
        std::chrono::milliseconds check{500};
        /// An output that takes nothing this long while the alert is on is not heard.
        std::chrono::milliseconds stall{3000};
    };

    [[nodiscard]] static QString failureKey() { return QStringLiteral("alert"); }
    [[nodiscard]] static QString soundFileKey() { return QStringLiteral("alert-sound-file"); }

    /// Takes ownership of the player.
    explicit AudioService(AlertPlayer *player, Sounds sounds, Timing timing, QObject *parent = nullptr);
    AudioService(AlertPlayer *player, Sounds sounds, QObject *parent = nullptr);
    /// Rings whatever the player plays for an empty clip, at full volume.
    explicit AudioService(AlertPlayer *player, QObject *parent = nullptr);

    /// Turns the alert on; starts the clip unless the output is taking it already at that level.
    void play(Level level = Level::Normal);
    /// Plays `clip` once at `volume` percent, as the settings page's test; nothing while the alert
    /// is on, which rings already. Says why it could not (the alert is on); empty when it plays.
    QString playOnce(const QUrl &clip, int volume);
    /// Stops the clip at once and turns the alert off.
    void stop();
    /// Tells at once (before any order) when the alert could not be heard.
    void checkOutput();
    /// Releases the player; no further notices arrive.
    void dispose();
    /// Takes newly chosen sounds (a fallback or urgent clip left empty keeps the one before): a chosen
    /// clip that could not be used is tried afresh, and the next play() rings the new one.
    void setSounds(Sounds sounds);

    [[nodiscard]] bool isAlerting() const { return m_isAlerting; }
    [[nodiscard]] State state() const;
    [[nodiscard]] QString muteReason() const { return m_muteReason; }
    /// Why the chosen sound is not the one that rings; empty while it is.
    [[nodiscard]] QString soundNote() const { return m_soundNote; }
    [[nodiscard]] const Sounds &sounds() const { return m_sounds; }

signals:
    /// state(), muteReason() or soundNote() changed.
    void stateChanged();
    /// The test of playOnce() could not be heard, and why.
    void testFailed(const QString &reason);

private:
    void start();
    void watch();
    void onHeard();
    void onFailed(const QString &reason);
    void onClipUnusable(const QString &reason);
    [[nodiscard]] AlertSound soundFor(Level level) const;
    void changeState(const std::function<void()> &edit);

    QPointer<AlertPlayer> m_player;
    Sounds m_sounds;
    Timing m_timing;
    AlertSound m_sound;            ///< what the player was asked for last
    bool m_testing = false;        ///< the player plays the settings page's test
    bool m_useFallback = false;    ///< the chosen clip could not be used
    bool m_urgentUnusable = false; ///< nor the urgent one
    QString m_soundNote;
    QTimer m_watch;
    QElapsedTimer m_sinceProgress; ///< since the output last took sound, or since the start
    qint64 m_playedMs = 0;         ///< the output's progress at the last look
    bool m_isAlerting = false;
    QString m_muteReason;
};

} // namespace tarvo
