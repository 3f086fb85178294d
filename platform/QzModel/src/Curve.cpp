// The PK curve family: lines, circles, ellipses and B-curves, their standard forms, evaluation,
// measures and intersections. Every function answers an error code; a refusal creates nothing.
#include "GeometryForms.h"
#include "QzModel/PK_geom.h"

#include <BSplCLib.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomLProp_CLProps.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Conic.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>

using namespace qzmodel;

namespace {

// Bounds the derivative orders a caller may ask for, and also sizes the local buffer in
// PK_CURVE_eval_with_tangent, so the two must change together.
constexpr int kMaxCurveDerivatives = 10;

// Checks nothing itself: the caller must already have tested that t is finite and taken off the
// parameter shift. It writes p[0] and p[1], so p needs room for two vectors.
inline void EvaluateFirstDerivative(const Geom_Curve& curve, double t, PK_VECTOR_t* p) {
    gp_Pnt point;
    gp_Vec d1;
    curve.D1(t, point, d1);
    p[0] = VectorOf(point);
    p[1] = VectorOf(d1);
}

// Takes t in the held curve's own parameter, with any entity shift already subtracted, and writes
// n_derivs + 1 vectors to p: the position first, then the derivatives in rising order.
void EvaluateCurve(const Handle(Geom_Curve) & curve, double t, int n_derivs, PK_VECTOR_t* p) {
    Require(n_derivs >= 0 && n_derivs <= kMaxCurveDerivatives, PK_ERROR_bad_value);
    Require(std::isfinite(t), PK_ERROR_bad_value);
    // One call for the position and up to three derivatives; higher ones one by one.
    gp_Pnt point;
    gp_Vec d[3];
    // The order is capped at 3 to pick the call. A request for one derivative also lands in the
    // default branch, where D3 fills all of d and the loop below copies out only the first. For
    // n_derivs = 5, D3 supplies p[0] to p[3] and DN supplies p[4] and p[5].
    switch (std::min(n_derivs, 3)) {
        case 0:
            curve->D0(t, point);
            break;
        case 2:
            curve->D2(t, point, d[0], d[1]);
            break;
        default:
            curve->D3(t, point, d[0], d[1], d[2]);
            break;
    }
    p[0] = VectorOf(point);
    for (int k = 1; k <= n_derivs; ++k)
        p[k] = VectorOf(k <= 3 ? d[k - 1] : curve->DN(t, k));
}

// A periodic curve takes any interval one period long or less; others must stay in range.
void RequireWithinRange(const Handle(Geom_Curve) & curve, const PK_INTERVAL_t& interval) {
    RequireInterval(interval);
    // Only the length matters here, not the position: on a circle of period 2*pi, the interval 6
    // to 7 crosses the seam and is accepted, while 0 to 7 is refused because it is longer than one
    // turn.
    if (curve->IsPeriodic()) {
        Require(interval.value[1] - interval.value[0] <= curve->Period() + Precision::PConfusion(),
                PK_ERROR_bad_value);
        return;
    }
    // The slack of PConfusion lets through an end that rounding has pushed just past the curve's
    // range, for instance after a shift was added and subtracted again.
    Require(interval.value[0] >= curve->FirstParameter() - Precision::PConfusion() &&
                interval.value[1] <= curve->LastParameter() + Precision::PConfusion(),
            PK_ERROR_bad_value);
}

// The range is in the held curve's own parameter; callers that report it outside must add the
// entity's shift.
PK_INTERVAL_t IntervalOf(const Handle(Geom_Curve) & curve) {
    return PK_INTERVAL_t{{curve->FirstParameter(), curve->LastParameter()}};
}

// A B-curve entity's curve as a B-spline; a Bezier curve (from imported or made shapes) is
// answered in its B-spline form.
Handle(Geom_BSplineCurve) BSplineOf(PK_BCURVE_t tag) {
    // The returned record is dropped; the call is made for its class check, ahead of the type
    // tests on the geometry below.
    RecordOfClass(tag, PK_CLASS_bcurve);
    Handle(Geom_Curve) basis = Unwrapped(CurveOf(tag));
    // This may be the very curve object the entity holds, not a copy, so a caller that wants to
    // change it must copy it first, as PK_BCURVE_reparameterise does.
    if (auto bspline = Handle(Geom_BSplineCurve)::DownCast(basis))
        return bspline;
    if (auto bezier = Handle(Geom_BezierCurve)::DownCast(basis))
        return GeomConvert::CurveToBSplineCurve(bezier);
    Fail(PK_ERROR_wrong_class, tag);
}

// Replaces the geometry of a curve entity in place (the tag and its attributes stay).
void ReplaceCurve(PK_CURVE_t tag, const Handle(Geom_Curve) & curve) {
    // The stored payload is const and can be shared with other holders of the record, so it is not
    // edited. The geometry data is copied, its curve exchanged, and a new payload put in a copied
    // record. Everything else in the data, the parameter shift included, carries over from the old
    // entity.
    const Record& old = RecordOf(tag);
    Edit edit(old.partition);
    Record changed = old;
    GeometryData data = GeometryOf(tag);
    data.curve = curve;
    changed.payload =
        std::shared_ptr<const GeometryData>(std::make_shared<GeometryData>(std::move(data)));
    // Put only stages the changed record under the same tag; Commit has to follow it to complete
    // the edit.
    edit.Put(tag, std::move(changed));
    edit.Commit();
}

// One meeting point of two curves. Both parameters are in the held curves' own terms;
// PK_CURVE_intersect_curve adds the entity shifts when it hands them out.
struct Crossing {
    double t1 = 0.0;
    double t2 = 0.0;
    PK_intersect_vector_t type = PK_intersect_vector_simple_c;
};

// Compares unit first derivatives: the length of their cross product is the sine of the angle
// between them, so curves within about 1e-6 radians count as tangent, whether they run the same
// way or opposite ways. A vanishing derivative has no direction to normalise, so such a point is
// reported as not tangent and the crossing keeps its simple type.
bool Tangent(const Handle(Geom_Curve) & c1, double t1, const Handle(Geom_Curve) & c2, double t2) {
    gp_Vec d1 = c1->DN(t1, 1);
    gp_Vec d2 = c2->DN(t2, 1);
    if (d1.Magnitude() < 1e-12 || d2.Magnitude() < 1e-12)
        return false;
    return d1.Normalized().Crossed(d2.Normalized()).Magnitude() < 1e-6;
}

// The stretch the curves share, from the ends of both intervals that lie on the other curve.
void AddSharedStretch(const Handle(Geom_Curve) & c1, const PK_INTERVAL_t& i1,
                      const Handle(Geom_Curve) & c2, const PK_INTERVAL_t& i2, double tolerance,
                      std::vector<Crossing>& crossings) {
    // Collects parameters on the first curve only. With two lines along the same axis and
    // intervals 0 to 10 and 4 to 15, the first loop keeps 10, the second keeps 4, and the shared
    // stretch runs from 4 to 10.
    std::vector<double> onFirst;
    for (double t : i1.value)
        if (NearestOnCurve(c2, c1->Value(t), i2.value[0], i2.value[1]).distance <= tolerance)
            onFirst.push_back(t);
    for (double t : i2.value) {
        Nearest onFirstCurve = NearestOnCurve(c1, c2->Value(t), i1.value[0], i1.value[1]);
        if (onFirstCurve.distance <= tolerance)
            onFirst.push_back(onFirstCurve.parameter);
    }
    // A stretch needs two ends; with fewer found, nothing is added to the crossings.
    if (onFirst.size() < 2)
        return;
    // Start and end follow the direction of the first curve. If the second runs the other way, its
    // parameter at the start is larger than the one at the end.
    auto [lo, hi] = std::minmax_element(onFirst.begin(), onFirst.end());
    for (auto [t1, type] :
         {std::pair{*lo, PK_intersect_vector_start_c}, std::pair{*hi, PK_intersect_vector_end_c}})
        crossings.push_back(
            {t1, NearestOnCurve(c2, c1->Value(t1), i2.value[0], i2.value[1]).parameter, type});
}

// Works wholly in held parameters, so both intervals must come in already shifted. Each curve is
// trimmed to an edge, the edges are intersected, and the common parts become crossings ordered
// along the first curve.
std::vector<Crossing> Intersect(const Handle(Geom_Curve) & c1, const PK_INTERVAL_t& i1,
                                const Handle(Geom_Curve) & c2, const PK_INTERVAL_t& i2) {
    BRepBuilderAPI_MakeEdge edge1(c1, i1.value[0], i1.value[1]);
    BRepBuilderAPI_MakeEdge edge2(c2, i2.value[0], i2.value[1]);
    // An edge cannot be built from every curve and interval, and that is answered as a bad
    // argument; a failure of the intersector itself is answered as a modelling failure below.
    Require(edge1.IsDone() && edge2.IsDone(), PK_ERROR_bad_value);
    IntTools_EdgeEdge intersector(edge1.Edge(), edge2.Edge());
    intersector.Perform();
    Require(intersector.IsDone(), PK_ERROR_modelling_failed);

    std::vector<Crossing> crossings;
    bool sharedStretch = false;
    const IntTools_SequenceOfCommonPrts& parts = intersector.CommonParts();
    for (int i = 1; i <= parts.Length(); ++i) {
        const IntTools_CommonPrt& part = parts.Value(i);
        // A vertex part is an isolated meeting point and gives one crossing, whereas an edge part
        // is a stretch in common and gives a start and an end.
        if (part.Type() == TopAbs_VERTEX) {
            Crossing crossing;
            crossing.t1 = part.VertexParameter1();
            crossing.t2 = part.VertexParameter2();
            if (Tangent(c1, crossing.t1, c2, crossing.t2))
                crossing.type = PK_intersect_vector_tangent_c;
            crossings.push_back(crossing);
        } else if (part.Type() == TopAbs_EDGE && !sharedStretch) {
            // The ranges of a shared stretch are not reliable across the intersector's own edge
            // swapping, so its ends are found again from the two intervals.
            sharedStretch = true;
            AddSharedStretch(c1, i1, c2, i2, 10 * Precision::Confusion(), crossings);
        }
    }
    // The sort is stable so that crossings with equal t1 keep the order they were added in, which
    // leaves a start ahead of its end. The filter below looks only at the last crossing kept, so
    // it depends on this sort.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& x, const Crossing& y) { return x.t1 < y.t1; });
    // A closed curve meets the other at its seam once, though both of its ends report it.
    std::vector<Crossing> distinct;
    // A crossing is dropped only if it has the type of the last one kept and lies within Confusion
    // of it in space. Points are compared rather than parameters, because the two ends of a closed
    // curve differ in parameter but coincide in space.
    for (const Crossing& crossing : crossings)
        if (distinct.empty() || crossing.type != distinct.back().type ||
            c1->Value(crossing.t1).Distance(c1->Value(distinct.back().t1)) > Precision::Confusion())
            distinct.push_back(crossing);
    return distinct;
}

// Returns the largest curvature, not the radius, and sets where to its held parameter. The result
// is 0 for a straight line.
double MinimumRadiusSearch(const Handle(Geom_Curve) & curve, const PK_INTERVAL_t& interval,
                           double& where) {
    // Sampled, then refined around the sharpest sample by golden-section search on curvature.
    constexpr int kSamples = 200;
    // Order 2 is needed because curvature depends on the second derivative.
    GeomLProp_CLProps props(curve, 2, Precision::Confusion());
    // A point without a defined tangent counts as curvature 0, so it cannot win over a point that
    // really bends.
    auto curvatureAt = [&](double t) {
        props.SetParameter(t);
        return props.IsTangentDefined() ? props.Curvature() : 0.0;
    };
    double lo = interval.value[0], hi = interval.value[1];
    double step = (hi - lo) / kSamples;
    // Starting below zero makes the first sample win even at curvature 0, so where is set on a
    // straight line too.
    double best = -1.0;
    for (int i = 0; i <= kSamples; ++i) {
        double t = lo + step * i;
        double k = curvatureAt(t);
        if (k > best)
            best = k, where = t;
    }
    // The bracket reaches one sample step to each side of the best sample and is clipped to the
    // interval, so the refinement cannot leave the range the caller asked about.
    double a = std::max(lo, where - step), b = std::min(hi, where + step);
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    // Each round keeps about 0.618 of the bracket, on the side of the higher curvature. On a full
    // circle the bracket starts at 2*pi/100, about 0.063, and falls below 1e-12 after some 52
    // rounds; the cap of 60 ends the loop for intervals too long to get there.
    for (int i = 0; i < 60 && b - a > 1e-12; ++i) {
        double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
        if (curvatureAt(x1) > curvatureAt(x2))
            b = x2;
        else
            a = x1;
    }
    double refined = 0.5 * (a + b);
    // The refined point replaces the sample only if it is sharper, so refining cannot make the
    // answer worse where curvature has several peaks within the bracket.
    double k = curvatureAt(refined);
    if (k > best)
        best = k, where = refined;
    return best;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- standard forms
#define QZ_CURVE_FAMILY(NAME, FORM, CLASS, TYPE, MAKE) \
    QZ_FORM_FAMILY(NAME, FORM, CLASS, TYPE, MAKE, CreateCurveEntity, CurveAs)

QZ_CURVE_FAMILY(PK_LINE, PK_LINE_sf_t, PK_CLASS_line, Geom_Line, LineFromForm)
QZ_CURVE_FAMILY(PK_CIRCLE, PK_CIRCLE_sf_t, PK_CLASS_circle, Geom_Circle, CircleFromForm)

// An ellipse whose second radius is the larger is held with its axes swapped; its entity keeps
// the parameter shift, which every curve query below applies.
PK_ERROR_code_t PK_ELLIPSE_create(const PK_ELLIPSE_sf_t* ellipse_sf, PK_ELLIPSE_t* ellipse) {
    return Guarded("PK_ELLIPSE_create", [&] {
        RequireArgument(ellipse_sf);
        RequireArgument(ellipse);
        HeldEllipse held = EllipseFromForm(*ellipse_sf);
        GeometryData data;
        data.curve = held.curve;
        // CreateCurveEntity is given a curve alone, so the ellipse entity is put together here in
        // order to store the shift beside its curve.
        data.parameterShift = held.shift;
        Edit edit;
        *ellipse = AddGeometry(edit, PK_CLASS_ellipse, std::move(data));
        edit.Commit();
    });
}

// The shift goes to FormOf together with the held ellipse, since the held axes alone do not tell
// whether they were swapped on creation.
PK_ERROR_code_t PK_ELLIPSE_ask(PK_ELLIPSE_t ellipse, PK_ELLIPSE_sf_t* ellipse_sf) {
    return Guarded(
        "PK_ELLIPSE_ask",
        [&] {
            RequireArgument(ellipse_sf);
            Handle(Geom_Ellipse) held = CurveAs<Geom_Ellipse>(ellipse, PK_CLASS_ellipse);
            *ellipse_sf = FormOf(*held, CurveShiftOf(ellipse));
        },
        ellipse);
}
#undef QZ_CURVE_FAMILY

PK_ERROR_code_t PK_BCURVE_create(const PK_BCURVE_sf_t* bcurve_sf, PK_BCURVE_t* bcurve) {
    return Guarded("PK_BCURVE_create", [&] {
        RequireArgument(bcurve_sf);
        RequireArgument(bcurve);
        *bcurve = CreateCurveEntity(BCurveFromForm(*bcurve_sf));
    });
}

PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* bcurve_sf) {
    return Guarded(
        "PK_BCURVE_ask",
        [&] {
            RequireArgument(bcurve_sf);
            // Knots are listed once each with their multiplicities alongside. A single cubic span
            // that is not rational or periodic has 4 vertices and 2 knots of multiplicity 4 each,
            // and so n_knots is 2, not 8.
            BCurveData data = DataOf(*BSplineOf(bcurve));
            KernelArrays arrays;
            PK_BCURVE_sf_t form{};
            form.degree = data.degree;
            form.n_vertices = data.VertexCount();
            form.vertex_dim = data.Dimension();
            form.is_rational = data.rational ? PK_LOGICAL_true : PK_LOGICAL_false;
            form.vertex = arrays.Copy(data.vertices);
            // The form, the knot type and self-intersection are not worked out from the curve;
            // they are answered as unset.
            form.form = PK_BCURVE_form_unset_c;
            form.n_knots = static_cast<int>(data.knots.size());
            form.knot_mult = arrays.Copy(data.multiplicities);
            form.knot = arrays.Copy(data.knots);
            form.knot_type = PK_knot_unset_c;
            form.is_periodic = data.periodic ? PK_LOGICAL_true : PK_LOGICAL_false;
            form.is_closed = data.closed ? PK_LOGICAL_true : PK_LOGICAL_false;
            form.self_intersecting = PK_self_intersect_unset_c;
            // Release comes after the last copy, and the caller's structure is filled only after
            // that, so a failure while copying leaves bcurve_sf as it was.
            arrays.Release();
            *bcurve_sf = form;
        },
        bcurve);
}

PK_ERROR_code_t PK_BCURVE_reparameterise(PK_BCURVE_t bcurve, PK_INTERVAL_t interval,
                                         const PK_BCURVE_reparameterise_o_t* options) {
    return Guarded(
        "PK_BCURVE_reparameterise",
        [&] {
            RequireInterval(interval);
            Handle(Geom_BSplineCurve) curve = BSplineOf(bcurve);
            // The change is made on a copy because the handle may be the geometry the entity still
            // holds; the entity takes the new curve only through ReplaceCurve.
            Handle(Geom_BSplineCurve) changed = Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
            TColStd_Array1OfReal knots(1, changed->NbKnots());
            changed->Knots(knots);
            // The curve's own range may start after the first knot of a periodic curve; map that
            // range.
            double first = changed->FirstParameter(), last = changed->LastParameter();
            // The map is linear, so the shape and the ratios between knot spans stay as they were.
            // Knots 0, 1, 4 mapped to the interval 10 to 12 get scale 0.5 and become 10, 10.5, 12.
            // An ascending interval gives a positive scale, which keeps the knots in the ascending
            // order SetKnots demands.
            double scale = (interval.value[1] - interval.value[0]) / (last - first);
            for (int i = knots.Lower(); i <= knots.Upper(); ++i)
                knots.SetValue(i, interval.value[0] + (knots.Value(i) - first) * scale);
            changed->SetKnots(knots);
            ReplaceCurve(bcurve, changed);
        },
        bcurve);
}

PK_ERROR_code_t PK_CURVE_make_bcurve(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                     PK_LOGICAL_t force_cubic, PK_LOGICAL_t force_non_rational,
                                     double tolerance, PK_BCURVE_t* bcurve, PK_LOGICAL_t* exact) {
    return Guarded(
        "PK_CURVE_make_bcurve",
        [&] {
            RequireArgument(bcurve);
            Require(std::isfinite(tolerance) && tolerance > 0.0, PK_ERROR_bad_value);
            Handle(Geom_Curve) source = Unwrapped(CurveOf(curve));
            // The shift comes off before the range check, because both the check and the trimming
            // below use the held curve's own parameter.
            interval = Shifted(interval, -CurveShiftOf(curve));
            RequireWithinRange(source, interval);
            Handle(Geom_TrimmedCurve) trimmed =
                new Geom_TrimmedCurve(source, interval.value[0], interval.value[1]);

            Handle(Geom_BSplineCurve) result;
            bool isExact = false;
            // These kinds have an exact B-spline form, conics as rational ones. Any other kind
            // leaves result null and so goes to the approximation below.
            if (source->IsKind(STANDARD_TYPE(Geom_Line)) ||
                source->IsKind(STANDARD_TYPE(Geom_Conic)) ||
                source->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ||
                source->IsKind(STANDARD_TYPE(Geom_BezierCurve))) {
                result = GeomConvert::CurveToBSplineCurve(trimmed);
                isExact = true;
            }
            bool wantCubic = force_cubic != PK_LOGICAL_false;
            bool wantPolynomial = force_non_rational != PK_LOGICAL_false;
            // An exact result is given up if it breaks a forced property. A circle converts to a
            // rational curve, so force_non_rational sends it to the approximation and exact is
            // answered false; a line converts to degree 1, so force_cubic does the same.
            if (result.IsNull() || (wantCubic && result->Degree() != 3) ||
                (wantPolynomial && result->IsRational())) {
                // Cubic pieces can only join with C1; other approximations keep C2.
                GeomConvert_ApproxCurve approx(trimmed, tolerance,
                                               wantCubic ? GeomAbs_C1 : GeomAbs_C2, 200,
                                               wantCubic ? 3 : 9);
                // The approximation can return a curve that misses the tolerance, for example when
                // it runs out of its 200 segments, so the error reached is tested as well.
                Require(approx.HasResult() && approx.MaxError() <= tolerance,
                        PK_ERROR_modelling_failed);
                result = approx.Curve();
                isExact = false;
                // 3 is only an upper limit on the degree of the approximation. A lower degree is
                // raised, which does not alter the shape.
                if (wantCubic && result->Degree() < 3)
                    result->IncreaseDegree(3);
                Require(!wantCubic || result->Degree() == 3, PK_ERROR_modelling_failed);
            }
            // The new entity must not share its curve object with the source entity.
            if (result == source)
                result = Handle(Geom_BSplineCurve)::DownCast(source->Copy());
            *bcurve = CreateCurveEntity(result);
            if (exact)
                *exact = isExact ? PK_LOGICAL_true : PK_LOGICAL_false;
        },
        curve);
}

// ---------------------------------------------------------------- parameterisation and evaluation
PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval) {
    return ValueQuery("PK_CURVE_ask_interval", curve, interval,
                      [&] { return Shifted(IntervalOf(CurveOf(curve)), CurveShiftOf(curve)); });
}

