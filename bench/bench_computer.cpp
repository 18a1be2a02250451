// Time the computer takes to choose a drop at each level, over the positions of whole matches: the
// distribution of single choices, whose worst must stay well inside a frame's worth of waiting.
#include "core/computer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Every position met before a drop in matches between an easy and two normal seats, from the empty board
// to the full top row.
const std::vector<Position>& matchPositions() {
    static std::vector<Position> positions;
    if (!positions.empty()) {
        return positions;
    }
    constexpr int matches = 24;
    const ComputerLevel seats[3] = {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Normal};
    std::uint64_t random = 7;
    for (int m = 0; m < matches; ++m) {
        Position position{};
        position.player = 1;
        while (!position.ended) {
            positions.push_back(position);
            const int seat = (position.player - 1 + m) % 3;
            playDrop(position, chooseColumn(position, seats[seat], random));
        }
    }
    return positions;
}

void BM_chooseColumn(benchmark::State& state, ComputerLevel level) {
    const std::vector<Position>& positions = matchPositions();
    std::vector<double> times;
    times.reserve(positions.size());
    std::uint64_t random = 1;
    std::size_t next = 0;
    for (auto _ : state) {
        const Position& position = positions[next++ % positions.size()];
        const auto start = std::chrono::steady_clock::now();
        const int column = chooseColumn(position, level, random);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(column);
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    const auto quantileMs = [&times](double q) {
        return times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1))] * 1000.0;
    };
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["p50_ms"] = quantileMs(0.5);
    state.counters["p90_ms"] = quantileMs(0.9);
    state.counters["p99_ms"] = quantileMs(0.99);
    state.counters["max_ms"] = quantileMs(1.0);
}

// One pass over every position, each timed alone.
void choicesOverEveryPosition(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()
        ->Iterations(static_cast<benchmark::IterationCount>(matchPositions().size()))
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_chooseColumn, easy, ComputerLevel::Easy)->Apply(choicesOverEveryPosition);
BENCHMARK_CAPTURE(BM_chooseColumn, normal, ComputerLevel::Normal)->Apply(choicesOverEveryPosition);
BENCHMARK_CAPTURE(BM_chooseColumn, hard, ComputerLevel::Hard)->Apply(choicesOverEveryPosition);

} // namespace
