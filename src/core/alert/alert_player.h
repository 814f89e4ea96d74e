#pragma once

#include <QObject>
#include <QString>

#include "alert/alert_sound.h"

namespace tarvo {

/// The sound output of the alert; a seam so the alert's logic is tested without sound.
///
/// A started clip repeats by itself, without a pause, until stop() (or plays to its end once, when
/// asked so), at the volume asked. What the player says it does
/// comes from the sound output's own reports, so a caller can tell a clip that sounds from one
/// that only claims to.
class AlertPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The output is taking the clip now.
    [[nodiscard]] virtual bool isPlaying() const = 0;
    /// How much sound the output has taken since the last play(), in milliseconds, as it reports.
    [[nodiscard]] virtual qint64 playedMs() const = 0;
    /// Why the clip could not be heard now (no sound output); empty when it could.
    [[nodiscard]] virtual QString silenceReason() const { return {}; }
    /// Starts the sound's clip from its beginning, repeating until stop() unless `sound.once`.
    virtual void play(const AlertSound &sound) = 0;
    virtual void stop() = 0;

signals:
    /// The clip could not be loaded or played, or the output stopped taking it.
    void failed(const QString &reason);
    /// The clip itself cannot be used (missing, unreadable, no sound in it); nothing else is wrong.
    void clipUnusable(const QString &reason);
};

} // namespace tarvo
