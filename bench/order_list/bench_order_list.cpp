// A poll's reply to the rows of the list of cards, against nlohmann parsing the same bytes; and the
// merge alone, which runs on the window's thread. Each poll brings one new order on top and loses
// the oldest, so the list always has work to do.
// Run: build/bench/order_list/bench_order_list  (figures are ratios to the floor in the same run)
#include <benchmark/benchmark.h>

#include <array>

#include <QSet>

#include "data/json.h"
#include "intake/order_service.h"
#include "models/order_list_model.h"

using namespace tarvo;

namespace {

const QString serverUrl = QStringLiteral("https://orders.example:8443/api/");

QByteArray ordersReply(int count, int newest) {
    Json orders = Json::array();
    for (int i = newest; i > newest - count; --i) {
        Json order = Json::object();
        order["order_id"] = std::to_string(100000 + i);
        order["customer_name"] = "Zoë Example " + std::to_string(i);
        order["customer_tel"] = "07700 900" + std::to_string(100 + i % 900);
        order["items"] = "2x Margherita - 9.50<br>1x Cola~no ice<br>Chips - 2.50<br>3 x Tea - 1.20~no sugar";
        order["CNT"] = "4";
        order["order_status"] = i % 7 == 0 ? "processing" : "accepted";
        order["delivery_collection"] = i % 2 ? "Delivery" : "Collection";
        order["delivery_value"] = "2.00";
        order["order_total"] = "23.50";
        order["payment_method"] = i % 3 ? "card" : "cash";
        order["discount_value"] = "0.00";
        order["order_time"] =
            "2024-03-01 1" + std::to_string(i % 10) + ":" + std::to_string(10 + i % 50) + ":00";
        order["order_for_time"] = "2024-03-01 19:30:00";
        order["order_note"] = "Ring the bell twice, please";
        order["delAdd"] = "10 High St<br>Flat 2<br>AB1 2CD";
        orders.push_back(order);
    }
    return QByteArray::fromStdString(orders.dump());
}

/// Two polls in turn: the second has one order more on top and one fewer at the bottom.
struct TwoPolls {
    explicit TwoPolls(int count)
        : replies{ordersReply(count, count), ordersReply(count, count + 1)} {
        QSet<QString> reported;
        for (size_t i = 0; i < replies.size(); ++i)
            orders.at(i) = OrderService::readOrders(parseJson(replies.at(i)), serverUrl, reported);
    }
    std::array<QByteArray, 2> replies;
    std::array<QList<OrderModel>, 2> orders;
};

void parseOnly(benchmark::State &state) {
    const TwoPolls polls(int(state.range(0)));
    size_t turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(polls.replies.at(turn++ % 2)));
}

void replyToRows(benchmark::State &state) {
    const TwoPolls polls(int(state.range(0)));
    OrderListModel cards;
    cards.replaceAll(polls.orders.at(1));
    QSet<QString> reported;
    size_t turn = 0;
    for (auto _ : state) {
        const QList<OrderModel> orders =
            OrderService::readOrders(parseJson(polls.replies.at(turn++ % 2)), serverUrl, reported);
        cards.replaceAll(orders);
    }
}

void mergeOnly(benchmark::State &state) {
    const TwoPolls polls(int(state.range(0)));
    OrderListModel cards;
    cards.replaceAll(polls.orders.at(1));
    size_t turn = 0;
    for (auto _ : state)
        cards.replaceAll(polls.orders.at(turn++ % 2));
}

} // namespace

BENCHMARK(parseOnly)->Name("floor/nlohmann_parse")->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(replyToRows)->Name("reply_to_card_rows")->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeOnly)
    ->Name("merge_into_cards_on_the_window_thread")
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
