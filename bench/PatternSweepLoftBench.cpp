// Face pattern, law sweep and loft through the layer against the same OpenCASCADE work done
// directly (the algorithms and the validity check of the result), in one run: two bosses
// patterned on a plate, a square twisted a full turn and scaled by 2 along a line, a square
// lofted to a larger square. Each layer run goes back to a mark outside the timing.
#include "QzModel/PK.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Law_Linear.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <Bnd_Box.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>

#include "BenchDirect.h"
#include "BenchLayerTiming.h"
#include "BenchSession.h"
#include "EntityTable.h"

#include <cmath>
#include <vector>

namespace {

using bench::Valid;

// The shapes both sides start from; the layer's bodies are made of the same shapes.
PK_BODY_t BodyOf(const TopoDS_Shape& shape) {
    // The lock covers only this call and is released on return, so a caller that goes on to read
    // entity data has to take it again.
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return qzmodel::CreateBodyFromShape(shape);
}

// ---- face pattern: a round boss on a 20 x 10 x 2 plate, repeated twice along x ----
constexpr double kPlateHalfLength = 10;

// The first lambda makes the input and the second is the work being measured; they share the two
// vectors by reference. The first one appends, so running it twice on the same vectors would pass
// every face and transform twice.
void BM_FacePatternThroughLayer(benchmark::State& state) {
    std::vector<PK_FACE_t> faces;
    std::vector<PK_TRANSF_t> transfs;
    bench::ThroughLayer(
        state,
        [&] {
            TopoDS_Shape shape = bench::PlateWithBoss(kPlateHalfLength);
            PK_BODY_t body = BodyOf(shape);
            std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
            const qzmodel::BodyData& data = qzmodel::BodyOf(body);
            // The boss faces are picked from the shape held in the body's own record, because
            // TagOf is asked on that same record. The local shape only serves to make the body.
            for (const TopoDS_Shape& face : bench::BossFaces(data.shape))
                faces.push_back(data.TagOf(face));
            for (double x : {6.0, 12.0})
                transfs.push_back(qzmodel::CreateTransformEntity(bench::Shift(x)));
        },
        [&] {
            PK_FACE_pattern_r_t result;
            bool made = PK_FACE_pattern(int(faces.size()), faces.data(), int(transfs.size()),
                                        transfs.data(), nullptr, &result) == PK_ERROR_no_errors &&
                        result.status == PK_pattern_status_ok_c;
            // The status is read into made before the result is released, and the release happens
            // whether or not the call succeeded.
            PK_FACE_pattern_r_f(&result);
            return made;
        });
}
BENCHMARK(BM_FacePatternThroughLayer)->Unit(benchmark::kMillisecond);

void BM_FacePatternDirect(benchmark::State& state) {
    // Plate, faces and shifts are made once before the loop, so the time holds only the
    // patterning. The shifts of 6 and 12 have to stay equal to those of the layer run for the two
    // figures to compare.
    const TopoDS_Shape body = bench::PlateWithBoss(kPlateHalfLength);
    const std::vector<TopoDS_Shape> faces = bench::BossFaces(body);
    const std::vector<gp_Trsf> shifts = {bench::Shift(6.0), bench::Shift(12.0)};
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::PatternFacesDirect(body, faces, shifts));
}
BENCHMARK(BM_FacePatternDirect)->Unit(benchmark::kMillisecond);

// ---- law sweep: a square of side 2 on a 10-long line, a full turn and a scale of 2 ----
constexpr double kLength = 10;

TopoDS_Shape SquareSheet() {
    // The bounds -1 to 1 centre the square on the origin in the plane z = 0, so its normal runs
    // along the line it is swept on.
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), -1, 1, -1, 1).Face();
}

TopoDS_Shape AxisLine() {
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, kLength)))
        .Wire();
}

// Knots, values and multiplicities describe one clamped quadratic B-spline. Its evenly spaced
// values make it linear: at the middle knot parameter, pi, it gives 0.25 * 0 + 0.5 * 0.5 + 0.25 *
// 1 = 0.5.
const double kTwistKnots[2] = {0, 2 * M_PI};
const double kTwistValues[3] = {0, 0.5, 1};
// The multiplicities must add up to values + degree + 1, here 3 + 2 + 1 = 6. A change of degree or
// of the number of values needs a change here too.
const int kTwistMultiplicities[2] = {3, 3};
const double kScales[2] = {1, 2};