PK_ERROR_code_t PK_CURVE_ask_param(PK_CURVE_t curve, PK_PARAM_sf_t* param) {
    return Guarded(
        "PK_CURVE_ask_param",
        [&] {
            RequireArgument(param);
            Handle(Geom_Curve) c = CurveOf(curve);
            // The range goes out with the shift added, so its ends can be passed straight back to
            // PK_CURVE_eval, which subtracts it again.
            param->range = Shifted(IntervalOf(c), CurveShiftOf(curve));
            param->is_periodic = c->IsPeriodic() ? PK_LOGICAL_true : PK_LOGICAL_false;
            // A curve that is not periodic gets period 0, so is_periodic has to be read first.
            param->period = c->IsPeriodic() ? c->Period() : 0.0;
            param->is_closed = c->IsClosed() ? PK_LOGICAL_true : PK_LOGICAL_false;
        },
        curve);
}

PK_ERROR_code_t PK_CURVE_eval(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p) {
    return Guarded(
        "PK_CURVE_eval",
        [&] {
            RequireArgument(p);
            const GeometryData& held = GeometryOf(curve);
            // Geometry data may hold no curve, and such an entity is answered with wrong_class.
            Require(!held.curve.IsNull(), PK_ERROR_wrong_class, curve);
            // The parameter shift is subtracted on both paths: with a shift of 0.5, a caller's t =
            // 2 is evaluated at 1.5. A t that is not finite skips the short path on purpose, so
            // that EvaluateCurve refuses it.
            if (n_derivs == 1 && std::isfinite(t))  // the most asked, without the general frame
                EvaluateFirstDerivative(*held.curve, t - held.parameterShift, p);
            else
                EvaluateCurve(held.curve, t - held.parameterShift, n_derivs, p);
        },
        curve, t, n_derivs);
}

