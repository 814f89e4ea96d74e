#pragma once

#include <QObject>
#include <QString>

namespace tarvo {

/// The sound output of the alert; a seam so the alert's logic is tested without sound.
///
/// A started clip repeats by itself, without a pause, until stop(). What the player says it does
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
    /// Starts the clip from its beginning, repeating until stop().
    virtual void play() = 0;
    virtual void stop() = 0;

signals:
    /// The clip could not be loaded or played, or the output stopped taking it.
    void failed(const QString &reason);
};

} // namespace tarvo
