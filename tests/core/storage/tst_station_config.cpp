/*
 * Checks how StationConfig turns INI text into typed settings, and when it warns about a file that
 * other users can read. Parsing is tested on strings in memory; the disk is used only for a path
 * that does not exist and for a temporary file whose permissions matter. Good values must arrive
 * converted, and bad ones must throw instead of being replaced by a default.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "config/station_config.h"
#include "errors.h"

using namespace tarvo;

class TestStationConfig : public QObject {
    Q_OBJECT

private slots:
    // A missing file is no error: the station then runs on these values. The reply limit is 8 *
    // 1024 * 1024 = 8388608 bytes.
    void defaults() {
        const StationConfig config = StationConfig::fromFile(QStringLiteral("/nonexistent/tarvo.ini"));
        QCOMPARE(config.transferTimeout, std::chrono::milliseconds(20000));
        QCOMPARE(config.requestDeadline, std::chrono::milliseconds(20000));
        QCOMPARE(config.maxReplyBytes, 8 * 1024 * 1024);
        QCOMPARE(config.pollInterval, std::chrono::milliseconds(30000));
        QVERIFY(config.printBackend == StationConfig::PrintBackendKind::Cups);
    }

    // The numbers and the backend differ from the defaults above, so a key that was silently
    // ignored would fail here. The first line is a comment, and spaces around "=" do not become
    // part of the value.
    void readsEveryKey() {
        const StationConfig config = StationConfig::fromIniText(QStringLiteral(
            "; station\n[login]\nname = ab\nsecret = \"s3,cr=t; "
            "x\"\n[server]\ndefaultBaseUrl=https://o.example\n"
            "caFile=/etc/ca.pem\n[network]\ntransferTimeoutMs=500\ndeadlineMs=900\nmaxReplyBytes=1024\n"
            "[printing]\nbackend=Folder\nfolder=/tmp/receipts\n[orders]\npollIntervalMs=200\n"));
        QCOMPARE(config.loginName, QStringLiteral("ab"));
        // Inside quotes, the comma, the semicolon and the second "=" belong to the value.
        // Splitting at the last "=" or cutting at ";" would damage the secret.
        QCOMPARE(config.loginSecret, QStringLiteral("s3,cr=t; x"));
        QCOMPARE(config.defaultBaseUrl, QStringLiteral("https://o.example"));
        QCOMPARE(config.caFile, QStringLiteral("/etc/ca.pem"));
        QCOMPARE(config.transferTimeout, std::chrono::milliseconds(500));
        QCOMPARE(config.requestDeadline, std::chrono::milliseconds(900));
        QCOMPARE(config.maxReplyBytes, 1024);
        QVERIFY(config.printBackend == StationConfig::PrintBackendKind::Folder);
        QCOMPARE(config.printFolder, QStringLiteral("/tmp/receipts"));
        QCOMPARE(config.pollInterval, std::chrono::milliseconds(200));
    }

    // Zero is a valid number but no usable time-out, so parsing alone is not enough. An unknown
    // backend must not quietly become Cups.
    void badValues_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero time-out") << "[network]\ntransferTimeoutMs=0\n";
        QTest::newRow("text time-out") << "[network]\ndeadlineMs=soon\n";
        QTest::newRow("unknown backend") << "[printing]\nbackend=fax\n";
        QTest::newRow("line without =") << "[login]\nname\n";
    }

    void badValues() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = StationConfig::fromIniText(text));
    }

    // Permissions travel through the table as int and are turned back into flags below. In Unix
    // terms the rows are modes 600, 640 and 444; read access for the group alone is enough to
    // warn.
    void readableByOthersIsNamedOnce_data() {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("warned");
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << false;
        QTest::newRow("group") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << true;
        QTest::newRow("everyone") << int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) << true;
    }

    void readableByOthersIsNamedOnce() {
        QFETCH(int, permissions);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[login]\nsecret = open-sesame\n");
        file.close();
        // Set explicitly after writing, since the mode of a newly created file depends on the
        // umask of whoever runs the test.
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(permissions)));
        const QString warning = StationConfig::exposureWarning(path);
        // QTEST compares with the "warned" column of the current row, so that column needs no
        // QFETCH.
        QTEST(!warning.isEmpty(), "warned");
        // The warning may end up in a log or on screen, so it names the file but must not repeat
        // the secret in it.
        if (!warning.isEmpty())
            QVERIFY(warning.contains(path) && !warning.contains(QLatin1String("open-sesame")));
    }
};

QTEST_GUILESS_MAIN(TestStationConfig)
#include "tst_station_config.moc"
