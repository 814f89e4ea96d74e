// A poll's reply to the rows of the list of cards, against nlohmann parsing the same bytes, both
// sides in turn in one process (AlternatedPair); and the longest merge into the cards, which runs
// on the window's thread. Each poll brings one new order on top and loses the oldest, so the list
// always has work to do.
// Run: build/bench/order_list/bench_order_list [rounds]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QSet>

#include "intake/order_service.h"
#include "presentation/order_list_model.h"
#include "system/json.h"

#include "alternated_pair.h"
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

void replyToRows(int count, int rounds) {
    const TwoPolls polls(count);
    OrderListModel cards;
    cards.replaceAll(polls.orders.at(1));
    QSet<QString> reported;
    size_t parseTurn = 0;
    size_t pollTurn = 0;
    bench::AlternatedPair pair({"nlohmann parsing the same bytes",
                                [&] {
                                    benchmark::DoNotOptimize(parseJson(polls.replies.at(parseTurn++ % 2)));
                                }},
                               {"reply bytes to the card rows",
                                [&] {
                                    cards.replaceAll(OrderService::readOrders(
                                        parseJson(polls.replies.at(pollTurn++ % 2)), serverUrl, reported));
                                }},
                               rounds, count >= 1000 ? 10 : 40);
    pair.report("A poll of " + std::to_string(count) + " orders, reply bytes to the card rows");
}

// The merge alone is what the window's thread waits for: its slowest run is the longest stall.
void longestMerge(int count, int runs) {
    const TwoPolls polls(count);
    OrderListModel cards;
    cards.replaceAll(polls.orders.at(1));
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        cards.replaceAll(polls.orders.at(size_t(run) % 2));
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Merge of %d orders into the cards on the window's thread: median %.3f ms, longest %.3f ms "
                "(%d runs)\n",
                count, ms.at(ms.size() / 2), ms.back(), runs);
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    replyToRows(200, rounds);
    replyToRows(1000, rounds);
    for (const int count : {200, 500, 1000})
        longestMerge(count, 200);
    return 0;
}
