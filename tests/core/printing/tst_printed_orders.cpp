#include <memory>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "config/data_directory.h"
#include "errors.h"
#include "print_again.h"
#include "printing/folder_print_backend.h"
#include "printing/print_journal.h"
#include "printing/printer_service.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "single_printer.h"
#include "storage/settings_service.h"
#include "system/json.h"

using namespace tarvo;

namespace {

const QString serverA = QStringLiteral("https://a.example");
const QString serverB = QStringLiteral("https://b.example");

OrderModel order(const QString &server, const std::optional<QString> &id) {
    OrderModel order;
    order.order_id = id;
    order.url = server;
    order.customer_name = QStringLiteral("Ann Lee");
    order.customer_tel = QStringLiteral("07700 900123");
    order.items = QStringLiteral("2x Burger - 5.50");
    order.order_status = QStringLiteral("processing");
    order.delivery_collection = QStringLiteral("Delivery");
    order.order_total = QStringLiteral("11.00");
    order.payment_method = QStringLiteral("card");
    order.discount_value = QStringLiteral("0");
    order.order_time = QStringLiteral("2024-03-01 14:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 14:45:00");
    order.delAdd = QStringLiteral("10 High St");
    return order;
}

// A journal line as it stands on disk, written here without the station's own writer.
QByteArray journalLine(const QString &server, const QString &id, int copy, int copies,
                       const char *kind = "auto", const char *outcome = "sent") {
    Json line = Json::object();
    line["time"] = "2024-03-01T14:05:09.000Z";
    line["server"] = server.toStdString();
    line["orderId"] = id.toStdString();
    line["copy"] = copy;
    line["copies"] = copies;
    line["printer"] = "Counter";
    line["kind"] = kind;
    line["outcome"] = outcome;
    return QByteArray::fromStdString(line.dump()) + '\n';
}

QByteArray movedLine(const QString &former, const QString &now) {
    Json line = Json::object();
    line["time"] = "2024-03-01T14:00:00.000Z";
    line["server"] = now.toStdString();
    line["formerly"] = former.toStdString();
    return QByteArray::fromStdString(line.dump()) + '\n';
}

// The journal as though every line in it had been written on 1 March 2024.
void ageJournal() {
    static const QRegularExpression time(QStringLiteral("\"time\":\"[^\"]*\""));
    QString text = QString::fromUtf8(test::readRaw(PrintJournal::defaultPath()));
    text.replace(time, QStringLiteral("\"time\":\"2024-03-01T14:05:09.000Z\""));
    test::writeRaw(PrintJournal::defaultPath(), text.toUtf8());
}

QList<Json> journalLines() {
    QList<Json> lines;
    for (const QByteArray &line : test::readRaw(PrintJournal::defaultPath()).split('\n')) {
        if (!line.isEmpty())
            lines.append(Json::parse(line.toStdString()));
    }
    return lines;
}

} // namespace

// Whether an order prints, decided from the print journal on disk and the printed-order register of
// earlier versions, through the automatic print that a poll starts.
class PrintLedgerTest : public QObject {
    Q_OBJECT

private:
    QString m_folder;
    std::unique_ptr<PrinterService> m_printer;

    [[nodiscard]] qsizetype jobs() const { return QDir(m_folder).entryList(QDir::Files).size(); }
    bool autoPrint(const QString &server, const std::optional<QString> &id) {
        return test::runTask(m_printer->autoPrint(order(server, id)));
    }

private slots:
    void init() {
        m_folder = test::resetDataDirectory() + QStringLiteral("/printer");
        m_printer = std::make_unique<PrinterService>(
            test::printingOn(std::make_shared<FolderPrintBackend>(m_folder)));
    }

