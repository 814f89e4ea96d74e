#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "alert/audio_service.h"
#include "config/station_config.h"

namespace tarvo {

class DialogService;
class OrderFlow;

/// The alert settings panel's state: the alert's sound, volume and escalation as the installation
/// settings file holds them, changed on the panel and written back into that file by Save, where
/// they take effect at once and a restart reads them; "Test sound" plays the sound on the panel
/// once at its volume. Hands-free accepting is shown, and changed in the file only.
class AlertSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "Chime", "Bell", "Beeper" and "Sound file", in the order of soundChoice.
    Q_PROPERTY(QStringList soundChoices READ soundChoices CONSTANT)
    Q_PROPERTY(int soundChoice READ soundChoice WRITE setSoundChoice NOTIFY changed)
    /// The path of the owner's sound file, used when soundChoice is the last.
    Q_PROPERTY(QString soundFile READ soundFile WRITE setSoundFile NOTIFY changed)
    /// In percent; Save takes 1 to 100.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY changed)
    /// An order waiting this long raises the alert; 0 never. Save takes 0 to maxEscalateMinutes.
    Q_PROPERTY(
        int escalateAfterMinutes READ escalateAfterMinutes WRITE setEscalateAfterMinutes NOTIFY changed)
    Q_PROPERTY(int maxEscalateMinutes READ maxEscalateMinutes CONSTANT)
    Q_PROPERTY(QString autoAccept READ autoAccept NOTIFY saved)
    /// The file Save writes.
    Q_PROPERTY(QString settingsFile READ settingsFile CONSTANT)
    /// Why the last Save wrote nothing; empty after one that wrote.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saved)
    /// What the last "Test sound" did: playing, or why it could not.
    Q_PROPERTY(QString testResult READ testResult NOTIFY testResultChanged)

public:
    /// The alert and its orders in the running station; null before the orders page made them.
    using Running = std::function<OrderFlow *()>;

    struct Services {
        StationConfig config; ///< what the panel opens on
        QString settingsFile; ///< where Save writes
        Running running;      ///< what a save changes at once
        DialogService *dialogs = nullptr;
    };

    explicit AlertSettingsController(QObject *parent = nullptr);
    AlertSettingsController(Services services, QObject *parent = nullptr);

    [[nodiscard]] static QStringList soundChoices();
    [[nodiscard]] int soundChoice() const { return m_soundChoice; }
    [[nodiscard]] QString soundFile() const { return m_soundFile; }
    [[nodiscard]] int volume() const { return m_volume; }
    [[nodiscard]] int escalateAfterMinutes() const { return m_escalateMinutes; }
    [[nodiscard]] static int maxEscalateMinutes() { return 24 * 60; }
    [[nodiscard]] QString autoAccept() const;
    [[nodiscard]] QString settingsFile() const { return m_services.settingsFile; }
    [[nodiscard]] QString saveError() const { return m_saveError; }
    [[nodiscard]] QString testResult() const { return m_testResult; }

    void setSoundChoice(int choice);
    void setSoundFile(const QString &path);
    void setVolume(int percent);
    void setEscalateAfterMinutes(int minutes);

    /// Writes the choices into the settings file and hands them to the running alert. A sound file
    /// that cannot be read, a volume or wait out of range, or a file that cannot be written writes
    /// nothing, says why in saveError() and keeps the choices on the panel.
    Q_INVOKABLE void save();
    /// Plays the sound on the panel once at the volume on the panel, saved or not, through the
    /// alert's own output.
    Q_INVOKABLE void testSound();

signals:
    void changed();
    void saved();
    void testResultChanged();

private:
    /// The [alert] sound value of the choices, or why they cannot be saved.
    [[nodiscard]] QString soundSetting(QString *problem) const;
    [[nodiscard]] QString problemWithChoices() const;
    void showConfig(const StationConfig &config);
    void applyToRunning(const StationConfig &read);
    void setSaveError(const QString &text);
    AudioService *audio();
    void onTestFailed(const QString &reason);
    void setTestResult(const QString &text);

    Services m_services;
    int m_soundChoice = 0;
    QString m_soundFile;
    int m_volume = 0;
    int m_escalateMinutes = 0;
    QString m_saveError;
    /// Made for the test when the station's alert is not running yet.
    QPointer<AudioService> m_ownAudio;
    QString m_testResult;
};

} // namespace tarvo
