/*
 * Puts broken bytes or a folder where the station keeps its settings, printed-order register or
 * journal, then prints orders through a service that writes PDFs to a folder. The number of PDFs
 * shows what was printed, the `.bad` copies show what was kept, and a signal spy counts the
 * messages to the operator. Each test starts with a fresh data directory, reporter state and
 * service; building a second service within a test plays the part of a restart.
 */
#include <memory>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "config/data_directory.h"
#include "printing/folder_print_backend.h"
#include "printing/print_journal.h"
#include "printing/print_ledger.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "single_printer.h"
#include "storage/local_data_service.h"

#include "await_task.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

// What a test plants where a data file should be: bytes, or a folder when null.
void plant(const QString &path, const QByteArray &bytes) {
    // Null and empty differ here: QByteArray("") writes an empty file, while QByteArray() makes a
    // folder. The subfolder keeps that folder from being empty, so a plain rmdir could not clear
    // it away.
    if (bytes.isNull())
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    else
        test::writeRaw(path, bytes);
}

// A kept folder reads as null, which compares equal to the null `damage` of the folder rows.
QByteArray keptContent(const QString &keptAs) {
    return QFileInfo(keptAs).isDir() ? QByteArray() : test::readRaw(keptAs);
}

} // namespace

// A damaged settings or register file never stops a new order from printing: it is kept aside,
// the operator is told once, and printing goes on.
class DamagedFilesTest : public QObject {
    Q_OBJECT

private:
    QString m_folder;
    std::unique_ptr<PrinterService> m_service;

    // One PDF stands for one printed copy. A folder that does not exist yet counts as 0.
    [[nodiscard]] qsizetype jobs() const {
        return QDir(m_folder).entryList({"Document-*.pdf"}, QDir::Files).size();
    }

private slots:
    void init() {
        m_folder = test::resetDataDirectory() + "/printer";
        // The reporter is a single instance for the whole process, so what it remembers of one
        // test must go before the next counts its messages.
        FailureReporter::instance().forgetAll();
        m_service = std::make_unique<PrinterService>(
            test::printingOn(std::make_shared<FolderPrintBackend>(m_folder)));
    }

