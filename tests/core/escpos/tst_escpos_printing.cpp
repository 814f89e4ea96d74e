#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "errors.h"
#include "escpos/escpos_commands.h"
#include "escpos/escpos_print_backend.h"
#include "fake_escpos_printer.h"
#include "models/order_key.h"
#include "painting/receipt_painter.h"
#include "painting/receipt_raster.h"
#include "printing/print_failure.h"
#include "printing/print_ledger.h"
#include "printing/printer_service.h"
#include "receipt/receipt_layout.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "single_printer.h"
#include "storage/url_service.h"

#include "../receipt/sample_order.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(tarvo::OrderModel)
Q_DECLARE_METATYPE(tarvo::PrinterSetting)

using namespace tarvo;
using test::FakeEscPosPrinter;

namespace {

constexpr EscPosPrintBackend::Timing quick{std::chrono::milliseconds(1500), std::chrono::milliseconds(1000)};

test::DotPicture dotsOf(const QImage &image) {
    test::DotPicture picture{image.width() / 8, image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        picture.bits.append(reinterpret_cast<const char *>(image.constScanLine(y)), picture.rowBytes);
    return picture;
}

QString serverLabelOf(const OrderModel &order) {
    return UrlService().serverLabel(order.url.value_or(QString()));
}

// What the picture of `order` must be: what the printer panel's preview paints, at the printer's
// resolution, its pages one under the other, with a dot wherever a pixel is darker than half grey.
test::DotPicture expectedPicture(const OrderModel &order, const PrinterSetting &setting, int dots) {
    ReceiptRaster raster;
    const ReceiptDocument receipt = raster.layOut(order, setting, serverLabelOf(order), dots);
    const double dotsPerPoint = ReceiptRaster::dotsPerInch / 72.0;
    QList<int> heights;
    for (const ReceiptPage &page : receipt.pages)
        heights.append(static_cast<int>(std::ceil(page.format.height * dotsPerPoint - 1e-6)));
    QImage preview(dots, static_cast<int>(std::accumulate(heights.cbegin(), heights.cend(), 0)),
                   QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        ReceiptPainter previewPainter(raster.fallback());
        for (qsizetype i = 0; i < receipt.pages.size(); ++i) {
            previewPainter.paint(painter, receipt.pages.at(i), dots / receipt.pages.at(i).format.width);
            painter.translate(0, heights.at(i));
        }
    }
    test::DotPicture picture{dots / 8, preview.height(), QByteArray(dots / 8 * preview.height(), '\0')};
    for (int y = 0; y < preview.height(); ++y) {
        for (int x = 0; x < dots; ++x) {
            if (qGreen(preview.pixel(x, y)) < 128)
                picture.bits[y * picture.rowBytes + x / 8] =
                    char(picture.bits[y * picture.rowBytes + x / 8] | (0x80 >> (x % 8)));
        }
    }
    return picture;
}

ReceiptDocument rollReceipt(const OrderModel &order, PrinterSetting setting, int dots,
                            std::shared_ptr<FallbackGlyphs> fallback) {
    setting.fitPageToReceipt = true;
    ReceiptLayout layout(setting, ReceiptRaster::rollFormat(dots), std::move(fallback));
    return layout.layOut(order, serverLabelOf(order));
}

qsizetype boxesOf(const ReceiptDocument &receipt) {
    qsizetype boxes = 0;
    for (const ReceiptPage &page : receipt.pages)
        boxes += page.content.boxes.size();
    return boxes;
}

OrderModel foreignOrder(const QString &name, const QString &street, const QString &dish) {
    OrderModel order = test::sampleOrder(QStringLiteral("203"));
    order.customer_name = name;
    order.delAdd = street + QStringLiteral("<br>AB1 2CD");
    order.items = QStringLiteral("2x ") + dish + QStringLiteral(" - 6.50<br>1x Chips - 2.00");
    return order;
}

// A busy evening's order: its picture takes a real printer a few seconds.
OrderModel bigOrder(const QString &id) {
    OrderModel order = test::sampleOrder(id);
    order.items = test::itemLines(35);
    return order;
}

FakeEscPosPrinter::Status statusOf(const QByteArray &bytes) {
    return FakeEscPosPrinter::Status{bytes.at(0), bytes.at(1), bytes.at(2)};
}

// How many of `cuts` carry the whole picture of `order`.
qsizetype wholeReceipts(const QList<test::PrintedCut> &cuts, const OrderModel &order,
                        const PrinterSetting &setting, int dots) {
    const test::DotPicture expected = expectedPicture(order, setting, dots);
    return std::ranges::count_if(
        cuts, [&expected](const test::PrintedCut &cut) { return cut.picture == expected; });
}

OrderModel longNamesOrder() {
    OrderModel order = test::sampleOrder(QStringLiteral("202"));
    order.customer_name = QStringLiteral("Maximilian Alexander Featherstonehaugh-Worthington");
    order.items =
        QStringLiteral("3x Extra large stuffed crust pepperoni pizza with jalapenos and double "
                       "mozzarella - 18.99<br>1x Supercalifragilisticexpialidociousburger - 7.25<br>") +
        test::itemLines(12);
    return order;
}

} // namespace

class EscPosPrintingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeEscPosPrinter> m_printer;
    std::shared_ptr<EscPosPrintBackend> m_backend;
    std::unique_ptr<PrinterService> m_service;

