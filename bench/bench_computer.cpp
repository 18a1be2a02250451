// Time the computer takes to choose a drop at each level, over the positions of whole matches: the
// distribution of single choices, whose worst must stay well inside a frame's worth of waiting.
#include "core/computer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Every position met before a drop: in matches of three normal seats, which fill the board to the end,
// and in the first 300 drops of matches between an easy, a normal and a hard seat, which keep it low.
const std::vector<Position>& matchPositions() {
    static std::vector<Position> positions;
    if (!positions.empty()) {
        return positions;
    }
    constexpr int matchesOfEachKind = 6;
    constexpr int mixedDrops = 300;
    const ComputerLevel normals[3] = {ComputerLevel::Normal, ComputerLevel::Normal, ComputerLevel::Normal};
    const ComputerLevel mixed[3] = {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard};
    std::uint64_t random = 7;
    for (int m = 0; m < 2 * matchesOfEachKind; ++m) {
        const bool toTheEnd = m < matchesOfEachKind;
        const ComputerLevel* seats = toTheEnd ? normals : mixed;
        Position position{};
        position.player = 1;
        for (int drop = 0; !position.ended && (toTheEnd || drop < mixedDrops); ++drop) {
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
    const auto quantileUs = [&times](double q) {
        return times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1))] * 1e6;
    };
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["p50_us"] = quantileUs(0.5);
    state.counters["p90_us"] = quantileUs(0.9);
    state.counters["p99_us"] = quantileUs(0.99);
    state.counters["max_us"] = quantileUs(1.0);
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