PK_ERROR_code_t PK_CURVE_eval_with_tangent(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p,
                                           PK_VECTOR_t* tangent) {
    return Guarded(
        "PK_CURVE_eval_with_tangent",
        [&] {
            RequireArgument(p);
            RequireArgument(tangent);
            Handle(Geom_Curve) c = CurveOf(curve);
            // EvaluateCurve makes the same checks, but they are needed earlier here, since the
            // tangent is computed at t first.
            Require(n_derivs >= 0 && n_derivs <= kMaxCurveDerivatives, PK_ERROR_bad_value);
            Require(std::isfinite(t), PK_ERROR_bad_value);
            t -= CurveShiftOf(curve);
            GeomLProp_CLProps props(c, t, 1, Precision::Confusion());
            // Where the curve has no tangent direction the whole call is refused, even though the
            // position itself could be evaluated.
            Require(props.IsTangentDefined(), PK_ERROR_bad_value);
            gp_Dir direction;
            props.Tangent(direction);
            // Values are gathered locally and copied out once everything has succeeded, so a
            // refusal leaves p and tangent untouched. The tangent has length 1, unlike p[1]: on a
            // circle of radius 5, p[1] has length 5.
            PK_VECTOR_t values[kMaxCurveDerivatives + 1];
            EvaluateCurve(c, t, n_derivs, values);
            std::copy(values, values + n_derivs + 1, p);
            *tangent = VectorOf(direction);
        },
        curve, t, n_derivs);
}

