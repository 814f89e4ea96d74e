#include <QtTest>

#include "models/server_url.h"

using namespace tarvo;

class TestServerUrl : public QObject {
    Q_OBJECT

private slots:
    void spellingsOfOneServer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("as is") << "https://orders.example.com"
                               << "https://orders.example.com";
        QTest::newRow("trailing slash") << "https://orders.example.com/"
                                        << "https://orders.example.com";
        QTest::newRow("upper case") << "HTTPS://Orders.Example.COM"
                                    << "https://orders.example.com";
        QTest::newRow("default port") << "https://orders.example.com:443/"
                                      << "https://orders.example.com";
        QTest::newRow("other port kept") << "https://127.0.0.1:8443/"
                                         << "https://127.0.0.1:8443";
        QTest::newRow("path kept, slashes dropped") << "https://h.example/shop/api//"
                                                    << "https://h.example/shop/api";
        QTest::newRow("path case kept") << "https://h.example/Shop"
                                        << "https://h.example/Shop";
        QTest::newRow("user-info dropped") << "https://user:pw@h.example:443"
                                           << "https://h.example";
        QTest::newRow("blanks around") << "  https://h.example  "
                                       << "https://h.example";
        QTest::newRow("not a url") << "hello world"
                                   << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void spellingsOfOneServer() {
        QFETCH(QString, typed);
        QFETCH(QString, canonical);
        QCOMPARE(ServerUrl::canonical(typed), canonical);
        QCOMPARE(ServerUrl::sameServer(typed, canonical), !canonical.isEmpty());
    }

    void otherServersStayApart() {
        QVERIFY(!ServerUrl::sameServer("https://h.example:8443", "https://h.example"));
        QVERIFY(!ServerUrl::sameServer("http://h.example", "https://h.example"));
        QVERIFY(!ServerUrl::sameServer("https://h.example/a", "https://h.example/b"));
        QVERIFY(!ServerUrl::sameServer("garbage", "garbage"));
    }

    void passwordsNeverShown_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("url") << "https://user:secret@h.example/api"
                             << "https://h.example/api";
        QTest::newRow("plain url") << "https://h.example:8443/"
                                   << "https://h.example:8443/";
        QTest::newRow("in a sentence") << "Cannot access to : https://u:secret@h.example/x (timeout)"
                                       << "Cannot access to : https://h.example/x (timeout)";
        QTest::newRow("typed without scheme") << "counter:secret@h.example:8443/x@y"
                                              << "h.example:8443/x@y";
        QTest::newRow("at sign in the password") << "https://u:se@cret@h.example/x"
                                                 << "https://h.example/x";
        QTest::newRow("two urls in a line") << "https://a:s1@h.example/x, https://b:s2@k.example (moved)"
                                            << "https://h.example/x, https://k.example (moved)";
        QTest::newRow("an address after a blank is not user-info")
            << "https://h.example mail kitchen@h.example"
            << "https://h.example mail kitchen@h.example";
    }

    void passwordsNeverShown() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // A URL alone is shown; a sentence has every URL in it cleaned.
        QCOMPARE(!text.contains(' ') ? ServerUrl::shown(text) : ServerUrl::withoutUserInfo(text), shown);
    }
};

QTEST_APPLESS_MAIN(TestServerUrl)
#include "tst_server_url.moc"
