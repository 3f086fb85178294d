// Cost of the 2D constraint requests on a sketch that holds 1,000 constraints (500 short
// lines, each with its length and a Horizontal): a new dimension made and solved, and one
// length edited and solved, beside the same model work done directly. A new constraint is
// undone outside the timing, so every iteration meets the same sketch.
#include <Varnholt/QzWeb.h>

#include "BenchEngine.h"

#include "document/QzPart.h"
#include "interface/QzInterfaceHelpers.h"
#include "kernel/QzInterfaceGuards.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Each line brings two constraints, its kept length and a Horizontal, so 500 lines give the 1,000.
// The create benchmarks take the line at index 500 / 2 = 250.
constexpr int kLines = 500;

// The grid: each line drawn by the request (which keeps its length) and made horizontal.
struct ConstraintGrid {
    // Needs a started engine whose active document for user 1 is a part, so each benchmark
    // declares its engine before the grid.
    ConstraintGrid() {
        QzWeb_BeginSketch2dOnRefPlane(1, nullptr, PlaneId().c_str(), &id);
        for (int i = 0; i < kLines; ++i) {
            const double start[2] = {i * 3.0, 100};
            const double end[2] = {i * 3.0 + 1, 100.5};
            const std::string line = std::to_string(QzWeb_CreateLine2d_2d(1, nullptr, start, end));
            QzWeb_CreateConstraint2d(1, nullptr, line.c_str(), nullptr, QzConstraint2d_Horizontal,
                                     nullptr, nullptr);
            lines.push_back(line);
        }
        sketch = static_cast<QzSketch2d*>(Part()->getActiveSketch());
        // Only the first Distance is kept, since length is no longer empty after it. Its id as
        // text serves the edit request and its pointer the direct edit, so both change the same
        // constraint.
        for (QzConstraint2d* constraint : sketch->getValidConstraints()) {
            if (constraint->Type() == QzConstraint2d_Distance && length.empty()) {
                length = std::to_string(constraint->UUID());
                lengthConstraint = constraint;
            }
        }
    }
    static QzPart* Part() { return static_cast<QzPart*>(QzModeler::ActiveModelDoc(1)); }
    static std::string PlaneId() {
        return std::to_string(Part()->getBaseRefPlanes().front()->UUID());
    }
    std::int64_t id = 0;
    QzSketch2d* sketch = nullptr;
    std::vector<std::string> lines;
    std::string length;
    QzConstraint2d* lengthConstraint = nullptr;
};

void BM_CreateConstraintRequest(benchmark::State& state) {
    StartedEngine engine("constraint-bench");
    QuietStandardOutput quiet;
    // Held until the benchmark ends, which keeps the engine's clean-up pass waiting. The mutex is
    // recursive, so a request on this thread can take it again.
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    ConstraintGrid grid;
    const std::string& middle = grid.lines[kLines / 2];
    for (auto _ : state) {
        // The line is already horizontal, so a vertical distance of 0 between its ends agrees with
        // the sketch.
        benchmark::DoNotOptimize(QzWeb_CreateConstraint2d(
            1, nullptr, middle.c_str(), nullptr, QzConstraint2d_VerticalDistance, "0", nullptr));
        state.PauseTiming();
        // Without this the constraints would pile up, and each iteration would solve a larger
        // sketch than the one before.
        ConstraintGrid::Part()->Undo();
        state.ResumeTiming();
    }
    state.counters["constraints"] = static_cast<double>(grid.sketch->getValidConstraints().size());
}
BENCHMARK(BM_CreateConstraintRequest)->Unit(benchmark::kMillisecond);

// The model work of the request: its transaction, the constraint made, added and solved.
void BM_CreateConstraintDirectly(benchmark::State& state) {
    StartedEngine engine("constraint-bench");
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    ConstraintGrid grid;
    // The id is turned back into the model object before the loop, so the lookup is not timed.
    auto* line = static_cast<QzGeom2d*>(QzModeler::GetQzEntity(std::stoll(grid.lines[kLines / 2])));
    const QzConstraint2dParam zero(0.0);
    for (auto _ : state) {
        {
            // The inner block closes the transaction before the timer pauses, so its closing is
            // timed and Undo meets a finished step.
            QzAutoBeginEndTransaction transaction(ConstraintGrid::Part(), "Create Constraint",
                                                  false, true);
            QzConstraint2d* constraint = QzConstraint2d::MakeConstraint2d(
                grid.sketch, QzConstraint2d_VerticalDistance,
                {line->getKeyPoint(QzPoint2d_CurveStart), line->getKeyPoint(QzPoint2d_CurveEnd)},
                &zero);
            grid.sketch->addConstraint(constraint, true);
            transaction.succeeded = grid.sketch->SolveSketch();
        }
        state.PauseTiming();
        ConstraintGrid::Part()->Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateConstraintDirectly)->Unit(benchmark::kMillisecond);

void BM_EditConstraintRequest(benchmark::State& state) {
    StartedEngine engine("constraint-bench");
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    ConstraintGrid grid;
    // The value alternates, 2.0 then 1.5 then 2.0, so each request really changes the length and
    // no undo is needed.
    double value = 2.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QzWeb_EditConstraint2d(1, nullptr, grid.length.c_str(), value, nullptr));
        value = value == 2.0 ? 1.5 : 2.0;
    }
}
BENCHMARK(BM_EditConstraintRequest)->Unit(benchmark::kMillisecond);

void BM_EditConstraintDirectly(benchmark::State& state) {
    StartedEngine engine("constraint-bench");
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    ConstraintGrid grid;
    // The request's 2.0 and 1.5 millimetres in the model's metres.
    double value = 0.002;
    for (auto _ : state) {
        QzAutoBeginEndTransaction transaction(ConstraintGrid::Part(), "Edit Constraint", false,
                                              true);
        // The new value is set on a local parameter and reaches the constraint only through
        // SetParams, which must therefore come before the solve.
        QzConstraint2dParam parameter = grid.lengthConstraint->Params();
        parameter.SetDValue(value, 0);
        grid.lengthConstraint->SetParams(parameter);
        transaction.succeeded = grid.sketch->SolveSketch();
        value = value == 0.002 ? 0.0015 : 0.002;
    }
}
BENCHMARK(BM_EditConstraintDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