PK_ERROR_code_t PK_CURVE_parameterise_vector(PK_CURVE_t curve, PK_VECTOR_t position, double* t) {
    return Guarded(
        "PK_CURVE_parameterise_vector",
        [&] {
            RequireArgument(t);
            // The whole curve is searched and the nearest parameter is answered however far away
            // the position is; nothing here demands that it lie on the curve. An infinite distance
            // means that no nearest point was found.
            Nearest nearest = NearestOnCurve(CurveOf(curve), PntOf(position));
            Require(!Precision::IsInfinite(nearest.distance), PK_ERROR_modelling_failed);
            *t = nearest.parameter + CurveShiftOf(curve);
        },
        curve);
}

// ---------------------------------------------------------------- measures
PK_ERROR_code_t PK_CURVE_find_length(PK_CURVE_t curve, PK_INTERVAL_t interval, double* length) {
    return Guarded(
        "PK_CURVE_find_length",
        [&] {
            RequireArgument(length);
            Handle(Geom_Curve) c = CurveOf(curve);
            RequireInterval(interval);
            // Length is integrated between held parameters, so the interval must be shifted first.
            // Half a turn of a circle of radius 2, from 0 to pi, gives about 6.283.
            interval = Shifted(interval, -CurveShiftOf(curve));
            GeomAdaptor_Curve adaptor(c);
            *length =
                GCPnts_AbscissaPoint::Length(adaptor, interval.value[0], interval.value[1], 1e-10);
        },
        curve);
}

