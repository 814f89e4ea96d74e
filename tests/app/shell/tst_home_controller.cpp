/*
 * Tests what HomeController does at start: it reads the register of servers, has their logins
 * renewed, sets up the window and the auto-start entry, and then ends its loading state. The
 * renewal step is passed in as a function, so most tests replace it with one that records its
 * calls or fails, while one test logs in to a fake server for real. The register is written to a
 * scratch data folder before start() is called, and the event loop is turned until isLoading() is
 * false. Only then are the signals, dialogs and files checked.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <QCoroTimer>

#include "config/data_directory.h"
#include "controllers/home_controller.h"
#include "errors.h"
#include "fake_order_server.h"
#include "intake/auth_service.h"
#include "platform/auto_launch.h"
#include "platform/window_control.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "test_network.h"

using namespace tarvo;

namespace {

// Serves only as text, to be written to Exec lines and compared with them; no test here runs it.
const QString appPath = QStringLiteral("/opt/tarvo/bin/tarvo-station");

struct Renewals {
    // One entry for each renewal, holding the sources passed in. An empty outer list means that no
    // renewal was tried at all.
    QList<QList<RemoteSource>> calls;
    bool fail = false;
};

// The renewal that really logs in, for the test with a fake server. It reports no progress.
QCoro::Task<void> logIn(QList<RemoteSource> sources, HomeController::Progress) {
    co_await AuthService().renewEach(std::move(sources));
}

// The parameters are a pointer and a value, which the coroutine keeps in its own frame, so nothing
// dangles when the caller's arguments go away.
QCoro::Task<void> renew(Renewals *renewals, QList<RemoteSource> sources) {
    // Recorded before the failure is thrown, so that a failing renewal still counts as one call.
    renewals->calls.append(sources);
    // As this is a coroutine, the exception does not leave the call itself; it is kept in the task
    // and comes out where the task is awaited.
    if (renewals->fail)
        throw FormatError(QStringLiteral("login reply without a token"));
    co_return;
}

} // namespace

class HomeControllerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void gate_data();
    void gate();
    void windowIsMaximisedAndTitled_data();
    void windowIsMaximisedAndTitled();
    void autoStart_data();
    void autoStart();
    void autoStartPathWithBlanks();
    void entryWithoutIdKeepsItsToken();
    void cutOffTokenAppearsNowhere();
    void gateNamesTheServerItWaitsFor();

private:
    // The controller keeps a reference to the renewals, so a test declares them before the
    // controller, which is then destroyed first.
    std::unique_ptr<HomeController> makeController(Renewals &renewals, const AutoLaunch &autoLaunch);
    std::unique_ptr<HomeController> makeController(Renewals &renewals) {
        return makeController(renewals, AutoLaunch(QStringLiteral("Tarvo"), appPath));
    }

    // Replaced before each test; the previous folder is deleted with its object, so no auto-start
    // entry passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_config;
    WindowControl m_window;
    // Shared by all tests of the class. Each test makes its own spy and so counts only the dialogs
    // requested after that.
    DialogService m_dialogs{nullptr};
};

void HomeControllerTest::init() {
    test::resetDataDirectory();
    // The auto-start entry goes to the test's own config folder.
    m_config = std::make_unique<QTemporaryDir>();
    // Has to be set before a test asks AutoLaunch for its file path; otherwise the entry of the
    // person running the tests could be touched.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
}

std::unique_ptr<HomeController> HomeControllerTest::makeController(Renewals &renewals,
                                                                   const AutoLaunch &autoLaunch) {
    // The lambda is no coroutine itself; it only passes on the task of renew(). Its capture is
    // therefore not needed once the call has returned.
    return std::make_unique<HomeController>(
        UrlService(),
        [&renewals](QList<RemoteSource> sources, HomeController::Progress) {
            return renew(&renewals, sources);
        },
        autoLaunch, &m_window, &m_dialogs);
}

void HomeControllerTest::gate_data() {
    QTest::addColumn<QByteArray>("urls"); // null: no file
    QTest::addColumn<bool>("renewalFails");
    QTest::addColumn<bool>("hasRemoteSource");
    QTest::addColumn<int>("renewedSources"); // -1: no renewal
    QTest::addColumn<QString>("reason");     // in the error dialog; empty: no dialog

    const QByteArray one = "[{\"id\":7,\"baseUrl\":\"https://a.example\",\"jwt\":\"t\",\"expireAt\":1}]";
    // A null array stands for "write no file", while the empty but non-null one two rows below
    // creates a file of zero bytes. Both count as a first run.
    QTest::newRow("no register") << QByteArray() << false << false << -1 << QString();
    QTest::newRow("empty list") << QByteArray("[]") << false << false << -1 << QString();
    QTest::newRow("empty file") << QByteArray("") << false << false << -1 << QString();
    QTest::newRow("one source") << one << false << true << 1 << QString();
    // A failed login is no damage to the register: the source still counts, no dialog appears and
    // the file stays as it was.
    QTest::newRow("login fails") << one << true << true << 1 << QString();
    // The three damaged registers differ in how far reading gets: broken JSON, JSON that is no
    // array, and an array whose entry has a number as baseUrl. The last column is a word that the
    // dialog must contain.
    QTest::newRow("not JSON") << QByteArray("[{\"id\":") << false << false << -1 << QStringLiteral("JSON");
    QTest::newRow("not a list") << QByteArray("{\"id\":1}") << false << false << -1
                                << QStringLiteral("array");
    QTest::newRow("member of wrong type")
        << QByteArray("[{\"id\":1,\"baseUrl\":5,\"jwt\":\"\",\"expireAt\":0}]") << false << false << -1
        << QStringLiteral("baseUrl");
}

void HomeControllerTest::gate() {
    QFETCH(QByteArray, urls);
    QFETCH(bool, renewalFails);
    QFETCH(bool, hasRemoteSource);
    QFETCH(int, renewedSources);
    QFETCH(QString, reason);

    const QString path = DataDirectory::urlsFile();
    if (!urls.isNull())
        test::writeRaw(path, urls);
    Renewals renewals{{}, renewalFails};
    QSignalSpy dialogs(&m_dialogs, &DialogService::messageRequested);
    auto controller = makeController(renewals);
    QSignalSpy loading(controller.get(), &HomeController::isLoadingChanged);
    // The page must go from the spinner straight to its final content.
    bool loadingWhenSourceSettled = false;
    // Samples the loading state at the very moment the source flag changes. Looking at it
    // afterwards could not tell which of the two changed first.
    connect(controller.get(), &HomeController::hasRemoteSourceChanged, this,
            [&] { loadingWhenSourceSettled = controller->isLoading(); });

    QVERIFY(controller->isLoading());
    controller->start();
    QTRY_VERIFY(!controller->isLoading());

    // Exactly one change, from loading to done; a second signal would mean that the spinner went
    // on again.
    QCOMPARE(loading.size(), 1);
    QCOMPARE(controller->hasRemoteSource(), hasRemoteSource);
    // Without a source the flag keeps its initial false, so it tells something only in rows that
    // have one.
    if (hasRemoteSource)
        QVERIFY(loadingWhenSourceSettled);
    // A value of -1 asks for no call. The value 1 asks for one call whose list holds one source.
    QCOMPARE(renewals.calls.size(), renewedSources < 0 ? 0 : 1);
    if (renewedSources >= 0)
        QCOMPARE(renewals.calls.first().size(), renewedSources);

    if (reason.isEmpty()) {
        QCOMPARE(dialogs.size(), 0);
        // Start-up must leave a usable register byte for byte as it was, also when the renewal
        // failed.
        QCOMPARE(test::readRaw(path), urls);
        return;
    }
    // An unreadable register is kept aside, named in the dialog, and the first-run form opens.
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().at(0).toString(), QStringLiteral("Error"));
    const QString message = dialogs.first().at(1).toString();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The file is moved, not copied: nothing is left under the old name, and the ".bad" file holds
    // the same bytes.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(test::readRaw(path + QStringLiteral(".bad")), urls);
}

namespace {
// Lives outside the test because a Qt message handler is a plain function pointer, which cannot
// capture anything.
QStringList console;
void keepConsole(QtMsgType, const QMessageLogContext &, const QString &message) {
    console.append(message);
}
} // namespace

// The JSON reader's own message quotes what it read last: here, the token.
void HomeControllerTest::cutOffTokenAppearsNowhere() {
    const QByteArray secret = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXBheWxvYWQ";
    // The text stops inside the token, with no closing quote, so the reader fails while the token
    // is the last thing it has read.
    test::writeRaw(DataDirectory::urlsFile(),
                   "[{\"id\":7,\"baseUrl\":\"https://a.example\",\"jwt\":\"" + secret);
    Renewals renewals;
    QSignalSpy dialogs(&m_dialogs, &DialogService::messageRequested);
    console.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepConsole);
    // A failing check returns from the function at once; the guard puts the old handler back in
    // that case too.
    auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    auto controller = makeController(renewals);
    controller->start();
    QTRY_VERIFY(!controller->isLoading());

    QCOMPARE(dialogs.size(), 1);
    const QString message = dialogs.first().at(1).toString();
    // The place of the error is still given, so the message remains useful without quoting the
    // content.
    QVERIFY2(message.contains(QLatin1String("line 1, column ")), qPrintable(message));
    // Looks for a piece from the middle of the token, so a message that quotes only part of it can
    // be caught as well. The same piece is looked for in the log and the console.
    QVERIFY(!message.contains(QLatin1String("c2VjcmV0")));
    QVERIFY(!test::readRaw(DataDirectory::logFile()).contains("c2VjcmV0"));
    QVERIFY(!console.join('\n').contains(QLatin1String("c2VjcmV0")));
}

void HomeControllerTest::gateNamesTheServerItWaitsFor() {
    test::writeRaw(DataDirectory::urlsFile(),
                   "[{\"id\":7,\"baseUrl\":\"https://a.example\",\"jwt\":\"t\",\"expireAt\":1},"
                   "{\"id\":8,\"baseUrl\":\"https://b.example\",\"jwt\":\"t\",\"expireAt\":1}]");
    QStringList seen;
    auto controller = std::make_unique<HomeController>(
        UrlService(),
        [](QList<RemoteSource> sources, HomeController::Progress progress) -> QCoro::Task<void> {
            for (const RemoteSource &source : sources) {
                progress(source.baseUrl);
                // The pause goes back to the event loop between two servers, so the page would
                // have time to show the one being waited for.
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            }
        },
        AutoLaunch(QStringLiteral("Tarvo"), appPath), &m_window, &m_dialogs);
    // Connected before start(), so that the first name is not missed. The property is read inside
    // the handler, which gives its value at each change.
    connect(controller.get(), &HomeController::waitingForChanged, this,
            [&] { seen.append(controller->waitingFor()); });
    controller->start();
    QTRY_VERIFY(!controller->isLoading());
    // The closing empty string shows that the name is cleared once nothing is waited for.
    QCOMPARE(seen, (QStringList{"https://a.example", "https://b.example", ""}));
}

void HomeControllerTest::windowIsMaximisedAndTitled_data() {
    QTest::addColumn<bool>("attachFirst");
    QTest::addColumn<QByteArray>("urls");
    // The rows cover both orders, window before start() and window after it, and registers that
    // are missing, damaged and usable. The window must end up the same in all of them.
    QTest::newRow("window first, first run") << true << QByteArray();
    QTest::newRow("window later, damaged register") << false << QByteArray("nonsense");
    QTest::newRow("window later, registered")
        << false << QByteArray("[{\"id\":7,\"baseUrl\":\"https://a.example\",\"jwt\":\"\",\"expireAt\":0}]");
}

void HomeControllerTest::windowIsMaximisedAndTitled() {
    QFETCH(bool, attachFirst);
    QFETCH(QByteArray, urls);
    if (!urls.isNull())
        test::writeRaw(DataDirectory::urlsFile(), urls);
    // Declared first and so destroyed last: the controller goes before the window control it
    // points to, and that before the window.
    QWindow window;
    WindowControl control;
    if (attachFirst)
        control.attach(&window);
    Renewals renewals;
    HomeController controller(
        UrlService(),
        [&renewals](QList<RemoteSource> s, HomeController::Progress) { return renew(&renewals, s); },
        AutoLaunch(QStringLiteral("Tarvo"), appPath), &control, &m_dialogs);
    controller.start();
    // Attached after start() has returned but before the event loop is turned here, so the wish to
    // show the window has to be kept until there is one.
    if (!attachFirst)
        control.attach(&window);
    QTRY_VERIFY(!controller.isLoading());
    QCOMPARE(window.title(), QStringLiteral("Tarvo"));
    QVERIFY(window.windowStates().testFlag(Qt::WindowMaximized));
    QVERIFY(window.isVisible());
}

void HomeControllerTest::autoStart_data() {
    QTest::addColumn<QByteArray>("existing"); // null: no entry yet
    QTest::addColumn<bool>("rewritten");

    QTest::newRow("missing") << QByteArray() << true;
    QTest::newRow("moved elsewhere") << QByteArray(
                                            "[Desktop Entry]\nType=Application\nExec=/old/place/tarvo\n")
                                     << true;
    // The right path stands in another group, ahead of the old one. A search for the first "Exec="
    // in the file would take the entry for up to date.
    QTest::newRow("other group's Exec")
        << QByteArray("[Desktop Action x]\nExec=" + appPath.toUtf8() + "\n[Desktop Entry]\nExec=/old\n")
        << true;
    // The additional key shows that an entry with the right path is left alone, not written anew
    // with the same path.
    QTest::newRow("same path") << QByteArray("[Desktop Entry]\nType=Application\nExec=" + appPath.toUtf8() +
                                             "\nX-Kept=yes\n")
                               << false;
}

void HomeControllerTest::autoStart() {
    QFETCH(QByteArray, existing);
    QFETCH(bool, rewritten);
    const AutoLaunch autoLaunch(QStringLiteral("Tarvo"), appPath);
    const QString entry = autoLaunch.desktopFilePath();
    // Makes sure the scratch folder is in use before anything is written to that path.
    QVERIFY(entry.startsWith(m_config->path()));
    if (!existing.isNull())
        test::writeRaw(entry, existing);

    Renewals renewals;
    auto controller = makeController(renewals, autoLaunch);
    controller->start();
    QTRY_VERIFY(!controller->isLoading());

    const QByteArray now = test::readRaw(entry);
    if (rewritten) {
        QVERIFY2(now.contains("\nExec=" + appPath.toUtf8() + "\n"), now.constData());
        QVERIFY(now.startsWith("[Desktop Entry]\n"));
    } else {
        QCOMPARE(now, existing);
    }
    QVERIFY(autoLaunch.isEnabled());
}

void HomeControllerTest::autoStartPathWithBlanks() {
    // Exec splits at blanks, so such a path is quoted; it must still count as this executable.
    const AutoLaunch autoLaunch(QStringLiteral("Tarvo"), QStringLiteral("/home/a b/100% \"x\"/tarvo"));
    // Checked before enable(), so that the later true can only come from the entry that enable()
    // wrote.
    QVERIFY(!autoLaunch.isEnabled());
    autoLaunch.enable();
    QVERIFY(autoLaunch.isEnabled());
    // The whole path is quoted, "%" is doubled and each inner quote gets a backslash: 100% "x"
    // becomes 100%% \"x\".
    QCOMPARE(autoLaunch.execLine(), QStringLiteral("\"/home/a b/100%% \\\"x\\\"/tarvo\""));
    // This is what a split at the first blank would leave of the path. It uses the same entry name
    // and must not be taken for the registered executable.
    QVERIFY(!AutoLaunch(QStringLiteral("Tarvo"), QStringLiteral("/home/a")).isEnabled());

    // A line break cannot smuggle further entries into the file.
    const AutoLaunch injected(QStringLiteral("Tarvo"), QStringLiteral("/tmp/x\nExec=/tmp/evil"));
    // The path is refused before the entry is touched: the file still holds the single "Exec="
    // line from the first enable().
    QVERIFY_THROWS_EXCEPTION(IoError, injected.enable());
    QCOMPARE(test::readRaw(autoLaunch.desktopFilePath()).count("Exec="), 1);
}

// An entry without "id" drew a new id at every read, so the start's login stored its token on no
// entry and every start asked for a re-login.
void HomeControllerTest::entryWithoutIdKeepsItsToken() {
    test::TestNetwork::install();
    test::FakeOrderServer server;
    server.script("/app/v1/login.php/post", test::FakeReply::text("{\"jwt\":\"fresh\",\"expireAt\":99}"));
    // The entry has no id, and its empty token makes the start log in. The token that comes back
    // has to find its way to this same entry.
    test::writeRaw(DataDirectory::urlsFile(),
                   "[{\"baseUrl\":\"" + server.baseUrl().toUtf8() + "\",\"jwt\":\"\",\"expireAt\":0}]");
    HomeController controller(UrlService(), logIn, AutoLaunch(QStringLiteral("Tarvo"), appPath), &m_window,
                              &m_dialogs);
    controller.start();
    // A real request over a socket is made here, so the wait is longer than the default five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isLoading(), 10000);

    // A new UrlService shows what the register holds now, not what the controller remembers.
    const QList<RemoteSource> sources = UrlService().sources();
    QCOMPARE(sources.size(), 1);
    QCOMPARE(sources.first().baseUrl, server.baseUrl());
    QCOMPARE(sources.first().jwt, QStringLiteral("fresh"));
    QCOMPARE(sources.first().expireAt, 99);
    // Two separate reads must agree on the id; that is what lets a token be matched to its entry
    // later.
    QCOMPARE(UrlService().sources().first().id, sources.first().id);
}

QTEST_MAIN(HomeControllerTest)
#include "tst_home_controller.moc"