void BM_LawSweepThroughLayer(benchmark::State& state) {
    PK_BODY_t profile = 0, path = 0;
    std::vector<PK_VERTEX_t> vertices(2);
    bench::ThroughLayer(
        state,
        [&] {
            profile = BodyOf(SquareSheet());
            path = BodyOf(AxisLine());
            int n = 0;
            PK_VERTEX_t* tags = nullptr;
            PK_BODY_ask_vertices(path, &n, &tags);
            // The tags are copied out before their array is freed, since the measured lambda uses
            // them later. The line has two ends, which is what the fixed count of 2 for the scale
            // law relies on.
            vertices.assign(tags, tags + n);
            PK_MEMORY_free(tags);
        },
        [&] {
            PK_BODY_make_swept_body_o_t o;
            o.profile = PK_sweep_profile_boundary_c;
            o.twist_law = PK_sweep_law_bspline_c;
            o.twist_degree = 2;
            o.twist_n_values = 3;
            o.twist_values = kTwistValues;
            o.twist_n_knots = 2;
            o.twist_multiplicities = kTwistMultiplicities;
            o.twist_knots = kTwistKnots;
            o.scale_law = PK_sweep_law_vertices_c;
            o.scale_n_vertices = 2;
            o.scale_vertices = vertices.data();
            // Scales go with vertices by index: the first vertex listed gets 1 and the second 2.
            // The order in which the path's vertices were returned therefore decides which end is
            // larger.
            o.scale_values = kScales;
            PK_BODY_tracked_sweep_r_t result;
            bool made =
                PK_BODY_make_swept_body(profile, path, 0, &o, &result) == PK_ERROR_no_errors &&
                result.status == PK_law_sweep_status_ok_c;
            PK_BODY_tracked_sweep_r_f(&result);
            return made;
        });
}
BENCHMARK(BM_LawSweepThroughLayer)->Unit(benchmark::kMillisecond);

void BM_LawSweepDirect(benchmark::State& state) {
    TopoDS_Shape square = SquareSheet(), path = AxisLine();
    for (auto _ : state) {
        BRepOffsetAPI_MakePipeShell pipe(TopoDS::Wire(path));
        // The twist comes from an auxiliary spine that turns the section as it moves along the
        // path.
        pipe.SetMode(bench::TwistSpine(1.0, kLength), Standard_False);
        Handle(Law_Linear) scale = new Law_Linear;
        // The law runs over the spine's parameter, 0 to 10 for this line, and gives 1 at the
        // start, 1.5 at 5 and 2 at the end.
        scale->Set(0, 1, kLength, 2);
        // The two false flags leave the profile where it is, neither moved to touch the spine nor
        // turned square to it; it already lies centred and perpendicular at the start.
        pipe.SetLaw(BRepTools::OuterWire(TopoDS::Face(square)), scale, Standard_False,
                    Standard_False);
        pipe.SetTolerance(1e-5, 1e-5);
        pipe.Build();
        // MakeSolid closes the swept shell with end faces, so it has to follow Build.
        pipe.MakeSolid();
        benchmark::DoNotOptimize(Valid(pipe.Shape()));
    }
}
BENCHMARK(BM_LawSweepDirect)->Unit(benchmark::kMillisecond);

// ---- loft: squares of sides 1 and 2, one apart, corners matched ----
// The layer lofts sections rebuilt from the profiles' curves (edges without parameter curves on
// a face); so does this.
TopoDS_Wire SquareWire(double side, double z) {
    // Corners run counter-clockwise from (-h, -h) for any side, so squares of side 1 and 2 start
    // at matching corners, (-0.5, -0.5) and (-1, -1).
    double h = side / 2;
    return BRepBuilderAPI_MakePolygon(gp_Pnt(-h, -h, z), gp_Pnt(h, -h, z), gp_Pnt(h, h, z),
                                      gp_Pnt(-h, h, z), Standard_True)
        .Wire();
}

TopoDS_Shape SquareAt(double side, double z) {
    return BRepBuilderAPI_MakeFace(SquareWire(side, z)).Face();
}

void BM_LoftThroughLayer(benchmark::State& state) {
    PK_BODY_t profiles[2] = {0, 0};
    std::vector<PK_VERTEX_pair_t> pairs;
    PK_BODY_vertex_matches_t record;
    bench::ThroughLayer(
        state,
        [&] {
            profiles[0] = BodyOf(SquareAt(1, 0));
            profiles[1] = BodyOf(SquareAt(2, 1));
            std::vector<PK_VERTEX_t> corners[2];
            for (int i = 0; i < 2; ++i) {
                int n = 0;
                PK_VERTEX_t* tags = nullptr;
                PK_BODY_ask_vertices(profiles[i], &n, &tags);
                corners[i].assign(tags, tags + n);
                PK_MEMORY_free(tags);
            }
            // Corners are paired by index, which relies on both squares listing their vertices in
            // the same order and number.
            for (size_t j = 0; j < corners[0].size(); ++j)
                pairs.push_back({{corners[0][j], corners[1][j]}});
            // The record keeps a pointer into pairs, so it is filled after the last push_back; a
            // later one could move the storage and leave the pointer dangling.
            record = {profiles[0], int(pairs.size()), pairs.data()};
        },
        [&] {
            PK_BODY_make_lofted_body_o_t o;
            o.n_matches = 1;
            o.matches = &record;
            PK_BODY_tracked_loft_r_t result;
            bool made =
                PK_BODY_make_lofted_body(2, profiles, nullptr, &o, &result) == PK_ERROR_no_errors &&
                result.status == PK_loft_status_ok_c;
            PK_BODY_tracked_loft_r_f(&result);
            return made;
        });
}
BENCHMARK(BM_LoftThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_LoftDirect(benchmark::State& state) {
    // Both wires are made inside the loop, so building the polygons counts towards this time.
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::LoftDirect(SquareWire(1, 0), SquareWire(2, 1)));
}
BENCHMARK(BM_LoftDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
