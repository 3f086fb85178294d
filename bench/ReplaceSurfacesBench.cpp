// Surface replacement of a 10-cube's top (raised by 1) through the layer against the same
// OpenCASCADE work done directly: BRepTools_Modifier with a modification that intersects the
// new plane with the sides for the edges and with the edges for the vertices, projects the
// pcurves, and the check of the result. Each layer run goes back to a mark outside the timing.
#include "QzModel/PK.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeReal.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include "BenchCube.h"
#include "BenchRaisedTop.h"
#include "BenchLayerTiming.h"

#include <map>
#include <tuple>
#include <utility>

namespace {

void BM_ReplaceTopThroughLayer(benchmark::State& state) {
    PK_BODY_t cube = 0;
    PK_FACE_t top = 0;
    PK_PLANE_t plane = 0;
    bench::ThroughLayer(
        state,
        [&] {
            cube = bench::CubeBody();
            top = bench::TopFaceTag(cube);
            PK_PLANE_sf_t form{{{{0, 0, 11}}, {{0, 0, 1}}, {{1, 0, 0}}}};
            PK_PLANE_create(&form, &plane);
        },
        [&] {
            PK_LOGICAL_t sense = PK_LOGICAL_true;
            PK_TOPOL_local_r_t local;
            return PK_FACE_replace_surfs_3(1, &top, &plane, &sense, 1e-6, nullptr, nullptr,
                                           &local) == PK_ERROR_no_errors &&
                   local.status == PK_local_status_ok_c;
        });
}
BENCHMARK(BM_ReplaceTopThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_ReplaceTopDirect(benchmark::State& state) {
    TopoDS_Shape box = bench::Cube();
    TopoDS_Face top = bench::TopOf(box);
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(0, 0, 11), gp_Dir(0, 0, 1));
    for (auto _ : state) {
        Handle(bench::RaisedTop) raised = new bench::RaisedTop(box, top, plane);
        BRepTools_Modifier modifier(box, raised);
        benchmark::DoNotOptimize(BRepCheck_Analyzer(modifier.ModifiedShape(box)).IsValid());
    }
}
BENCHMARK(BM_ReplaceTopDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
