// Modelling operations through the layer (the face sweep also through the kernel bridge) against
// the same OpenCASCADE work done directly (the algorithm and the validity check of its result),
// in one run: face sweep, face offset (both ways OpenCASCADE can do it), hollow, section,
// extrusion and swept body. Each layer run goes back to a mark outside the timing.
#include "QzModel/PK.h"
#include "kernel/QzSweeps.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <benchmark/benchmark.h>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "BenchCube.h"
#include "BenchLayerTiming.h"
#include "BenchUnite.h"
#include "BenchSession.h"

#include <cmath>
#include <functional>

namespace {

using bench::Cube;
using bench::CubeBody;
using bench::TopFaceTag;
using bench::TopOf;

// ---- the same inputs made through the layer ----
PK_BODY_t PlaneSheet(double z, PK_UVBOX_t box) {
    PK_PLANE_sf_t form{{{{0, 0, z}}, {{0, 0, 1}}, {{1, 0, 0}}}};
    PK_PLANE_t plane = 0;
    PK_PLANE_create(&form, &plane);
    PK_BODY_t body = 0;
    PK_SURF_make_sheet_body(plane, box, &body);
    return body;
}

PK_BODY_t WireOf(PK_CURVE_t curve, PK_INTERVAL_t interval) {
    PK_CURVE_make_wire_body_o_t options;
    PK_BODY_t body = 0;
    PK_CURVE_make_wire_body_2(1, &curve, &interval, &options, &body, nullptr, nullptr, nullptr);
    return body;
}

PK_BODY_t ArcBody() {
    PK_CIRCLE_sf_t form{{{{0, 0, 0}}, {{0, 1, 0}}, {{1, 0, 0}}}, 10};
    PK_CIRCLE_t circle = 0;
    PK_CIRCLE_create(&form, &circle);
    return WireOf(circle, PK_INTERVAL_t{{0, M_PI / 2}});
}

// A disc of radius 1 about (10, 0, 0) in the plane z = 0: a radius spun a full turn.
PK_BODY_t DiscBody() {
    PK_LINE_sf_t form{{{{10, 0, 0}}, {{1, 0, 0}}}};
    PK_LINE_t line = 0;
    PK_LINE_create(&form, &line);
    PK_BODY_t disc = WireOf(line, PK_INTERVAL_t{{0, 1}});
    int n = 0;
    PK_sweep_status_t status = 0;
    PK_BODY_spin(disc, PK_AXIS1_sf_t{{{10, 0, 0}}, {{0, 0, 1}}}, 2 * M_PI, PK_LOGICAL_false, &n,
                 nullptr, &n, nullptr, &status);
    return disc;
}

TopoDS_Shape SectionSheet() {
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), -20, 20, -20, 20)
        .Face();
}

TopoDS_Shape UnitSquare() {
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face();
}

// The unit square as a sheet body holds it: a shell of the one face.
TopoDS_Shape UnitSquareSheet() {
    TopoDS_Shell shell;
    BRep_Builder builder;
    builder.MakeShell(shell);
    builder.Add(shell, UnitSquare());
    return shell;
}

TopoDS_Shape QuarterArc() {
    gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)), 10);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle, 0, M_PI / 2)).Wire();
}

TopoDS_Shape Disc() {
    gp_Circ rim(gp_Ax2(gp_Pnt(10, 0, 0), gp_Dir(0, 0, 1)), 1);
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim)).Wire())
        .Face();
}

bool Valid(const TopoDS_Shape& shape) {
    return BRepCheck_Analyzer(shape).IsValid();
}

// The cube's top face swept up by 5 and united with it, as the face sweep does: the prism, the
// boolean on the same path with coplanar faces merged.
TopoDS_Shape TopRaisedByPrism(const TopoDS_Shape& cube, const TopoDS_Face& top) {
    BRepPrimAPI_MakePrism prism(top, gp_Vec(0, 0, 5), Standard_True);
    return bench::Unite(cube, prism.Shape());
}

