// Law sweeps: BRepOffsetAPI_MakePipeShell along the straight path, turned by an auxiliary spine
// that winds about the path as the twist law says and scaled by a linear law from the scale
// law's values. Refusals throw PkFailure; a result failing the check answers the failed status
// and adds nothing.
#include "QzModel/PK_law_sweep.h"

#include "ModellingResult.h"
#include "SweepInputs.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Law_BSpFunc.hxx>
#include <Law_BSpline.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

using namespace qzmodel;

namespace {

static_assert(offsetof(PK_BODY_make_swept_body_o_t, profile) == 12);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_law) == 16);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_degree) == 48);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_n_values) == 52);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_values) == 64);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_n_knots) == 72);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_multiplicities) == 80);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, twist_knots) == 88);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, scale_law) == 104);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, scale_n_vertices) == 112);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, scale_vertices) == 120);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, scale_values) == 128);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, tolerance) == 200);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, flag208) == 208);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, scale_kind) == 212);
static_assert(offsetof(PK_BODY_make_swept_body_o_t, scale_centre) == 216);

const PK_BODY_make_swept_body_o_t kDefaultLawSweep;

// A law's arrays are read before anything is allocated from their counts.
constexpr int kMostLawValues = 1024;

// The straight path as one line from its start: laws are measured along it.
struct Axis {
    gp_Pnt start;
    gp_Dir direction;
    double length = 0;
};

// The path's edges must be collinear lines running on from the start; answers the line.
std::optional<Axis> StraightAxis(const TopoDS_Wire& path) {
    TopoDS_Vertex first, last;
    TopExp::Vertices(path, first, last);
    if (first.IsNull() || last.IsNull())
        return std::nullopt;
    Axis axis;
    axis.start = BRep_Tool::Pnt(first);
    gp_Vec span(axis.start, BRep_Tool::Pnt(last));
    axis.length = span.Magnitude();
    if (axis.length <= Precision::Confusion())
        return std::nullopt;
    axis.direction = gp_Dir(span);
    for (TopExp_Explorer edge(path, TopAbs_EDGE); edge.More(); edge.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(edge.Current()));
        if (curve.GetType() != GeomAbs_Line ||
            !curve.Line().Direction().IsParallel(axis.direction, Precision::Angular()) ||
            curve.Line().Distance(axis.start) > Precision::Confusion())
            return std::nullopt;
    }
    return axis;
}

// The twist law as a curve over the angle: (angle, distance along the path).
Handle(Geom2d_BSplineCurve) TwistCurve(const PK_BODY_make_swept_body_o_t& o, double length) {
    const int degree = o.twist_degree, n = o.twist_n_values, n_knots = o.twist_n_knots;
    Require(degree >= 1 && degree <= 25 && n > degree && n <= kMostLawValues && n_knots >= 2 &&
                n_knots <= n,
            PK_ERROR_bad_value);
    RequireArgument(o.twist_values);
    RequireArgument(o.twist_multiplicities);
    RequireArgument(o.twist_knots);
    TColStd_Array1OfReal knots(1, n_knots);
    TColStd_Array1OfInteger multiplicities(1, n_knots);
    std::vector<double> flat;
    int total = 0;
    for (int i = 0; i < n_knots; ++i) {
        int m = o.twist_multiplicities[i];
        double knot = o.twist_knots[i];
        bool end = i == 0 || i == n_knots - 1;
        // Clamped at both ends, so the law holds its first and last values there.
        Require(std::isfinite(knot) && (end ? m == degree + 1 : m >= 1 && m <= degree),
                PK_ERROR_bad_value);
        Require(i == 0 || knot > o.twist_knots[i - 1], PK_ERROR_bad_value);
        knots(i + 1) = knot;
        multiplicities(i + 1) = m;
        total += m;
        flat.insert(flat.end(), m, knot);
    }
    Require(total == n + degree + 1, PK_ERROR_bad_value);
    const double* values = o.twist_values;
    bool rising = values[n - 1] > values[0];
    // Strictly monotone values make a strictly monotone law: each distance has one angle.
    for (int i = 0; i < n; ++i)
        Require(std::isfinite(values[i]) &&
                    (i == 0 || (rising ? values[i] > values[i - 1] : values[i] < values[i - 1])),
                PK_ERROR_bad_value);
    // The law runs over the whole path, from its start to its end or back.
    double low = std::min(values[0], values[n - 1]), high = std::max(values[0], values[n - 1]);
    Require(std::abs(low) <= 1e-9 && std::abs(high - 1) <= 1e-9, PK_ERROR_bad_value);
    // Poles at the Greville abscissae make the first coordinate the angle itself.
    TColgp_Array1OfPnt2d poles(1, n);
    for (int i = 0; i < n; ++i) {
        double greville = 0;
        for (int k = 1; k <= degree; ++k)
            greville += flat[i + k];
        poles(i + 1) = gp_Pnt2d(greville / degree, values[i] * length);
    }
    return new Geom2d_BSplineCurve(poles, knots, multiplicities, degree);
}

