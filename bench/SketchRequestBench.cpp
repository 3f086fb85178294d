// Cost of a line request that snaps to a key point in a sketch of 1,000 curves: the exported
// request (frame, log lines, transaction, projection, snapping and its constraints) beside the
// same sketch work done directly on the model. Each new line is undone outside the timing, so
// every iteration meets the same sketch.
#include <Varnholt/QzWeb.h>

#include "BenchEngine.h"

#include "document/QzPart.h"
#include "kernel/QzInterfaceGuards.h"
#include "interface/sketch/QzSketchRequestFrame.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

constexpr int kCurves = 1000;

// A sketch on the XY plane of a millimetre part holding kCurves short lines side by side, none
// touching another; its profile is the one requests draw into.
struct LargeSketch {
    LargeSketch() {
        QzWeb_BeginSketch2dOnRefPlane(1, nullptr, PlaneId().c_str(), &id);
        for (int i = 0; i < kCurves; ++i) {
            const double start[2] = {i * 2.0, 100};
            const double end[2] = {i * 2.0, 101};
            QzWeb_CreateLine2d_2d(1, nullptr, start, end);
        }
        sketch = static_cast<QzSketch2d*>(Part()->getActiveSketch());
    }
    static QzPart* Part() { return static_cast<QzPart*>(QzModeler::ActiveModelDoc(1)); }
    static std::string PlaneId() {
        return std::to_string(Part()->getBaseRefPlanes().front()->UUID());
    }
    std::int64_t id = 0;
    QzSketch2d* sketch = nullptr;
};

// The line's start lies on the end of a line in the middle of the sketch.
constexpr double kSnapStart[2] = {kCurves, 101};
constexpr double kFreeEnd[2] = {kCurves, 300};

void BM_LineRequestWithSnapping(benchmark::State& state) {
    StartedEngine engine("sketch-bench");
    QuietStandardOutput quiet;
    // Held throughout, as a request holds it: the engine's clean-up pass waits meanwhile.
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    LargeSketch large;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QzWeb_CreateLine2d_2d(1, nullptr, kSnapStart, kFreeEnd));
        state.PauseTiming();
        LargeSketch::Part()->Undo();
        state.ResumeTiming();
    }
    state.counters["constraints"] = static_cast<double>(large.sketch->getValidConstraints().size());
}
BENCHMARK(BM_LineRequestWithSnapping)->Unit(benchmark::kMicrosecond);

// The model work of the request: its transaction, the line in the profile and its snapping.
std::int64_t DrawLineDirectly(QzPart* part, QzSketch2d* sketch, const zRPoint2<double>& start,
                              const zRPoint2<double>& end) {
    QzAutoBeginEndTransaction transaction(part, "Create Line", false, true);
    auto* line = new QzLine2d(start, end);
    sketch->getValidProfiles().front()->addElement(line);
    line->setOwningSketch2d(sketch);
    line->AutoConstraintOnSketching(kSketchSnapTolerance);
    transaction.succeeded = true;
    return line->UUID();
}

// The same line, transaction and automatic constraints without the request around them.
void BM_LineWithSnappingDirectly(benchmark::State& state) {
    StartedEngine engine("sketch-bench");
    QuietStandardOutput quiet;
    // Held throughout, as a request holds it: the engine's clean-up pass waits meanwhile.
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    LargeSketch large;
    // The millimetre input in the sketch's metres.
    const zRPoint2<double> start(kSnapStart[0] * 0.001, kSnapStart[1] * 0.001);
    const zRPoint2<double> end(kFreeEnd[0] * 0.001, kFreeEnd[1] * 0.001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawLineDirectly(LargeSketch::Part(), large.sketch, start, end));
        state.PauseTiming();
        LargeSketch::Part()->Undo();
        state.ResumeTiming();
    }
    state.counters["constraints"] = static_cast<double>(large.sketch->getValidConstraints().size());
}
BENCHMARK(BM_LineWithSnappingDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
