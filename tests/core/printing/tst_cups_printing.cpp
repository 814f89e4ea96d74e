/*
 * Sends sample orders through the printer service to a real CUPS scheduler and checks the results
 * from outside: the jobs on the queues, the attributes the scheduler kept, the printed PDF, the
 * station's log and its print journal. The data directory is reset before each test, but the
 * queues keep their jobs from one test to the next. Tests that count jobs therefore note a queue's
 * size before printing and look only at what came after. Printing runs as coroutine tasks, which
 * the tests await before they look.
 */
#include <memory>

#include <QScopeGuard>
#include <QTest>

#include <cups/cups.h>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "errors.h"
#include "print_again.h"
#include "printing/cups_print_backend.h"
#include "printing/pdf_generator.h"
#include "printing/printer_service.h"
#include "scratch_data_dir.h"
#include "single_printer.h"

#include "await_task.h"
#include "default_printer_override.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

const QString receiptsQueue = QStringLiteral("tarvo-receipts");
const QString rejectingQueue = QStringLiteral("tarvo-rejecting");

// A copy of the job fields the tests compare, so that they outlive the array CUPS allocates.
struct Job {
    int id = 0;
    QString title;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// Lists jobs of all users and in all states, finished ones included, so a job that completes
// between two calls is still counted. With a count of zero or less the loop does not run and the
// list is empty.
QList<Job> jobsOf(const QString &queue) {
    cups_job_t *jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<Job> result;
    for (int i = 0; i < count; ++i)
        result.append({jobs[i].id, QString::fromUtf8(jobs[i].title), jobs[i].state});
    // This frees the titles along with the array, so they must be converted to QString before it.
    cupsFreeJobs(count, jobs);
    return result;
}

// Jobs after the first `skip` ones, once the scheduler has finished all of them.
QList<Job> finishedJobsAfter(const QString &queue, qsizetype skip) {
    QList<Job> jobs;
    // The states are ordered numbers: pending, held and processing lie below IPP_JSTATE_STOPPED;
    // canceled, aborted and completed lie above it. The wait thus ends on failed jobs too, and a
    // caller that needs success must check for IPP_JSTATE_COMPLETED. An empty list passes at once,
    // so print first and wait afterwards.
    const bool finished = QTest::qWaitFor(
        [&] {
            jobs = jobsOf(queue);
            return std::all_of(jobs.begin(), jobs.end(),
                               [](const Job &j) { return j.state >= IPP_JSTATE_STOPPED; });
        },
        60000);
    if (!finished)
        qWarning("jobs still pending on %s", qPrintable(queue));
    // `skip` is a size taken from jobsOf() before printing, so this relies on older jobs coming
    // first in the list. After a timeout the jobs are returned in whatever state they have
    // reached.
    return jobs.mid(skip);
}

// What the scheduler keeps of a job's request: the named job attributes, as text.
QMap<QString, QString> jobAttributes(int jobId, const QStringList &names) {
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QStringLiteral("ipp://localhost/jobs/%1").arg(jobId).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest() frees the request itself; only the response is left to delete here.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QMap<QString, QString> values;
    for (const QString &name : names) {
        // IPP_TAG_ZERO matches an attribute of whatever value type. A name the response lacks gets
        // no entry in the map, so comparing with a full map fails instead of passing on an empty
        // text.
        ipp_attribute_t *attribute = ippFindAttribute(response, name.toUtf8().constData(), IPP_TAG_ZERO);
        char text[512] = {};
        if (attribute && ippAttributeString(attribute, text, sizeof text) > 0)
            values.insert(name, QString::fromUtf8(text));
    }
    ippDelete(response);
    return values;
}

// Skipping empty parts drops the piece after the last newline, so the list's size is the number of
// lines written.
QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile())).split('\n', Qt::SkipEmptyParts);
}

// Lets a test choose the default queue while the scheduler's own setting stays as it is; nullopt
// stands for having no default printer.
std::shared_ptr<PrintBackend> withDefault(std::optional<QString> queue) {
    return std::make_shared<test::DefaultPrinterOverride>(std::make_shared<CupsPrintBackend>(),
                                                          std::move(queue));
}

} // namespace

