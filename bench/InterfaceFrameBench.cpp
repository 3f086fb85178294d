// Cost of the request frame around an empty request (lock, channel switch, echo, active
// document and the log lines, with the log open), beside the same lock and document lookup
// done directly. Standard output goes to /dev/null while a benchmark runs.
#include "interface/QzInterfaceFrame.h"

#include "kernel/QzEngineConfig.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "BenchEngine.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

void FramedEmptyRequest(benchmark::State& state, const QzFrameEntry& entry) {
    StartedEngine engine("frame-bench");
    QuietStandardOutput quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunFramed(entry, 1, QzFrameOptions{}, [](QzRequestFrame& frame) {
            return frame.Document() != nullptr;
        }));
    }
}

void BM_FramedEmptyRequestStartEnd(benchmark::State& state) {
    FramedEmptyRequest(state, QzFrameOf("QzWeb_UndoRedo"));
}
BENCHMARK(BM_FramedEmptyRequestStartEnd)->Unit(benchmark::kMicrosecond);

void BM_FramedEmptyRequestBlock(benchmark::State& state) {
    FramedEmptyRequest(state, QzFrameOf("QzWeb_CreatePoint2d"));
}
BENCHMARK(BM_FramedEmptyRequestBlock)->Unit(benchmark::kMicrosecond);

// The same request on a cooperating channel's user: the switch looks up both documents.
void BM_FramedEmptyRequestOnAChannel(benchmark::State& state) {
    StartedEngine engine("frame-bench");
    QzModeler::SwitchActiveModelDoc(2, QzModeler::ActiveModelDoc(1));
    KernelClientChannel.store(1);
    {
        QuietStandardOutput quiet;
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                RunFramed(QzFrameOf("QzWeb_UndoRedo"), 2, QzFrameOptions{},
                          [](QzRequestFrame& frame) { return frame.Document() != nullptr; }));
        }
    }
    KernelClientChannel.store(0);
}
BENCHMARK(BM_FramedEmptyRequestOnAChannel)->Unit(benchmark::kMicrosecond);

// Without the frame: the mutex and the document lookup (with its log line) alone.
void BM_LockAndActiveDocumentDirectly(benchmark::State& state) {
    StartedEngine engine("frame-bench");
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> lock(ApiMutex);
        benchmark::DoNotOptimize(QzModeler::ActiveModelDoc(1));
    }
}
BENCHMARK(BM_LockAndActiveDocumentDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
