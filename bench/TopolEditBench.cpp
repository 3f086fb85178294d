// Topology edits and blends through the layer beside the same OpenCASCADE work done directly:
// redundant topology merged over a 100-face plate (ShapeUpgrade_UnifySameDomain and the shape
// check), one edge of a 400-face plate blended (BRepFilletAPI_MakeFillet and the check; also
// through the kernel bridge's MakeEdgeBlend) and a circle imprinted on a 100-face plate's top
// (BRepAlgoAPI_Splitter and the check).
// A failed call ends its benchmark with an error; nothing here throws.
#include "EntityTable.h"
#include "QzModel/PK.h"
#include "kernel/QzBlends.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <benchmark/benchmark.h>

#include "BenchLayerTiming.h"
#include "BenchPlates.h"
#include "BenchSession.h"

#include <cmath>
#include <mutex>

namespace {

// The plate's top edge along its front side (y = -side / 2, z = 2).
TopoDS_Edge FrontTopEdge(const TopoDS_Shape& plate, double side) {
    for (TopExp_Explorer edge(plate, TopAbs_EDGE); edge.More(); edge.Next()) {
        TopoDS_Edge e = TopoDS::Edge(edge.Current());
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        if (a.IsNull() || b.IsNull())
            continue;
        gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        if (std::abs(p.Z() - 2) < 1e-9 && std::abs(q.Z() - 2) < 1e-9 &&
            std::abs(p.Y() + side / 2) < 1e-9 && std::abs(q.Y() + side / 2) < 1e-9)
            return e;
    }
    return {};
}

// The same edge of the 400-face plate's body.
PK_EDGE_t FrontTopEdgeTag(PK_BODY_t plate) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return qzmodel::BodyOf(plate).TagOf(
        FrontTopEdge(bench::PlateShape(400), bench::PlateSide(400)));
}

void BM_FixBlendsThroughLayer(benchmark::State& state) {
    PK_BODY_t plate = 0;
    bench::ThroughLayer(
        state,
        [&] {
            plate = bench::MakePlate(400);
            PK_EDGE_t edge = FrontTopEdgeTag(plate);
            int n = 0;
            PK_EDGE_t* taken = nullptr;
            PK_EDGE_set_blend_constant(1, &edge, 0.5, nullptr, &n, &taken);
            PK_MEMORY_free(taken);
        },
        [&] {
            return PK_BODY_fix_blends(plate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) == PK_ERROR_no_errors;
        });
}
BENCHMARK(BM_FixBlendsThroughLayer)->Unit(benchmark::kMillisecond);

// The same blend through the kernel bridge: definition and fix under its marks.
void BM_EdgeBlendThroughBridge(benchmark::State& state) {
    PK_BODY_t plate = 0;
    PK_EDGE_t edge = 0;
    bench::ThroughLayer(
        state,
        [&] {
            plate = bench::MakePlate(400);
            edge = FrontTopEdgeTag(plate);
        },
        [&] { return MakeEdgeBlend(plate, 1, &edge, 0.5); });
}
BENCHMARK(BM_EdgeBlendThroughBridge)->Unit(benchmark::kMillisecond);

void BM_FixBlendsDirect(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(400);
    TopoDS_Edge edge = FrontTopEdge(plate, bench::PlateSide(400));
    if (edge.IsNull()) {
        state.SkipWithError("no front edge");
        return;
    }
    for (auto _ : state) {
        // MakeFillet may raise the tolerances of its input: it works on a copy, as the layer does.
        BRepBuilderAPI_Copy copy(plate, Standard_True, Standard_False);
        BRepFilletAPI_MakeFillet fillet(copy.Shape());
        fillet.Add(0.5, TopoDS::Edge(copy.ModifiedShape(edge)));
        fillet.Build();
        benchmark::DoNotOptimize(fillet.IsDone() && BRepCheck_Analyzer(fillet.Shape()).IsValid());
    }
}
BENCHMARK(BM_FixBlendsDirect)->Unit(benchmark::kMillisecond);

void BM_DeleteRedundantThroughLayer(benchmark::State& state) {
    PK_BODY_t plate = 0;
    bench::ThroughLayer(
        state, [&] { plate = bench::MakePlate(100); },
        [&] { return PK_TOPOL_delete_redundant(plate) == PK_ERROR_no_errors; });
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

// ---- a circle of radius 1 in the margin of the 100-face plate's top face ----
constexpr int kImprintFaces = 100;

TopoDS_Face TopFace(const TopoDS_Shape& plate) {
    for (TopExp_Explorer face(plate, TopAbs_FACE); face.More(); face.Next()) {
        BRepAdaptor_Surface surface(TopoDS::Face(face.Current()));
        if (surface.GetType() == GeomAbs_Plane &&
            std::abs(surface.Plane().Location().Z() - 2) < 1e-9)
            return TopoDS::Face(face.Current());
    }
    return {};
}

gp_Circ MarginCircle() {
    double corner = -bench::PlateSide(kImprintFaces) / 2 + 5;
    return gp_Circ(gp_Ax2(gp_Pnt(corner, corner, 2), gp::DZ()), 1.0);
}

void BM_ImprintThroughLayer(benchmark::State& state) {
    PK_FACE_t top = 0;
    PK_CIRCLE_t curve = 0;
    const PK_INTERVAL_t interval{{0, 2 * M_PI}};
    bench::ThroughLayer(
        state,
        [&] {
            PK_BODY_t plate = bench::MakePlate(kImprintFaces);
            {
                std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
                top = qzmodel::BodyOf(plate).TagOf(TopFace(bench::PlateShape(kImprintFaces)));
            }
            gp_Circ circle = MarginCircle();
            PK_CIRCLE_sf_t form{bench::Basis(circle.Location().X(), circle.Location().Y(), 2), 1.0};
            PK_CIRCLE_create(&form, &curve);
        },
        [&] {
            PK_ENTITY_track_r_t tracking;
            bool done = PK_FACE_imprint_curves_2(top, 1, &curve, &interval, nullptr, &tracking) ==
                        PK_ERROR_no_errors;
            PK_ENTITY_track_r_f(&tracking);
            return done;
        });
}
BENCHMARK(BM_ImprintThroughLayer)->Unit(benchmark::kMillisecond);

void BM_ImprintDirect(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(kImprintFaces);
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(MarginCircle()).Edge();
    for (auto _ : state) {
        BRepAlgoAPI_Splitter splitter;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(plate);
        tools.Append(edge);
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(Standard_True);
        splitter.SetRunParallel(Standard_False);
        splitter.Build();
        benchmark::DoNotOptimize(BRepCheck_Analyzer(splitter.Shape()).IsValid());
    }
}
BENCHMARK(BM_ImprintDirect)->Unit(benchmark::kMillisecond);

}  // namespace