PK_ERROR_code_t PK_CURVE_find_min_radius(PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_radii,
                                         double* radius, double* param, PK_VECTOR_t* position) {
    return Guarded(
        "PK_CURVE_find_min_radius",
        [&] {
            RequireArgument(n_radii);
            RequireArgument(radius);
            Handle(Geom_Curve) c = CurveOf(curve);
            RequireInterval(interval);
            double shift = CurveShiftOf(curve);
            interval = Shifted(interval, -shift);
            double where = interval.value[0];
            double curvature = MinimumRadiusSearch(c, interval, where);
            // A curvature this small is treated as straight: n_radii becomes 0 and the radius,
            // param and position are not written. Otherwise exactly one radius is answered, so
            // curvature 0.2 gives radius 5.
            if (curvature <= 1e-12) {
                *n_radii = 0;
                return;
            }
            *n_radii = 1;
            *radius = 1.0 / curvature;
            // The parameter goes out with the shift added, while the position below is evaluated
            // at the unshifted one.
            if (param)
                *param = where + shift;
            if (position)
                *position = VectorOf(c->Value(where));
        },
        curve);
}

PK_ERROR_code_t PK_CURVE_find_box(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                  const PK_CURVE_find_box_o_t* options, PK_BOX_t* box) {
    return Guarded(
        "PK_CURVE_find_box",
        [&] {
            RequireArgument(box);
            Handle(Geom_Curve) c = CurveOf(curve);
            RequireInterval(interval);
            interval = Shifted(interval, -CurveShiftOf(curve));
            GeomAdaptor_Curve adaptor(c);
            Bnd_Box bounds;
            // The optimal box costs more work to compute; the plain one may be larger than the
            // curve, as for a B-curve bounded by its poles. Both are given tolerance 0, so no
            // margin is requested.
            if (options && options->tight != PK_LOGICAL_false)
                BndLib_Add3dCurve::AddOptimal(adaptor, interval.value[0], interval.value[1], 0.0,
                                              bounds);
            else
                BndLib_Add3dCurve::Add(adaptor, interval.value[0], interval.value[1], 0.0, bounds);
            Require(!bounds.IsVoid(), PK_ERROR_modelling_failed);
            // The box is laid out as the three minimum coordinates followed by the three maximum
            // ones.
            bounds.Get(box->coord[0], box->coord[1], box->coord[2], box->coord[3], box->coord[4],
                       box->coord[5]);
        },
        curve);
}

