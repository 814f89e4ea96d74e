#include <QtTest>

#include "models/server_label.h"

using namespace tarvo;

// The short name of a server on the screens, the health strip and the receipt.
class TestServerLabel : public QObject {
    Q_OBJECT

private slots:
    void labels_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QString>("label");
        QTest::newRow("alone: the host")
            << "https://Orders.Example:8443/shop/" << QStringList{"https://Orders.Example:8443/shop/"}
            << "orders.example";
        QTest::newRow("not registered") << "https://orders.example:8443" << QStringList() << "orders.example";
        QTest::newRow("another host")
            << "https://a.example:8443" << QStringList{"https://a.example:8443", "https://b.example:8443"}
            << "a.example";
        QTest::newRow("one host, two ports")
            << "https://a.example:8443" << QStringList{"https://a.example:8443", "https://a.example:9443"}
            << "a.example:8443";
        QTest::newRow("one host, its default port beside another")
            << "https://a.example:443/" << QStringList{"https://a.example", "https://a.example:9443"}
            << "a.example";
        QTest::newRow("one host, two paths")
            << "https://a.example/shop/north/"
            << QStringList{"https://a.example/shop/north", "https://a.example/shop/south"}
            << "a.example/shop/north";
        QTest::newRow("one server spelled twice stays short")
            << "https://a.example" << QStringList{"https://a.example", "HTTPS://A.example:443/"}
            << "a.example";
        QTest::newRow("host told apart without case")
            << "https://a.example:8443" << QStringList{"https://A.EXAMPLE:9443"} << "a.example:8443";
        QTest::newRow("only the scheme differs: the whole URL")
            << "https://a.example:8443" << QStringList{"http://a.example:8443"} << "https://a.example:8443";
        QTest::newRow("user-info never shown") << "https://user:secret@a.example:8443"
                                               << QStringList{"https://a.example:9443"} << "a.example:8443";
        QTest::newRow("not a URL") << "hello world" << QStringList{"https://a.example"} << "hello world";
        QTest::newRow("empty") << "" << QStringList{"https://a.example"} << "";
    }
    void labels() {
        QFETCH(QString, url);
        QFETCH(QStringList, registered);
        QTEST(ServerLabel::of(url, registered), "label");
    }
};

QTEST_GUILESS_MAIN(TestServerLabel)
#include "tst_server_label.moc"
