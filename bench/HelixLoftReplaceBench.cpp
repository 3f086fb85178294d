// The kernel bridge's helix sweep, matched loft and face surface replacement against the same
// OpenCASCADE work done directly, in one run: a coil of two turns (MakeHelixBody; against
// MakePipeShell along the axis with the auxiliary spine the twist law gives), two 50-gons lofted
// with their vertices matched (LoftBodies; against ThruSections) and the top of a 400-face plate
// raised (ApplyFaceParameterChanges; against BRepTools_Modifier). Each bridge run goes back to a
// mark outside the timing.
#include "kernel/QzFaceSurfaceReplacement.h"
#include "kernel/QzHelixSweep.h"
#include "kernel/QzLoft.h"

#include "zRCommonBase/zRcbPlane.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modifier.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp_Circ.hxx>

#include "BenchDirect.h"
#include "BenchLayerTiming.h"
#include "BenchPlates.h"
#include "BenchRaisedTop.h"
#include "EntityTable.h"

#include <cmath>
#include <vector>

namespace {

using bench::Valid;

// This calls the layer's internals and not a PK_ function, so it takes the API lock itself and
// holds it until the body exists.
PK_BODY_t BodyOf(const TopoDS_Shape& shape) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return qzmodel::CreateBodyFromShape(shape);
}

std::vector<PK_VERTEX_t> VerticesOf(PK_BODY_t body) {
    int n = 0;
    PK_VERTEX_t* tags = nullptr;
    PK_BODY_ask_vertices(body, &n, &tags);
    // The tags are copied so that the layer's array can be freed before returning. The clamp keeps
    // a negative count from forming a reversed range; with n = 0 the result is empty.
    std::vector<PK_VERTEX_t> vertices(tags, tags + std::max(n, 0));
    PK_MEMORY_free(tags);
    return vertices;
}

// ---- helix: a disc of radius 0.2 at 1 from the z axis, two turns of pitch 0.5 ----
constexpr double kPitch = 0.5, kTurns = 2.0, kAxisLength = kPitch * kTurns;

TopoDS_Shape CoilDisc() {
    // The disc stands in the xz plane, which contains the axis, and spans x from 0.8 to 1.2. Its
    // diameter of 0.4 is less than the pitch of 0.5, so neighbouring turns stay 0.1 apart along z.
    gp_Circ rim(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 0)), 0.2);
    return BRepBuilderAPI_MakeFace(
               BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim).Edge()).Wire())
        .Face();
}

void BM_HelixBodyThroughBridge(benchmark::State& state) {
    // The set-up step fills this tag and the timed step reads it, both by reference, so the disc
    // itself is not part of the time.
    PK_BODY_t disc = 0;
    const double start[3] = {0, 0, 0}, end[3] = {0, 0, kAxisLength};
    bench::ThroughLayer(
        state, [&] { disc = BodyOf(CoilDisc()); },
        [&] {
            return MakeHelixBody(disc, start, end, nullptr, kPitch, 0.0, true, 0.0, 0.0, 1.0) != 0;
        });
}
BENCHMARK(BM_HelixBodyThroughBridge)->Unit(benchmark::kMillisecond);

void BM_HelixBodyDirect(benchmark::State& state) {
    const TopoDS_Shape disc = CoilDisc();
    // The spine is the straight axis from z = 0 to 1; the turning comes from the auxiliary spine
    // alone.
    const TopoDS_Wire path =
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, kAxisLength)))
            .Wire();
    for (auto _ : state) {
        BRepOffsetAPI_MakePipeShell pipe(path);
        // False means that points on the two spines are paired by the plane normal to the axis,
        // not by equal fractions of their lengths.
        pipe.SetMode(bench::TwistSpine(kTurns, kAxisLength), Standard_False);
        // The pipe takes a wire as its section, hence the outer wire of the face. Both flags must
        // stay false: contact would move the disc from its distance of 1 onto the axis, and
        // correction would turn it square to the axis, although its plane has to contain the axis.
        pipe.Add(BRepTools::OuterWire(TopoDS::Face(disc)), Standard_False, Standard_False);
        pipe.SetTolerance(1e-5, 1e-5);
        pipe.Build();
        // Build leaves a swept shell; MakeSolid closes its ends and so has to follow it.
        pipe.MakeSolid();
        benchmark::DoNotOptimize(Valid(pipe.Shape()));
    }
}
BENCHMARK(BM_HelixBodyDirect)->Unit(benchmark::kMillisecond);

// ---- loft: regular 50-gons of radii 1 and 2, one apart ----
constexpr int kPolygonVertices = 50;

TopoDS_Wire PolygonWire(double radius, double z) {
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < kPolygonVertices; ++i) {
        // Vertices are 7.2 degrees apart and number 0 is exactly at (radius, 0, z), the point
        // VertexOnXAxis looks for.
        const double angle = 2 * M_PI * i / kPolygonVertices;
        polygon.Add(gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), z));
    }
    // Close adds the fiftieth edge, from the last vertex to the first, so the loop must not add
    // the first point again.
    polygon.Close();
    return polygon.Wire();
}

