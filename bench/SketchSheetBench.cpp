// A trimmed sheet from a sketch loop of 100 segments through the kernel bridge (curve conversion,
// the trimmed-sheet call, its check, the clean-up of the converted geometry) against the same
// OpenCASCADE work done directly: edges, wire, face on the plane, ShapeFix and the validity check.
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <ShapeFix_Face.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>

#include "BenchLayerTiming.h"

#include <cmath>
#include <deque>
#include <vector>

namespace {

constexpr int kSegments = 100;
constexpr double kRadius = 50.0;

zRPoint3<double> Corner(int i) {
    const double angle = 2 * M_PI * (i % kSegments) / kSegments;
    return {kRadius * std::cos(angle), kRadius * std::sin(angle), 0.0};
}

// The regular polygon's sides as sketch curves: each on its line from one corner to the next.
struct PolygonLoop {
    std::deque<zRcbTrimmedCurve> sides;
    std::vector<const zRcbTrimmedCurve*> curves;
    PolygonLoop() {
        for (int i = 0; i < kSegments; ++i) {
            const zRPoint3<double> a = Corner(i), b = Corner(i + 1);
            sides.emplace_back(zRcbLine(a, b - a), 0.0, (b - a).Length());
            curves.push_back(&sides.back());
        }
    }
};

void BM_TrimmedSheetThroughBridge(benchmark::State& state) {
    const PolygonLoop loop;
    const zRcbPlane plane(zRPoint3<double>(0, 0, 0), zRVector3<double>(0, 0, 1));
    bench::ThroughLayer(
        state, [] {},
        [&] { return QzModeler::CreateTrimmedSheetFromSketch(&plane, loop.curves, 1e-6) != 0; });
}
BENCHMARK(BM_TrimmedSheetThroughBridge)->Unit(benchmark::kMicrosecond);

void BM_TrimmedSheetDirect(benchmark::State& state) {
    const gp_Pln plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    for (auto _ : state) {
        BRepBuilderAPI_MakeWire wire;
        for (int i = 0; i < kSegments; ++i) {
            const zRPoint3<double> a = Corner(i), b = Corner(i + 1);
            wire.Add(
                BRepBuilderAPI_MakeEdge(gp_Pnt(a.X(), a.Y(), a.Z()), gp_Pnt(b.X(), b.Y(), b.Z()))
                    .Edge());
        }
        BRepBuilderAPI_MakeFace face(plane, wire.Wire());
        ShapeFix_Face fix(face.Face());
        fix.Perform();
        benchmark::DoNotOptimize(BRepCheck_Analyzer(fix.Face()).IsValid());
    }
}
BENCHMARK(BM_TrimmedSheetDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
