/*
 * Runs the writer program as a child process, kills it at a random moment and checks what is left
 * on disk. Whole-file replacement must leave one complete document, old or new; appending must
 * keep each id the child printed, since it prints an id only after the append returned. Where a
 * kill lands is chance, so both tests repeat it 150 times.
 */
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "config/data_directory.h"
#include "data/json.h"
#include "scratch_data_dir.h"
#include "storage/local_data_service.h"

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
        // The upper bound is exclusive: 40 gives 1 to 39 ms, so a kill can also come before the
        // first write.
        QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(1, maxMilliseconds)));
        process.kill();
        process.waitForFinished();
        return process.readAllStandardOutput();
    }

private slots:
    void init() { test::resetDataDirectory(); }

    void killedWholeFileWritesLeaveOldOrNewContent() {
        const QString path = DataDirectory::settingsFile();
        // Generation 0 is what a kill before the first finished replacement leaves. It is written
        // once, so later runs start from whatever the previous kill left.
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
            // Parsing alone would accept a document with shortened padding, so the length is
            // checked too; only generation 0 has none.
            QVERIFY2(generation == 0 || padding == 200000, qPrintable(QStringLiteral("run %1").arg(run)));
        }
    }

    void killedAppendsLoseNoAcknowledgedId() {
        for (int run = 0; run < 150; ++run) {
            // The writer counts from 1 in each run, so ids kept from an earlier run would hide a
            // lost one.
            test::resetDataDirectory();
            const QByteArray acknowledged = runAndKill({QStringLiteral("register")}, 30);
            const QString text = LocalDataService().getPrintedIds();
            for (const QByteArray &id : acknowledged.split('\n')) {
                if (!id.isEmpty())
                    QVERIFY2(LocalDataService::isRegistered(text, QString::fromLatin1(id)),
                             qPrintable(QStringLiteral("run %1 lost id %2").arg(run).arg(id)));
            }
            // Whatever was cut off, the register still reads as ids between commas.
            for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool number = false;
                piece.toInt(&number);
                QVERIFY2(number, qPrintable(piece));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
