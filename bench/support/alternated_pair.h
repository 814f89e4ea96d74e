#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tarvo::bench {

/// Times two sides of a comparison in one process, in turn: each side once to warm up, then
/// floor, measured, floor, measured... so that both meet the allocator, the caches and the
/// machine's other load in the same state. Tells each side's median and the ratio of the medians,
/// wall clock and the thread's CPU time (page faults included), since the machine may be shared.
class AlternatedPair {
public:
    struct Side {
        std::string name;
        std::function<void()> run;
    };
    struct Figures {
        double wallMs = 0; ///< median of one run
        double cpuMs = 0;  ///< median of one run
    };

    /// `batch` runs of a side make one timed turn; `rounds` turns of each side are taken.
    AlternatedPair(Side floor, Side measured, int rounds = 15, int batch = 20)
        : m_floor(std::move(floor))
        , m_measured(std::move(measured))
        , m_rounds(rounds)
        , m_batch(batch) {}

    /// Runs the comparison and prints it; returns the ratio of the wall-clock medians.
    double report(const std::string &what) {
        m_floor.run();
        m_measured.run();
        std::vector<Turn> floorTurns;
        std::vector<Turn> measuredTurns;
        for (int round = 0; round < m_rounds; ++round) {
            floorTurns.push_back(turn(m_floor));
            measuredTurns.push_back(turn(m_measured));
        }
        const Figures floor = mediansOf(floorTurns);
        const Figures measured = mediansOf(measuredTurns);
        std::printf("%s (medians of %d alternated turns of %d runs)\n", what.c_str(), m_rounds, m_batch);
        std::printf("  floor     %-44s %9.3f ms wall %9.3f ms cpu\n", m_floor.name.c_str(), floor.wallMs,
                    floor.cpuMs);
        std::printf("  measured  %-44s %9.3f ms wall %9.3f ms cpu\n", m_measured.name.c_str(),
                    measured.wallMs, measured.cpuMs);
        const double ratio = measured.wallMs / floor.wallMs;
        std::printf("  ratio     %.2fx wall, %.2fx cpu\n", ratio, measured.cpuMs / floor.cpuMs);
        std::fflush(stdout);
        return ratio;
    }

private:
    struct Turn {
        double wallMs;
        double cpuMs;
    };

    static double cpuNowMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    Turn turn(const Side &side) const {
        const double cpu0 = cpuNowMs();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int i = 0; i < m_batch; ++i)
            side.run();
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        return {wall / m_batch, (cpuNowMs() - cpu0) / m_batch};
    }

    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    static Figures mediansOf(const std::vector<Turn> &turns) {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Turn &t : turns) {
            wall.push_back(t.wallMs);
            cpu.push_back(t.cpuMs);
        }
        return {median(wall), median(cpu)};
    }

    Side m_floor;
    Side m_measured;
    int m_rounds;
    int m_batch;
};

} // namespace tarvo::bench
