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
#include "orders_reply.h"

using namespace tarvo;

namespace {

const QString serverUrl = QStringLiteral("https://orders.example:8443/api/");

/// Two polls in turn: the second has one order more on top and one fewer at the bottom.
struct TwoPolls {
    explicit TwoPolls(int count)
        : replies{bench::ordersReply(count, count, true), bench::ordersReply(count, count + 1, true)} {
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
