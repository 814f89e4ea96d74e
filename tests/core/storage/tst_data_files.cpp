/*
 * Checks how data files, the log and the register of printed ids behave on disk, using a fresh
 * data directory for each test. Files are written through the services and then read back raw, so
 * the exact bytes and permissions are compared and not just what the same service would return.
 * The JSON and register cases are table-driven: each _data function supplies the rows for the test
 * of the same name.
 */
#include <QFileInfo>
#include <QtTest>

#include "config/data_directory.h"
#include "errors.h"
#include "reporting/log_service.h"
#include "scratch_data_dir.h"
#include "storage/local_data_service.h"
#include "system/json.h"

using namespace tarvo;
using tarvo::test::readRaw;
using tarvo::test::writeRaw;

class TestDataFiles : public QObject {
    Q_OBJECT

private slots:
    void init() { test::resetDataDirectory(); }

    void readOfMissingFileIsAbsentAndCreatesNothing() {
        const LocalDataService files;
        const QString path = DataDirectory::filePath(QStringLiteral("nothing.json"));
        QVERIFY(!files.readFromFile(path).has_value());
        // Reading must not create even the data folder itself, let alone the file.
        QVERIFY(!QFileInfo::exists(DataDirectory::path()));
    }

    void writeCreatesFoldersAndReplacesLongerContent() {
        const LocalDataService files;
        const QString path = DataDirectory::filePath(QStringLiteral("deep/er/file.json"));
        files.writeToFile(QStringLiteral("a much longer first content £"), path);
        // The second text is shorter than the first, so a write that did not cut the old content
        // off would leave its tail behind.
        files.writeToFile(QStringLiteral("short"), path);
        QCOMPARE(readRaw(path), QByteArray("short"));
        QCOMPARE(files.readFromFile(path), std::optional(QStringLiteral("short")));
    }

    // The log names servers and files, the folder holds tokens: only their owner may read them.
    void logAndDataFolderAreTheOwnersOnly() {
        LogService::save(QStringLiteral("first entry"));
        // In Qt's permission flags 0x0077 covers read, write and execute for group and others, so
        // an empty result leaves rights to the owner alone.
        QCOMPARE(QFileInfo(DataDirectory::logFile()).permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(QFileInfo(DataDirectory::path()).permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(readRaw(DataDirectory::logFile()), QByteArray("first entry\n"));
    }

    // A parser message quotes what it read last; a cut-off token must not come out with it.
    void unparsableJsonIsNamedByLineAndColumnOnly_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        // The text is 19 characters long and the error is placed on the last one. In the second
        // row column 11 is the S of SECRET, after two spaces, the brace, the quoted key, the colon
        // and a space. Empty input is reported at column 1.
        QTest::newRow("cut off in a token")
            << QByteArray("[{\"jwt\":\"abc.SECRET") << "JSON ends too early at line 1, column 19";
        QTest::newRow("second line") << QByteArray("[\n  {\"jwt\": SECRET}]")
                                     << "invalid JSON at line 2, column 11";
        QTest::newRow("empty") << QByteArray("") << "JSON ends too early at line 1, column 1";
    }

    void unparsableJsonIsNamedByLineAndColumnOnly() {
        QFETCH(QByteArray, text);
        try {
            std::ignore = parseJson(text);
            QFAIL("parsed");
        } catch (const FormatError &error) {
            QTEST(error.text(), "expected");
        }
    }

    void malformedUtf8IsAFormatError() {
        const QString path = DataDirectory::filePath(QStringLiteral("bad.json"));
        // The byte C3 opens a two-byte UTF-8 sequence, but 28 is an opening bracket and cannot
        // continue it.
        writeRaw(path, QByteArray("ok \xC3\x28 broken"));
        QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = LocalDataService().readFromFile(path));
    }