    [[nodiscard]] bool printed(const OrderModel &order) const {
        return PrintLedger().isPrinted(OrderKey::of(order));
    }
    // Prints as the station does after a poll: true when every order printed.
    bool poll(const QList<OrderModel> &orders) {
        try {
            return test::runTask(m_service->printOrders(orders));
        } catch (const TarvoError &) {
            return false;
        }
    }

private slots:
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        test::writeSettings(PrinterSetting{});
        m_printer = std::make_unique<FakeEscPosPrinter>();
        m_backend = std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(m_printer->device()), 0, quick);
        m_service = std::make_unique<PrinterService>(test::printingOn(m_backend));
    }

    // The printer prints the picture the preview paints, dot for dot, once for each copy, each
    // copy cut off.
    void printsThePaintedReceipt_data() {
        QTest::addColumn<OrderModel>("order");
        QTest::addColumn<PrinterSetting>("setting");
        QTest::addColumn<int>("dots");
        const PrinterSetting wide;
        PrinterSetting narrow;
        narrow.pageFormat = QStringLiteral("Page size 52mm");
        PrinterSetting boldBig;
        boldBig.fontBold = true;
        boldBig.fontSize = 14;
        boldBig.showUnderLine = true;
        PrinterSetting copies;
        copies.copies = 2.5;
        PrinterSetting narrowHead;
        narrowHead.headDots = 384;
        QTest::newRow("80 mm") << test::sampleOrder() << wide << 576;
        QTest::newRow("58 mm head, page size left at 80 mm") << test::sampleOrder() << narrowHead << 384;
        QTest::newRow("52 mm") << test::sampleOrder() << narrow << 384;
        QTest::newRow("bold, large, underlined") << test::sampleOrder() << boldBig << 576;
        QTest::newRow("three copies") << test::sampleOrder() << copies << 576;
        QTest::newRow("long names, 52 mm") << longNamesOrder() << narrow << 384;
        QTest::newRow("long names, bold") << longNamesOrder() << boldBig << 576;
        QTest::newRow("Greek") << foreignOrder(QStringLiteral("Γιώργος Παπαδόπουλος"),
                                               QStringLiteral("Οδός Ερμού 12"), QStringLiteral("Σουβλάκι"))
                               << wide << 576;
        QTest::newRow("Arabic, 52 mm")
            << foreignOrder(QStringLiteral("محمد العلي"), QStringLiteral("شارع الملك فهد 7"),
                            QStringLiteral("شاورما دجاج"))
            << narrow << 384;
        QTest::newRow("CJK, bold") << foreignOrder(QStringLiteral("王小明"), QStringLiteral("中山路 88 号"),
                                                   QStringLiteral("宫保鸡丁配米饭"))
                                   << boldBig << 576;
    }
    void printsThePaintedReceipt() {
        QFETCH(OrderModel, order);
        QFETCH(PrinterSetting, setting);
        QFETCH(int, dots);
        test::writeSettings(setting);

        QVERIFY(poll({order}));

        const int copies = static_cast<int>(std::ceil(setting.copies));
        const QList<test::PrintedCut> cuts = m_printer->cuts();
        QCOMPARE(m_printer->faults(), QStringList());
        QCOMPARE(cuts.size(), copies);
        const test::DotPicture expected = expectedPicture(order, setting, dots);
        QVERIFY(expected.hasInk());
        for (const test::PrintedCut &cut : cuts) {
            QCOMPARE(cut.picture.rowBytes, expected.rowBytes);
            QCOMPARE(cut.picture.rows, expected.rows);
            QVERIFY(cut.picture.bits == expected.bits);
            QVERIFY(cut.feed > 0);
        }
        // What the PDF fonts lack is drawn with other fonts, not boxed.
        const ReceiptDocument boxed = rollReceipt(order, setting, dots, nullptr);
        QCOMPARE(boxesOf(rollReceipt(order, setting, dots, ReceiptRaster().fallback())), 0);
        if (boxesOf(boxed) > 0)
            QVERIFY(cuts.front().picture.bits != dotsOf(ReceiptRaster().paint(boxed, dots)).bits);
        // Each copy is a job of its own.
        QCOMPARE(m_printer->connections(), copies);
        QVERIFY(printed(order));
    }

    // A printer that cannot print gets no receipt; the order is not counted, the operator is told
    // once, and the receipt comes out once when the printer is back.
    void troubleHoldsTheReceipt_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("afterCut");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("pictureSent");
        const auto bytes = [](FakeEscPosPrinter::Status status) {
            return QByteArray(status.data(), 3);
        };
        const int answering = static_cast<int>(FakeEscPosPrinter::Behaviour::Answering);
        const QByteArray ready = bytes(FakeEscPosPrinter::ready);
        QTest::newRow("paper out") << answering << bytes(FakeEscPosPrinter::paperOut) << ready << "paper out"
                                   << false;
        QTest::newRow("cover open") << answering << bytes(FakeEscPosPrinter::coverOpen) << ready
                                    << "cover open" << false;
        QTest::newRow("offline") << answering << bytes(FakeEscPosPrinter::offline) << ready << "offline"
                                 << false;
        QTest::newRow("paper ran out during the receipt")
            << answering << ready << bytes(FakeEscPosPrinter::paperOut) << "paper out" << true;
        QTest::newRow("silent") << static_cast<int>(FakeEscPosPrinter::Behaviour::Silent) << ready << ready
                                << "no status answer" << false;
        QTest::newRow("drops the connection mid-job")
            << static_cast<int>(FakeEscPosPrinter::Behaviour::DropMidJob) << ready << ready
            << "dropped the connection" << true;
        // Bytes in the system's buffers are not on paper: without an answer after it, such a job
        // would pass for printed.
        QTest::newRow("stops taking bytes mid-job")
            << static_cast<int>(FakeEscPosPrinter::Behaviour::StallsMidJob) << ready << ready
            << "stopped taking the receipt" << true;
    }
    void troubleHoldsTheReceipt() {
        QFETCH(int, behaviour);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, afterCut);
        QFETCH(QString, told);
        QFETCH(bool, pictureSent);
        m_printer->setBehaviour(static_cast<FakeEscPosPrinter::Behaviour>(behaviour));
        m_printer->setStatus(statusOf(before));
        m_printer->setStatusAfterCut(statusOf(afterCut));
        QSignalSpy dialogs(&FailureReporter::instance(), &FailureReporter::operatorMustSee);
        QSignalSpy started(&FailureReporter::instance(), &FailureReporter::failureStarted);
        const OrderModel order = test::sampleOrder(QStringLiteral("301"));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!poll({order}));
        QVERIFY(!poll({order}));
        // Never longer than the deadline of a job, however the printer misbehaves.
        QVERIFY2(clock.elapsed() < 2 * (quick.deadline.count() + 1000),
                 qPrintable(QString::number(clock.elapsed())));

        QVERIFY(!printed(order));
        QCOMPARE(dialogs.size(), 1);
        // Told once for the printer; the order's own note (its card's) starts beside it.
        QCOMPARE(started.size(), 2);
        QCOMPARE(started.at(0).at(0).toString(), PrintFailure::printerKey());
        QVERIFY2(started.at(0).at(1).toString().contains(told), qPrintable(started.at(0).at(1).toString()));
        QCOMPARE(started.at(1).at(0).toString(), PrintFailure::failedOrderKey(OrderKey::of(order).text()));
        QCOMPARE(
            m_printer->jobBytes().contains(EscPosCommands::raster(QImage(8, 1, QImage::Format_Mono)).left(4)),
            pictureSent);

        // Back with paper, cover shut, reading again.
        const qsizetype cutsBefore = m_printer->cuts().size();
        m_printer->setBehaviour(FakeEscPosPrinter::Behaviour::Answering);
        m_printer->setStatus(FakeEscPosPrinter::ready);
        QVERIFY(poll({order}));
        QVERIFY(poll({order}));
        QCOMPARE(m_printer->cuts().size() - cutsBefore, 1);
        QVERIFY(printed(order));
        QCOMPARE(m_printer->faults(), QStringList());
    }

    // A printer that takes bytes at its paper's pace gets both copies of a long receipt once: the
    // status after a copy is asked when the picture has left, and the job has the time its rows
    // need.
    void longReceiptAtPaperPace() {
        PrinterSetting setting;
        setting.copies = 2;
        test::writeSettings(setting);
        m_printer->setPace(150);
        const OrderModel order = bigOrder(QStringLiteral("501"));

        QVERIFY(poll({order}));
        QVERIFY(poll({order}));

        QCOMPARE(m_printer->faults(), QStringList());
        QCOMPARE(m_printer->cuts().size(), 2);
        QCOMPARE(wholeReceipts(m_printer->cuts(), order, setting, 576), 2);
        QVERIFY(printed(order));
    }

    // A receipt that left whole and that nothing says failed is printed: a printer that hangs up
    // after the cut leaves it unconfirmed, told once and marked on the order, and never printed
    // again by itself; stray bytes around status answers are no answers and change nothing.
    void wholeReceiptIsNeverPrintedTwice_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("unconfirmed");
        QTest::newRow("hangs up after the cut")
            << static_cast<int>(FakeEscPosPrinter::Behaviour::HangUpAfterCut) << true;
        QTest::newRow("stray byte after a status")
            << static_cast<int>(FakeEscPosPrinter::Behaviour::StrayBytes) << false;
    }
    void wholeReceiptIsNeverPrintedTwice() {
        QFETCH(int, behaviour);
        QFETCH(bool, unconfirmed);
        PrinterSetting setting;
        setting.copies = 2;
        test::writeSettings(setting);
        m_printer->setBehaviour(static_cast<FakeEscPosPrinter::Behaviour>(behaviour));
        QSignalSpy dialogs(&FailureReporter::instance(), &FailureReporter::operatorMustSee);
        const QList<OrderModel> orders{test::sampleOrder(QStringLiteral("601")),
                                       test::sampleOrder(QStringLiteral("602"))};

        for (int round = 0; round < 3; ++round)
            QVERIFY(poll(orders));

        QCOMPARE(m_printer->faults(), QStringList());
        QCOMPARE(wholeReceipts(m_printer->cuts(), orders.at(0), setting, 576), 2);
        QCOMPARE(wholeReceipts(m_printer->cuts(), orders.at(1), setting, 576), 2);
        QCOMPARE(m_printer->cuts().size(), 4);
        QCOMPARE(dialogs.size(), unconfirmed ? 1 : 0);
        if (unconfirmed)
            QVERIFY2(dialogs.at(0).at(0).toString().contains(
                         QStringLiteral("may not have printed; check the printer")),
                     qPrintable(dialogs.at(0).at(0).toString()));
        for (const OrderModel &order : orders) {
            QVERIFY(printed(order));
            QCOMPARE(PrintFailure::isUnconfirmed(order), unconfirmed);
        }
    }

    // The cover opened during one copy of two: once it is shut, only the copies that did not come
    // out whole print.
    void coverOpenedMidCopy_data() {
        QTest::addColumn<int>("job");
        QTest::newRow("copy 1 of 2") << 1;
        QTest::newRow("copy 2 of 2") << 2;
    }
    void coverOpenedMidCopy() {
        QFETCH(int, job);
        PrinterSetting setting;
        setting.copies = 2;
        test::writeSettings(setting);
        m_printer->openCoverDuringJob(job);
        QSignalSpy started(&FailureReporter::instance(), &FailureReporter::failureStarted);
        const OrderModel order = test::sampleOrder(QStringLiteral("701"));

        QVERIFY(!poll({order}));
        QVERIFY(!poll({order}));
        QVERIFY(!printed(order));
        QVERIFY(started.size() >= 1);
        QCOMPARE(started.at(0).at(1).toString(), QStringLiteral("cover open"));

        m_printer->closeCover();
        QVERIFY(poll({order}));
        QVERIFY(poll({order}));

        QCOMPARE(m_printer->faults(), QStringList());
        QCOMPARE(wholeReceipts(m_printer->cuts(), order, setting, 576), 2);
        QCOMPARE(m_printer->cuts().size(), 2);
        QVERIFY(printed(order));
    }

