#include <QFile>
#include <QtTest>
#include <unistd.h>

#include "config/data_directory.h"
#include "controllers/add_url_controller.h"
#include "controllers/printer_settings_controller.h"
#include "controllers/settings_controller.h"
#include "fake_order_server.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "test_network.h"

using namespace tarvo;
using test::FakeOrderServer;
using test::FakeReply;

namespace {

const QByteArray loginPath = "/app/v1/login.php/post";

FakeReply loginOk(const char *jwt = "tok") {
    return FakeReply::text(QByteArray("{\"jwt\":\"") + jwt + "\",\"expireAt\":42}");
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

    void addingEditingAndRemovingServers() {
        m_server->script(loginPath, loginOk("first"));
        SettingsController settings(AuthService(), UrlService(), m_dialogs.get());
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);

        settings.setUrlText(QStringLiteral(" ") + typedHost() + QStringLiteral(" "));
        test::runTask(settings.saveTask());
        QCOMPARE(messages.last(), (QVariantList{"Success", "URL saved successfully"}));
        settings.setUrlText(m_server->baseUrl());
        test::runTask(settings.saveTask());
        QCOMPARE(settings.sources().size(), 2);
        QVERIFY(settings.sources()[0].id != settings.sources()[1].id);
        QCOMPARE(settings.sources()[0].baseUrl, m_server->baseUrl());
        QCOMPARE(settings.urlText(), QString());
        QCOMPARE(test::readRaw(DataDirectory::logFile()), QByteArray("Url Saved\nUrl Saved\n"));

        // Editing the first moves it to the end with its id and the new login's token.
        const int firstId = settings.sources()[0].id;
        settings.selectSource(firstId);
        QVERIFY(settings.isEditing());
        QCOMPARE(settings.urlText(), m_server->baseUrl());
        m_server->script(loginPath, loginOk("edited"));
        settings.setUrlText(m_server->otherOriginBaseUrl());
        test::runTask(settings.saveTask());
        QVERIFY(!settings.isEditing());
        const QList<RemoteSource> stored = UrlService().sources();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.last().id, firstId);
        QCOMPARE(stored.last().baseUrl, m_server->otherOriginBaseUrl());
        QCOMPARE(stored.last().jwt, QStringLiteral("edited"));

        settings.removeUrl(firstId);
        QCOMPARE(UrlService().sources().size(), 1);
        QCOMPARE(settings.sources().size(), 1);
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
        AddUrlController form(AuthService(), UrlService(), m_dialogs.get());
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
        AddUrlController form(AuthService(), UrlService(), m_dialogs.get());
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

    void listNumbersKeepOneDecimal() {
        QCOMPARE(PrinterSettingsController::numberText(10.0), QStringLiteral("10.0"));
        QCOMPARE(PrinterSettingsController::numberText(2.0), QStringLiteral("2.0"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsControllers)
#include "tst_settings_controllers.moc"
