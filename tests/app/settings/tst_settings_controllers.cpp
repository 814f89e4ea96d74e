#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtTest>
#include <unistd.h>

#include "config/config_file_writer.h"
#include "config/data_directory.h"
#include "controllers/add_url_controller.h"
#include "controllers/alert_settings_controller.h"
#include "controllers/printer_settings_controller.h"
#include "controllers/settings_controller.h"
#include "escpos/escpos_support.h"
#include "fake_escpos_printer.h"
#include "fake_order_server.h"
#include "painting/receipt_raster.h"
#include "printing/folder_print_backend.h"
#include "printing/print_journal.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "test_network.h"
#include "views/receipt_preview.h"

using namespace tarvo;
using test::FakeOrderServer;
using test::FakeReply;

namespace {

const QByteArray loginPath = "/app/v1/login.php/post";

FakeReply loginOk(const char *jwt = "tok") {
    return FakeReply::text(QByteArray("{\"jwt\":\"") + jwt + "\",\"expireAt\":42}");
}

// The panel's preview, as its view binds it, is dot for dot the picture the printer printed.
void expectPreviewIsPrinted(const PrinterSettingsController &panel, const test::DotPicture &printed) {
    ReceiptPreview preview;
    preview.setSetting(panel.model().printerSetting);
    preview.setPrinters(panel.previewPrinters());
    preview.setPrinter(panel.previewPrinter());
    preview.setPrinterDots(panel.printerDots());
    // One screen pixel a printer's dot.
    preview.setPixelsPerPoint(ReceiptRaster::dotsPerInch / 72.0);
    const int dots = panel.printerDots();
    preview.setWidth(dots);
    QCOMPARE(qRound(preview.implicitHeight()), printed.rows);
    QImage shown(dots, printed.rows, QImage::Format_RGB32);
    shown.fill(Qt::red);
    QPainter painter(&shown);
    preview.paint(&painter);
    painter.end();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < dots; ++x) {
            const bool ink =
                (static_cast<uchar>(printed.bits.at(y * printed.rowBytes + x / 8)) >> (7 - x % 8)) & 1;
            if (shown.pixel(x, y) != (ink ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                QFAIL(qPrintable(QStringLiteral("dot %1,%2 differs").arg(x).arg(y)));
        }
    }
}

} // namespace

class TestSettingsControllers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<DialogService> m_dialogs;

    // The test server's address without its scheme, as an operator might type it.
    QString typedHost() const { return m_server->baseUrl().mid(QStringLiteral("https://").size()); }

