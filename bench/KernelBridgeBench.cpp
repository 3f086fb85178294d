// The kernel bridge's boolean and hollow against the same OpenCASCADE work done directly, in one
// run: a cut of a cylinder through the margin of a 400-face plate (BooleanWithOptions with the
// boolean request's settings, against BRepAlgoAPI_Cut with the same fuzzy value) and a pierced
// cube hollowed to a wall of one (HollowBody, against MakeThickSolidByJoin and its check).
#include "kernel/QzBooleans.h"
#include "kernel/QzHollowOffset.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include "BenchCube.h"
#include "BenchLayerTiming.h"
#include "BenchPlates.h"

namespace {

constexpr int kPlateFaces = 400;
constexpr double kFuzzy = 1e-5;  // the boolean block's default, kept by the request's settings

// Where the tool stands: in the plate's margin, clear of its holes.
double MarginX() {
    return bench::PlateSide(kPlateFaces) / 2 - 5;
}

void BM_BooleanWithOptions(benchmark::State& state) {
    PK_BODY_t plate = 0, tool = 0;
    bench::ThroughLayer(
        state,
        [&] {
            plate = bench::MakePlate(kPlateFaces);
            PK_AXIS2_sf_t basis = bench::Basis(MarginX(), 0, -1);
            PK_BODY_create_solid_cyl(1, 4, &basis, &tool);
        },
        [&] {
            return BooleanWithOptions(plate, nullptr, &tool, QzBooleanSubtract, false, true, 1, 1,
                                      false, true, true, true);
        });
}
BENCHMARK(BM_BooleanWithOptions)->Unit(benchmark::kMillisecond);

void BM_BooleanCutDirect(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(kPlateFaces);
    const TopoDS_Shape tool =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(MarginX(), 0, -1), gp_Dir(0, 0, 1)), 1, 4).Shape();
    for (auto _ : state) {
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(plate);
        tools.Append(tool);
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.SetNonDestructive(Standard_True);
        cut.SetRunParallel(Standard_False);
        cut.SetFuzzyValue(kFuzzy);
        cut.Build();
        cut.SimplifyResult(Standard_True, Standard_True);
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_BooleanCutDirect)->Unit(benchmark::kMillisecond);

void BM_HollowBody(benchmark::State& state) {
    PK_BODY_t cube = 0;
    PK_FACE_t top = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = bench::CubeBody();
            top = bench::TopFaceTag(cube);
        },
        [&] { return HollowBody(cube, 1, 1, &top, zRcbGeoAccuracy::FitTolerance); });
}
BENCHMARK(BM_HollowBody)->Unit(benchmark::kMicrosecond);

void BM_HollowByJoinDirect(benchmark::State& state) {
    for (auto _ : state) {
        // The algorithm raises the tolerances of its input: it gets a fresh cube each time, as
        // the layer gives it a copy.
        state.PauseTiming();
        TopoDS_Shape input = bench::Cube();
        TopTools_ListOfShape pierced;
        pierced.Append(bench::TopOf(input));
        state.ResumeTiming();
        BRepOffsetAPI_MakeThickSolid thick;
        thick.MakeThickSolidByJoin(input, pierced, -1, zRcbGeoAccuracy::FitTolerance);
        benchmark::DoNotOptimize(BRepCheck_Analyzer(thick.Shape()).IsValid());
    }
}
BENCHMARK(BM_HollowByJoinDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