// The vertex of the body at angle 0.
PK_VERTEX_t VertexOnXAxis(PK_BODY_t body) {
    for (PK_VERTEX_t vertex : VerticesOf(body)) {
        PK_POINT_t point = 0;
        PK_POINT_sf_t form{};
        PK_VERTEX_ask_point(vertex, &point);
        PK_POINT_ask(point, &form);
        // The test x > 0 is needed because vertex 25, at 180 degrees, also has y within 1e-9 of 0.
        // The next vertex to the one wanted has y of about 0.125 times the radius, far outside the
        // tolerance. If none fits, the result is 0.
        if (std::abs(form.position.coord[1]) < 1e-9 && form.position.coord[0] > 0)
            return vertex;
    }
    return 0;
}

void BM_LoftBodiesThroughBridge(benchmark::State& state) {
    std::vector<LoftProfile> profiles;
    bench::ThroughLayer(
        state,
        [&] {
            for (auto [radius, z] : {std::pair{1.0, 0.0}, std::pair{2.0, 1.0}}) {
                const PK_BODY_t body =
                    BodyOf(BRepBuilderAPI_MakeFace(PolygonWire(radius, z)).Face());
                // Both profiles name their vertex at angle 0 as the start, so corners at equal
                // angles face each other and the loft has no twist.
                profiles.push_back({body, VertexOnXAxis(body)});
            }
        },
        [&] { return LoftBodies(profiles, {}, nullptr) != 0; });
}
BENCHMARK(BM_LoftBodiesThroughBridge)->Unit(benchmark::kMillisecond);

void BM_LoftBodiesDirect(benchmark::State& state) {
    // Both polygon wires are made inside the loop and so count in the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::LoftDirect(PolygonWire(1, 0), PolygonWire(2, 1)));
}
BENCHMARK(BM_LoftBodiesDirect)->Unit(benchmark::kMillisecond);

// ---- surface replacement: the top of a 400-face plate raised from 2 to 3 ----
constexpr int kPlateFaces = 400;

TopoDS_Face PlateTop(const TopoDS_Shape& plate) {
    for (TopExp_Explorer face(plate, TopAbs_FACE); face.More(); face.Next()) {
        Bnd_Box box;
        BRepBndLib::Add(face.Current(), box);
        // The top is the only face lying wholly near z = 2, since the sides reach lower. The limit
        // sits a little under 2 because the box is widened by the face's tolerance, so its lower
        // corner falls just short of 2. A plate without such a face gives a null face.
        if (box.CornerMin().Z() > 1.99)
            return TopoDS::Face(face.Current());
    }
    return TopoDS_Face();
}

void BM_ApplyFaceParameterChangesThroughBridge(benchmark::State& state) {
    PK_BODY_t plate = 0;
    std::vector<QzFaceSurfaceChange> changes;
    // The change record keeps the address of this plane, so it is declared out here to outlive the
    // set-up step that stores it.
    const zRcbPlane raised(zRPoint3<double>(0, 0, 3), zRVector3<double>(0, 0, 1));
    bench::ThroughLayer(
        state,
        [&] {
            plate = bench::MakePlate(kPlateFaces);
            // BodyOf returns a reference into the layer's own data, so the lock is held for as
            // long as that reference is used.
            std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
            const qzmodel::BodyData& data = qzmodel::BodyOf(plate);
            // The top is looked up in the body's own shape, because TagOf is asked for the tag of
            // a face of that body.
            changes.push_back({data.TagOf(PlateTop(data.shape)), &raised, false, true});
        },
        [&] {
            const QzFaceChangeOptions options{false, true, false};
            return ApplyFaceParameterChanges(plate, &changes, nullptr, nullptr, &options);
        });
}
BENCHMARK(BM_ApplyFaceParameterChangesThroughBridge)->Unit(benchmark::kMillisecond);

void BM_ApplyFaceParameterChangesDirect(benchmark::State& state) {
    const TopoDS_Shape plate = bench::PlateShape(kPlateFaces);
    // The face is taken from the very plate that is modified below; a face of another plate built
    // alike would be a different shape to OpenCASCADE.
    const TopoDS_Face top = PlateTop(plate);
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1));
    for (auto _ : state) {
        Handle(bench::RaisedTop) raisedTop = new bench::RaisedTop(plate, top, plane);
        // The constructor already carries out the modification. It builds new shapes and leaves
        // the plate as it was, so one plate serves every iteration.
        BRepTools_Modifier modifier(plate, raisedTop);
        benchmark::DoNotOptimize(Valid(modifier.ModifiedShape(plate)));
    }
}
BENCHMARK(BM_ApplyFaceParameterChangesDirect)->Unit(benchmark::kMillisecond);

}  // namespace