    void ownerOnlyFilesAreUnreadableToOthers() {
        const QString path = DataDirectory::filePath(QStringLiteral("secret.json"));
        LocalDataService().writeToFile(QStringLiteral("[]"), path, DataFile::Access::OwnerOnly);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
    }

    // An id must match a whole entry between commas, with case, and the last entry needs no comma
    // after it. A comma inside an id is stored as %2C, so "7,8" is found in "7%2C8," but not in
    // "7,8", which holds the two entries 7 and 8. Empty gaps between commas never match an empty
    // id.
    void registerLookup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("registered");
        QTest::newRow("12 is not 112 or 5") << "112,,5"
                                            << "12" << false;
        QTest::newRow("exact entry") << "112,,5"
                                     << "5" << true;
        QTest::newRow("first entry") << "112,,5"
                                     << "112" << true;
        QTest::newRow("case matters") << "ab,"
                                      << "AB" << false;
        QTest::newRow("empty id is never an entry") << "1,,,2"
                                                    << "" << false;
        QTest::newRow("comma id does not mark its parts") << "7,8"
                                                          << "7,8" << false;
        QTest::newRow("comma id found escaped") << "7%2C8,"
                                                << "7,8" << true;
        QTest::newRow("empty register") << ""
                                        << "1" << false;
    }

    void registerLookup() {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(bool, registered);
        QCOMPARE(LocalDataService::isRegistered(text, id), registered);
    }

    void missingRegisterReadsEmpty() { QCOMPARE(LocalDataService().getPrintedIds(), QString()); }

    void logEntriesAreLinesWithoutPrefix() {
        LogService::save(QStringLiteral("first"));
        LogService::save(QString());
        LogService::save(QStringLiteral("two\nlines £"));
        // An empty entry still makes a line, and a line break inside an entry is kept as it is, so
        // one entry can span several lines.
        QCOMPARE(readRaw(DataDirectory::logFile()), QByteArray("first\n\ntwo\nlines \xC2\xA3\n"));
    }

    // A station left running for years keeps a few megabytes of log, the newest entries in logs.txt.
    void logRotatesBySizeAndKeepsThreeOld() {
        const QString line(1000, QLatin1Char('x'));
        // Each entry takes 1007 bytes: five digits, a space, 1000 letters and the newline. The
        // 5500 entries come to about 5.5 million bytes, more than the four kept files of 1 MiB can
        // hold, so the oldest must have been dropped. The size check below allows 1100 bytes over
        // 1 MiB, room for one entry past the limit.
        for (int entry = 0; entry < 5 * 1100; ++entry)
            LogService::save(QStringLiteral("%1 %2").arg(entry, 5, 10, QLatin1Char('0')).arg(line));
        LogService::save(QStringLiteral("newest"));
        const QString log = DataDirectory::logFile();
        QVERIFY(readRaw(log).endsWith("newest\n"));
        for (const QString &kept : {log, log + ".1", log + ".2", log + ".3"})
            QVERIFY2(QFileInfo(kept).size() > 0 && QFileInfo(kept).size() <= 1024 * 1024 + 1100,
                     qPrintable(kept));
        QVERIFY(!QFile::exists(log + ".4"));
        // Nothing is lost between the files: each begins where the one before it ended.
        QCOMPARE(readRaw(log + ".1").left(5).toInt() - readRaw(log + ".2").left(5).toInt(),
                 readRaw(log + ".2").count('\n'));
        // The rotated files must keep the owner-only permissions of the live log.
        QCOMPARE(QFileInfo(log + ".1").permissions() & 0x0077, QFile::Permissions());
    }

    void logThatCannotBeWrittenIsQuiet() {
        // A folder in the place of the log file makes it impossible to open for writing. Saving
        // must then neither throw nor remove the folder.
        QDir().mkpath(DataDirectory::logFile());
        LogService::save(QStringLiteral("lost"));
        QVERIFY(QFileInfo(DataDirectory::logFile()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_data_files.moc"
