#include <QtTest>

#include "alert/audio_service.h"
#include "config/data_directory.h"
#include "fake_alert_player.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "services/audio_sink_alert_player.h"

using namespace tarvo;
using namespace std::chrono_literals;
using tarvo::test::FakeAlertPlayer;

namespace {

// Short enough that a stuck output is found within a test, longer than one clip.
const AudioService::Timing quick{50ms, 1000ms};

QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestAudioService : public QObject {
    Q_OBJECT

private slots:
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
    }

    // The output repeats the clip by itself: polls while it sounds neither restart nor disturb it.
    void soundsUntilStopped() {
        auto *player = new FakeAlertPlayer;
        AudioService audio(player, {}, quick);
        QSignalSpy changes(&audio, &AudioService::stateChanged);
        audio.play();
        QCOMPARE(audio.state(), AudioService::State::Ringing);
        for (int poll = 0; poll < 4; ++poll) {
            QTest::qWait(250);
            audio.play();
        }
        QCOMPARE(player->starts, 1);
        QVERIFY(player->playedMs() > 3 * FakeAlertPlayer::clipMs / 2);
        QCOMPARE(audio.state(), AudioService::State::Ringing);
        QVERIFY(logLines().isEmpty());

        audio.stop();
        QCOMPARE(player->stops, 1);
        QVERIFY(!player->isPlaying());
        QCOMPARE(audio.state(), AudioService::State::Silent);
        QCOMPARE(changes.size(), 2);
    }

    // The output says "playing" after the first clip and takes nothing more: the alert is told
    // muted once, and each later poll starts the output afresh until sound is heard again.
    void stuckOutputIsToldOnceAndStartedAgainByThePoll() {
        auto *player = new FakeAlertPlayer;
        player->soundsOnce = true;
        AudioService audio(player, {}, quick);
        audio.play();
        QTRY_COMPARE(audio.state(), AudioService::State::Muted);
        QCOMPARE(audio.muteReason(), QStringLiteral("nothing was heard for 1 s"));
        QVERIFY(!player->isPlaying());
        QVERIFY(audio.isAlerting());

        for (int poll = 0; poll < 3; ++poll) {
            audio.play();
            QCOMPARE(player->starts, poll + 2);
            QTRY_VERIFY(!player->isPlaying());
        }
        QCOMPARE(logLines(), QStringList{"Alert sound muted: nothing was heard for 1 s"});

        player->soundsOnce = false;
        audio.play();
        QTRY_COMPARE(audio.state(), AudioService::State::Ringing);
        QTest::qWait(1200); // longer than the stall: the output goes on taking sound
        QCOMPARE(audio.state(), AudioService::State::Ringing);
        QCOMPARE(logLines(), (QStringList{"Alert sound muted: nothing was heard for 1 s",
                                          "Alert sound fine again after 4 tries"}));
    }

    // Every poll tries again; the log hears of it once, and once more when the clip is heard.
    void unplayableClipIsLoggedOnce() {
        auto *player = new FakeAlertPlayer;
        player->broken = true;
        AudioService audio(player, {}, quick);
        for (int poll = 0; poll < 5; ++poll) {
            audio.play();
            QTest::qWait(1);
        }
        QTRY_COMPARE(player->starts, 5);
        QCOMPARE(logLines(), QStringList{"Alert sound muted: no such clip"});
        QCOMPARE(audio.state(), AudioService::State::Muted);
        player->broken = false;
        audio.play();
        QTRY_COMPARE(audio.state(), AudioService::State::Ringing);
        QCOMPARE(logLines(),
                 (QStringList{"Alert sound muted: no such clip", "Alert sound fine again after 5 tries"}));
    }

    // A chosen file that cannot be read is told once, on the strip and in the log, and the bundled
    // sound rings in its place from then on; the bundled sound failing too mutes the alert.
    void unreadableChosenFileRingsTheBundledSound_data() {
        QTest::addColumn<bool>("bundledToo");
        QTest::newRow("bundled plays") << false;
        QTest::newRow("bundled unreadable too") << true;
    }

