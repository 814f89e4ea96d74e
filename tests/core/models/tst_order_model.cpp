#include <optional>

#include <QtTest>

#include "errors.h"
#include "models/order_model.h"
#include "models/time_span.h"

using namespace tarvo;

namespace {

OrderModel orderWithItems(const QString &items) {
    OrderModel order;
    order.items = items;
    return order;
}

} // namespace

class TestOrderModel : public QObject {
    Q_OBJECT

private slots:
    void itemLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        const QStringList none;
        QTest::newRow("qty and price") << "2x Margherita - 9.50" << 2LL << 9.5 << " Margherita" << none;
        QTest::newRow("blank before x, one option")
            << "3 x Tea - 1.20~no sugar" << 3LL << 1.2 << " Tea" << QStringList{"no sugar"};
        QTest::newRow("a comma stays in its option, options in order")
            << "1x Burger - 5.00~no onions, extra hot~large" << 1LL << 5.0 << " Burger"
            << QStringList{"no onions, extra hot", "large"};
        QTest::newRow("blank and empty options left out, options trimmed")
            << "1x Cola~ diet ~~  ~no ice~" << 1LL << 0.0 << " Cola" << QStringList{"diet", "no ice"};
        QTest::newRow("an option's hyphen and digits are not the price")
            << "Chips - 2.50~add cheese - 0.50" << 0LL << 2.5 << "Chips" << QStringList{"add cheese - 0.50"};
        QTest::newRow("qty only") << "1x Cola" << 1LL << 0.0 << " Cola" << none;
        QTest::newRow("price only") << "Chips - 2.50" << 0LL << 2.5 << "Chips" << none;
        QTest::newRow("fee") << "Delivery fee - 2.00" << 0LL << 2.0 << "Delivery fee" << none;
        QTest::newRow("neither") << "Free sauce" << 0LL << 0.0 << "Free sauce" << none;
        QTest::newRow("empty line") << "" << 0LL << 0.0 << "" << none;
        QTest::newRow("price not a number") << "Coke - large" << 0LL << 0.0 << "Coke - large" << none;
        QTest::newRow("qty not a number") << "Extra x Cheese" << 0LL << 0.0 << "Extra x Cheese" << none;
        QTest::newRow("negative qty") << "-2x Burger - 5.00" << -2LL << 5.0 << "-2x Burger - 5.00" << none;
        QTest::newRow("signed qty") << "+2x Burger" << 2LL << 0.0 << " Burger" << none;
        QTest::newRow("hyphenated name")
            << "1x Jalapeno-Cheese Bites - 4.25" << 1LL << 4.25 << " Jalapeno-Cheese Bites" << none;
        QTest::newRow("no spaced hyphen") << "2x Pizza-9.50" << 2LL << 9.5 << " Pizza" << none;
        QTest::newRow("tilde first") << "~2x Pizza - 1" << 0LL << 0.0 << "" << QStringList{"2x Pizza - 1"};
        QTest::newRow("price zero keeps full name")
            << "2x Water - 0.00" << 2LL << 0.0 << " Water - 0.00" << none;
    }

    void itemLines() {
        QFETCH(QString, line);
        const QList<OrderItem> items = orderWithItems(line).getOrderItems();
        QCOMPARE(items.size(), 1);
        QTEST(items.first().qty, "qty");
        QTEST(items.first().price, "price");
        QTEST(items.first().name, "name");
        QTEST(items.first().options, "options");
    }

    void deliveryCharge_data() {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << std::optional<QString>() << "";
        QTest::newRow("blank") << std::optional<QString>("  ") << "";
        QTest::newRow("zero") << std::optional<QString>("0.00") << "";
        QTest::newRow("negative") << std::optional<QString>("-1.5") << "";
        QTest::newRow("a charge, as the other amounts") << std::optional<QString>(" 2.50 ") << "£2.50";
        QTest::newRow("no number, shown as sent") << std::optional<QString>(" 2,50 GBP ") << "2,50 GBP";
    }
    void deliveryCharge() {
        QFETCH(std::optional<QString>, value);
        OrderModel order;
        order.delivery_value = value;
        QTEST(order.deliveryCharge(), "shown");
    }

    void everyPieceGivesOneItem() {
        const QList<OrderItem> items =
            orderWithItems(QStringLiteral("1x A<br><br>B - 1<br>")).getOrderItems();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[1].name, QString());
        QCOMPARE(items[2].name, QStringLiteral("B"));
        QCOMPARE(items[3].name, QString());
    }

    void itemTexts_data() {
        QTest::addColumn<qint64>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("qtyStr");
        QTest::addColumn<QString>("priceStr");
        QTest::newRow("twelve") << 12LL << 9.5 << "12 x"
                                << "£9.50";
        QTest::newRow("zero") << 0LL << 0.0 << "     "
                              << "";
        QTest::newRow("negative") << -1LL << -2.0 << "     "
                                  << "";
        QTest::newRow("half a penny as written rounds up") << 1LL << 2.005 << "1 x"
                                                           << "£2.01";
    }

    void itemTexts() {
        QFETCH(qint64, qty);
        QFETCH(double, price);
        const OrderItem item{QString(), qty, price};
        QTEST(item.qtyStr(), "qtyStr");
        QTEST(item.priceStr(), "priceStr");
    }

    void readsStringsAndNullsAndKeepsUrl() {
        const Json element =
            Json::parse("{\"order_id\":\"7\",\"customer_name\":\"Zoë\",\"CNT\":null,\"unknown\":5,"
                        "\"delAdd\":\"10 High St<br><br>AB1 2CD\",\"url\":\"https://evil\"}");
        const OrderModel order = OrderModel::fromJson(element, QStringLiteral("https://a"));
        QCOMPARE(order.order_id, std::optional(QStringLiteral("7")));
        QCOMPARE(order.customer_name, std::optional(QStringLiteral("Zoë")));
        QVERIFY(!order.CNT);
        QCOMPARE(order.url, std::optional(QStringLiteral("https://a")));
        QCOMPARE(order.addressParts(), (QStringList{"10 High St", "", "AB1 2CD"}));

        const Json back = order.toJson();
        QCOMPARE(back.size(), 16u);
        QCOMPARE(back.begin().key(), std::string("order_id"));
        QCOMPARE((--back.end()).key(), std::string("url"));
        QVERIFY(back["order_total"].is_null());
        QCOMPARE(OrderModel::fromJson(back, QStringLiteral("https://a")), order);
    }

    void unreadableElements_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number total") << QByteArray("{\"order_total\":12.5}");
        QTest::newRow("boolean") << QByteArray("{\"order_note\":false}");
        QTest::newRow("array items") << QByteArray("{\"items\":[]}");
        QTest::newRow("not an object") << QByteArray("\"order\"");
    }

    void unreadableElements() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 std::ignore = OrderModel::fromJson(Json::parse(json.toStdString()), "u"));
    }

    void derivedValuesNeedTheirFields() {
        const OrderModel empty;
        QVERIFY_THROWS_EXCEPTION(TypeError, std::ignore = empty.getOrderItems());
        QVERIFY_THROWS_EXCEPTION(TypeError, std::ignore = empty.addressParts());
        QVERIFY_THROWS_EXCEPTION(TypeError, std::ignore = empty.orderDate());
        QVERIFY_THROWS_EXCEPTION(TypeError, std::ignore = empty.orderDueTime());
        OrderModel badTime;
        badTime.order_time = QStringLiteral("yesterday");
        QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = badTime.orderDateTime());
    }

    void derivedTimes() {
        OrderModel order;
        order.order_time = QStringLiteral("2024-05-17 18:45:00");
        order.order_for_time = QStringLiteral("2024-05-17T19:30:00.250");
        QCOMPARE(order.orderDate(), QStringLiteral("Fri 17th May"));
        QCOMPARE(order.orderPlacedAt(), QStringLiteral("6:45 PM"));
        QCOMPARE(order.orderDueTime(), QStringLiteral("7:30 PM"));
        QCOMPARE(order.orderDateTime(), QDateTime(QDate(2024, 5, 17), QTime(18, 45), Qt::LocalTime));
    }

    void timeSpans() {
        const QList<TimeSpanModel> &spans = TimeSpanModel::all();
        QCOMPARE(spans.size(), 7);
        QCOMPARE(spans.first().label, QStringLiteral("15 minutes"));
        QCOMPARE(spans.first().duration, std::chrono::seconds(900));
        QCOMPARE(spans.last().label, QStringLiteral("2 hour"));
        QCOMPARE(spans.last().duration, std::chrono::seconds(7200));
        // Equality looks at the label alone.
        QVERIFY((TimeSpanModel{"2 hour", std::chrono::seconds(1)}) == spans.last());
        QCOMPARE(qHash(TimeSpanModel{"2 hour", std::chrono::seconds(1)}), qHash(spans.last()));
    }
};

QTEST_GUILESS_MAIN(TestOrderModel)
#include "tst_order_model.moc"
