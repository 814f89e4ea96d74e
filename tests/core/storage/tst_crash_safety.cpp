/*
 * Starts a separate writer process again and again, kills it after a random moment and checks what
 * it left on disk. One test has it replace a whole JSON file, the other has it append receipts to
 * the journal and acknowledge them on its standard output. The writer's path comes from
 * TARVO_FILE_WRITER, and both processes must resolve the same data directory for the journal test
 * to mean anything.
 */
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "config/data_directory.h"
#include "printing/print_ledger.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "system/data_file.h"
#include "system/json.h"

using namespace tarvo;

class TestCrashSafety : public QObject {
    Q_OBJECT

private:
    static QString writer() { return qEnvironmentVariable("TARVO_FILE_WRITER"); }

    // Starts the writer, lets it run for a random moment and kills it without warning.
    static QByteArray runAndKill(const QStringList &arguments, int maxMilliseconds) {
        QProcess process;
        process.start(writer(), arguments);
        if (!process.waitForStarted())
            qFatal("cannot start %s", qPrintable(writer()));
        // The upper bound is exclusive, so a limit of 40 waits 1 to 39 ms. A short wait can end
        // the writer before it has written anything, which both tests must accept.
        QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(1, maxMilliseconds)));
        process.kill();
        process.waitForFinished();
        return process.readAllStandardOutput();
    }

private slots:
    void init() { test::resetDataDirectory(); }

    void killedWholeFileWritesLeaveOldOrNewContent() {
        const QString path = DataDirectory::settingsFile();
        // Gives the first run an old content to fall back on. Later runs start from whatever the
        // previous kill left.
        DataFile::replace(path, "{\"generation\":0,\"padding\":\"\"}");
        for (int run = 0; run < 150; ++run) {
            runAndKill({QStringLiteral("replace"), path}, 40);
            const QByteArray content = test::readRaw(path);
            Json document;
            try {
                document = parseJson(content);
            } catch (const std::exception &error) {
                QFAIL(
                    qPrintable(QStringLiteral("run %1 left a damaged file: %2").arg(run).arg(error.what())));
            }
            const int generation = document["generation"].get<int>();
            const std::size_t padding = document["padding"].get<std::string>().size();
            // Each document from the writer carries 200000 characters of padding, so only the
            // seeded generation 0 may have another size.
            QVERIFY2(generation == 0 || padding == 200000, qPrintable(QStringLiteral("run %1").arg(run)));
        }
    }

    // A station killed while it journals receipts: the next start knows every receipt whose line was
    // appended, and the journal still reads (a torn last line is skipped, never kept aside).
    void killedAppendsLoseNoAcknowledgedReceipt() {
        for (int run = 0; run < 150; ++run) {
            test::resetDataDirectory();
            const QByteArray acknowledged = runAndKill({QStringLiteral("journal")}, 30);
            // The spy must exist before the ledger is built, or a message raised while the journal
            // is being read would be missed.
            QSignalSpy told(&FailureReporter::instance(), &FailureReporter::operatorMustSee);
            const PrintLedger ledger;
            // The output ends in a newline, so splitting it leaves an empty last part, as does a
            // run that printed nothing.
            for (const QByteArray &id : acknowledged.split('\n')) {
                if (!id.isEmpty())
                    QVERIFY2(
                        ledger.isPrinted({QStringLiteral("https://orders.example"), QString::fromLatin1(id)}),
                        qPrintable(QStringLiteral("run %1 lost order %2").arg(run).arg(id)));
            }
            QVERIFY2(told.isEmpty(), qPrintable(QStringLiteral("run %1 found the journal damaged").arg(run)));
            QVERIFY(!QFile::exists(PrintJournal::defaultPath() + QStringLiteral(".bad")));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