#ifdef Q_OS_UNIX
    // A printer reached through a device file gets the very bytes a network printer gets, and is
    // printed to although it gives no status.
    void deviceFileGetsTheSameBytes() {
        const OrderModel order = test::sampleOrder(QStringLiteral("401"));
        QVERIFY(poll({order}));
        const QByteArray network = m_printer->jobBytes();

        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("lp0"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray received;
        // The reader holds the pipe open for the station's writes, as a printer's driver does.
        QThread *reader = QThread::create([&fifo, &received] {
            QFile pipe(fifo);
            if (pipe.open(QIODevice::ReadOnly))
                received = pipe.readAll();
        });
        reader->start();
        test::resetDataDirectory();
        test::writeSettings(PrinterSetting{});
        PrinterService viaFile =
            test::printingOn(std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(fifo), 0, quick));
        // The reader may not have opened the pipe yet: a device that is not there fails, and the
        // next poll prints.
        bool done = false;
        for (int attempt = 0; attempt < 50 && !done; ++attempt) {
            try {
                done = test::runTask(viaFile.printOrders({order}));
            } catch (const IoError &) {
                QTest::qWait(50);
            }
        }
        QVERIFY(done);
        // The device is closed when the finished job's link is deleted, back in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reader->wait(5000));
        delete reader;
        QCOMPARE(received.size(), network.size());
        QVERIFY(received == network);
        QVERIFY(printed(order));
    }
    // A device whose reader stalls in the middle of a picture: the receipt cut short is ended with
    // the rest of its band, a reset and a cut, so the retry prints as a receipt of its own.
    void stalledDeviceFileEndsItsReceipt() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("lp0"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Held open for reading and writing, the pipe is always there for the station to open.
        const int reading = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(reading >= 0);
        std::atomic<bool> resume = false;
        std::atomic<bool> stop = false;
        QByteArray received;
        QThread *reader = QThread::create([&] {
            char buffer[4096];
            for (;;) {
                // The printer takes the start of the picture, then stalls until it is told.
                if (received.size() >= 20000 && !resume) {
                    QThread::msleep(10);
                    continue;
                }
                pollfd ready{reading, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0) {
                    if (stop)
                        return;
                    continue;
                }
                const ssize_t count = ::read(reading, buffer, std::min<size_t>(sizeof buffer, 20000));
                if (count > 0)
                    received.append(buffer, count);
            }
        });
        reader->start();
        PrinterService viaFile =
            test::printingOn(std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(fifo), 0, quick));
        const OrderModel order = bigOrder(QStringLiteral("801"));

        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(viaFile.printOrders({order})));
        resume = true;
        QVERIFY(test::runTask(viaFile.printOrders({order})));
        stop = true;
        QVERIFY(reader->wait(5000));
        delete reader;
        ::close(reading);

        test::EscPosStream printer;
        printer.feed(received);
        QCOMPARE(printer.faults(), QStringList());
        QCOMPARE(printer.cuts().size(), 2);
        const test::DotPicture whole = expectedPicture(order, PrinterSetting{}, 576);
        QVERIFY(printer.cuts().at(0).picture.rows < whole.rows);
        QVERIFY(printer.cuts().at(1).picture == whole);
        QVERIFY(printed(order));
    }
