#pragma once

#include <QObject>
#include <QPointer>

#include "services/alert_player.h"

namespace tarvo {

/// The new-order alert: the clip repeats, without a pause, from play() until stop().
///
/// An alert that cannot be heard (no sound output, a missing or unplayable clip) is told once
/// through the failure reporter under failureKey(), and its end once the clip plays again.
class AudioService : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static QString failureKey() { return QStringLiteral("alert"); }

    /// Takes ownership of the player.
    explicit AudioService(AlertPlayer *player, QObject *parent = nullptr);

    /// Turns the alert on; starts the clip unless it is playing already.
    void play();
    /// Stops the clip at once and turns the alert off.
    void stop();
    /// Tells at once (before any order) when the alert could not be heard.
    void checkOutput();
    /// Releases the player; no further notices arrive.
    void dispose();

    [[nodiscard]] bool isAlerting() const { return m_isAlerting; }

private:
    void onFinished();
    void onFailed(const QString &reason);

    QPointer<AlertPlayer> m_player;
    bool m_isAlerting = false;
};

} // namespace tarvo