    void registerAndJournalDecide_data() {
        QTest::addColumn<QByteArray>("registerText"); // null: no register file
        QTest::addColumn<QByteArray>("journal");      // null: no journal file
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("prints");

        const QByteArray none;
        const QByteArray aPrinted = journalLine(serverA, "17", 1, 1);
        QTest::newRow("nothing printed yet") << none << none << serverA << true;
        // Written before the journal existed: an upgrade prints nothing twice.
        QTest::newRow("legacy register only") << QByteArray("17,") << none << serverA << false;
        QTest::newRow("legacy register only, another server's 17")
            << QByteArray("17,") << none << serverB << false;
        QTest::newRow("journal only") << none << aPrinted << serverA << false;
        QTest::newRow("journal only, another server's 17") << none << aPrinted << serverB << true;
        QTest::newRow("both") << QByteArray("17,") << aPrinted << serverA << false;
        QTest::newRow("both, another server's 17") << QByteArray("17,") << aPrinted << serverB << true;
        // The journal line is written before the register entry: a crash between them.
        QTest::newRow("crash before the register entry") << QByteArray("5,") << aPrinted << serverA << false;
        QTest::newRow("crash before the register entry, another server's 17")
            << QByteArray("5,") << aPrinted << serverB << true;
        QTest::newRow("one copy of two sent") << none << journalLine(serverA, "17", 1, 2) << serverA << true;
        QTest::newRow("both copies sent")
            << none << journalLine(serverA, "17", 1, 2) + journalLine(serverA, "17", 2, 2) << serverA
            << false;
        QTest::newRow("refused copy")
            << none << journalLine(serverA, "17", 1, 1, "auto", "failed") << serverA << true;
        // A reprint is not the automatic print; nor does it make a legacy entry look new.
        QTest::newRow("reprint only")
            << none << journalLine(serverA, "17", 1, 1, "reprint") << serverA << true;
        QTest::newRow("legacy register and a reprint")
            << QByteArray("17,") << journalLine(serverA, "17", 1, 1, "reprint") << serverA << false;
        QTest::newRow("170 is not 17") << none << journalLine(serverA, "170", 1, 1) << serverA << true;
        QTest::newRow("torn last line") << none << aPrinted.left(40) << serverA << true;
        // Lines written before servers were named canonically, with the URL as it was typed.
        QTest::newRow("another spelling of the server")
            << none << journalLine("HTTPS://A.example:443/", "17", 1, 1) << serverA << false;
        QTest::newRow("a password in the URL")
            << none << journalLine("https://counter:pw@a.example/", "17", 1, 1) << serverA << false;
        const QString old = QStringLiteral("https://10.0.0.5:8443");
        QTest::newRow("server moved")
            << none << journalLine(old, "17", 1, 1) + movedLine(old + "/", serverA) << serverA << false;
        QTest::newRow("server moved twice")
            << none
            << journalLine(old, "17", 1, 1) + movedLine(old, "https://mid.example") +
                   movedLine("https://mid.example", serverA)
            << serverA << false;
        QTest::newRow("a move concerns the moved server only")
            << none << journalLine(old, "17", 1, 1) + movedLine(old, serverA) << serverB << true;
        // The old address may serve another server later: its new orders are not the moved server's.
        QTest::newRow("printed at the former address after the move")
            << none << movedLine(old, serverA) + journalLine(old, "17", 1, 1) << serverA << true;
        QTest::newRow("a move does not go backwards")
            << none << journalLine(serverA, "17", 1, 1) + movedLine(old, serverA) << old << true;
    }

    void registerAndJournalDecide() {
        QFETCH(QByteArray, registerText);
        QFETCH(QByteArray, journal);
        QFETCH(QString, server);
        QFETCH(bool, prints);
        if (!registerText.isNull())
            test::writeRaw(DataDirectory::printedIdsFile(), registerText);
        if (!journal.isNull())
            test::writeRaw(PrintJournal::defaultPath(), journal);

        QCOMPARE(autoPrint(server, QStringLiteral("17")), prints);
        QCOMPARE(jobs(), prints ? 1 : 0);
        // Printed once, it counts as printed from then on.
        QVERIFY(!autoPrint(server, QStringLiteral("17")));
        QCOMPARE(jobs(), prints ? 1 : 0);
    }