private slots:
    void initTestCase() { test::TestNetwork::install(); }

    void init() {
        test::resetDataDirectory();
        m_server = std::make_unique<FakeOrderServer>();
        m_dialogs = std::make_unique<DialogService>(nullptr);
    }

    void urlsAreNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::newRow("host with blanks") << "  orders.example  "
                                          << "https://orders.example";
        QTest::newRow("already https") << "https://orders.example/x"
                                       << "https://orders.example/x";
        QTest::newRow("other scheme") << "http://orders.example"
                                      << "https://http://orders.example";
        QTest::newRow("empty") << ""
                               << "https://";
    }

    void urlsAreNormalised() {
        QFETCH(QString, typed);
        QTEST(SettingsController::normalisedUrl(typed), "url");
    }

    void addingAndRemovingServers() {
        m_server->script(loginPath, loginOk("first"));
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);

        settings.setUrlText(QStringLiteral(" ") + typedHost() + QStringLiteral(" "));
        test::runTask(settings.saveTask());
        QCOMPARE(messages.last(), (QVariantList{"Success", "URL saved successfully"}));
        QCOMPARE(settings.urlText(), QString());

        // The same server typed again is not registered twice, and no login is tried for it.
        settings.setUrlText(m_server->baseUrl() + QStringLiteral("/"));
        test::runTask(settings.saveTask());
        QCOMPARE(messages.last(),
                 (QVariantList{"Error", "This server is already registered: " + m_server->baseUrl()}));
        QCOMPARE(settings.urlText(), m_server->baseUrl() + QStringLiteral("/"));
        QCOMPARE(m_server->requestsTo(loginPath).size(), 1);
        QVERIFY(!settings.isLoading());

        settings.setUrlText(m_server->otherOriginBaseUrl());
        test::runTask(settings.saveTask());
        QCOMPARE(settings.sources().size(), 2);
        QVERIFY(settings.sources()[0].id != settings.sources()[1].id);
        QCOMPARE(settings.sources()[0].baseUrl, m_server->baseUrl());
        QCOMPARE(settings.sources()[1].jwt, QStringLiteral("first"));
        QCOMPARE(test::readRaw(DataDirectory::logFile()), QByteArray("Url Saved\nUrl Saved\n"));

        settings.removeUrl(settings.sources()[0].id);
        QCOMPARE(UrlService().sources().size(), 1);
        QCOMPARE(settings.sources().size(), 1);
    }

    // Another spelling of the edited server changes the spelling alone: no login, no question, and
    // the entry keeps its id, token and place (its printed orders are its server's).
    void editKeepingTheServer_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("trailing slash") << "https://orders.example/api"
                                        << " orders.example/api/ "
                                        << "https://orders.example/api/";
        QTest::newRow("case and default port") << "https://orders.example"
                                               << "https://Orders.EXAMPLE:443"
                                               << "https://Orders.EXAMPLE:443";
        QTest::newRow("user-info added") << "https://orders.example"
                                         << "https://counter:pw@orders.example/"
                                         << "https://counter:pw@orders.example/";
        QTest::newRow("field saved as shown keeps the user-info") << "https://counter:pw@orders.example"
                                                                  << ""
                                                                  << "https://counter:pw@orders.example";
    }

    void editKeepingTheServer() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, storedAfter);
        const RemoteSource other{9, "https://b.example", "b", 2};
        UrlService().save({RemoteSource{7, stored, "old-token", 5}, other});
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        QSignalSpy questions(m_dialogs.get(), &DialogService::questionRequested);

        settings.selectSource(7);
        if (!typed.isEmpty())
            settings.setUrlText(typed);
        test::runTask(settings.saveTask());
        QCOMPARE(messages.last(), (QVariantList{"Success", "URL saved successfully"}));
        QCOMPARE(questions.size(), 0);
        QCOMPARE(UrlService().sources(), (QList{RemoteSource{7, storedAfter, "old-token", 5}, other}));
        QVERIFY(!settings.isEditing());
        QVERIFY(!QFile::exists(PrintJournal().path()));
    }

    // An edit to another server's URL asks whether the server moved; the operator's answer decides
    // whether its printed orders stay printed (the journal records the move) or print again.
    void editToAnotherAddress_data() {
        QTest::addColumn<bool>("sameServer");
        QTest::newRow("the same server at a new address") << true;
        QTest::newRow("another server") << false;
    }

    void editToAnotherAddress() {
        QFETCH(bool, sameServer);
        const RemoteSource other{9, "https://b.example", "b", 2};
        UrlService().save({RemoteSource{7, m_server->baseUrl(), "old-token", 5}, other});
        m_server->script(loginPath, loginOk("moved"));
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        QList<RemoteSource> registerWhileAsked;
        connect(
            m_dialogs.get(), &DialogService::questionRequested, this,
            [&](int request, const QString &, const QString &message, const QString &yes, const QString &no) {
                QVERIFY(message.contains(m_server->baseUrl()));
                QVERIFY(message.contains(m_server->otherOriginBaseUrl()));
                QCOMPARE(yes, QStringLiteral("Same server"));
                QCOMPARE(no, QStringLiteral("Another server"));
                registerWhileAsked = UrlService().sources();
                QTimer::singleShot(0, m_dialogs.get(), [this, request, sameServer] {
                    m_dialogs->answerConfirmation(request, sameServer);
                });
            });

        settings.selectSource(7);
        settings.setUrlText(m_server->otherOriginBaseUrl());
        test::runTask(settings.saveTask());
        QCOMPARE(registerWhileAsked, (QList{RemoteSource{7, m_server->baseUrl(), "old-token", 5}, other}));
        QCOMPARE(messages.last(), (QVariantList{"Success", "URL saved successfully"}));
        const QList<RemoteSource> stored = UrlService().sources();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.first(), other);
        QCOMPARE(stored.last().baseUrl, m_server->otherOriginBaseUrl());
        QCOMPARE(stored.last().jwt, QStringLiteral("moved"));
        const QByteArray journal = test::readRaw(PrintJournal().path());
        if (sameServer) {
            QCOMPARE(stored.last().id, 7);
            QVERIFY2(journal.contains("\"server\":\"" + m_server->otherOriginBaseUrl().toUtf8() +
                                      "\",\"formerly\":\"" + m_server->baseUrl().toUtf8() + '"'),
                     journal.constData());
        } else {
            QVERIFY(stored.last().id != 7 && stored.last().id != 9);
            QVERIFY(journal.isNull());
        }
    }

    // A journal that cannot take the move: nothing changes, since the server's orders would print
    // again under its new address.
    void moveThatCannotBeRecordedChangesNothing() {
        const QList<RemoteSource> before{RemoteSource{7, m_server->baseUrl(), "old-token", 5}};
        UrlService().save(before);
        // A file where the journal's folder should be: no line can be written there.
        QTemporaryDir scratch;
        const QString blocker = scratch.filePath(QStringLiteral("not-a-folder"));
        test::writeRaw(blocker, "x");
        m_server->script(loginPath, loginOk("moved"));
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get(), nullptr,
                                    PrintJournal(blocker + QStringLiteral("/print_journal.jsonl")));
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        connect(m_dialogs.get(), &DialogService::questionRequested, this, [this](int request) {
            QTimer::singleShot(0, m_dialogs.get(),
                               [this, request] { m_dialogs->answerConfirmation(request, true); });
        });
        settings.selectSource(7);
        settings.setUrlText(m_server->otherOriginBaseUrl());
        test::runTask(settings.saveTask());
        QCOMPARE(messages.last().first(), QStringLiteral("Error"));
        QVERIFY2(messages.last().last().toString().contains("print journal"),
                 qPrintable(messages.last().last().toString()));
        QCOMPARE(UrlService().sources(), before);
        QVERIFY(settings.isEditing());
        QCOMPARE(settings.urlText(), m_server->otherOriginBaseUrl());
        QVERIFY(!settings.isLoading());
    }

    // Entries written by hand or by an older station: each server counts once, whatever the
    // spelling, and the panel marks every later entry of it.
    void secondEntriesOfAServerAreMarked() {
        const QStringList urls{"https://a.example",
                               "https://A.example:443/",
                               "https://b.example",
                               "http://a.example",
                               "https://u:pw@a.example",
                               "https://a.example/shop",
                               "https://a.example:8443",
                               "not a url",
                               "not a url"};
        QList<RemoteSource> entries;
        for (int id = 0; id < urls.size(); ++id)
            entries.append(RemoteSource{id, urls.at(id), QString(), 0});
        UrlService().save(entries);
        const SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QList<bool> marked;
        QStringList shown;
        for (const ServerEntryView &card : settings.entriesView()) {
            marked.append(card.duplicate);
            shown.append(card.baseUrl);
        }
        QCOMPARE(marked, (QList<bool>{false, true, false, false, true, false, false, false, false}));
        QCOMPARE(shown.at(4), QStringLiteral("https://a.example"));
        QCOMPARE(UrlService::distinctServers(entries).size(), 7);
    }

    // A password written in a URL is in no dialog the panels open.
    void passwordsStayOutOfDialogs_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("refused login, typed without scheme") << "refused bare";
        QTest::newRow("refused login, typed with scheme") << "refused";
        QTest::newRow("first-run form, refused login") << "first run";
        QTest::newRow("removal question") << "remove";
        QTest::newRow("already registered") << "again";
        QTest::newRow("new address question") << "move";
        QTest::newRow("failure found in the background") << "background";
    }

    void passwordsStayOutOfDialogs() {
        QFETCH(QString, action);
        const QString withPassword =
            QStringLiteral("https://counter:password@127.0.0.1:%1").arg(QUrl(m_server->baseUrl()).port());
        UrlService().save({RemoteSource{7, withPassword, "t", 5}});
        m_server->script(loginPath, loginOk());
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QStringList shown;
        connect(m_dialogs.get(), &DialogService::messageRequested, this,
                [&shown](const QString &title, const QString &message) { shown << title + ": " + message; });
        connect(m_dialogs.get(), &DialogService::confirmationRequested, this,
                [&](int request, const QString &title, const QString &message) {
                    shown << title + ": " + message;
                    QTimer::singleShot(0, m_dialogs.get(),
                                       [this, request] { m_dialogs->answerConfirmation(request, false); });
                });
        connect(m_dialogs.get(), &DialogService::questionRequested, this,
                [&](int request, const QString &title, const QString &message) {
                    shown << title + ": " + message;
                    QTimer::singleShot(0, m_dialogs.get(),
                                       [this, request] { m_dialogs->answerConfirmation(request, false); });
                });

        if (action == "refused bare" || action == "refused") {
            // Nothing listens on port 1: the login is refused at once.
            settings.setUrlText(QStringLiteral("%1counter:password@127.0.0.1:1")
                                    .arg(action == "refused" ? QStringLiteral("https://") : QString()));
            test::runTask(settings.saveTask());
        } else if (action == "first run") {
            AddUrlController form(UrlService(), m_dialogs.get());
            form.setUrlText(QStringLiteral("counter:password@127.0.0.1:1"));
            test::runTask(form.saveTask());
        } else if (action == "remove") {
            test::runTask(settings.requestRemovalTask(7));
        } else if (action == "background") {
            FailureReporter::instance().tell(QStringLiteral("A receipt from %1 failed").arg(withPassword));
        } else if (action == "again") {
            settings.setUrlText(m_server->baseUrl());
            test::runTask(settings.saveTask());
        } else {
            settings.selectSource(7);
            settings.setUrlText(m_server->otherOriginBaseUrl());
            test::runTask(settings.saveTask());
        }
        // The server is still named, without its password.
        QVERIFY2(shown.join('\n').contains("127.0.0.1:"), qPrintable(shown.join('\n')));
        for (const QString &text : shown)
            QVERIFY2(!text.contains("password"), qPrintable(text));
    }

    void refusedLoginStoresNothing() {
        m_server->script(loginPath, FakeReply::text("no", 403));
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        settings.setUrlText(QStringLiteral("  ") + typedHost());
        test::runTask(settings.saveTask());
        QCOMPARE(messages.last(), (QVariantList{"Error", "Cannot access to : " + typedHost()}));
        QCOMPARE(settings.urlText(), QStringLiteral("  ") + typedHost());
        QVERIFY(!settings.isLoading());
        QVERIFY(!QFile::exists(DataDirectory::urlsFile()));
    }

    void removalWaitsForConfirmation_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Confirm removes") << true;
        QTest::newRow("Cancel keeps") << false;
    }

    void removalWaitsForConfirmation() {
        QFETCH(bool, confirmed);
        UrlService().save({RemoteSource{5, "https://a", "t", 1}});
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QSignalSpy asked(m_dialogs.get(), &DialogService::confirmationRequested);
        auto removal = settings.requestRemovalTask(5);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(UrlService().sources().size(), 1);
        m_dialogs->answerConfirmation(asked.first().first().toInt(), confirmed);
        test::runTask(std::move(removal));
        QCOMPARE(UrlService().sources().isEmpty(), confirmed);
    }

    void firstRunReplacesTheRegister() {
        UrlService().save({RemoteSource{1, "https://old", "t", 1}});
        m_server->script(loginPath, loginOk());
        AddUrlController form(UrlService(), m_dialogs.get());
        QSignalSpy registered(&form, &AddUrlController::registered);
        form.setUrlText(typedHost());
        test::runTask(form.saveTask());
        QCOMPARE(registered.size(), 1);
        const QList<RemoteSource> stored = UrlService().sources();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().baseUrl, m_server->baseUrl());
        QCOMPARE(stored.first().jwt, QStringLiteral("tok"));
    }

    void firstRunKeepsAnUnreadableRegisterAside() {
        test::writeRaw(DataDirectory::urlsFile(), "[{broken");
        m_server->script(loginPath, loginOk());
        AddUrlController form(UrlService(), m_dialogs.get());
        form.setUrlText(m_server->baseUrl());
        test::runTask(form.saveTask());
        QCOMPARE(test::readRaw(DataDirectory::urlsFile() + ".bad"), QByteArray("[{broken"));
        QCOMPARE(UrlService().sources().size(), 1);
    }

    void printerSettingsSaveOnlyWhatIsWritten() {
        PrinterSettingsController panel(SettingService(), m_dialogs.get());
        QVERIFY(!panel.isLoading());
        QCOMPARE(panel.selectedPageFormat(), QStringLiteral("Page size 80mm"));
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        panel.setSelectedPageFormat(QStringLiteral("Page size 52mm"));
        panel.setSelectedFontSize(12.0);
        panel.setSelectedCopies(2.0);
        panel.setShowUnderLine(true);
        panel.save();
        QCOMPARE(messages.last(), (QVariantList{"Success", "Settings Saved"}));
        QCOMPARE(
            test::readRaw(DataDirectory::settingsFile()),
            QByteArray(
                "{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"Page size 52mm\",\"copies\":2.0,"
                "\"showUnderLine\":true,\"fontBold\":false}}"));

        // The folder cannot take the new file: the old one stays and the operator is told why.
        QFile(DataDirectory::path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() != 0) {
            panel.setFontBold(true);
            panel.save();
            QCOMPARE(messages.last().first().toString(), QStringLiteral("Error"));
        }
        QFile(DataDirectory::path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void unreadableSettingsOfferDefaultsAndAreKeptAside() {
        test::writeRaw(DataDirectory::settingsFile(), "{\"printerSetting\":{\"fontSize\":12}}");
        PrinterSettingsController panel(SettingService(), m_dialogs.get());
        QVERIFY(!panel.isLoading());
        QVERIFY(panel.loadError().contains(DataDirectory::settingsFile()));
        QCOMPARE(panel.selectedFontSize(), 10.0);
        panel.save();
        QCOMPARE(test::readRaw(DataDirectory::settingsFile() + ".bad"),
                 QByteArray("{\"printerSetting\":{\"fontSize\":12}}"));
        QCOMPARE(SettingService().get(), SettingsModel{});
        QVERIFY(panel.loadError().isEmpty());
    }

    // The preview shows the order selected when the panel opened, else the built-in sample.
    void previewShowsTheSelectedOrder() {
        OrderModel selected;
        selected.order_id = QStringLiteral("77");
        const PrinterSettingsController withOrder(SettingService(), m_dialogs.get(), nullptr,
                                                  [selected] { return std::optional(selected); });
        QCOMPARE(withOrder.previewTitle(), QStringLiteral("Receipt of order 77"));
        QCOMPARE(withOrder.previewOrder().value<OrderModel>().order_id, selected.order_id);

        const PrinterSettingsController withoutOrder(SettingService(), m_dialogs.get(), nullptr,
                                                     [] { return std::optional<OrderModel>(); });
        QCOMPARE(withoutOrder.previewTitle(), QStringLiteral("Sample receipt"));
        QVERIFY(!withoutOrder.previewOrder().isValid());
    }

    // "Print test page" prints the sample receipt with the choices on screen on the printer receipts
    // go to; for a receipt printer the preview is the very picture it prints, dot for dot.
    // The head's width, once chosen, rules over the page size.
    void testPagePrintsWhatThePreviewShows_data() {
        QTest::addColumn<QString>("pageFormat");
        QTest::addColumn<int>("head"); // 0: not chosen
        QTest::addColumn<int>("dots");
        QTest::newRow("80 mm") << "Page size 80mm" << 0 << 576;
        QTest::newRow("52 mm") << "Page size 52mm" << 0 << 384;
        QTest::newRow("58 mm head, 80 mm page") << "Page size 80mm" << 384 << 384;
        QTest::newRow("512-dot head") << "Page size 52mm" << 512 << 512;
    }
    void testPagePrintsWhatThePreviewShows() {
        QFETCH(QString, pageFormat);
        QFETCH(int, head);
        QFETCH(int, dots);
        test::FakeEscPosPrinter device;
        StationConfig config;
        config.printBackend = StationConfig::PrintBackendKind::EscPos;
        config.printDevice = device.device();
        EscPosSupport::install(); // as the station does at its start
        PrinterSettingsController panel(SettingService(), m_dialogs.get(), nullptr, {},
                                        PrinterSettingsController::printersOf(config));
        QCOMPARE(panel.printerDevice(), QStringLiteral("Receipt printer ") + device.device());
        panel.setSelectedPageFormat(pageFormat);
        panel.setFontBold(true);
        QCOMPARE(panel.headWidths(), (QVariantList{576, 512, 384}));
        if (head > 0)
            panel.setPrinterDots(head);
        QCOMPARE(panel.printerDots(), dots);
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);

        panel.printTestPage();
        QVERIFY(panel.testPagePrinting());
        QTRY_VERIFY(!panel.testPagePrinting());
        QCOMPARE(messages.last(), (QVariantList{"Success", "Test page printed"}));
        QCOMPARE(device.cuts().size(), 1);

        expectPreviewIsPrinted(panel, device.cuts().front().picture);
    }

    // A kitchen printer driven directly: its preview and test page are its kitchen ticket of the
    // sample, at its own width whatever the panel's page size, without the drinks that go to the bar.
    void kitchenTestPagePrintsWhatThePreviewShows() {
        test::FakeEscPosPrinter device;
        const StationConfig config = StationConfig::fromIniText(
            QStringLiteral("[printer.Kitchen]\nkind = kitchen\ndevice = %1\nwidthDots = 384\nexcept = cola\n"
                           "[printer.Bar]\nkind = kitchen\nfolder = /tmp/bar\nonly = cola\n"
                           "[printer.Counter]\nfolder = /tmp/counter\n")
                .arg(device.device()));
        EscPosSupport::install();
        PrinterSettingsController panel(SettingService(), m_dialogs.get(), nullptr, {},
                                        PrinterSettingsController::printersOf(config));
        QCOMPARE(panel.printerNames(), (QStringList{"Counter", "Kitchen", "Bar"}));
        QCOMPARE(panel.printerDots(), 0);
        panel.setPrinterIndex(1);
        QCOMPARE(panel.printerDevice(), QStringLiteral("Receipt printer ") + device.device());
        panel.setSelectedPageFormat(QStringLiteral("Page size 80mm"));
        QCOMPARE(panel.printerDots(), 384);
        QVERIFY(panel.headWidths().isEmpty()); // its width is its own, not the panel's
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);

        panel.printTestPage();
        QTRY_VERIFY(!panel.testPagePrinting());
        QCOMPARE(messages.last(), (QVariantList{"Success", "Test page printed on Kitchen"}));
        QCOMPARE(device.cuts().size(), 1);
        expectPreviewIsPrinted(panel, device.cuts().front().picture);
    }

    // On a PDF printer the test page is the same sample, as a PDF.
    void testPageOnAPdfPrinter() {
        QTemporaryDir folder;
        PrinterSettingsController panel(
            SettingService(), m_dialogs.get(), nullptr, {},
            {{std::make_shared<FolderPrintBackend>(folder.path()), QStringLiteral("PDF files")}});
        QCOMPARE(panel.printerDots(), 0);
        QVERIFY(panel.headWidths().isEmpty());
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        panel.printTestPage();
        QTRY_VERIFY(!panel.testPagePrinting());
        QCOMPARE(messages.last(), (QVariantList{"Success", "Test page printed"}));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    }

    void listNumbersKeepOneDecimal() {
        QCOMPARE(PrinterSettingsController::numberText(10.0), QStringLiteral("10.0"));
        QCOMPARE(PrinterSettingsController::numberText(2.0), QStringLiteral("2.0"));
    }

    // The alert panel writes its choices into the installation settings file that a start reads,
    // beside the lines it does not own; the next start's panel opens on them.
    void alertPanelSavesIntoTheInstallationSettings() {
        const QString ini = ConfigFileWriter::target();
        QCOMPARE(ini,
                 QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("tarvo/tarvo.ini")));
        QFile::remove(ini);
        const QByteArray login = "# from the installer\n[login]\nname = counter\nsecret = s3,cr=t\n";
        test::writeRaw(ini, login);
        const QString sound =
            QDir(qEnvironmentVariable("TARVO_DATA_DIR")).filePath(QStringLiteral("ding.wav"));
        test::writeRaw(sound, "RIFF");
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);

        AlertSettingsController panel({StationConfig::load(), ini, {}, m_dialogs.get()});
        QCOMPARE(panel.soundChoice(), 0);
        QCOMPARE(panel.volume(), 80);
        panel.setSoundChoice(3);
        panel.setSoundFile(sound + QStringLiteral(" "));
        panel.setVolume(55);
        panel.setEscalateAfterMinutes(0);
        panel.save();
        QCOMPARE(panel.saveError(), QString());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("Settings Saved"));

        const StationConfig restarted = StationConfig::load();
        QCOMPARE(restarted.alertSound, sound);
        QCOMPARE(restarted.alertVolume, 55);
        QCOMPARE(restarted.escalateAfter, std::chrono::minutes(0));
        QCOMPARE(restarted.loginSecret, QStringLiteral("s3,cr=t"));
        QVERIFY(test::readRaw(ini).startsWith(login));
        AlertSettingsController reopened({restarted, ini, {}, m_dialogs.get()});
        QCOMPARE(reopened.soundChoice(), 3);
        QCOMPARE(reopened.soundFile(), sound);
        QCOMPARE(reopened.volume(), 55);
        QCOMPARE(reopened.escalateAfterMinutes(), 0);
    }

    // What cannot be saved writes nothing, says why on the panel and keeps the choices on it.
    void alertPanelRefusesWhatCannotBeSaved_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("said");
        QTest::newRow("no path") << "" << 50 << 3 << false << "Choose a sound file";
        QTest::newRow("missing file") << "gone.wav" << 50 << 3 << false << "gone.wav does not exist";
        QTest::newRow("a folder") << "." << 50 << 3 << false << "is a folder, not a sound file";
        QTest::newRow("empty file") << "empty.wav" << 50 << 3 << false << "empty.wav is empty";
        QTest::newRow("unreadable file") << "locked.wav" << 50 << 3 << false << "locked.wav cannot be read";
        QTest::newRow("volume 0") << "ding.wav" << 0 << 3 << false
                                  << "volume must be from 1 to 100 %, not 0 %";
        QTest::newRow("volume 101") << "ding.wav" << 101 << 3 << false << "not 101 %";
        QTest::newRow("wait below 0")
            << "ding.wav" << 50 << -1 << false << "from 0 (off) to 1440 minutes, not -1";
        QTest::newRow("wait of a day and more") << "ding.wav" << 50 << 1441 << false << "not 1441";
        QTest::newRow("settings file cannot be written") << "ding.wav" << 50 << 3 << true << "cannot write";
    }

    void alertPanelRefusesWhatCannotBeSaved() {
        QFETCH(QString, file);
        QFETCH(int, volume);
        QFETCH(int, minutes);
        QFETCH(bool, unwritable);
        QFETCH(QString, said);
        const QDir data(qEnvironmentVariable("TARVO_DATA_DIR"));
        test::writeRaw(data.filePath(QStringLiteral("ding.wav")), "RIFF");
        test::writeRaw(data.filePath(QStringLiteral("empty.wav")), "");
        test::writeRaw(data.filePath(QStringLiteral("locked.wav")), "RIFF");
        QFile::setPermissions(data.filePath(QStringLiteral("locked.wav")), QFile::WriteOwner);
        if (file == QLatin1String("locked.wav") && QFile(data.filePath(file)).open(QIODevice::ReadOnly))
            QSKIP("this user reads any file");
        // A folder where the file's folder should be cannot hold the file.
        test::writeRaw(data.filePath(QStringLiteral("not-a-folder")), "x");
        const QString ini = unwritable ? data.filePath(QStringLiteral("not-a-folder/tarvo.ini"))
                                       : data.filePath(QStringLiteral("tarvo.ini"));
        const QByteArray before = "[alert]\nsound = bell\nvolume = 70\n";
        if (!unwritable)
            test::writeRaw(ini, before);
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);

        AlertSettingsController panel(
            {StationConfig::fromIniText(QString::fromUtf8(before)), ini, {}, m_dialogs.get()});
        const QString path = file.isEmpty() ? QString() : data.filePath(file);
        panel.setSoundChoice(3);
        panel.setSoundFile(path);
        panel.setVolume(volume);
        panel.setEscalateAfterMinutes(minutes);
        panel.save();
        QVERIFY2(panel.saveError().startsWith(QStringLiteral("Not saved: ")), qPrintable(panel.saveError()));
        QVERIFY2(panel.saveError().contains(said), qPrintable(panel.saveError()));
        QVERIFY(messages.isEmpty());
        if (unwritable)
            QVERIFY(!QFile::exists(ini));
        else
            QCOMPARE(test::readRaw(ini), before);
        QCOMPARE(panel.soundChoice(), 3);
        QCOMPARE(panel.soundFile(), path);
        QCOMPARE(panel.volume(), volume);
        QCOMPARE(panel.escalateAfterMinutes(), minutes);
        // Mended, the same panel saves.
        panel.setSoundFile(data.filePath(QStringLiteral("ding.wav")));
        panel.setVolume(50);
        panel.setEscalateAfterMinutes(3);
        if (unwritable)
            return;
        panel.save();
        QCOMPARE(panel.saveError(), QString());
        QCOMPARE(StationConfig::fromFile(ini).alertVolume, 50);
    }
};

QTEST_MAIN(TestSettingsControllers)
#include "tst_settings_controllers.moc"