// ---------------------------------------------------------------- intersection
PK_ERROR_code_t PK_CURVE_intersect_curve(PK_CURVE_t curve_1, PK_INTERVAL_t interval_1,
                                         PK_CURVE_t curve_2, PK_INTERVAL_t interval_2,
                                         const PK_CURVE_intersect_curve_o_t* options,
                                         int* n_vectors, PK_VECTOR_t** vectors, double** params_1,
                                         double** params_2, PK_intersect_vector_t** types) {
    return Guarded(
        "PK_CURVE_intersect_curve",
        [&] {
            RequireArgument(n_vectors);
            Handle(Geom_Curve) c1 = CurveOf(curve_1);
            Handle(Geom_Curve) c2 = CurveOf(curve_2);
            RequireInterval(interval_1);
            RequireInterval(interval_2);
            double shift1 = CurveShiftOf(curve_1), shift2 = CurveShiftOf(curve_2);
            // Each interval is shifted by its own curve's amount, as the two entities can hold
            // different shifts.
            std::vector<Crossing> crossings =
                Intersect(c1, Shifted(interval_1, -shift1), c2, Shifted(interval_2, -shift2));

            std::vector<PK_VECTOR_t> points;
            std::vector<double> t1, t2;
            std::vector<PK_intersect_vector_t> kinds;
            // The four lists grow together, so entry i of each describes the same crossing. Points
            // are taken from the first curve, and the second curve's point may differ from them
            // within tolerance.
            for (const Crossing& crossing : crossings) {
                points.push_back(VectorOf(c1->Value(crossing.t1)));
                t1.push_back(crossing.t1 + shift1);
                t2.push_back(crossing.t2 + shift2);
                kinds.push_back(crossing.type);
            }
            KernelArrays arrays;
            // Only n_vectors is required; an array is allocated just for the outputs the caller
            // asked for. All copies are made before any output is written, so a failed allocation
            // leaves the caller's pointers unchanged.
            PK_VECTOR_t* outPoints = vectors ? arrays.Copy(points) : nullptr;
            double* outT1 = params_1 ? arrays.Copy(t1) : nullptr;
            double* outT2 = params_2 ? arrays.Copy(t2) : nullptr;
            PK_intersect_vector_t* outKinds = types ? arrays.Copy(kinds) : nullptr;
            arrays.Release();
            *n_vectors = static_cast<int>(crossings.size());
            if (vectors)
                *vectors = outPoints;
            if (params_1)
                *params_1 = outT1;
            if (params_2)
                *params_2 = outT2;
            if (types)
                *types = outKinds;
        },
        curve_1, curve_2);
}

}  // extern "C"