#endif

    // A receipt printer is named by its device in the installation settings; mistakes are told
    // without repeating what was typed.
    void deviceSetting_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("device"); // empty: refused
        QTest::addColumn<int>("dots");
        QTest::newRow("network, default port")
            << "[printing]\nbackend = escpos\ndevice = tcp://printer.local\n"
            << "tcp://printer.local:9100" << 0;
        QTest::newRow("network, port, width")
            << "[printing]\nbackend = escpos\ndevice = tcp://10.0.0.7:9101\nwidthDots = 512\n"
            << "tcp://10.0.0.7:9101" << 512;
        QTest::newRow("device file") << "[printing]\nbackend = escpos\ndevice = /dev/usb/lp0\n"
                                     << "/dev/usb/lp0" << 0;
        QTest::newRow("width left empty")
            << "[printing]\nbackend = escpos\ndevice = /dev/usb/lp0\nwidthDots =\n"
            << "/dev/usb/lp0" << 0;
        QTest::newRow("no device") << "[printing]\nbackend = escpos\n"
                                   << "" << 0;
        QTest::newRow("relative path") << "[printing]\nbackend = escpos\ndevice = lp0\n"
                                       << "" << 0;
        QTest::newRow("other scheme") << "[printing]\nbackend = escpos\ndevice = http://p:9100\n"
                                      << "" << 0;
        QTest::newRow("user and password")
            << "[printing]\nbackend = escpos\ndevice = tcp://admin:hunter2@p:9100\n"
            << "" << 0;
        QTest::newRow("width not in bytes")
            << "[printing]\nbackend = escpos\ndevice = /dev/lp0\nwidthDots = 570\n"
            << "" << 0;
    }
    void deviceSetting() {
        QFETCH(QString, ini);
        QFETCH(QString, device);
        QFETCH(int, dots);
        try {
            const StationConfig config = StationConfig::fromIniText(ini);
            QVERIFY2(!device.isEmpty(), "accepted");
            QCOMPARE(config.printBackend, StationConfig::PrintBackendKind::EscPos);
            QCOMPARE(PrinterDevice::parse(config.printDevice).shown(), device);
            QCOMPARE(config.printWidthDots, dots);
        } catch (const FormatError &error) {
            QVERIFY2(device.isEmpty(), qPrintable(error.text()));
            QVERIFY(!error.text().contains(QStringLiteral("hunter2")));
            QVERIFY(error.text().contains(QStringLiteral("printing/")));
        }
    }
};

QTEST_MAIN(EscPosPrintingTest)
#include "tst_escpos_printing.moc"