// A wire winding about the axis at a fixed radius: at each angle of the law, it stands where
// the law puts that angle along the path. The pipe turns its sections towards it.
TopoDS_Wire AuxiliarySpine(const Axis& axis, const Handle(Geom2d_BSplineCurve) & law) {
    Handle(Geom_CylindricalSurface) cylinder =
        new Geom_CylindricalSurface(gp_Ax3(axis.start, axis.direction), axis.length);
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(law, cylinder).Edge();
    Require(BRepLib::BuildCurve3d(edge, 1e-7, GeomAbs_C2, 14, 200), PK_ERROR_modelling_failed);
    // From the path's start to its end, whichever way the law runs.
    if (law->EndPoint().Y() < law->StartPoint().Y())
        edge.Reverse();
    return BRepBuilderAPI_MakeWire(edge).Wire();
}

// The scale law as values along the path, linear between the given vertices of the path.
Handle(Law_Function)
    ScaleLaw(const PK_BODY_make_swept_body_o_t& o, PK_BODY_t path, const Axis& axis) {
    const int n = o.scale_n_vertices;
    Require(n >= 2 && n <= kMostLawValues, PK_ERROR_bad_value);
    RequireArgument(o.scale_vertices);
    RequireArgument(o.scale_values);
    std::map<double, double> valueAt;  // distance from the start to value
    for (int i = 0; i < n; ++i) {
        PK_VERTEX_t vertex = o.scale_vertices[i];
        Require(RecordOfClass(vertex, PK_CLASS_vertex).body == path, PK_ERROR_bad_value, vertex);
        double value = o.scale_values[i];
        Require(std::isfinite(value) && value > 0, PK_ERROR_bad_value);
        gp_Pnt at = BRep_Tool::Pnt(TopoDS::Vertex(TopolOf(vertex).shape));
        double distance = gp_Vec(axis.start, at).Dot(gp_Vec(axis.direction));
        Require(valueAt.emplace(distance, value).second, PK_ERROR_bad_value, vertex);
    }
    // The law covers the path from end to end.
    Require(std::abs(valueAt.begin()->first) <= Precision::Confusion() &&
                std::abs(valueAt.rbegin()->first - axis.length) <= Precision::Confusion(),
            PK_ERROR_bad_value);
    TColStd_Array1OfReal poles(1, n), knots(1, n);
    TColStd_Array1OfInteger multiplicities(1, n);
    int i = 1;
    for (const auto& [distance, value] : valueAt) {
        knots(i) = distance;
        poles(i) = value;
        multiplicities(i) = i == 1 || i == n ? 2 : 1;
        ++i;
    }
    knots(1) = 0;
    knots(n) = axis.length;
    Handle(Law_BSpline) piecewise = new Law_BSpline(poles, knots, multiplicities, 1);
    return new Law_BSpFunc(piecewise, 0, axis.length);
}