// Printing through a private cupsd started by the test fixture: a real spooler, real jobs.
class CupsPrintingTest : public QObject {
    Q_OBJECT

private:
    QString m_cupsDir;

private slots:
    void initTestCase() {
        // The user's own choice of default would override the scheduler's.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        m_cupsDir = qEnvironmentVariable("TARVO_CUPSD_DIR");
        // Without CUPS_SERVER the library would turn to the machine's usual scheduler and the
        // tests would print there. A failure in initTestCase() keeps the other tests from running.
        QVERIFY2(!m_cupsDir.isEmpty() && !qEnvironmentVariable("CUPS_SERVER").isEmpty(), "run through ctest");
    }

    void init() { test::resetDataDirectory(); }

    void listsQueuesWithTheDefaultMarked() {
        // The size check rules out further queues, and contains() leaves the order of the list
        // open.
        const QList<PrinterInfo> printers = test::awaitTask(CupsPrintBackend().listPrinters());
        QCOMPARE(printers.size(), 2);
        QVERIFY(printers.contains(PrinterInfo{receiptsQueue, "Tarvo Receipts", true}));
        QVERIFY(printers.contains(PrinterInfo{rejectingQueue, "Tarvo Rejecting", false}));
    }

    void twoCopiesAreTwoJobsOfTheReceipt() {
        PrinterSetting setting;
        setting.copies = 2.0;
        setting.fontBold = true;
        test::writeSettings(setting);
        // Must be read before printing, or the new jobs would be skipped as old ones.
        const qsizetype before = jobsOf(receiptsQueue).size();
        const OrderModel order = test::sampleOrder("31");

        PrinterService service = test::printingOn(std::make_shared<CupsPrintBackend>());
        QVERIFY(test::awaitTask(service.autoPrint(order)));

        const QList<Job> jobs = finishedJobsAfter(receiptsQueue, before);
        QCOMPARE(jobs.size(), 2);
        for (const Job &job : jobs) {
            QCOMPARE(job.title, "Document");
            QCOMPARE(job.state, IPP_JSTATE_COMPLETED);
        }
        // Equal bytes require both that the queue passes the PDF on unchanged and that generating
        // it again from the same order and settings gives the same file.
        QCOMPARE(test::readRaw(m_cupsDir + "/out/tarvo-receipts.pdf"), receiptPdf(order, setting));
        for (const Job &job : jobs)
            QCOMPARE(jobAttributes(job.id, {"media", "print-scaling"}),
                     (QMap<QString, QString>{{"media", "custom_74.08x297mm_74.08x297mm"},
                                             {"print-scaling", "none"}}));
        // One log line per copy, with the printer's readable name and not its queue name; the
        // journal check below still expects the order once.
        QCOMPARE(logLines(), QStringList(2, "Order printed to Tarvo Receipts"));
        QCOMPARE(test::journaledOrders(), QStringList{"31"});
    }

