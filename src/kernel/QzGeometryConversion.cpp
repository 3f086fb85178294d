// Conversion of curves, surfaces and transforms between the kernel and the base library.
// Every failure shows in the result (empty wrapper, tag 0, false); temporary kernel entities
// made on the way are deleted on every way out.
#include "kernel/QzGeometryConversion.h"

#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <cmath>
#include <vector>

namespace {

// At or below this radius a kernel cone counts as having its apex at the basis point, and
// ConeToSurface substitutes kConeRadiusReplacement.
constexpr double kConeRadiusFloor = 1e-8;
constexpr double kConeRadiusReplacement = 0.01;
// Applied to the scale itself in XformToPkTransform, but to its reciprocal m[3][3] in
// PkTransformToXform, so the first rejects tiny scales and the second rejects scales above 1e8.
constexpr double kScaleFloor = 1e-8;

zRPoint3<double> PointOf(const PK_VECTOR_t& v) {
    return {v.coord[0], v.coord[1], v.coord[2]};
}
zRVector3<double> VectorOf(const PK_VECTOR_t& v) {
    return {v.coord[0], v.coord[1], v.coord[2]};
}

PK_VECTOR_t PkVector(double x, double y, double z) {
    PK_VECTOR_t v;
    v.coord[0] = x;
    v.coord[1] = y;
    v.coord[2] = z;
    return v;
}
PK_VECTOR_t PkVector(const zRPoint3<double>& p) {
    return PkVector(p.X(), p.Y(), p.Z());
}
PK_VECTOR_t PkVector(const zRVector3<double>& v) {
    return PkVector(v.X(), v.Y(), v.Z());
}

// Only Z and X are passed on; the kernel record has no Y. FrameFromPkBasis rebuilds it as Z cross
// X.
PK_AXIS2_sf_t PkBasis(const zRcbFrame& frame) {
    PK_AXIS2_sf_t basis;
    basis.location = PkVector(frame.Origin());
    basis.axis = PkVector(frame.DirZ());
    basis.ref_direction = PkVector(frame.DirX());
    return basis;
}

// A zero tag and a failed query give the same PK_CLASS_null, so callers need one test for both,
// and tag 0 is not sent to the kernel.
PK_CLASS_t ClassOf(int entity) {
    PK_CLASS_t cls = PK_CLASS_null;
    if (entity == 0 || PK_ENTITY_ask_class(entity, &cls) != PK_ERROR_no_errors) {
        return PK_CLASS_null;
    }
    return cls;
}

// Deletes a kernel entity made only for the conversion when it goes out of scope.
class TemporaryEntity {
public:
    // The default tag 0 means nothing is owned, which lets an object be declared before it is
    // known whether a temporary will be needed.
    explicit TemporaryEntity(int tag = 0) : tag_(tag) {}
    ~TemporaryEntity() {
        if (tag_ != 0) {
            PK_ENTITY_delete(1, &tag_);
        }
    }
    // Not copyable, since two holders of one tag would delete the entity twice.
    TemporaryEntity(const TemporaryEntity&) = delete;
    TemporaryEntity& operator=(const TemporaryEntity&) = delete;
    // Lets a kernel create call write its tag straight into the guard. Use it only while the guard
    // is empty: a tag already held would be overwritten and not deleted.
    int* Out() { return &tag_; }
    int Tag() const { return tag_; }

private:
    int tag_;
};

// The kernel arrays of an asked B-curve record.
class BCurveRecord {
public:
    BCurveRecord() = default;
    ~BCurveRecord() {
        // The record starts zeroed, so after a failed ask the pointers that were not filled are
        // null and skipped. DataFromRecord copies everything it needs before this runs.
        for (void* block : {static_cast<void*>(sf.vertex), static_cast<void*>(sf.knot_mult),
                            static_cast<void*>(sf.knot)}) {
            if (block != nullptr) {
                PK_MEMORY_free(block);
            }
        }
    }
    BCurveRecord(const BCurveRecord&) = delete;
    BCurveRecord& operator=(const BCurveRecord&) = delete;
    PK_BCURVE_sf_t sf{};
};

// A periodic kernel B-curve lists one period: its control points once, its knots from the
// first to the last with equal end multiplicities. The base library holds a periodic curve
// unwrapped: the knot sequence runs on by the period at both ends and the first control points
// repeat at the end. The result describes the same points over the same interval.
void UnwrapPeriodicLayout(zRBSplineData& data, const std::vector<zRPoint3<double>>& points,
                          const std::vector<double>& weights,
                          std::vector<zRPoint3<double>>& unwrappedPoints,
                          std::vector<double>& unwrappedWeights) {
    // Example: degree 3, four points, knots 0,1,2,3,4 with multiplicity 1. The period is 4,
    // `before` is 3 and flatCount is 11, giving knots -3 to 7. That leaves 7 control points: P0 P1
    // P2 P3 P0 P1 P2. The curve still runs from knot 0 (index 3) to knot 4 (index 7).
    const int degree = data.degree;
    const int n = static_cast<int>(points.size());
    const int endMultiplicity = data.knotMultiplicities.front();
    const double period = data.knots.back() - data.knots.front();
    std::vector<double> periodKnots;
    // The last knot is left out because it is the first knot of the next period. IsPeriodicLayout
    // has checked that this leaves exactly n entries, which the indexing in knotAt relies on.
    for (std::size_t i = 0; i + 1 < data.knots.size(); ++i) {
        periodKnots.insert(periodKnots.end(), data.knotMultiplicities[i], data.knots[i]);
    }
    auto knotAt = [&](int j) {
        // Division rounded down, since C++ rounds towards zero. With n = 4, j = -1 gives wraps -1
        // and index 3, so the value is periodKnots[3] minus one period; j = -4 also gives -1, with
        // index 0.
        const int wraps = j >= 0 ? j / n : -((-j + n - 1) / n);
        return periodKnots[j - wraps * n] + wraps * period;
    };
    // Enough knots go in front for the last copy of the start knot to land at index `degree`,
    // where the interval of a B-spline begins.
    const int before = degree + 1 - endMultiplicity;
    const int flatCount = n + 2 * degree + 2 - endMultiplicity;
    std::vector<double> flat;
    for (int i = 0; i < flatCount; ++i) {
        flat.push_back(knotAt(i - before));
    }
    // A flat knot sequence has degree + 1 more entries than there are control points. The result
    // is n + before points, and the modulo below repeats the leading ones.
    const int pointCount = flatCount - degree - 1;
    for (int i = 0; i < pointCount; ++i) {
        unwrappedPoints.push_back(points[i % n]);
        if (!weights.empty()) {
            unwrappedWeights.push_back(weights[i % n]);
        }
    }
    data.knots.clear();
    data.knotMultiplicities.clear();
    // Back to distinct knots with multiplicities. Exact comparison is enough, because copies of
    // one knot come from the same sum and are bit for bit equal.
    for (double k : flat) {
        if (!data.knots.empty() && k == data.knots.back()) {
            ++data.knotMultiplicities.back();
        } else {
            data.knots.push_back(k);
            data.knotMultiplicities.push_back(1);
        }
    }
}

// Tells a one-period listing from arrays that are merely flagged periodic. In the one-period form
// the multiplicities without the last add up to the point count: knots 0 to 4 with multiplicity 1
// add up to 4 for four points. An end multiplicity above the degree means clamped ends, which need
// no unwrapping. Arrays that do not match are taken over as listed.
bool IsPeriodicLayout(const PK_BCURVE_sf_t& sf) {
    if (sf.is_periodic == PK_LOGICAL_false || sf.n_knots < 2 || sf.n_vertices < 1) {
        return false;
    }
    int sum = 0;
    for (int i = 0; i + 1 < sf.n_knots; ++i) {
        sum += sf.knot_mult[i];
    }
    return sum == sf.n_vertices && sf.knot_mult[0] == sf.knot_mult[sf.n_knots - 1] &&
           sf.knot_mult[0] <= sf.degree;
}

// A temporary B-curve equal to the curve over its interval, reparameterised onto that interval
// when the kernel can (reparameterised tells whether it could).
bool ApproximateByBCurve(int curve, TemporaryEntity& approximation, PK_INTERVAL_t& interval,
                         bool& reparameterised) {
    // The approximation is made within ten times LengthAccuracy. The interval is asked first
    // because it bounds the approximation and is also the target of the reparameterisation.
    if (PK_CURVE_ask_interval(curve, &interval) != PK_ERROR_no_errors ||
        PK_CURVE_make_bcurve(curve, interval, PK_LOGICAL_false, PK_LOGICAL_false,
                             10 * zRcbGeoAccuracy::LengthAccuracy, approximation.Out(),
                             nullptr) != PK_ERROR_no_errors) {
        return false;
    }
    PK_BCURVE_reparameterise_o_t options;
    // A refusal here is not a failure. The caller sees the flag and moves the knots onto the
    // interval itself with MapBSplineKnotsOntoInterval.
    reparameterised =
        PK_BCURVE_reparameterise(approximation.Tag(), interval, &options) == PK_ERROR_no_errors;
    return true;
}

// The record's control points as Cartesian points, with the weights apart for a rational curve.
void ReadControlPoints(const PK_BCURVE_sf_t& sf, int dimension,
                       std::vector<zRPoint3<double>>& points, std::vector<double>& weights) {
    const bool rational = sf.is_rational != PK_LOGICAL_false;
    for (int i = 0; i < sf.n_vertices; ++i) {
        // Points are stored back to back, vertex_dim numbers each, with the weight last for a
        // rational curve.
        const double* v = sf.vertex + static_cast<std::size_t>(i) * sf.vertex_dim;
        const double w = rational ? v[sf.vertex_dim - 1] : 1.0;
        if (rational) {
            weights.push_back(w);
        }
        double c[3] = {0.0, 0.0, 0.0};
        for (int d = 0; d < dimension && d < 3; ++d) {
            // Rational points are stored multiplied by their weight: (2, 4, 6, 2) becomes the
            // point (1, 2, 3) with weight 2. For a plane curve z keeps its initial 0.
            c[d] = v[d] / w;
        }
        points.emplace_back(c[0], c[1], c[2]);
    }
}

// The base library's form of a kernel B-curve record; false for a record without coordinates.
bool DataFromRecord(const PK_BCURVE_sf_t& sf, zRBSplineData& data) {
    data = zRBSplineData();
    data.degree = sf.degree;
    // The weight takes one slot, so a rational record with vertex_dim 4 has three coordinates, and
    // one with vertex_dim 1 has none and is refused.
    const int dimension = sf.is_rational != PK_LOGICAL_false ? sf.vertex_dim - 1 : sf.vertex_dim;
    if (dimension <= 0) {
        return false;
    }
    std::vector<zRPoint3<double>> points;
    std::vector<double> weights;
    ReadControlPoints(sf, dimension, points, weights);
    data.knots.assign(sf.knot, sf.knot + sf.n_knots);
    data.knotMultiplicities.assign(sf.knot_mult, sf.knot_mult + sf.n_knots);
    data.closed = sf.is_closed != PK_LOGICAL_false;
    data.periodic = sf.is_periodic != PK_LOGICAL_false;
    // Must follow the copying of the degree, knots and multiplicities, because
    // UnwrapPeriodicLayout reads them from `data` and rewrites the knots in place.
    if (IsPeriodicLayout(sf)) {
        std::vector<zRPoint3<double>> unwrappedPoints;
        std::vector<double> unwrappedWeights;
        UnwrapPeriodicLayout(data, points, weights, unwrappedPoints, unwrappedWeights);
        points.swap(unwrappedPoints);
        weights.swap(unwrappedWeights);
        // A curve listed by period closes on itself, whatever the record's own closed flag says.
        data.closed = true;
    }
    // Fixed at 3 because ReadControlPoints fills missing coordinates with zero.
    // PkCurveToBSplineData divides by it to get the point count back.
    data.vertexDimension = 3;
    for (const auto& p : points) {
        data.vertexCoords.insert(data.vertexCoords.end(), {p.X(), p.Y(), p.Z()});
    }
    data.weights = std::move(weights);
    return true;
}

// An SP-curve converts only when it is straight: the minimum radius search succeeds and finds no
// radius at all. A curved one gives an empty wrapper and is not approximated by a B-curve.
zRPtrWrapper<zRcbCurve*> StraightSpcurveAsLine(int curve) {
    PK_INTERVAL_t interval;
    if (PK_CURVE_ask_interval(curve, &interval) != PK_ERROR_no_errors) {
        return {};
    }
    // Starts at -1 so that a count the kernel did not write cannot pass for the zero that means
    // straight.
    int radii = -1;
    double radius = 0.0;
    if (PK_CURVE_find_min_radius(curve, interval, &radii, &radius, nullptr, nullptr) !=
            PK_ERROR_no_errors ||
        radii != 0) {
        return {};
    }
    // One derivative is requested, so two vectors come back: the point at the start of the
    // interval and the tangent there, which becomes the line's direction once normalised.
    PK_VECTOR_t p[2];
    if (PK_CURVE_eval(curve, interval.value[0], 1, p) != PK_ERROR_no_errors) {
        return {};
    }
    return zRPtrWrapper<zRcbCurve*>(new zRcbLine(PointOf(p[0]), VectorOf(p[1]).UnitVector()));
}

// Swept and spun surfaces: a direction whose components are all below 1e-7 is no direction.
bool IsZeroDirection(const PK_VECTOR_t& direction) {
    return VectorOf(direction).IsZero();
}

zRPtrWrapper<zRcbSurface*> SweptToSurface(int surface) {
    PK_SWEPT_sf_t sf{};
    if (PK_SWEPT_ask(surface, &sf) != PK_ERROR_no_errors || sf.curve == 0) {
        return {};
    }
    // The profile curve's tag from the ask is taken over here and deleted on each return below,
    // including the refusals.
    TemporaryEntity curveEntity(sf.curve);
    zRPtrWrapper<zRcbCurve*> curve = PkCurveToCurve(sf.curve);
    if (!curve || IsZeroDirection(sf.direction)) {
        return {};
    }
    return zRPtrWrapper<zRcbSurface*>(
        new zRcbExtrusionSurface(*curve, VectorOf(sf.direction).UnitVector()));
}

// Same steps as SweptToSurface, with the axis in place of the direction: an axis without direction
// is refused before it is normalised.
zRPtrWrapper<zRcbSurface*> SpunToSurface(int surface) {
    PK_SPUN_sf_t sf{};
    if (PK_SPUN_ask(surface, &sf) != PK_ERROR_no_errors || sf.curve == 0) {
        return {};
    }
    TemporaryEntity curveEntity(sf.curve);
    zRPtrWrapper<zRcbCurve*> curve = PkCurveToCurve(sf.curve);
    if (!curve || IsZeroDirection(sf.axis.axis)) {
        return {};
    }
    // The base library's axis takes a unit direction, so the length of the kernel vector is
    // dropped.
    const zRcbAxis axis(PointOf(sf.axis.location), VectorOf(sf.axis.axis).UnitVector());
    return zRPtrWrapper<zRcbSurface*>(new zRcbRevolutionSurface(*curve, axis));
}

// Recurses through PkSurfaceToSurface, so an offset of an offset is converted level by level. If
// the innermost surface has no base library form, the whole chain comes back empty.
zRPtrWrapper<zRcbSurface*> OffsetToSurface(int surface) {
    PK_OFFSET_sf_t sf{};
    if (PK_OFFSET_ask(surface, &sf) != PK_ERROR_no_errors || sf.underlying_surface == 0) {
        return {};
    }
    TemporaryEntity underlyingEntity(sf.underlying_surface);
    zRPtrWrapper<zRcbSurface*> underlying = PkSurfaceToSurface(sf.underlying_surface);
    if (!underlying) {
        return {};
    }
    return zRPtrWrapper<zRcbSurface*>(new zRcbOffsetSurface(*underlying, sf.offset_distance));
}

zRPtrWrapper<zRcbSurface*> ConeToSurface(int surface) {
    PK_CONE_sf_t sf{};
    if (PK_CONE_ask(surface, &sf) != PK_ERROR_no_errors) {
        return {};
    }
    // A cone whose basis point is its apex has radius 0 and comes out with radius 0.01 at that
    // point; a radius of 5 passes unchanged.
    double radius = sf.radius;
    if (radius <= kConeRadiusFloor) {
        // The base library's cone needs a radius at its frame origin; this changes the geometry.
        LogDetail(FormatString("Cone radius %g at the basis point of surface %d taken as %g.",
                               radius, surface, kConeRadiusReplacement));
        radius = kConeRadiusReplacement;
    }
    // The base library's cone takes the angle before the radius, while PK_CONE_sf_t holds the
    // radius first, as ConeToPkSurface shows. Both are doubles, so a mix-up would compile.
    return zRPtrWrapper<zRcbSurface*>(
        new zRcbCone(FrameFromPkBasis(sf.basis_set), sf.semi_angle, radius));
}

// The tag a kernel create function makes from the form; 0 when it refuses.
template <class Form>
int Created(PK_ERROR_code_t (*create)(const Form*, int*), const Form& form) {
    // The return code alone decides: a tag written by a call that reports an error is not passed
    // on.
    int made = 0;
    return create(&form, &made) == PK_ERROR_no_errors ? made : 0;
}

// A cone with semi-angle -0.3 and radius 5 goes to the kernel as angle 0.3 and radius 5 at the
// same location, with the axis turned round. The reference direction can stay, as it is still
// perpendicular to the axis.
int ConeToPkSurface(const zRcbCone& cone) {
    PK_CONE_sf_t sf{PkBasis(cone.Frame()), cone.Radius(), cone.SemiAngle()};
    if (sf.semi_angle < 0.0) {
        // The same cone widening along the reversed axis.
        sf.semi_angle = -sf.semi_angle;
        for (double& c : sf.basis_set.axis.coord) {
            c = -c;
        }
    }
    return Created(PK_CONE_create, sf);
}

// The kernel copies the basis curve or surface into the new surface; the one made for it here
// is deleted again.
int ExtrusionToPkSurface(const zRcbExtrusionSurface& extrusion) {
    // The basis goes through CurveToPkCurve, so an extrusion of a curve type that function refuses
    // is refused here too, before PK_SWEPT_create is called.
    TemporaryEntity basis(CurveToPkCurve(&extrusion.Curve()));
    if (basis.Tag() == 0) {
        return 0;
    }
    PK_SWEPT_sf_t sf{};
    sf.curve = basis.Tag();
    sf.direction = PkVector(extrusion.Direction());
    return Created(PK_SWEPT_create, sf);
}

// Follows ExtrusionToPkSurface: the profile is converted first, the spun surface is made from it,
// and the profile's guard deletes it whether or not the kernel accepted.
int RevolutionToPkSurface(const zRcbRevolutionSurface& revolution) {
    TemporaryEntity basis(CurveToPkCurve(&revolution.Curve()));
    if (basis.Tag() == 0) {
        return 0;
    }
    PK_SPUN_sf_t sf{};
    sf.curve = basis.Tag();
    sf.axis.location = PkVector(revolution.Axis().Origin());
    sf.axis.axis = PkVector(revolution.Axis().Direction());
    return Created(PK_SPUN_create, sf);
}

int OffsetToPkSurface(const zRcbOffsetSurface& offset) {
    // Recurses for nested offsets, the reverse of OffsetToSurface. The distance keeps its sign and
    // size in both directions.
    TemporaryEntity underlying(SurfaceToPkSurface(&offset.Underlying()));
    if (underlying.Tag() == 0) {
        return 0;
    }
    PK_OFFSET_sf_t sf{};
    sf.underlying_surface = underlying.Tag();
    sf.offset_distance = offset.Distance();
    return Created(PK_OFFSET_create, sf);
}

// The kernel transform for the matrix, 0 when the kernel refuses it. The Corvid modeller makes
// it with PK_TRANSF_create, the PK modeller with its older routine CRETFM.
int CreateKernelTransform(const PK_TRANSF_sf_t& matrix) {
    // The routines report failure differently: PK_TRANSF_create returns its code, CRETFM writes it
    // through the last argument. Both paths end in the same rule, a tag on success and 0
    // otherwise.
    PK_TRANSF_t transf = 0;
    if (QzEngineConfig::IsCorvidModeler()) {
        return PK_TRANSF_create(&matrix, &transf) == PK_ERROR_no_errors ? transf : 0;
    }
    int code = PK_ERROR_no_errors;
    CRETFM(&matrix.matrix[0][0], &transf, &code);
    return code == PK_ERROR_no_errors ? transf : 0;
}

}  // namespace