void CheckOptions(const PK_BODY_make_swept_body_o_t& o) {
    Require(o.profile == PK_sweep_profile_default_c || o.profile == PK_sweep_profile_boundary_c,
            PK_ERROR_bad_value);
    Require(o.twist_law == PK_sweep_law_none_c || o.twist_law == PK_sweep_law_bspline_c,
            PK_ERROR_bad_value);
    Require(o.scale_law == PK_sweep_law_none_c || o.scale_law == PK_sweep_law_vertices_c,
            PK_ERROR_bad_value);
    Require(o.scale_kind == PK_sweep_scale_default_c || o.scale_kind == PK_sweep_scale_about_path_c,
            PK_ERROR_bad_value);
    Require(std::isfinite(o.tolerance) && o.tolerance > 0, PK_ERROR_bad_value);
}

TopoDS_Shape Sweep(PK_BODY_t profileTag, PK_BODY_t path, PK_VERTEX_t start,
                   const PK_BODY_make_swept_body_o_t& o) {
    const BodyData& profile = BodyOf(profileTag);
    Require(profileTag != path, PK_ERROR_bad_value, path);
    Require(profile.type == PK_BODY_type_sheet_c || profile.type == PK_BODY_type_wire_c,
            PK_ERROR_bad_value, profileTag);
    RecordOfClass(path, PK_CLASS_body);
    TopoDS_Wire wire = PathWire(path, start);
    bool twisted = o.twist_law != PK_sweep_law_none_c, scaled = o.scale_law != PK_sweep_law_none_c;
    std::optional<Axis> axis;
    if (twisted || scaled) {
        axis = StraightAxis(wire);
        Require(axis.has_value(), PK_ERROR_unsupported, path);
        // One edge along the whole path: the laws are measured on its parameter, the distance.
        wire = BRepBuilderAPI_MakeWire(
                   BRepBuilderAPI_MakeEdge(
                       axis->start, axis->start.Translated(gp_Vec(axis->direction) * axis->length)))
                   .Wire();
    }
    TopoDS_Shape section = SectionOf(profile, profileTag);
    BRepOffsetAPI_MakePipeShell pipe(wire);
    if (twisted)
        pipe.SetMode(AuxiliarySpine(*axis, TwistCurve(o, axis->length)), Standard_False);
    else
        pipe.SetMode(Standard_False);
    if (scaled)
        pipe.SetLaw(section, ScaleLaw(o, path, *axis), Standard_False, Standard_False);
    else
        pipe.Add(section, Standard_False, Standard_False);
    pipe.SetTolerance(o.tolerance, o.tolerance);
    pipe.Build();
    Require(pipe.IsDone(), PK_ERROR_modelling_failed, profileTag);
    if (profile.type == PK_BODY_type_sheet_c)
        Require(pipe.MakeSolid(), PK_ERROR_modelling_failed, profileTag);
    return pipe.Shape();
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_BODY_make_swept_body(PK_BODY_t profile, PK_BODY_t path, PK_VERTEX_t start,
                                        const PK_BODY_make_swept_body_o_t* options,
                                        PK_BODY_tracked_sweep_r_t* result) {
    if (result)
        *result = PK_BODY_tracked_sweep_r_t{};
    return Guarded(
        "PK_BODY_make_swept_body",
        [&] {
            RequireArgument(result);
            const PK_BODY_make_swept_body_o_t& o = OptionsOf(options, kDefaultLawSweep);
            CheckOptions(o);
            const Record& record = RecordOfClass(profile, PK_CLASS_body);
            CheckedShape checked = CheckAndMend(Unwrapped(Sweep(profile, path, start, o)));
            if (checked.check == ResultCheck::failed)
                return;
            PK_BODY_t made = CreateBodyFromShape(checked.shape, 0, record.partition);
            result->body = made;
            result->status = checked.check == ResultCheck::mended ? PK_law_sweep_status_repaired_c
                                                                  : PK_law_sweep_status_ok_c;
            OutputTracking({}, {made}, &result->tracking);
        },
        profile, path, start);
}

void PK_BODY_tracked_sweep_r_f(PK_BODY_tracked_sweep_r_t* result) {
    if (!result)
        return;
    PK_TOPOL_track_r_f(&result->tracking);
    *result = PK_BODY_tracked_sweep_r_t{};
}

}  // extern "C"