// ---- face sweep: a cube's top face by (0, 0, 5) ----
void BM_FaceSweepThroughLayer(benchmark::State& state) {
    PK_BODY_t cube = 0;
    PK_FACE_t top = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = CubeBody();
            top = TopFaceTag(cube);
        },
        [&] {
            int n = 0;
            PK_sweep_status_t status = 0;
            return PK_FACE_sweep(1, &top, PK_VECTOR_t{{0, 0, 5}}, PK_LOGICAL_false, &n, &status) ==
                       PK_ERROR_no_errors &&
                   status == PK_sweep_status_ok_c;
        });
}
BENCHMARK(BM_FaceSweepThroughLayer)->Unit(benchmark::kMicrosecond);

// The same sweep through the kernel bridge, which adds its partition mark and status check.
void BM_FaceSweepThroughBridge(benchmark::State& state) {
    PK_BODY_t cube = 0;
    PK_FACE_t top = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = CubeBody();
            top = TopFaceTag(cube);
        },
        [&] {
            const double path[3] = {0, 0, 5};
            return SweepFaces(nullptr, 1, &top, path);
        });
}
BENCHMARK(BM_FaceSweepThroughBridge)->Unit(benchmark::kMicrosecond);

void BM_FaceSweepDirect(benchmark::State& state) {
    TopoDS_Shape cube = Cube();
    TopoDS_Face top = TopOf(cube);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Valid(TopRaisedByPrism(cube, top)));
    }
}
BENCHMARK(BM_FaceSweepDirect)->Unit(benchmark::kMicrosecond);

// ---- offset of a cube's top face by 5: BRepOffset_MakeOffset against a prism united ----
void BM_OffsetThroughLayer(benchmark::State& state) {
    PK_BODY_t cube = 0;
    PK_FACE_t top = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = CubeBody();
            top = TopFaceTag(cube);
        },
        [&] {
            double by = 5;
            PK_BODY_offset_o_t options;
            options.n_offset_faces = 1;
            options.offset_faces = &top;
            options.offsets = &by;
            PK_TOPOL_local_r_t local;
            return PK_BODY_offset_2(cube, by, 1e-6, &options, nullptr, &local) ==
                       PK_ERROR_no_errors &&
                   local.status == PK_local_status_ok_c;
        });
}
BENCHMARK(BM_OffsetThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_OffsetByMakeOffsetDirect(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TopoDS_Shape input = Cube();  // the algorithm raises its input's tolerances
        TopoDS_Face top = TopOf(input);
        state.ResumeTiming();
        BRepOffset_MakeOffset offset;
        offset.Initialize(input, 0.0, 1e-6, BRepOffset_Skin, Standard_False, Standard_False,
                          GeomAbs_Intersection);
        offset.SetOffsetOnFace(top, 5.0);
        offset.MakeOffsetShape();
        benchmark::DoNotOptimize(Valid(offset.Shape()));
    }
}
BENCHMARK(BM_OffsetByMakeOffsetDirect)->Unit(benchmark::kMicrosecond);

// The other way to offset one planar face, a prism united with the body, is the face sweep's
// own work: the same function, timed under the offset's name.
BENCHMARK(BM_FaceSweepDirect)->Name("BM_OffsetByPrismDirect")->Unit(benchmark::kMicrosecond);