    // Each copy is journaled under its server; the register of earlier versions is left as it was.
    void printingJournalsEveryCopy() {
        PrinterSetting setting;
        setting.copies = 2;
        QVERIFY(SettingService().save(SettingsModel{setting}));
        QVERIFY(autoPrint(serverA, QStringLiteral("17")));
        QVERIFY(test::runTask(test::printAgain(*m_printer, order(serverB, QStringLiteral("17")))));

        QVERIFY(!QFile::exists(DataDirectory::printedIdsFile()));
        const QList<Json> lines = journalLines();
        QCOMPARE(lines.size(), 4);
        const QStringList expected{"https://a.example 17 1/2 auto sent", "https://a.example 17 2/2 auto sent",
                                   "https://b.example 17 1/2 reprint sent",
                                   "https://b.example 17 2/2 reprint sent"};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Json &line = lines.at(i);
            QCOMPARE(QStringLiteral("%1 %2 %3/%4 %5 %6")
                         .arg(jsonString(line["server"]), jsonString(line["orderId"]))
                         .arg(line["copy"].get<int>())
                         .arg(line["copies"].get<int>())
                         .arg(jsonString(line["kind"]), jsonString(line["outcome"])),
                     expected.at(i));
            QCOMPARE(jsonString(line["printer"]), QDir::toNativeSeparators(m_folder));
            QVERIFY(QDateTime::fromString(jsonString(line["time"]), Qt::ISODateWithMs).isValid());
        }
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(PrintJournal::defaultPath()) & others, QFileDevice::Permissions());
        // Server B's 17 was only reprinted: it still prints automatically.
        QVERIFY(autoPrint(serverB, QStringLiteral("17")));
    }

    void journalKeepsReadingAfterATornLine() {
        test::writeRaw(PrintJournal::defaultPath(), journalLine(serverA, "9", 1, 1).left(30));
        QVERIFY(autoPrint(serverA, QStringLiteral("17")));
        QVERIFY(!autoPrint(serverA, QStringLiteral("17")));
        QCOMPARE(jobs(), 1);
    }

    // The journal is read once, at the station's first look: a poll asks the memory, not the file,
    // so a journal replaced behind the running station's back changes nothing until the next start.
    void journalIsReadOnceAtStart() {
        QVERIFY(autoPrint(serverA, QStringLiteral("17")));
        test::writeRaw(PrintJournal::defaultPath(),
                       journalLine(serverB, "5", 1, 1) + journalLine(serverB, "17", 1, 1));
        QVERIFY(!autoPrint(serverA, QStringLiteral("17")));
        QCOMPARE(jobs(), 1);

        m_printer = std::make_unique<PrinterService>(
            test::printingOn(std::make_shared<FolderPrintBackend>(m_folder)));
        QVERIFY(!autoPrint(serverB, QStringLiteral("17")));
        QVERIFY(autoPrint(serverA, QStringLiteral("17")));
        QCOMPARE(jobs(), 2);
    }

    // The register's entries count for every server only when they were written before the journal
    // began: once the journal's lines are gone (archived, kept aside, deleted), an id printed for one
    // server since then does not stop another server's order of the same id.
    void legacyIdsCountOnlyFromBeforeTheJournal_data() {
        QTest::addColumn<QString>("loss");
        QTest::newRow("lines archived") << "archived";
        QTest::newRow("journal kept aside") << "kept aside";
        QTest::newRow("journal deleted") << "deleted";
    }

    void legacyIdsCountOnlyFromBeforeTheJournal() {
        QFETCH(QString, loss);
        test::writeRaw(DataDirectory::printedIdsFile(), "17,");
        QVERIFY(test::runTask(m_printer->printOrders({order(serverA, QStringLiteral("5"))})));
        QCOMPARE(test::readRaw(DataDirectory::printedIdsFile()), QByteArray("17,"));
        if (loss == QLatin1String("archived"))
            ageJournal();
        else if (loss == QLatin1String("kept aside"))
            test::writeRaw(PrintJournal::defaultPath(), "\xff\xfe not a journal\n");
        else
            QVERIFY(QFile::remove(PrintJournal::defaultPath()));

        // A new start: its first poll lists B's orders only.
        m_printer = std::make_unique<PrinterService>(
            test::printingOn(std::make_shared<FolderPrintBackend>(m_folder)));
        const QList<OrderModel> listed{order(serverB, QStringLiteral("5")),
                                       order(serverB, QStringLiteral("17"))};
        QVERIFY(test::runTask(m_printer->printOrders(listed)));
        QCOMPARE(jobs(), 2); // A's 5, then B's 5; B's 17 was printed before the journal
        QVERIFY(!autoPrint(serverA, QStringLiteral("17")));
    }

    // Lines of orders printed days ago and no longer listed move to the month's archive; those of
    // listed orders, of servers that moved and of recent prints stay, and the check still holds.
    void oldLinesMoveToTheArchive() {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QByteArray recent = journalLine(serverA, "4", 1, 1);
        recent.replace("2024-03-01T14:05:09.000Z", now.toUtf8());
        const QByteArray aprilLine = journalLine(serverA, "3", 1, 1).replace("2024-03", "2024-04");
        const QByteArray moved = movedLine(QStringLiteral("https://10.0.0.5"), serverA);
        test::writeRaw(PrintJournal::defaultPath(), journalLine(serverA, "1", 1, 1) +
                                                        journalLine(serverA, "2", 1, 1) + aprilLine + moved +
                                                        recent);

        QVERIFY(test::runTask(m_printer->printOrders({order(serverA, QStringLiteral("2"))})));
        QCOMPARE(jobs(), 0);
        QCOMPARE(test::readRaw(PrintJournal::defaultPath()),
                 journalLine(serverA, "2", 1, 1) + moved + recent);
        const QString march = DataDirectory::filePath(QStringLiteral("print_journal-2024-03.jsonl"));
        QCOMPARE(test::readRaw(march), journalLine(serverA, "1", 1, 1));
        QCOMPARE(test::readRaw(DataDirectory::filePath(QStringLiteral("print_journal-2024-04.jsonl"))),
                 aprilLine);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QCOMPARE(QFile::permissions(march) & others, QFileDevice::Permissions());
        QVERIFY(!autoPrint(serverA, QStringLiteral("2")));
        QVERIFY(!autoPrint(serverA, QStringLiteral("4")));
        QCOMPARE(jobs(), 0);
    }

    // Ids as a server may send them: each prints once, and no id reads back as another, neither in
    // the journal nor in the register an earlier version wrote.
    void hostileIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("lookalike"); // another id that must still print afterwards
        QTest::addColumn<QByteArray>("entry");  // what an earlier version's register holds for the id
        QTest::newRow("comma") << "a,b"
                               << "a" << QByteArray("a%2Cb");
        QTest::newRow("comma, the other half") << "a,b"
                                               << "b" << QByteArray("a%2Cb");
        QTest::newRow("a comma alone") << ","
                                       << "%2C" << QByteArray("%2C");
        QTest::newRow("percent") << "%2C"
                                 << "," << QByteArray("%252C");
        QTest::newRow("percent alone") << "%"
                                       << "%25" << QByteArray("%25");
        QTest::newRow("at sign") << "17@https://b.example"
                                 << "17" << QByteArray("17@https://b.example");
        QTest::newRow("newline") << "17\n18"
                                 << "17" << QByteArray("17\n18");
        QTest::newRow("quote and backslash") << "\"orderId\":\"17\"\\"
                                             << "17" << QByteArray("\"orderId\":\"17\"\\");
        QTest::newRow("10,000 characters")
            << QString(10000, QLatin1Char('7')) << QString(9999, QLatin1Char('7')) << QByteArray(10000, '7');
    }

    void hostileIds() {
        QFETCH(QString, id);
        QFETCH(QString, lookalike);
        QFETCH(QByteArray, entry);
        QVERIFY(autoPrint(serverA, id));
        QVERIFY(!autoPrint(serverA, id));
        QVERIFY(autoPrint(serverA, lookalike));
        QVERIFY(!autoPrint(serverA, id));
        QCOMPARE(jobs(), 2);

        // A data folder of an earlier version, whose register holds the id.
        init();
        test::writeRaw(DataDirectory::printedIdsFile(), entry + ',');
        QVERIFY(!autoPrint(serverB, id));
        QVERIFY(autoPrint(serverB, lookalike));
        QCOMPARE(jobs(), 1);
    }

    // An empty id is no id: never recorded, never printed automatically; a reprint still prints.
    void emptyIdIsNoId_data() {
        QTest::addColumn<bool>("absent");
        QTest::newRow("empty") << false;
        QTest::newRow("absent") << true;
    }

    void emptyIdIsNoId() {
        QFETCH(bool, absent);
        const std::optional<QString> id = absent ? std::nullopt : std::optional(QString(""));
        for (int poll = 0; poll < 2; ++poll)
            QVERIFY_THROWS_EXCEPTION(TypeError, autoPrint(serverA, id));
        QCOMPARE(jobs(), 0);
        QVERIFY(!QFile::exists(DataDirectory::printedIdsFile()));
        QVERIFY(test::runTask(test::printAgain(*m_printer, order(serverA, id))));
        QCOMPARE(jobs(), 1);
    }
};

QTEST_GUILESS_MAIN(PrintLedgerTest)
#include "tst_printed_orders.moc"
