// Timing of one operation through the layer: each iteration runs it in a fresh session's
// partition and goes back to a mark taken before it, outside the timing. A failed operation
// ends the benchmark with an error; nothing here throws.
#pragma once

#include "QzModel/PK.h"

#include <benchmark/benchmark.h>

#include <functional>

#include "BenchSession.h"

namespace bench {

// Runs `operation` once per iteration in a fresh session's partition, going back to a mark
// taken before it outside the timing. `tearDown` (when given) runs before the session stops.
inline void ThroughLayer(benchmark::State& state, const std::function<void()>& setUp,
                         const std::function<bool()>& operation,
                         const std::function<void()>& tearDown = {}) {
    BenchSession session;
    setUp();
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    for (auto _ : state) {
        state.PauseTiming();
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(partition, &mark);
        state.ResumeTiming();
        if (!operation())
            state.SkipWithError("the operation failed");
        state.PauseTiming();
        PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
        state.ResumeTiming();
    }
    if (tearDown)
        tearDown();
}

}  // namespace bench
