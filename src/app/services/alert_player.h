#pragma once

#include <QObject>
#include <QString>

namespace tarvo {

/// The one audio clip the station plays; a seam so the alert's repeat logic is tested without sound.
class AlertPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isPlaying() const = 0;
    /// Why the clip could not be heard now (no sound output); empty when it could.
    [[nodiscard]] virtual QString silenceReason() const { return {}; }
    /// Loads the clip and starts it from its beginning.
    virtual void play() = 0;
    virtual void stop() = 0;

signals:
    /// The clip played to its end.
    void finished();
    /// The clip could not be loaded or played.
    void failed(const QString &reason);
};

} // namespace tarvo
