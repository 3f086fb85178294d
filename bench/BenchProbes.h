// One timing loop for the benchmarks that ask a curve about a set of probe points: every
// iteration asks about each probe, and the rate is counted per probe.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

template <class Probes, class Ask>
void TimeEachProbe(benchmark::State& state, const Probes& probes, Ask ask) {
    for (auto _ : state) {
        for (const auto& probe : probes)
            ask(probe);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

}  // namespace bench