// Y is derived as Z cross X, which makes the frame right-handed: Z (0, 0, 1) and X (1, 0, 0) give
// Y (0, 1, 0).
zRcbFrame FrameFromPkBasis(const PK_AXIS2_sf_t& basis) {
    const zRUnitVector3<double> x(VectorOf(basis.ref_direction));
    const zRUnitVector3<double> z(VectorOf(basis.axis));
    const zRUnitVector3<double> y(z.Cross(x));
    return zRcbFrame(PointOf(basis.location), x, y, true);
}

// Lines, circles and ellipses keep their exact form. Other classes, apart from SP-curves, go
// through B-spline data, approximated unless they are B-curves already. The caller gets a new
// object, and the kernel curve is left alone.
zRPtrWrapper<zRcbCurve*> PkCurveToCurve(int curve) {
    const PK_CLASS_t cls = ClassOf(curve);
    switch (cls) {
        case PK_CLASS_null:
            return {};
        case PK_CLASS_line: {
            PK_LINE_sf_t sf{};
            if (PK_LINE_ask(curve, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            return zRPtrWrapper<zRcbCurve*>(new zRcbLine(PointOf(sf.basis_set.location),
                                                         VectorOf(sf.basis_set.axis).UnitVector()));
        }
        case PK_CLASS_circle: {
            PK_CIRCLE_sf_t sf{};
            if (PK_CIRCLE_ask(curve, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            return zRPtrWrapper<zRcbCurve*>(
                new zRcbCircle(FrameFromPkBasis(sf.basis_set), sf.radius));
        }
        case PK_CLASS_ellipse: {
            PK_ELLIPSE_sf_t sf{};
            if (PK_ELLIPSE_ask(curve, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            return zRPtrWrapper<zRcbCurve*>(
                new zRcbEllipse(FrameFromPkBasis(sf.basis_set), sf.R1, sf.R2));
        }
        // Has its own case so that it does not reach the default branch, which would approximate
        // it.
        case PK_CLASS_spcurve:
            return StraightSpcurveAsLine(curve);
        default: {
            zRBSplineData data;
            if (!PkCurveToBSplineData(curve, data)) {
                return {};
            }
            return zRcbBCurve::MakeBCurve(data);
        }
    }
}

// A B-curve is read directly; any other class is first turned into a temporary B-curve. Either way
// the result should run over the original curve's parameters, so that intervals measured on the
// kernel curve still apply to it.
bool PkCurveToBSplineData(int curve, zRBSplineData& data) {
    const PK_CLASS_t cls = ClassOf(curve);
    if (cls == PK_CLASS_null) {
        return false;
    }
    TemporaryEntity approximation;
    PK_INTERVAL_t interval{};
    // Starts true so that a curve that is a B-curve already, and so never goes through
    // ApproximateByBCurve, skips the knot mapping below.
    bool reparameterised = true;
    if (cls != PK_CLASS_bcurve &&
        !ApproximateByBCurve(curve, approximation, interval, reparameterised)) {
        return false;
    }
    // Declared after the approximation, so its arrays are freed before the temporary curve is
    // deleted.
    BCurveRecord record;
    if (PK_BCURVE_ask(cls == PK_CLASS_bcurve ? curve : approximation.Tag(), &record.sf) !=
            PK_ERROR_no_errors ||
        !DataFromRecord(record.sf, data)) {
        return false;
    }
    if (approximation.Tag() != 0 && !reparameterised) {
        // Counted from the finished data, since unwrapping a periodic curve may have added points
        // and the mapping needs the count that matches the knots.
        const int pointCount = static_cast<int>(data.vertexCoords.size()) / data.vertexDimension;
        return MapBSplineKnotsOntoInterval(data, pointCount, interval.value[0], interval.value[1]);
    }
    return true;
}

// Finds the ends of the curve's interval within the knots, then moves all knots by one linear map,
// which keeps the shape. Example: degree 3, 4 points, knots 0 and 1 with multiplicity 4, target 2
// to 6. The running count 4 exceeds 3, so s = 0; then 8 exceeds 4, so e = 1. The knots become 2
// and 6.
bool MapBSplineKnotsOntoInterval(zRBSplineData& data, int pointCount, double start, double end) {
    int running = 0;
    bool haveStart = false, haveEnd = false;
    double s = 0.0, e = 0.0;
    std::size_t startIndex = 0;
    for (std::size_t i = 0; i < data.knots.size() && i < data.knotMultiplicities.size(); ++i) {
        running += data.knotMultiplicities[i];
        // The interval starts at flat index `degree`, held by the first knot whose running count
        // exceeds the degree. Knots before it, as in an unwrapped periodic curve, lie outside the
        // interval.
        if (!haveStart && running > data.degree) {
            s = data.knots[i];
            startIndex = i;
            haveStart = true;
        }
        // The interval ends at flat index pointCount. The start knot is excluded, so a single knot
        // of high multiplicity cannot serve as both ends.
        if (haveStart && !haveEnd && i != startIndex && running > pointCount) {
            e = data.knots[i];
            haveEnd = true;
        }
    }
    // Checked before any knot is changed, so a refusal leaves the data as it was; equal ends would
    // divide by zero below.
    if (!haveStart || !haveEnd || e == s) {
        return false;
    }
    for (double& k : data.knots) {
        k = (k - s) * (end - start) / (e - s) + start;
    }
    return true;
}

// Counterpart of DataFromRecord. Inconsistent array sizes are refused here, because the kernel
// record carries bare pointers and counts and would otherwise be read past the arrays' ends.
int BSplineDataToPkCurve(const zRBSplineData& data) {
    const int dimension = data.vertexDimension;
    if (dimension <= 0 || data.vertexCoords.size() % static_cast<std::size_t>(dimension) != 0 ||
        data.knots.size() != data.knotMultiplicities.size()) {
        return 0;
    }
    const bool rational = !data.weights.empty();
    const int pointCount = static_cast<int>(data.vertexCoords.size()) / dimension;
    // No points at all is refused, and so is a weight list of any length other than one per point.
    if (pointCount == 0 || (rational && static_cast<int>(data.weights.size()) != pointCount)) {
        return 0;
    }
    // The kernel takes space points: plane points get z = 0, and weights multiply in.
    const int vertexDim = rational ? 4 : 3;
    std::vector<double> vertices;
    vertices.reserve(static_cast<std::size_t>(pointCount) * vertexDim);
    for (int i = 0; i < pointCount; ++i) {
        // The reverse of ReadControlPoints: the point (1, 2, 3) with weight 2 is stored as (2, 4,
        // 6, 2). Without weights the factor is 1 and three numbers are stored per point.
        const double w = rational ? data.weights[i] : 1.0;
        for (int d = 0; d < 3; ++d) {
            const double c = d < dimension
                                 ? data.vertexCoords[static_cast<std::size_t>(i) * dimension + d]
                                 : 0.0;
            vertices.push_back(c * w);
        }
        if (rational) {
            vertices.push_back(w);
        }
    }
    // Copied because the kernel record takes non-const pointers while `data` is const. The copies
    // have to stay alive for the second create call as well.
    std::vector<int> multiplicities = data.knotMultiplicities;
    std::vector<double> knots = data.knots;
    PK_BCURVE_sf_t sf{};
    sf.degree = data.degree;
    sf.n_vertices = pointCount;
    sf.vertex_dim = vertexDim;
    sf.is_rational = rational ? PK_LOGICAL_true : PK_LOGICAL_false;
    sf.vertex = vertices.data();
    sf.form = PK_BCURVE_form_unset_c;
    sf.n_knots = static_cast<int>(knots.size());
    sf.knot_mult = multiplicities.data();
    sf.knot = knots.data();
    sf.knot_type = PK_knot_unset_c;
    sf.is_closed = data.closed ? PK_LOGICAL_true : PK_LOGICAL_false;
    // A closed curve is offered as periodic first, even when the data does not call it periodic;
    // the retry below handles the case where the kernel does not accept that.
    sf.is_periodic = data.periodic || data.closed ? PK_LOGICAL_true : PK_LOGICAL_false;
    sf.self_intersecting = PK_self_intersect_unset_c;
    PK_BCURVE_t bcurve = 0;
    PK_ERROR_code_t error = PK_BCURVE_create(&sf, &bcurve);
    // Only this error, and only for closed data, gets a second try. The curve is then made as
    // closed but not periodic. Data that is periodic without being closed fails at once, as does
    // any other error.
    if (error == PK_ERROR_cant_be_periodic && data.closed) {
        sf.is_periodic = PK_LOGICAL_false;
        bcurve = 0;
        error = PK_BCURVE_create(&sf, &bcurve);
    }
    return error == PK_ERROR_no_errors ? bcurve : 0;
}

// The caller owns the new kernel curve and has to delete it, as the TemporaryEntity guards in this
// file do. A null pointer, a refusal by the kernel and a curve type outside the four cases all
// give 0.
int CurveToPkCurve(const zRcbCurve* curve) {
    if (curve == nullptr) {
        return 0;
    }
    switch (curve->GetType()) {
        case zRcbCurveLine: {
            const auto& line = static_cast<const zRcbLine&>(*curve);
            return Created(PK_LINE_create, PK_LINE_sf_t{PK_AXIS1_sf_t{PkVector(line.Origin()),
                                                                      PkVector(line.Direction())}});
        }
        case zRcbCurveCircle: {
            const auto& circle = static_cast<const zRcbCircle&>(*curve);
            return Created(PK_CIRCLE_create,
                           PK_CIRCLE_sf_t{PkBasis(circle.Frame()), circle.Radius()});
        }
        case zRcbCurveEllipse: {
            const auto& ellipse = static_cast<const zRcbEllipse&>(*curve);
            return Created(PK_ELLIPSE_create,
                           PK_ELLIPSE_sf_t{PkBasis(ellipse.Frame()), ellipse.FirstRadius(),
                                           ellipse.SecondRadius()});
        }
        // B-curves pass through zRBSplineData, so the size checks and the periodic retry of
        // BSplineDataToPkCurve apply to them.
        case zRcbCurveBCurve: {
            zRBSplineData data;
            return static_cast<const zRcbBCurve&>(*curve).GetBSplineData(data)
                       ? BSplineDataToPkCurve(data)
                       : 0;
        }
        default:
            return 0;
    }
}

// The edge's interval is in the kernel curve's parameters and is put on the converted curve
// unchanged. That is why PkCurveToBSplineData takes care to keep those parameters.
zRPtrWrapper<zRcbTrimmedCurve*> EdgeToTrimmedCurve(cvEdge edge) {
    PK_CURVE_t curve = 0;
    PK_INTERVAL_t interval{};
    // Success with curve 0 means the edge has no curve to trim, and it is treated like a failed
    // call.
    if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, nullptr, &interval, nullptr) !=
            PK_ERROR_no_errors ||
        curve == 0) {
        return {};
    }
    zRPtrWrapper<zRcbCurve*> converted = PkCurveToCurve(curve);
    if (!converted) {
        return {};
    }
    const zRcbInterval range(interval.value[0], interval.value[1], zRcbGeoAccuracy::LengthAccuracy);
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(std::move(converted), range));
}

// Joins the converted surface, the face's parameter box and its direction. An unsupported surface
// makes the result empty, while a missing box does not.
zRPtrWrapper<zRcbBoundedSurface*> FaceToBoundedSurface(cvFace face) {
    PK_SURF_t surface = 0;
    PK_LOGICAL_t orientation = PK_LOGICAL_true;
    if (PK_FACE_ask_oriented_surf(face, &surface, &orientation) != PK_ERROR_no_errors ||
        surface == 0) {
        return {};
    }
    PK_UVBOX_t box{};
    // A box the kernel cannot find is not fatal: the face still converts, with all four bounds at
    // zero. Resetting the box discards anything the failed call may have written.
    if (PK_FACE_find_uvbox(face, &box) != PK_ERROR_no_errors) {
        box = PK_UVBOX_t{};
    }
    zRPtrWrapper<zRcbSurface*> converted = PkSurfaceToSurface(surface);
    if (!converted) {
        return {};
    }
    // The kernel lists both low ends, then both high ends, while this box takes u low, u high, v
    // low, v high. {0, 0, 2, 5} is therefore passed as 0, 2, 0, 5.
    const zRcbBoxUV uv(box.param[0], box.param[2], box.param[1], box.param[3]);
    zRPtrWrapper<zRcbBoundedSurface*> bounded(new zRcbBoundedSurface(std::move(converted), uv));
    // The kernel's flag is true when face and surface normals agree, so it is inverted for
    // SetReversed.
    bounded->SetReversed(orientation == PK_LOGICAL_false);
    return bounded;
}

// Unlike curves, surfaces have no approximating fallback: a class without a case here, B-surfaces
// included, gives an empty wrapper. A zero or unreadable tag arrives as PK_CLASS_null and ends the
// same way.
zRPtrWrapper<zRcbSurface*> PkSurfaceToSurface(int surface) {
    switch (ClassOf(surface)) {
        case PK_CLASS_plane: {
            PK_PLANE_sf_t sf{};
            if (PK_PLANE_ask(surface, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            const zRcbFrame frame = FrameFromPkBasis(sf.basis_set);
            // The plane is built from its origin and two in-plane directions, so its normal
            // follows from X and Y; FrameFromPkBasis derives Y so that this normal is the kernel
            // axis.
            return zRPtrWrapper<zRcbSurface*>(
                new zRcbPlane(frame.Origin(), frame.DirX(), frame.DirY()));
        }
        case PK_CLASS_cyl: {
            PK_CYL_sf_t sf{};
            if (PK_CYL_ask(surface, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            return zRPtrWrapper<zRcbSurface*>(
                new zRcbCylinder(FrameFromPkBasis(sf.basis_set), sf.radius));
        }
        case PK_CLASS_cone:
            return ConeToSurface(surface);
        case PK_CLASS_sphere: {
            PK_SPHERE_sf_t sf{};
            if (PK_SPHERE_ask(surface, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            return zRPtrWrapper<zRcbSurface*>(
                new zRcbSphere(FrameFromPkBasis(sf.basis_set), sf.radius));
        }
        case PK_CLASS_torus: {
            PK_TORUS_sf_t sf{};
            if (PK_TORUS_ask(surface, &sf) != PK_ERROR_no_errors) {
                return {};
            }
            return zRPtrWrapper<zRcbSurface*>(
                new zRcbTorus(FrameFromPkBasis(sf.basis_set), sf.major_radius, sf.minor_radius));
        }
        case PK_CLASS_offset:
            return OffsetToSurface(surface);
        case PK_CLASS_swept:
            return SweptToSurface(surface);
        case PK_CLASS_spun:
            return SpunToSurface(surface);
        default:
            return {};
    }
}

// The counterpart of PkSurfaceToSurface for the same eight kinds. The new tag belongs to the
// caller, and 0 stands for a null pointer, an unsupported type or a kernel refusal. Extrusions,
// revolutions and offsets first build a temporary basis and delete it afterwards.
int SurfaceToPkSurface(const zRcbSurface* surface) {
    if (surface == nullptr) {
        return 0;
    }
    switch (surface->GetType()) {
        case zRcbSurfacePlane:
            return Created(PK_PLANE_create,
                           PK_PLANE_sf_t{PkBasis(static_cast<const zRcbPlane*>(surface)->Frame())});
        case zRcbSurfaceCylinder: {
            const auto* cylinder = static_cast<const zRcbCylinder*>(surface);
            return Created(PK_CYL_create,
                           PK_CYL_sf_t{PkBasis(cylinder->Frame()), cylinder->Radius()});
        }
        case zRcbSurfaceSphere: {
            const auto* sphere = static_cast<const zRcbSphere*>(surface);
            return Created(PK_SPHERE_create,
                           PK_SPHERE_sf_t{PkBasis(sphere->Frame()), sphere->Radius()});
        }
        case zRcbSurfaceCone:
            return ConeToPkSurface(*static_cast<const zRcbCone*>(surface));
        case zRcbSurfaceTorus: {
            const auto* torus = static_cast<const zRcbTorus*>(surface);
            return Created(
                PK_TORUS_create,
                PK_TORUS_sf_t{PkBasis(torus->Frame()), torus->MajorRadius(), torus->MinorRadius()});
        }
        case zRcbSurfaceExtrusion:
            return ExtrusionToPkSurface(*static_cast<const zRcbExtrusionSurface*>(surface));
        case zRcbSurfaceRevolution:
            return RevolutionToPkSurface(*static_cast<const zRcbRevolutionSurface*>(surface));
        case zRcbSurfaceOffset:
            return OffsetToPkSurface(*static_cast<const zRcbOffsetSurface*>(surface));
        default:
            return 0;
    }
}

// On failure the output is 0, unless the pointer itself is null. On success the caller owns the
// transform and has to delete it.
bool XformToPkTransform(const zRXform& xform, int* transf) {
    if (transf == nullptr) {
        return false;
    }
    *transf = 0;
    const double scale = xform.GetScale();
    // Written as a negated >= so that a NaN scale is rejected too. Negative scales pass, since
    // only the magnitude is tested.
    if (!(std::abs(scale) >= kScaleFloor)) {
        return false;
    }
    const zRMatrix3& rotation = xform.GetRotation();
    // The kernel divides the transformed point by the bottom right entry, so the translation is
    // stored already divided by the scale. With no rotation, scale 2 and translation (4, 0, 0),
    // the last column holds 2 and the corner 0.5; the point (1, 0, 0) gives (1 + 2) / 0.5 = 6,
    // which is 2 * 1 + 4.
    const zRVector3<double> translation = xform.GetTranslation() / scale;
    PK_TRANSF_sf_t matrix{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            matrix.matrix[i][j] = rotation(i, j);
        }
        matrix.matrix[i][3] = translation[i];
    }
    matrix.matrix[3][3] = 1.0 / scale;
    *transf = CreateKernelTransform(matrix);
    return *transf != 0;
}

// Undoes XformToPkTransform: a corner of 0.5 gives scale 2, and a stored translation of 2 becomes
// 4 again. `xform` is assigned only at the end, so a failure leaves the caller's value alone.
bool PkTransformToXform(int transf, zRXform& xform) {
    PK_TRANSF_sf_t matrix{};
    if (transf == 0 || PK_TRANSF_ask(transf, &matrix) != PK_ERROR_no_errors) {
        return false;
    }
    const auto& m = matrix.matrix;
    // The finite test is needed separately, because a NaN would pass the comparison with the
    // floor; a corner near zero would make the reciprocal explode.
    if (!std::isfinite(m[3][3]) || std::abs(m[3][3]) < kScaleFloor) {
        return false;
    }
    // The matrix is read by columns, and each one is held as a unit vector, so the scale comes
    // from the corner entry alone.
    const zRMatrix3 rotation(zRUnitVector3<double>(m[0][0], m[1][0], m[2][0]),
                             zRUnitVector3<double>(m[0][1], m[1][1], m[2][1]),
                             zRUnitVector3<double>(m[0][2], m[1][2], m[2][2]), true);
    const double scale = 1.0 / m[3][3];
    const zRVector3<double> translation = zRVector3<double>(m[0][3], m[1][3], m[2][3]) * scale;
    xform = zRXform(rotation, translation, scale);
    return true;
}

// Returns the same object under its own type, with ownership unchanged. A null curve or one of
// another kind gives null, so the result has to be tested before use.
zRcbLine* AsCbLine(zRcbCurve* curve) {
    return curve != nullptr && curve->IsKindOf(zRcbCurveLine) ? dynamic_cast<zRcbLine*>(curve)
                                                              : nullptr;
}

// As AsCbLine: the kind test comes first, and the dynamic_cast still gives null if the object's
// real type does not match its kind.
zRcbCircle* AsCbCircle(zRcbCurve* curve) {
    return curve != nullptr && curve->IsKindOf(zRcbCurveCircle) ? dynamic_cast<zRcbCircle*>(curve)
                                                                : nullptr;
}

// Follows the same pattern. Whether a circle is accepted here depends on what IsKindOf answers for
// it and then on the cast.
zRcbEllipse* AsCbEllipse(zRcbCurve* curve) {
    return curve != nullptr && curve->IsKindOf(zRcbCurveEllipse) ? dynamic_cast<zRcbEllipse*>(curve)
                                                                 : nullptr;
}
