#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "config/station_config.h"
#include "services/audio_service.h"

namespace tarvo {

/// The alert settings panel's state: what the installation settings choose for the alert and
/// hands-free accepting, and "Test sound", which plays the alert's sound once at its volume.
class AlertSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "chime", "bell", "beeper" or the chosen file's path.
    Q_PROPERTY(QString sound READ sound CONSTANT)
    Q_PROPERTY(QString soundFile READ soundFile CONSTANT)
    Q_PROPERTY(int volume READ volume CONSTANT)
    Q_PROPERTY(QString escalation READ escalation CONSTANT)
    Q_PROPERTY(QString autoAccept READ autoAccept CONSTANT)
    /// Where the settings are changed; empty when there is no settings file.
    Q_PROPERTY(QString settingsFile READ settingsFile CONSTANT)
    /// What the last "Test sound" did: playing, or why it could not.
    Q_PROPERTY(QString testResult READ testResult NOTIFY testResultChanged)

public:
    /// The alert of the running station; null before the orders page made it.
    using RunningAlert = std::function<AudioService *()>;

    explicit AlertSettingsController(QObject *parent = nullptr);
    AlertSettingsController(StationConfig config, RunningAlert running, QObject *parent = nullptr);

    [[nodiscard]] QString sound() const { return m_config.alertSound; }
    [[nodiscard]] QString soundFile() const;
    [[nodiscard]] int volume() const { return m_config.alertVolume; }
    [[nodiscard]] QString escalation() const;
    [[nodiscard]] QString autoAccept() const;
    [[nodiscard]] QString settingsFile() const { return m_settingsFile; }
    [[nodiscard]] QString testResult() const { return m_testResult; }

    /// Plays the alert's sound once at its volume through the alert's own output.
    Q_INVOKABLE void testSound();

signals:
    void testResultChanged();

private:
    AudioService *audio();
    void onTestFailed(const QString &reason);
    void setTestResult(const QString &text);

    StationConfig m_config;
    RunningAlert m_running;
    QString m_settingsFile;
    /// Made for the test when the station's alert is not running yet.
    QPointer<AudioService> m_ownAudio;
    QString m_testResult;
};

} // namespace tarvo
