/*
 * Holds the alert choices of the settings page and carries them to the settings file and to the
 * alert that is already running. showConfig() fills the fields from a config, and the setters
 * change them without touching file or alert. save() and testSound() both pass through
 * problemWithChoices() first, so an invalid choice is neither written nor played. A save writes
 * the file, reads it back and hands what was read to the running station and to the fields; a test
 * plays the unsaved choices.
 */
#include "controllers/alert_settings_controller.h"

#include <QFile>
#include <QFileInfo>

#include "config/alert_sounds.h"
#include "config/config_file_writer.h"
#include "errors.h"
#include "flow/order_flow.h"
#include "services/audio_sink_alert_player.h"
#include "services/dialog_service.h"
#include "station.h"

namespace tarvo {
namespace {

const QString alertSection = QStringLiteral("alert");

// Says what keeps `path` from ringing; empty when it can be read.
QString problemWithFile(const QString &path) {
    // The checks run from the plainest cause to the rarest, so the message names the first thing
    // to put right.
    if (path.trimmed().isEmpty())
        return QStringLiteral("Choose a sound file: write its path");
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The sound file %1 does not exist").arg(path);
    // Asked before opening, so that a folder gets this message and not the system's error text.
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a sound file").arg(path);
    QFile file(path);
    // Opening is the real test of access. Nothing here looks at the format: a file with content
    // passes, whatever it holds.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The sound file %1 cannot be read: %2").arg(path, file.errorString());
    if (file.size() == 0)
        return QStringLiteral("The sound file %1 is empty").arg(path);
    return {};
}

} // namespace

AlertSettingsController::AlertSettingsController(QObject *parent)
    : AlertSettingsController(
          {StationConfig::current(), ConfigFileWriter::target(),
           // Opening the settings must not start polling: only an alert already made is used.
           [] { return Station::instance().existingOrderFlow(); }, Station::instance().dialogs()},
          parent) {}

AlertSettingsController::AlertSettingsController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    showConfig(m_services.config);
}

// A choice is an index into this list, and soundSetting() uses the same index in
// AlertSounds::bundledNames(). The entries before the last must therefore keep the order of those
// names, and the sound file must stay last, where showConfig() looks for it.
QStringList AlertSettingsController::soundChoices() {
    return {QStringLiteral("Chime"), QStringLiteral("Bell"), QStringLiteral("Beeper"),
            QStringLiteral("Sound file")};
}

QString AlertSettingsController::autoAccept() const {
    const StationConfig &config = m_services.config;
    if (!config.autoAccept)
        return QStringLiteral("Off");
    // With a span of 20 this reads "due in 20 min"; a span of 0 falls through to the time ordered
    // for.
    if (config.autoAcceptSpan.count() > 0)
        return QStringLiteral("Once its receipt printed, due in %1 min").arg(config.autoAcceptSpan.count());
    return QStringLiteral("Once its receipt printed, at the time ordered for");
}

void AlertSettingsController::setSoundChoice(int choice) {
    // With four entries 0 to 3 are taken; anything else, such as the -1 of an empty selection,
    // leaves the choice as it was.
    if (choice == m_soundChoice || choice < 0 || choice >= soundChoices().size())
        return;
    m_soundChoice = choice;
    emit changed();
}

void AlertSettingsController::setSoundFile(const QString &path) {
    if (path == m_soundFile)
        return;
    m_soundFile = path;
    emit changed();
}

// Takes any number: 150 stays in the field until problemWithChoices() refuses it on a save or a
// test.
void AlertSettingsController::setVolume(int percent) {
    if (percent == m_volume)
        return;
    m_volume = percent;
    emit changed();
}

void AlertSettingsController::setEscalateAfterMinutes(int minutes) {
    if (minutes == m_escalateMinutes)
        return;
    m_escalateMinutes = minutes;
    emit changed();
}

// Gives the value for the config: a bundled name or a trimmed path. `problem` is written only for
// a path, so callers pass in an empty string, and it must not be null. The path is returned even
// when there is a problem with it.
QString AlertSettingsController::soundSetting(QString *problem) const {
    const QStringList bundled = AlertSounds::bundledNames();
    if (m_soundChoice < bundled.size())
        return bundled.at(m_soundChoice);
    // A path pasted with a blank at its end still names the file.
    const QString path = m_soundFile.trimmed();
    *problem = problemWithFile(path);
    return path;
}

// Stops at the first problem, in the order sound, volume, waiting time; empty means that all three
// can be used.
QString AlertSettingsController::problemWithChoices() const {
    QString problem;
    std::ignore = soundSetting(&problem);
    if (!problem.isEmpty())
        return problem;
    if (m_volume < 1 || m_volume > 100)
        return QStringLiteral("The volume must be from 1 to 100 %, not %1 %").arg(m_volume);
    if (m_escalateMinutes < 0 || m_escalateMinutes > maxEscalateMinutes())
        return QStringLiteral("Waiting too long must be from 0 (off) to %1 minutes, not %2")
            .arg(maxEscalateMinutes())
            .arg(m_escalateMinutes);
    return {};
}

