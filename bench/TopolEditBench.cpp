// Topology edits through the layer beside the same OpenCASCADE work done directly: redundant
// topology merged over a 100-face plate (ShapeUpgrade_UnifySameDomain and the shape check).
// A failed call ends its benchmark with an error; nothing here throws.
#include "EntityTable.h"
#include "QzModel/PK.h"

#include <BRepCheck_Analyzer.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <benchmark/benchmark.h>

#include "BenchPlates.h"
#include "BenchSession.h"

namespace {

void BM_DeleteRedundantThroughLayer(benchmark::State& state) {
    BenchSession session;
    PK_BODY_t plate = bench::MakePlate(100);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    for (auto _ : state) {
        state.PauseTiming();
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(partition, &mark);
        state.ResumeTiming();
        if (PK_TOPOL_delete_redundant(plate) != PK_ERROR_no_errors)
            state.SkipWithError("the merge failed");
        state.PauseTiming();
        PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteRedundantThroughLayer)->Unit(benchmark::kMillisecond);

void BM_DeleteRedundantDirect(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(100);
    for (auto _ : state) {
        ShapeUpgrade_UnifySameDomain unify(plate, Standard_True, Standard_True, Standard_False);
        unify.Build();
        benchmark::DoNotOptimize(BRepCheck_Analyzer(unify.Shape()).IsValid());
    }
}
BENCHMARK(BM_DeleteRedundantDirect)->Unit(benchmark::kMillisecond);

}  // namespace