// ---- hollow: a 10-cube pierced at the top, wall 1 ----
void BM_HollowThroughLayer(benchmark::State& state) {
    PK_BODY_t cube = 0;
    PK_FACE_t top = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = CubeBody();
            top = TopFaceTag(cube);
        },
        [&] {
            PK_BODY_hollow_o_t options;
            options.n_pierce_faces = 1;
            options.pierce_faces = &top;
            PK_TOPOL_local_r_t local;
            return PK_BODY_hollow_2(cube, 1, 1e-6, &options, nullptr, &local) ==
                       PK_ERROR_no_errors &&
                   local.status == PK_local_status_ok_c;
        });
}
BENCHMARK(BM_HollowThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_HollowDirect(benchmark::State& state) {
    TopoDS_Shape cube = Cube();
    for (auto _ : state) {
        // The algorithm raises the tolerances of its input: it gets a fresh cube each time,
        // as the layer gives it a copy.
        state.PauseTiming();
        TopoDS_Shape input = Cube();
        TopTools_ListOfShape pierced;
        pierced.Append(TopOf(input));
        state.ResumeTiming();
        BRepOffsetAPI_MakeThickSolid thick;
        thick.MakeThickSolidByJoin(input, pierced, -1, 1e-6);
        benchmark::DoNotOptimize(Valid(thick.Shape()));
    }
}
BENCHMARK(BM_HollowDirect)->Unit(benchmark::kMicrosecond);

// ---- section: a cube cut by its mid-plane ----
void BM_SectionThroughLayer(benchmark::State& state) {
    PK_BODY_t cube = 0, sheet = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = CubeBody();
            sheet = PlaneSheet(5, PK_UVBOX_t{{-20, -20, 20, 20}});
        },
        [&] {
            PK_section_2_r_t result;
            bool cut = PK_BODY_section_with_sheet_2(cube, sheet, nullptr, nullptr, &result) ==
                           PK_ERROR_no_errors &&
                       result.status == PK_section_result_success_c;
            PK_section_2_r_f(&result);
            return cut;
        });
}
BENCHMARK(BM_SectionThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_SectionDirect(benchmark::State& state) {
    TopoDS_Shape cube = Cube(), sheet = SectionSheet();
    for (auto _ : state) {
        BRepAlgoAPI_Splitter splitter;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(cube);
        tools.Append(sheet);
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(Standard_True);
        splitter.SetRunParallel(Standard_False);
        splitter.Build();
        benchmark::DoNotOptimize(Valid(splitter.Shape()));
    }
}
BENCHMARK(BM_SectionDirect)->Unit(benchmark::kMicrosecond);

// ---- extrusion: a unit square from -5 to 20 ----
void BM_ExtrudeThroughLayer(benchmark::State& state) {
    PK_BODY_t square = 0;
    bench::ThroughLayer(
        state,
        [&] {
            square = PlaneSheet(0, PK_UVBOX_t{{0, 0, 1, 1}});
        },
        [&] {
            PK_BODY_extrude_o_t options;
            options.start_bound.forward = PK_LOGICAL_false;
            options.start_bound.distance = 5;
            options.end_bound.distance = 20;
            PK_BODY_t body = 0;
            PK_TOPOL_local_r_t local;
            return PK_BODY_extrude(square, PK_VECTOR_t{{0, 0, 1}}, &options, &body, nullptr,
                                   &local) == PK_ERROR_no_errors &&
                   body != 0;
        });
}
BENCHMARK(BM_ExtrudeThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_ExtrudeDirect(benchmark::State& state) {
    TopoDS_Shape square = UnitSquareSheet();
    for (auto _ : state) {
        gp_Trsf down;
        down.SetTranslation(gp_Vec(0, 0, -5));
        BRepBuilderAPI_Transform base(square, down, Standard_True);
        BRepPrimAPI_MakePrism prism(base.Shape(), gp_Vec(0, 0, 25), Standard_False);
        benchmark::DoNotOptimize(Valid(prism.Shape()));
    }
}
BENCHMARK(BM_ExtrudeDirect)->Unit(benchmark::kMicrosecond);

// ---- swept body: a disc along a quarter arc ----
void BM_SweptBodyThroughLayer(benchmark::State& state) {
    PK_BODY_t disc = 0, path = 0;
    bench::ThroughLayer(
        state,
        [&] {
            disc = DiscBody();
            path = ArcBody();
        },
        [&] {
            PK_BODY_tracked_sweep_2_r_t result;
            bool made = PK_BODY_make_swept_body_2(1, &disc, path, nullptr, nullptr, &result) ==
                            PK_ERROR_no_errors &&
                        result.status == 0;
            PK_BODY_tracked_sweep_2_r_f(&result);
            return made;
        });
}
BENCHMARK(BM_SweptBodyThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_SweptBodyDirect(benchmark::State& state) {
    TopoDS_Shape disc = Disc(), path = QuarterArc();
    for (auto _ : state) {
        BRepOffsetAPI_MakePipeShell pipe(TopoDS::Wire(path));
        pipe.SetMode(Standard_False);
        pipe.Add(BRepTools::OuterWire(TopoDS::Face(disc)));
        pipe.Build();
        pipe.MakeSolid();
        benchmark::DoNotOptimize(Valid(pipe.Shape()));
    }
}
BENCHMARK(BM_SweptBodyDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