    // The printer's default paper must not scale or move the receipt: each job asks for paper of the
    // receipt's own page and for no scaling.
    void jobAsksForThePagesOwnPaperUnscaled_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("fit");
        // The size in millimetres, width before height, stands twice in the name. For the fitted
        // page, 228.5 pt at 25.4 mm per 72 pt is about 80.6 mm, which is the height expected
        // below.
        QTest::addColumn<QString>("media");
        QTest::newRow("52mm") << "Page size 52mm" << false << "custom_52.58x297.04mm_52.58x297.04mm";
        // The sample receipt at 10 pt is 228.5 pt long, 16 pt of margins included.
        QTest::newRow("80mm, page fitted to the receipt")
            << "Page size 80mm" << true << "custom_74.08x80.63mm_74.08x80.63mm";
    }
    void jobAsksForThePagesOwnPaperUnscaled() {
        QFETCH(QString, format);
        QFETCH(bool, fit);
        QFETCH(QString, media);
        PrinterSetting setting;
        setting.pageFormat = format;
        setting.fitPageToReceipt = fit;
        test::writeSettings(setting);
        const qsizetype before = jobsOf(receiptsQueue).size();
        // Without the reprint mark, so the fitted page has the sample receipt's own length.
        StationConfig unmarked = StationConfig::current();
        // Changes a local copy, which reaches the service through its context; the station's
        // current configuration stays as it was.
        unmarked.reprintMark = false;
        PrinterService service = test::printingOn(std::make_shared<CupsPrintBackend>(), PrintLedger(),
                                                  PrinterService::Context::of(unmarked));
        QVERIFY(test::awaitTask(test::printAgain(service, test::sampleOrder("35"))));
        const QList<Job> jobs = finishedJobsAfter(receiptsQueue, before);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobAttributes(jobs.front().id, {"media", "print-scaling"}),
                 (QMap<QString, QString>{{"media", media}, {"print-scaling", "none"}}));
    }

    void nothingPrintsOrRegistersWhenThePrinterFails_data() {
        QTest::addColumn<std::optional<QString>>("defaultQueue");
        QTest::newRow("no default printer") << std::optional<QString>();
        QTest::newRow("default printer rejects jobs") << std::optional<QString>(rejectingQueue);
        QTest::newRow("default printer vanished") << std::optional<QString>("tarvo-missing");
    }
    void nothingPrintsOrRegistersWhenThePrinterFails() {
        QFETCH(std::optional<QString>, defaultQueue);
        // Both queues are counted, so a job that fell back to the working queue would be noticed
        // as well as one left on the rejecting queue.
        const qsizetype receipts = jobsOf(receiptsQueue).size();
        const qsizetype rejected = jobsOf(rejectingQueue).size();
        PrinterService service = test::printingOn(withDefault(defaultQueue));
        QVERIFY_THROWS_EXCEPTION(IoError, test::awaitTask(service.autoPrint(test::sampleOrder("41"))));
        QCOMPARE(jobsOf(receiptsQueue).size(), receipts);
        QCOMPARE(jobsOf(rejectingQueue).size(), rejected);
        // The log and the journal must both stay empty, because an entry for the failed order
        // would make it look printed.
        QVERIFY(logLines().isEmpty());
        QCOMPARE(test::journaledOrders(), QStringList());
    }

    // A poll that comes while the previous poll's receipts are still printing.
    void overlappingRunsPrintEachOrderOnce() {
        const qsizetype before = jobsOf(receiptsQueue).size();
        PrinterService service = test::printingOn(std::make_shared<CupsPrintBackend>());
        const OrderModel a = test::sampleOrder("51");
        const OrderModel b = test::sampleOrder("52");
        // A QCoro task starts running when it is called, so the first run is already under way
        // when the second begins. The second lists the orders in reverse, so it does not simply
        // follow behind the first.
        QCoro::Task<bool> first = service.printOrders({a, b});
        QCoro::Task<bool> second = service.printOrders({b, a});
        QVERIFY(test::awaitTask(std::move(first)));
        QVERIFY(test::awaitTask(std::move(second)));
        // Two runs of two orders give two jobs, not four, though both tasks report success.
        QCOMPARE(finishedJobsAfter(receiptsQueue, before).size(), 2);
        QCOMPARE(test::journaledOrders(), QStringList({"51", "52"}));
    }

    void printingOutlivesTheService() {
        auto service =
            std::make_unique<PrinterService>(test::printingOn(std::make_shared<CupsPrintBackend>()));
        QCoro::Task<bool> task = service->autoPrint(test::sampleOrder("61"));
        // The task may still be suspended here, so whatever it needs after resuming has to be kept
        // alive by the task and not by the service object.
        service.reset();
        QVERIFY(test::awaitTask(std::move(task)));
        QCOMPARE(test::journaledOrders(), QStringList{"61"});
    }
};

// Runs under a QCoreApplication, so no display is needed, while tasks and waits still have an
// event loop.
QTEST_GUILESS_MAIN(CupsPrintingTest)
#include "tst_cups_printing.moc"