    void unreadableChosenFileRingsTheBundledSound() {
        QFETCH(bool, bundledToo);
        const QUrl chosen = QUrl::fromLocalFile(QStringLiteral("/srv/shop/ding.wav"));
        const QUrl bundled = QUrl::fromLocalFile(QStringLiteral("/opt/tarvo/sounds/spn.mp3"));
        auto *player = new FakeAlertPlayer;
        player->unusable = {chosen};
        if (bundledToo)
            player->unusable.append(bundled);
        AudioService audio(player, {chosen, 60, bundled, {}}, quick);
        for (int poll = 0; poll < 3; ++poll) {
            audio.play();
            QTest::qWait(20);
        }
        QCOMPARE(player->played.first(), (AlertSound{chosen, 60}));
        QCOMPARE(player->played.count(AlertSound{chosen, 60}), 1);
        QCOMPARE(logLines().first(),
                 QStringLiteral(
                     "Chosen alert sound unusable: cannot read the clip; the bundled sound rings instead"));
        QVERIFY(audio.soundNote().contains(QStringLiteral("the bundled sound rings instead")));
        if (bundledToo) {
            QCOMPARE(audio.state(), AudioService::State::Muted);
            QCOMPARE(logLines().size(), 2);
            return;
        }
        QCOMPARE(player->last(), (AlertSound{bundled, 60}));
        QVERIFY(player->isPlaying());
        QCOMPARE(audio.state(), AudioService::State::Ringing);
        QCOMPARE(logLines().size(), 1);
    }

    // An urgent clip that cannot be read leaves the chosen sound alone: the bundled one rings urgently.
    void unreadableUrgentClipLeavesTheChosenSound() {
        const QUrl chosen = QUrl::fromLocalFile(QStringLiteral("/opt/tarvo/sounds/bell.mp3"));
        const QUrl bundled = QUrl::fromLocalFile(QStringLiteral("/opt/tarvo/sounds/spn.mp3"));
        const QUrl urgent = QUrl::fromLocalFile(QStringLiteral("/opt/tarvo/sounds/beeper.mp3"));
        auto *player = new FakeAlertPlayer;
        player->unusable = {urgent};
        AudioService audio(player, {chosen, 60, bundled, urgent}, quick);
        audio.play(AudioService::Level::Urgent);
        QTRY_COMPARE(player->last(), (AlertSound{bundled, 100}));
        audio.play(AudioService::Level::Urgent);
        QCOMPARE(player->played.count(AlertSound{urgent, 100}), 1);
        audio.play();
        QCOMPARE(player->last(), (AlertSound{chosen, 60}));
        QVERIFY(audio.soundNote().isEmpty());
        QCOMPARE(audio.state(), AudioService::State::Ringing);
    }

    void disposeReleasesThePlayer() {
        QPointer<FakeAlertPlayer> player = new FakeAlertPlayer;
        AudioService audio(player);
        audio.dispose();
        QVERIFY(player.isNull());
        audio.play();
        audio.stop();
    }

    // The real player names the clip it cannot use, before any sound output is asked for.
    void realPlayerNamesAClipItCannotUse_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("alert sound not found: ");
        QTest::newRow("not a sound") << QByteArray(4096, 'x')
                                     << QStringLiteral("alert sound cannot be read: ");
    }

    void realPlayerNamesAClipItCannotUse() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString clip = DataDirectory::path() + QStringLiteral("/spn.mp3");
        if (!content.isEmpty())
            test::writeRaw(clip, content);
        AudioSinkAlertPlayer player;
        QSignalSpy failed(&player, &AlertPlayer::clipUnusable);
        player.play({QUrl::fromLocalFile(clip), 80});
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().first().toString().left(reason.size()), reason);
        QVERIFY(failed.first().first().toString().contains(clip));
        QVERIFY(!player.isPlaying());
    }
};

QTEST_MAIN(TestAudioService)
#include "tst_audio_service.moc"
