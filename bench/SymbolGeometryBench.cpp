// Cost of the symbol and dimension geometry against the same OpenCASCADE work done directly:
// a symbol circle tessellated (ours against GCPnts_TangentialDeflection), the angle arc between
// two lines (ours against an OpenCASCADE line intersection and arc), and a sheet of symbols
// appended as line pieces.
#include "viewdata/QzArcBetweenLines.h"
#include "viewdata/QzWeb3DDimensions.h"
#include "viewdata/QzWeb3DSymbols.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <IntAna2d_AnaIntersection.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin2d.hxx>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

void BM_SymbolCircleOurs(benchmark::State& state) {
    // The circle is built once outside the loop, so only the tessellation and the release of its
    // run are timed. The OpenCASCADE variant uses the same radius, 0.002.
    const zRcbCircle circle(zRcbFrame(), 0.002);
    for (auto _ : state) {
        QzLineRun run = TessellateCircle(circle, circle.Interval(), 30.0);
        benchmark::DoNotOptimize(run.data());
    }
}
BENCHMARK(BM_SymbolCircleOurs);

void BM_SymbolCircleOcctDirect(benchmark::State& state) {
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(), 0.002);
    GeomAdaptor_Curve adaptor(circle);
    for (auto _ : state) {
        // GCPnts_TangentialDeflection takes its angle in radians, so the 30 is converted to about
        // 0.524, a twelfth of a turn. The curvature deflection of 0.01 exceeds the radius, so the
        // angle alone sets the step.
        GCPnts_TangentialDeflection points(adaptor, 30.0 * kPi / 180.0, 0.01, 1);
        benchmark::DoNotOptimize(points.NbPoints());
    }
}
BENCHMARK(BM_SymbolCircleOcctDirect);

void BM_AngleArcOurs(benchmark::State& state) {
    const zRcbLineSegment first({-1, 0, 0}, {2, 0, 0});
    // The segments cross at (0.25, 0), inside both: the second runs from y = -1 to 1 and is
    // halfway along at y = 0.
    const zRcbLineSegment second({0, -1, 0}, {0.5, 1, 0});
    for (auto _ : state) {
        // Declared inside the loop so that each call starts from the same zeros.
        std::array<std::int32_t, 2> sides{0, 0};
        std::int32_t sector = 0;
        auto arc = MakeArcBetweenLines(&first, &second, sides, sector, 0.005, nullptr);
        benchmark::DoNotOptimize(arc.get());
    }
}
BENCHMARK(BM_AngleArcOurs);

void BM_AngleArcOcctDirect(benchmark::State& state) {
    const gp_Lin2d first(gp_Pnt2d(-1, 0), gp_Dir2d(1, 0));
    // The direction is the second segment's end minus its start: (0.5, 1) - (0, -1) = (0.5, 2).
    const gp_Lin2d second(gp_Pnt2d(0, -1), gp_Dir2d(0.5, 2));
    for (auto _ : state) {
        IntAna2d_AnaIntersection meeting(first, second);
        const gp_Pnt2d p = meeting.Point(1).Value();
        const gp_Pnt centre(p.X(), p.Y(), 0);
        const gp_Pnt start = centre.Translated(gp_Vec(0.005, 0, 0));
        // Scaled to the radius, so that the end lies on the circle as the start does; the arc then
        // runs counterclockwise from 0 to about 76 degrees.
        const gp_Vec along = gp_Vec(0.5, 2, 0).Normalized() * 0.005;
        const gp_Pnt end = centre.Translated(along);
        GC_MakeArcOfCircle arc(gp_Circ(gp_Ax2(centre, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 0.005),
                               start, end, true);
        benchmark::DoNotOptimize(arc.Value().get());
    }
}
BENCHMARK(BM_AngleArcOcctDirect);

// One of each shape symbol on a row of frames, appended into a fresh line-piece geometry.
void BM_SymbolSheetAppend(benchmark::State& state) {
    std::vector<zRcbFrame> frames;
    // Frames stand 0.01 apart and are built before the timing starts.
    for (int i = 0; i < state.range(0); ++i)
        frames.emplace_back(zRPoint3<double>(0.01 * i, 0, 0), zRVector3<double>(1, 0, 0),
                            zRVector3<double>(0, 1, 0), true);
    for (auto _ : state) {
        // A fresh geometry and counters per iteration keep the buffers from growing across
        // iterations; their setup and release are timed too.
        ModelTransfer::JVRGeometry geometry;
        geometry.vertexData = ModelTransfer::JVRVertexData::Make();
        QzLinePieceCounters counters;
        ModelTransfer::JVREdgeInfo circles, squares, letters;
        AddCircleSymbols(&circles, geometry, counters, frames, {0.002, 0.0015}, 1.0, true);
        AddSquareSymbols(&squares, geometry, counters, frames, {0.004}, 1.0);
        AddDSymbols(&letters, geometry, counters, frames, 0.004, 1.0, 2);
        benchmark::DoNotOptimize(geometry.indices.data());
    }
    // An item is one frame with all its symbols, so the rates for 10 and 1000 frames compare
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SymbolSheetAppend)->Arg(10)->Arg(1000);

}  // namespace