    void newOrderStillPrints_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("damage"); // null: a folder in the file's place
        const QString settings = QStringLiteral("settings.json");
        const QString printed = QStringLiteral("printed_ids.json");
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end. "PNG" here and "pageFo" in other rows are the marks that the test later looks for
        // in the operator's message.
        QTest::newRow("settings: garbage") << settings << QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10);
        QTest::newRow("settings: empty") << settings << QByteArray("");
        QTest::newRow("settings: cut short")
            << settings << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFo");
        // Valid JSON this time, but with an array where the settings object belongs, so parsing
        // alone does not reveal the damage.
        QTest::newRow("settings: wrong type") << settings << QByteArray("{\"printerSetting\":[]}");
        QTest::newRow("settings: a folder") << settings << QByteArray();
        QTest::newRow("register: garbage bytes") << printed << QByteArray("\xff\xfe\x00\x13\x80", 5);
        QTest::newRow("register: zero-filled") << printed << QByteArray(64, '\0');
        QTest::newRow("register: a folder") << printed << QByteArray();
        QTest::newRow("journal start: garbage")
            << QStringLiteral("print_journal_start.json") << QByteArray("{\"printedIdsLength\":\"pageFo");
    }

    void newOrderStillPrints() {
        QFETCH(QString, file);
        QFETCH(QByteArray, damage);
        const QString path = DataDirectory::filePath(file);
        // The service was already built in init(), so the damage is met while printing and not
        // during construction. The spy below has to be connected before that.
        plant(path, damage);
        QSignalSpy told(&FailureReporter::instance(), &FailureReporter::operatorMustSee);

        QVERIFY(test::awaitTask(m_service->printOrders({test::sampleOrder("501")})));
        QCOMPARE(jobs(), 1);
        QVERIFY(PrintLedger().isPrinted(OrderKey::of(test::sampleOrder("501"))));
        const QString keptAs = path + QStringLiteral(".bad");
        QVERIFY(QFileInfo::exists(keptAs));
        QCOMPARE(keptContent(keptAs), damage.isNull() ? QByteArray() : damage);

        // The next order prints too, and the operator hears nothing more.
        QVERIFY(
            test::awaitTask(m_service->printOrders({test::sampleOrder("501"), test::sampleOrder("502")})));
        // 501 is listed again but only 502 adds a PDF, so the record of the first print has
        // survived the damage.
        QCOMPARE(jobs(), 2);
        QCOMPARE(told.size(), 1);
        const QString message = told.first().first().toString();
        QVERIFY2(message.contains(path) && message.contains(keptAs), qPrintable(message));
        // The message names both paths but must not quote what the file contained.
        QVERIFY2(!message.contains(QLatin1String("PNG")) && !message.contains(QLatin1String("pageFo")),
                 qPrintable(message));
        QVERIFY(test::readRaw(DataDirectory::logFile()).contains(keptAs.toUtf8()));
    }

    // With `.bad` and `.bad.2` taken, the third damaged file goes to `.bad.3` and nothing kept
    // earlier is overwritten.
    void olderKeptCopiesStay() {
        const QString settings = DataDirectory::settingsFile();
        test::writeRaw(settings + ".bad", "first damage");
        test::writeRaw(settings + ".bad.2", "second damage");
        test::writeRaw(settings, "third damage");
        QVERIFY(test::awaitTask(m_service->printOrders({test::sampleOrder("7")})));
        QCOMPARE(test::readRaw(settings + ".bad"), QByteArray("first damage"));
        QCOMPARE(test::readRaw(settings + ".bad.2"), QByteArray("second damage"));
        QCOMPARE(test::readRaw(settings + ".bad.3"), QByteArray("third damage"));
        // The damaged file was moved, not copied, and printing does not write new settings in its
        // place.
        QVERIFY(!QFile::exists(settings));
    }

    void readableEntriesOfADamagedRegisterStayPrinted() {
        // Split at the commas, this is 11, an empty entry, 12, two stray bytes, 13, a "14" torn by
        // a zero byte, and 15. The zero is added as a QByteArray because inside a literal it would
        // end the string.
        test::writeRaw(DataDirectory::printedIdsFile(),
                       QByteArray("11,,12,") + "\xff\xfe" + ",13,1" + QByteArray(1, '\0') + "4,15");
        QVERIFY(test::awaitTask(m_service->printOrders({test::sampleOrder("11"), test::sampleOrder("12"),
                                                        test::sampleOrder("14"), test::sampleOrder("15")})));
        // 11, 12 and 15 were whole; the torn "1\0" "4" was not, so 14 prints (a second time, maybe).
        QCOMPARE(jobs(), 1);
        QCOMPARE(test::journaledOrders(), QStringList{"14"});
        // The rewritten register loses just the two unreadable entries; the empty one between 11
        // and 12 stays.
        QCOMPARE(test::readRaw(DataDirectory::printedIdsFile()), QByteArray("11,,12,13,15"));
    }

    // A crash left zeros after the journal's lines, beside a register from before the journal: at the
    // next start the journal is kept aside, its whole lines go into a new one, and the register still
    // counts.
    void damagedJournalKeepsWhatCanBeRead() {
        // Written before the first print, so that 77 counts as printed before the journal began.
        test::writeRaw(DataDirectory::printedIdsFile(), "77,");
        QVERIFY(test::awaitTask(m_service->printOrders({test::sampleOrder("501")})));
        const QString journal = PrintJournal::defaultPath();
        const QByteArray written = test::readRaw(journal);
        const QByteArray damaged = written + QByteArray(64, '\0') + '\n';
        test::writeRaw(journal, damaged);
        QSignalSpy told(&FailureReporter::instance(), &FailureReporter::operatorMustSee);
        // A new service is needed because the journal is read at the start and then answered from
        // memory.
        m_service = std::make_unique<PrinterService>(
            test::printingOn(std::make_shared<FolderPrintBackend>(m_folder)));

        const QList<OrderModel> listed{test::sampleOrder("77"), test::sampleOrder("501"),
                                       test::sampleOrder("502")};
        // Repeated polls must neither print again nor tell again: 77 is held back by the register,
        // 501 by its rescued journal line, and 502 prints at the first of the three.
        for (int poll = 0; poll < 3; ++poll)
            QVERIFY(test::awaitTask(m_service->printOrders(listed)));
        QCOMPARE(jobs(), 2); // 501 at the first poll, 502 after the damage
        QCOMPARE(told.size(), 1);
        const QString message = told.first().first().toString();
        QVERIFY2(message.contains(journal) && message.contains(journal + ".bad"), qPrintable(message));
        QCOMPARE(test::readRaw(journal + ".bad"), damaged);
        // Only the beginning is compared, since the line for 502 follows the rescued ones.
        QVERIFY(test::readRaw(journal).startsWith(written));
    }
};

QTEST_GUILESS_MAIN(DamagedFilesTest)
#include "tst_damaged_files.moc"
