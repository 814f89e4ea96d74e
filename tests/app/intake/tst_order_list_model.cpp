/*
 * Checks how a fresh list of orders is merged into a Qt item model and how an order's times,
 * amounts and text are worded for display. Orders go in through replaceAll() and are read back
 * through data() roles, orders() and find(), while signal spies count the row changes the views
 * would hear of. The presenter is called directly for the details panel, and two tests send one
 * order down both paths so that card and panel must agree. State outside a single test is the
 * process time zone, set before the first test, and the shared failure reporter, cleared by the
 * test that uses it.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include <time.h>

#include "presentation/order_list_model.h"
#include "presentation/order_presenter.h"
#include "printing/print_failure.h"
#include "reporting/failure_reporter.h"

using namespace tarvo;

namespace {

// The default url matters as much as the id: orders built from the same id alone count as the same
// order on the next replaceAll(), which the merge tests rely on. Fields not set here keep their
// defaults.
OrderModel order(const QString &id, const QString &status = QStringLiteral("processing"),
                 const QString &url = QStringLiteral("https://a")) {
    OrderModel o;
    o.order_id = id;
    o.order_status = status;
    o.url = url;
    return o;
}

// Reads through data() and a role, as a view does, so a wrong row mapping shows up here even when
// orders() is right.
QStringList ids(const OrderListModel &model) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row), OrderListModel::OrderIdRole).toString());
    return result;
}

} // namespace

// QtTest runs the private slots as tests, and a slot named with _data fills the table for the slot
// of the same name, which then runs once per row. Column names are matched as strings at run time,
// so renaming a column means changing its QFETCH or QTEST too.
class TestOrderListModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A zone with a summer time: a time read as UTC would be an hour off half the year.
        qputenv("TZ", "Europe/London");
        // Makes the C library take up the new TZ value. It has to happen before any test converts
        // a time, which holds because QtTest calls initTestCase() first.
        tzset();
    }

    // The card and the details panel show an order's times on the station's clock: a time sent
    // with a zone (Z or an offset) is read in the station's own zone; one without a zone is a local
    // time and is shown as written, even in the hour the clocks skip in spring.
    void timesOnTheStationsClock_data() {
        QTest::addColumn<QString>("placed");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("dateLine");
        QTest::addColumn<QString>("placedClock");
        QTest::addColumn<QString>("dueClock");
        // London is an hour ahead of UTC in July, so 17:05Z becomes 18:05. The due time carries
        // milliseconds, so both spellings have to parse.
        QTest::newRow("UTC in summer") << "2024-07-01T17:05:00Z"
                                       << "2024-07-01T17:45:00.000Z"
                                       << "Mon 1st Jul"
                                       << "6:05 PM"
                                       << "6:45 PM";
        // In January London is on UTC, so 17:05Z stays 5:05 PM. Together with the summer row this
        // rules out a fixed offset.
        QTest::newRow("UTC in winter") << "2024-01-15T17:05:00Z"
                                       << "2024-01-15T17:45:00Z"
                                       << "Mon 15th Jan"
                                       << "5:05 PM"
                                       << "5:45 PM";
        // 00:30 at +02:00 is 22:30 UTC on 30 June, or 23:30 in London; 23:15 at -01:00 is 00:15
        // UTC on 1 July, or 01:15 in London. The two fall on different local days, and the date
        // line has to follow the placed time.
        QTest::newRow("an offset, across local midnight") << "2024-07-01T00:30:00+02:00"
                                                          << "2024-06-30T23:15:00-01:00"
                                                          << "Sun 30th Jun"
                                                          << "11:30 PM"
                                                          << "1:15 AM";
        QTest::newRow("no zone: as written") << "2024-07-01 17:05:00"
                                             << "2024-07-01 17:45:00"
                                             << "Mon 1st Jul"
                                             << "5:05 PM"
                                             << "5:45 PM";
        // On this date London goes from 1:00 straight to 2:00, so 1:30 never occurs. Turning the
        // text into a local date and time on the way could shift it by an hour; the written digits
        // must survive.
        QTest::newRow("no zone, in the hour the clocks skip") << "2024-03-31 01:30:00"
                                                              << "2024-03-31 01:50:00"
                                                              << "Sun 31st Mar"
                                                              << "1:30 AM"
                                                              << "1:50 AM";
    }
    void timesOnTheStationsClock() {
        QFETCH(QString, placed);
        QFETCH(QString, due);
        QFETCH(QString, dateLine);
        QFETCH(QString, placedClock);
        QFETCH(QString, dueClock);
        OrderModel o = order("9");
        o.order_time = placed;
        o.order_for_time = due;
        o.delivery_collection = QStringLiteral("Delivery");
        const OrderDetailsView view = OrderPresenter::details(o);
        QCOMPARE(view.dateLine, dateLine + ", Delivery");
        QCOMPARE(view.placedLine, "Placed: " + placedClock);
        QCOMPARE(view.dueLine, "Due: " + dueClock);
        // The same order goes through the model too, so the card's times are held to the values
        // the details panel gave.
        OrderListModel cards;
        cards.replaceAll({o});
        QCOMPARE(cards.data(cards.index(0), OrderListModel::PlacedTimeRole).toString(), placedClock);
        QCOMPARE(cards.data(cards.index(0), OrderListModel::DueTimeRole).toString(), dueClock);
    }

    void mergesInPlace_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new order on top") << QStringList{"2", "1"} << QStringList{"3", "2", "1"};
        QTest::newRow("order gone") << QStringList{"3", "2", "1"} << QStringList{"3", "1"};
        QTest::newRow("reordered") << QStringList{"1", "2", "3"} << QStringList{"3", "1", "2"};
        QTest::newRow("all replaced") << QStringList{"1", "2"} << QStringList{"4", "5", "6"};
        QTest::newRow("emptied") << QStringList{"1", "2"} << QStringList{};
        // Three rows shrink to two: one of the rows with id 1 has to go while the other stays and
        // ends up below 2. A merge that looks rows up by id must cope with a key that matches
        // twice.
        QTest::newRow("duplicate ids") << QStringList{"1", "1", "2"} << QStringList{"2", "1"};
        // The existing row 2 can serve one of the two arriving copies; the other needs a row of
        // its own.
        QTest::newRow("duplicates arriving") << QStringList{"1", "2"} << QStringList{"2", "2", "1"};
        // 2 and 5 leave, 6 and 7 arrive, and the survivors 1, 3, 4 end up as 4, 1, 3, so removals,
        // moves and inserts have to keep their row numbers right in one pass.
        QTest::newRow("moved, gone and new at once")
            << QStringList{"1", "2", "3", "4", "5"} << QStringList{"6", "4", "1", "3", "7"};
    }

    void mergesInPlace() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        OrderListModel model;
        // Attached while the model is still empty, so it follows both fills and checks that the
        // announced row changes match the rows really there. In QtTest mode a broken model
        // contract fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto orders = [](const QStringList &list) {
            QList<OrderModel> result;
            for (const QString &id : list)
                result.append(order(id));
            return result;
        };
        model.replaceAll(orders(before));
        QCOMPARE(ids(model), before);
        // Created after the first fill, so it counts the second replaceAll() alone. A reset would
        // give the right rows too, but views drop their selection and current item on one; hence
        // the demand for zero.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.replaceAll(orders(after));
        QCOMPARE(ids(model), after);
        QCOMPARE(model.orders(), orders(after));
        QCOMPARE(resets.size(), 0);
        // What the views hand back names each row's own order after every move.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.data(model.index(row), OrderListModel::OrderKeyRole).toString(),
                     OrderKey::of(orders(after).at(row)).text());
    }

    void samePollChangesNothingVisible() {
        OrderListModel model;
        model.replaceAll({order("2"), order("1")});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        // Equal orders, newly built: the model has to compare contents, since announcing a change
        // for each poll would make views redraw for nothing.
        model.replaceAll({order("2"), order("1")});
        QCOMPARE(changed.size() + inserted.size() + removed.size() + moved.size(), 0);

        model.replaceAll({order("2", "accepted"), order("1")});
        // The spy has counted since before the unchanged poll, so this 1 is the total: order 2 is
        // announced and the untouched order 1 is not.
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top left index, which gives the first changed
        // row.
        QCOMPARE(changed.first().first().toModelIndex().row(), 0);
        QCOMPARE(model.data(model.index(0), OrderListModel::OrderStatusRole).toString(),
                 QStringLiteral("accepted"));
    }

    // An order's identity is its server url plus its id. Matching on the id alone would fold these
    // two rows into one.
    void sameIdFromTwoServersIsTwoOrders() {
        OrderListModel model;
        model.replaceAll({order("7", "p", "https://a"), order("7", "p", "https://b")});
        QCOMPARE(model.rowCount(), 2);
        // What a card hands back names the server too.
        const QString keyA = model.data(model.index(0), OrderListModel::OrderKeyRole).toString();
        const QString keyB = model.data(model.index(1), OrderListModel::OrderKeyRole).toString();
        // The key travels through the view as text and must come back as the same pair. fromText()
        // is compared with an optional, so a text that gives no key fails here as well.
        QCOMPARE(OrderKey::fromText(keyA), std::optional(OrderKey{"https://a", "7"}));
        QCOMPARE(OrderKey::fromText(keyB), std::optional(OrderKey{"https://b", "7"}));
        // Drops the first server's order. The ids before and after look alike, so the url is what
        // shows that the right row survived.
        model.replaceAll({order("7", "p", "https://b")});
        QCOMPARE(model.orders().first().url, std::optional(QStringLiteral("https://b")));
        QCOMPARE(model.find(OrderKey{"https://b", "7"})->url, std::optional(QStringLiteral("https://b")));
        // Both halves of the key must match: here the id is present but the server is gone, and in
        // the next check the server is present but the id is not.
        QVERIFY(!model.find(OrderKey{"https://a", "7"}));
        QVERIFY(!model.find(OrderKey{"https://b", "8"}));
    }

    // A receipt that went out unconfirmed is noted on its own order's card, of its own server,
    // until a reprint is confirmed.
    void unconfirmedReceiptIsNotedOnItsOrder() {
        // The reporter is one instance for the whole process, so it is emptied before the model is
        // built, and nothing left by an earlier test can count here.
        FailureReporter::instance().forgetAll();
        OrderListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replaceAll({order("7", "p", "https://a"), order("7", "p", "https://b")});
        const auto note = [&model](int row) {
            return model.data(model.index(row), OrderListModel::PrintNoteRole).toString();
        };
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // A reason text marks the receipt as unconfirmed. The model is not called here, yet it has
        // to announce the change itself, for row 1 alone, though row 0 has the same id.
        PrintFailure::confirmed(model.orders().at(1), QStringLiteral("the printer hung up"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(note(0), QString());
        QCOMPARE(note(1), PrintFailure::unconfirmedNote());

        // No reason means the print was confirmed, which takes the note off the card again.
        PrintFailure::confirmed(model.orders().at(1), std::nullopt);
        QCOMPARE(note(1), QString());
    }

    void missingFieldsShowEmpty() {
        OrderModel bare;
        bare.order_time = QStringLiteral("not a time");
        OrderListModel model;
        model.replaceAll({bare});
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, OrderListModel::PlacedTimeRole).toString(), QString());
        QCOMPARE(model.data(row, OrderListModel::DueTimeRole).toString(), QString());
        // The card's summary keeps its spaces and pound sign when the fields are missing, whereas
        // the details panel shows an empty text for a total it cannot read.
        QCOMPARE(model.data(row, OrderListModel::SummaryLineRole).toString(), QStringLiteral(" £ "));
        QCOMPARE(model.data(row, OrderListModel::CustomerLineRole).toString(), QStringLiteral(" - "));
    }

    void details_data() {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<QString>("totalLabel");
        QTest::addColumn<QString>("totalText");
        // A zero discount shows as no text, not as £0.00. The payment method is matched without
        // regard to case or outer spaces, so " CASH " still means money is due.
        QTest::newRow("no discount, cash") << "0.00"
                                           << "23.50"
                                           << " CASH "
                                           << ""
                                           << "Total to pay :"
                                           << "£23.50";
        QTest::newRow("discount, card") << "2.5"
                                        << "23"
                                        << "card"
                                        << "£2.50"
                                        << "Total Paid :"
                                        << "£23.00";
        // The whole text has to be cash; merely containing the word is not enough, so this order
        // gets the paid label.
        QTest::newRow("cash on delivery is not cash") << "0"
                                                      << "7.25"
                                                      << "cash on delivery"
                                                      << ""
                                                      << "Total Paid :"
                                                      << "£7.25";
        QTest::newRow("unreadable amounts show empty") << "n/a"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "Total Paid :"
                                                       << "";
    }

    void details() {
        QFETCH(QString, discount);
        QFETCH(QString, total);
        QFETCH(QString, payment);
        OrderModel o = order("9");
        o.discount_value = discount;
        o.order_total = total;
        o.payment_method = payment;
        o.order_time = QStringLiteral("2024-03-01 14:05:00");
        o.order_for_time = QStringLiteral("2024-03-01 15:00:00");
        o.delivery_collection = QStringLiteral("Delivery");
        // Items are split at the br tag. The first has a quantity and a price to pull apart; the
        // second has neither, so its text is indented by six spaces instead.
        o.items = QStringLiteral("2x Burger - 5.50<br>Sauce");
        o.delAdd = QStringLiteral("1 Road<br><br>AB1");
        const OrderDetailsView view = OrderPresenter::details(o);
        // QTEST compares with the current row's column of that name, which is why these three
        // expected values are not fetched above.
        QTEST(view.discount, "discountText");
        QTEST(view.totalLabel, "totalLabel");
        QTEST(view.total, "totalText");
        QCOMPARE(view.dateLine, QStringLiteral("Fri 1st Mar, Delivery"));
        QCOMPARE(view.placedLine, QStringLiteral("Placed: 2:05 PM"));
        QCOMPARE(view.dueLine, QStringLiteral("Due: 3:00 PM"));
        // The empty line between two br tags is kept as an empty entry.
        QCOMPARE(view.addressLines, (QStringList{"1 Road", "", "AB1"}));
        const QList<OrderItemView> &items = view.items;
        // QCOMPARE leaves the test on failure, so the indexing below is reached with two items
        // present.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].left, QStringLiteral("2 x  Burger"));
        QCOMPARE(items[0].price, QStringLiteral("£5.50"));
        QCOMPARE(items[1].left, QStringLiteral("      Sauce"));
    }

    // "Choose new time" counts from now: a short span on an order due later moves it earlier.
    void newTimeTellsItsEffect_data() {
        QTest::addColumn<std::optional<QString>>("due");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("earlier");
        // Typed as the optional the column declares, because QtTest requires a row's value to have
        // its column's exact type; a bare literal would be stored as a QString.
        const std::optional<QString> dueAt(QStringLiteral("2024-03-01 14:30:00"));
        // Now is 14:05, so 3600 seconds gives 15:05, which is after the 14:30 due time.
        QTest::newRow("later") << dueAt << 3600 << "ready at 3:05 PM, was 2:30 PM" << false;
        // 1500 seconds is 25 minutes and lands exactly on 14:30. An equal time does not count as
        // earlier.
        QTest::newRow("the same time") << dueAt << 1500 << "ready at 2:30 PM, was 2:30 PM" << false;
        // 900 seconds gives 14:20, ten minutes before the due time, so both the wording and the
        // flag change.
        QTest::newRow("earlier") << dueAt << 900 << "ready at 2:20 PM, earlier than 2:30 PM" << true;
        // With no due time, or one that cannot be read as in the next row, there is nothing to
        // compare with: the old time is left out and the flag stays false.
        QTest::newRow("no due time") << std::optional<QString>() << 900 << "ready at 2:20 PM" << false;
        QTest::newRow("due time unreadable")
            << std::optional<QString>("soon") << 900 << "ready at 2:20 PM" << false;
    }

    void newTimeTellsItsEffect() {
        QFETCH(std::optional<QString>, due);
        QFETCH(int, seconds);
        OrderModel o = order("9");
        o.order_for_time = due;
        // The current time is passed in, not read from the clock, so the expected texts hold
        // whenever the test runs.
        const QDateTime now(QDate(2024, 3, 1), QTime(14, 5));
        const NewTimeEffectView effect = OrderPresenter::newTimeEffect(o, now, seconds);
        QTEST(effect.text, "text");
        QTEST(effect.earlier, "earlier");
    }

    void amountsShowAsMoney_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two decimals") << "2.00"
                                      << "£2.00";
        QTest::newRow("one decimal") << "180.2"
                                     << "£180.20";
        QTest::newRow("whole") << "5"
                               << "£5.00";
        QTest::newRow("a penny") << " .01 "
                                 << "£0.01";
        // As a binary double 2.675 is slightly less than written, so plain rounding to two places
        // would give 2.67. The expected 2.68 needs rounding that follows the decimal text.
        QTest::newRow("three decimals round half up") << "2.675"
                                                      << "£2.68";
        // The carry has to run from the pence into the pounds: 9.999 becomes 10.00.
        QTest::newRow("rounds into pounds") << "9.999"
                                            << "£10.00";
        QTest::newRow("exponent") << "1e2"
                                  << "£100.00";
        // No thousands separator is expected.
        QTest::newRow("large") << "1162.5"
                               << "£1162.50";
    }

    // Every amount of one order, on its card and in its details, in the same form.
    void amountsShowAsMoney() {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        OrderModel o = order("9");
        o.delivery_collection = QStringLiteral("Delivery");
        o.payment_method = QStringLiteral("Card");
        o.delivery_value = sent;
        o.discount_value = sent;
        o.order_total = sent;
        // The price inside an item's text takes the same spellings, including the outer spaces of
        // " .01 " and the exponent form.
        o.items = QStringLiteral("1x Tea - ") + sent;
        const OrderDetailsView view = OrderPresenter::details(o);
        QCOMPARE(view.deliveryCharge, shown);
        QCOMPARE(view.discount, shown);
        QCOMPARE(view.total, shown);
        // value(0) yields a default item if the list is empty, so a parsing failure shows as a
        // failed comparison and not as an access out of range.
        QCOMPARE(view.items.value(0).price, shown);
        OrderListModel model;
        model.replaceAll({o});
        QCOMPARE(model.data(model.index(0), OrderListModel::SummaryLineRole).toString(),
                 QStringLiteral("Delivery %1 Card").arg(shown));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file is included after it because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestOrderListModel)
#include "tst_order_list_model.moc"
