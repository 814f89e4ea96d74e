#include <QtTest>

#include "config/data_directory.h"
#include "fake_alert_player.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "services/audio_service.h"
#include "services/media_alert_player.h"

using namespace tarvo;
using tarvo::test::FakeAlertPlayer;

class TestAudioService : public QObject {
    Q_OBJECT

private slots:
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
    }

    void repeatsUntilStopped() {
        auto *player = new FakeAlertPlayer;
        AudioService audio(player);
        audio.play();
        QCOMPARE(player->starts, 1);
        player->finishClip();
        player->finishClip();
        QCOMPARE(player->starts, 3);

        audio.stop();
        QCOMPARE(player->stops, 1);
        QVERIFY(!player->isPlaying());
        player->finishClip();
        QCOMPARE(player->starts, 3);
    }

    void playWhilePlayingDoesNotRestart() {
        auto *player = new FakeAlertPlayer;
        AudioService audio(player);
        audio.play();
        audio.play();
        audio.play();
        QCOMPARE(player->starts, 1);
        QVERIFY(audio.isAlerting());
    }

    // Every poll tries again; the log hears of it once, and once more when the clip plays again.
    void unplayableClipIsLoggedOnce() {
        auto *player = new FakeAlertPlayer;
        player->broken = true;
        AudioService audio(player);
        for (int poll = 0; poll < 5; ++poll) {
            audio.play();
            QTest::qWait(1);
        }
        QTRY_COMPARE(player->starts, 5);
        QCOMPARE(test::readRaw(DataDirectory::logFile()), QByteArray("Alert sound muted: no such clip\n"));
        QVERIFY(audio.isAlerting());
        player->broken = false;
        audio.play();
        player->finishClip();
        QCOMPARE(test::readRaw(DataDirectory::logFile()),
                 QByteArray("Alert sound muted: no such clip\nAlert sound fine again after 5 tries\n"));
    }

    void disposeReleasesThePlayer() {
        QPointer<FakeAlertPlayer> player = new FakeAlertPlayer;
        AudioService audio(player);
        audio.dispose();
        QVERIFY(player.isNull());
        audio.play();
        audio.stop();
    }

    // The real player on GStreamer: plays the shipped clip to its end, even with no sound device.
    void shippedClipPlaysToItsEnd() {
        MediaAlertPlayer player(QUrl::fromLocalFile(QStringLiteral(TARVO_ALERT_CLIP)));
        QSignalSpy finished(&player, &AlertPlayer::finished);
        QSignalSpy failed(&player, &AlertPlayer::failed);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !failed.isEmpty(), 10000);
        QCOMPARE(failed.size(), 0);
    }

    void missingClipFailsWithItsPath() {
        MediaAlertPlayer player(QUrl::fromLocalFile(QStringLiteral("/nonexistent/spn.mp3")));
        QSignalSpy failed(&player, &AlertPlayer::failed);
        player.play();
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("/nonexistent/spn.mp3")));
    }
};

QTEST_MAIN(TestAudioService)
#include "tst_audio_service.moc"