void AlertSettingsController::save() {
    if (const QString problem = problemWithChoices(); !problem.isEmpty()) {
        setSaveError(QStringLiteral("Not saved: ") + problem);
        return;
    }
    // The check above has already reported any problem, so the text is not needed a second time.
    QString unused;
    const QString sound = soundSetting(&unused);
    StationConfig read;
    try {
        // Writing and reading back share one try: if either throws, the running alert, the kept
        // config and the fields stay as they were.
        ConfigFileWriter::write(
            m_services.settingsFile,
            {{alertSection, QStringLiteral("sound"), sound},
             {alertSection, QStringLiteral("volume"), QString::number(m_volume)},
             {alertSection, QStringLiteral("escalateAfterMinutes"), QString::number(m_escalateMinutes)}});
        // What counts is what the next start reads.
        read = StationConfig::fromFile(m_services.settingsFile);
    } catch (const TarvoError &error) {
        setSaveError(QStringLiteral("Not saved: ") + error.text());
        return;
    }
    applyToRunning(read);
    m_services.config = read;
    showConfig(read);
    setSaveError(QString());
    if (m_services.dialogs)
        m_services.dialogs->showSuccess(QStringLiteral("Settings Saved"));
}

// A sound that is no bundled name is taken for a path: indexOf() gives -1 and the last entry is
// chosen, 4 - 1 = 3. For a bundled sound m_soundFile is left alone, so a path typed earlier is
// still there when the user switches back.
void AlertSettingsController::showConfig(const StationConfig &config) {
    const qsizetype bundled = AlertSounds::bundledNames().indexOf(config.alertSound);
    m_soundChoice = bundled >= 0 ? static_cast<int>(bundled) : static_cast<int>(soundChoices().size() - 1);
    if (bundled < 0)
        m_soundFile = config.alertSound;
    m_volume = config.alertVolume;
    m_escalateMinutes = static_cast<int>(config.escalateAfter.count());
    emit changed();
}

// Only the three alert values are copied onto the current config; whatever else differs in the
// file is not applied here.
void AlertSettingsController::applyToRunning(const StationConfig &read) {
    StationConfig current = StationConfig::current();
    current.alertSound = read.alertSound;
    current.alertVolume = read.alertVolume;
    current.escalateAfter = read.escalateAfter;
    StationConfig::setCurrent(current);
    // `running` may be unset or return null when no order flow exists yet; then only the current
    // config changes.
    if (OrderFlow *incoming = m_services.running ? m_services.running() : nullptr) {
        incoming->alert().setSounds(Station::alertSounds(current));
        incoming->setEscalateAfter(current.escalateAfter);
    }
}

// Emits on each attempt, even with an unchanged text, so the same failure twice is told twice. An
// empty text means the save succeeded.
void AlertSettingsController::setSaveError(const QString &text) {
    m_saveError = text;
    emit saved();
}

void AlertSettingsController::testSound() {
    if (const QString problem = problemWithChoices(); !problem.isEmpty()) {
        setTestResult(QStringLiteral("Not played: ") + problem);
        return;
    }
    QString unused;
    const QString clip = AlertSounds::fileOf(soundSetting(&unused));
    // A refusal comes back at once as text. A failure after that arrives through testFailed and
    // replaces "Playing" by way of onTestFailed().
    const QString refused = audio()->playOnce(QUrl::fromLocalFile(clip), m_volume);
    setTestResult(refused.isEmpty() ? QStringLiteral("Playing") : QStringLiteral("Not played: ") + refused);
}

// Asked anew for each test, since an order flow may have come into being since the last one. The
// running alert is preferred; without one, a player of its own is made on the first test and kept,
// with this controller as its parent.
AudioService *AlertSettingsController::audio() {
    if (OrderFlow *incoming = m_services.running ? m_services.running() : nullptr) {
        AudioService *running = &incoming->alert();
        // Reached on each test with a running flow: without the unique connection, one failure
        // would call onTestFailed() once per test made so far.
        connect(running, &AudioService::testFailed, this, &AlertSettingsController::onTestFailed,
                Qt::UniqueConnection);
        return running;
    }
    if (!m_ownAudio) {
        m_ownAudio =
            new AudioService(new AudioSinkAlertPlayer, Station::alertSounds(m_services.config), this);
        connect(m_ownAudio, &AudioService::testFailed, this, &AlertSettingsController::onTestFailed);
    }
    return m_ownAudio;
}

void AlertSettingsController::onTestFailed(const QString &reason) {
    setTestResult(QStringLiteral("Not heard: ") + reason);
}

void AlertSettingsController::setTestResult(const QString &text) {
    if (text == m_testResult)
        return;
    m_testResult = text;
    emit testResultChanged();
}

} // namespace tarvo
