// The 2D geometry base with its key points and automatic constraints, points, lines, the 2D
// vector helpers and the making of sketch curves from 3D curves. Refusals answer false or
// null; nothing throws.
#include "sketch/QzGeom2d.h"

#include "entity/QzEntityLinks.h"
#include "entity/QzKindTexts.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzKeyPoints.h"
#include "sketch/QzSketchBase.h"

#include <array>
#include <cmath>
#include <numbers>
#include <set>

namespace {

// The position in the table is the kind's number, and the table serves both directions of the
// conversion, so the order must follow the enumeration.
constexpr std::array<const char*, 7> kPointKindTexts{
    "Simple", "CurveOn", "CurveStart", "CurveMid", "CurveEnd", "CurveCenter", "CurveFeature"};

// The single-precision 1e-7 below which lengths and coordinate differences count as none.
constexpr double kShortLength = static_cast<double>(1e-7f);

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Gives the point in the plane's own two coordinates; its height above the plane is lost.
zRPoint2<double> Projected(const zRcbPlane& plane, const zRPoint3<double>& p) {
    zRPoint2<double> uv;
    plane.ProjectPoint(p, uv);
    return uv;
}

// A point that coincides with the centre yields the zero vector, which AngleBetween2d answers with
// angle 0.
zRVector2<double> UnitFrom(const zRPoint2<double>& centre, const zRPoint2<double>& p) {
    return UnitVector2d(p - centre);
}

// The direction of angle 0 in the sketch; the arc and axis angles below are measured from it
// counterclockwise.
const zRVector2<double> kAxisU(1.0, 0.0);

// Only the two ends are projected, so a line that slopes against the plane comes out shortened.
QzGeom2d* MakeLine(const zRcbPlane& plane, const zRcbTrimmedCurve& curve) {
    return new QzLine2d(Projected(plane, curve.StartPoint()), Projected(plane, curve.EndPoint()));
}

QzGeom2d* MakeCircleOrArc(const zRcbPlane& plane, const zRcbTrimmedCurve& curve,
                          const zRcbCircle& circle) {
    // A tilted circle would project to an ellipse, which a circle or arc cannot hold, so it is
    // refused.
    if (!IsParallelDir(circle.Frame().DirZ(), plane.Direction())) {
        return nullptr;
    }
    const zRPoint2<double> centre = Projected(plane, circle.Center());
    // Equal ends are taken as the full circle. This has to be settled before the angles, since a
    // start and an end in the same direction say nothing about the sense.
    if (curve.StartPoint() == curve.EndPoint()) {
        return new QzCircle2d(centre, circle.Radius());
    }
    const zRVector2<double> toStart = UnitFrom(centre, Projected(plane, curve.StartPoint()));
    const zRVector2<double> toEnd = UnitFrom(centre, Projected(plane, curve.EndPoint()));
    const zRVector2<double> toMiddle = UnitFrom(centre, Projected(plane, curve.MidPoint()));
    // Going counterclockwise from the start, the middle must be met before the end. With the start
    // at 0, a middle at pi/4 and an end at pi/2 pass the test; a clockwise quarter has its middle
    // at 7 pi/4 and its end at 3 pi/2, and fails it.
    const bool counterClockwise =
        AngleBetween2d(toStart, toEnd) >= AngleBetween2d(toStart, toMiddle);
    return new QzArc2d(centre, circle.Radius(), AngleBetween2d(kAxisU, toStart),
                       AngleBetween2d(kAxisU, toEnd), counterClockwise);
}

QzGeom2d* MakeEllipseOrArc(const zRcbPlane& plane, const zRcbTrimmedCurve& curve,
                           const zRcbEllipse& ellipse) {
    if (!IsParallelDir(ellipse.Frame().DirZ(), plane.Direction())) {
        return nullptr;
    }
    const zRPoint2<double> centre = Projected(plane, ellipse.Center());
    // Taken from the start point of the whole ellipse, not of the trimmed curve, because it has to
    // give the direction of the axis and not of the arc's first end.
    const zRVector2<double> major = UnitFrom(centre, Projected(plane, ellipse.StartPoint()));
    const double axisAngle = AngleBetween2d(kAxisU, major);
    if (curve.StartPoint() == curve.EndPoint()) {
        return new QzEllipse2d(centre, axisAngle, ellipse.FirstRadius(), ellipse.SecondRadius());
    }
    const double t0 = curve.Interval().Start();
    const double sweep = curve.Interval().Length();
    // A frame turned against the plane runs the other way round in sketch coordinates.
    const bool reversed = ellipse.Frame().DirZ().Dot(plane.Direction()) < 0.0;
    // The sweep keeps its size, while start and sense are mirrored: a start of pi/2 with sweep
    // pi/2 on a reversed frame becomes a clockwise arc from 3 pi/2 to pi.
    return new QzEllipticalArc2d(centre, axisAngle, ellipse.FirstRadius(), ellipse.SecondRadius(),
                                 reversed ? kTwoPi - t0 : t0, sweep, !reversed);
}

// Control values of more than two per point are Cartesian (the weights are apart), so each
// control point is projected as a 3D point; every further value becomes 0.
void ProjectControlPoints(const zRcbPlane& plane, zRBSplineData& data) {
    const int dimension = data.vertexDimension;
    // Two values per point are left as they are, since there is no third coordinate to project.
    if (dimension <= 2) {
        return;
    }
    // The bound tests a whole point at a time, so an incomplete group at the end of the list is
    // never read. The dimension itself is kept, so (x, y, z) becomes (u, v, 0) and the layout
    // still fits the rest of the data.
    for (std::size_t base = 0; base + dimension <= data.vertexCoords.size(); base += dimension) {
        const zRPoint2<double> uv =
            Projected(plane, zRPoint3<double>(data.vertexCoords[base], data.vertexCoords[base + 1],
                                              data.vertexCoords[base + 2]));
        data.vertexCoords[base] = uv.X();
        data.vertexCoords[base + 1] = uv.Y();
        for (int extra = 2; extra < dimension; ++extra) {
            data.vertexCoords[base + extra] = 0.0;
        }
    }
}

// The shape comes from the projected B-spline data, while the defining points are just the two
// projected ends. Curves that give no B-spline data answer null.
QzGeom2d* MakeSpline(const zRcbPlane& plane, const zRcbTrimmedCurve& curve,
                     const zRcbBCurve& bcurve) {
    zRBSplineData data;
    if (!bcurve.GetBSplineData(data)) {
        return nullptr;
    }
    ProjectControlPoints(plane, data);
    const zRPoint3<double> start = curve.StartPoint();
    const zRPoint3<double> end = curve.EndPoint();
    auto* spline = new QzBSpline2d({Projected(plane, start), Projected(plane, end)},
                                   bcurve.Degree(), start == end, &data);
    // The data describes the whole underlying curve, so the trim has to be carried over
    // separately.
    spline->setInterval(curve.Interval());
    return spline;
}

template <class Kind>
Kind* AsKind(QzEntity* entity) {
    // The kind is tested before the cast, so null and entities of another kind both give null.
    return entity != nullptr && entity->IsKindOf(Kind::ClassType()) ? static_cast<Kind*>(entity)
                                                                    : nullptr;
}

}  // namespace

// ---- Helpers ----

const char* QzPointKindText(std::int32_t kind) {
    // Unlike other kind tables, kind 0 has a name of its own.
    return kind == QzPoint2d_Simple ? kPointKindTexts[0] : QzKindText(kPointKindTexts, kind);
}

std::int32_t QzPointKindFromText(const char* text) {
    return QzKindOfText<std::int32_t>(kPointKindTexts, text);
}

zRVector2<double> UnitVector2d(const zRVector2<double>& v) {
    const double squared = v.SquaredLength();
    // The limit applies to the squared length, so vectors shorter than 1e-8 become zero instead of
    // being divided by almost nothing. (3, 4) becomes (0.6, 0.8).
    return squared < 1e-16 ? zRVector2<double>() : v / std::sqrt(squared);
}

// Counterclockwise angle from a to b, so the order of the arguments matters: from (1, 0) to (0,
// -1) atan2 gives -pi/2, which is answered as 3 pi/2, while the other way round it is pi/2. If
// either vector is shorter than 1e-7 the answer is 0.
double AngleBetween2d(const zRVector2<double>& a, const zRVector2<double>& b) {
    if (a.Length() < kShortLength || b.Length() < kShortLength) {
        return 0.0;
    }
    const zRVector2<double> ua = UnitVector2d(a);
    const zRVector2<double> ub = UnitVector2d(b);
    const double angle = std::atan2(ua.Cross(ub), ua.Dot(ub));
    return angle < 0.0 ? angle + kTwoPi : angle;
}

// Angle from the sketch's u axis, brought into one turn from 0. A point on the centre gives a zero
// vector and so angle 0.
double AngleOnArc2d(const zRPoint2<double>& centre, const zRPoint2<double>& p) {
    const zRVector2<double> u = UnitFrom(centre, p);
    return zRcbInterval::AngleClampMin(std::atan2(u.Y(), u.X()), 0.0, kTwoPi);
}

bool IsParallelDir(const zRVector3<double>& a, const zRVector3<double>& b) {
    auto unit = [](const zRVector3<double>& v) {
        const double length = v.Length();
        return length <= kShortLength ? zRVector3<double>() : v / length;
    };
    // The outer absolute value lets opposite directions count as parallel. A vector without length
    // gives a product of 0 and is parallel to nothing. The limit is on the cosine, so it allows a
    // tilt of about 1.4e-4 radians.
    return std::abs(std::abs(unit(a).Dot(unit(b))) - 1.0) < 1e-8;
}

// ---- QzGeom2d ----

QzGeom2d::~QzGeom2d() {
    // The geometry owns its key points, so they go with it.
    DeleteKeyPoints();
}

QzSketch2d* QzGeom2d::getOwningSketch2d() const {
    return owningSketch_.LiveOrNull();
}

// A geometry cannot pass straight from one sketch to another: it must first be set to null,
// otherwise the call is refused. Setting the same sketch again succeeds without reporting a change
// of links.
bool QzGeom2d::setOwningSketch2d(QzSketch2d* sketch) {
    const QzSketch2d* current = getOwningSketch2d();
    if (current != nullptr && sketch != nullptr && sketch != current) {
        return false;
    }
    if (sketch != current) {
        QzEntityLinks::Changed();
    }
    owningSketch_ = QzEntityRecord<QzSketch2d>(sketch);
    return true;
}

// Key points are made on first use, which is why this is not const. The reference is to the member
// itself, so its contents change when the key points are replaced or deleted.
const std::vector<QzPoint2d*>& QzGeom2d::getKeyPoints() {
    if (keyPoints_.empty()) {
        CreateKeyPoints2d();
    }
    return keyPoints_;
}

QzPoint2d* QzGeom2d::getKeyPoint(QzPoint2dType_e kind) {
    return QzKeyPoints::Find(getKeyPoints(), kind, -1);
}

void QzGeom2d::DeleteKeyPoints() {
    QzKeyPoints::DeleteAll(keyPoints_);
}

void QzGeom2d::ReplaceKeyPoints(const std::vector<QzPoint2dType_e>& kinds) {
    QzKeyPoints::Replace(keyPoints_, kinds, this);
}

// Looks only among key points that exist already; unlike getKeyPoint it does not make them.
int QzGeom2d::IndexOfChild(const QzEntity* child, std::string* text) const {
    return QzKeyPoints::IndexOf(keyPoints_, child, text);
}

bool QzGeom2d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                 QzEntity* parent) const {
    // Key points that were not made yet are not offered. A true from the offering ends the
    // enumeration and is passed on to the caller.
    if ((type == QzEntityType_Entity || type == QzEntityType_Point2d) &&
        QzKeyPoints::Offer(keyPoints_, callback)) {
        return true;
    }
    if (type != QzEntityType_Constraint2d) {
        return false;
    }
    const QzSketch2d* sketch = getOwningSketch2d();
    // Constraints are kept by the sketch and not by the geometry, so the request is handed on with
    // the same callback and parent; without a sketch there is nothing to offer.
    return sketch != nullptr &&
           sketch->EnumerateChildren(QzEntityType_Constraint2d, callback, parent);
}

void QzGeom2d::SnapKeyPoints(double tolerance, std::initializer_list<QzPoint2dType_e> kinds,
                             bool addRadius) {
    QzSketch2d* sketch = getOwningSketch2d();
    if (sketch == nullptr) {
        return;
    }
    // The curve itself goes in as excluded, so that its key points are not matched against their
    // own curve.
    std::set<QzGeom2d*> excluded{this};
    for (QzPoint2dType_e kind : kinds) {
        if (QzPoint2d* point = getKeyPoint(kind)) {
            sketch->AutoCoincidentKeyPoint(point, tolerance, &excluded);
        }
    }
    if (addRadius) {
        AddAutoConstraint(sketch, QzConstraint2d_Radius, {this});
    }
}

void QzGeom2d::AddAutoConstraint(QzSketch2d* sketch, int type,
                                 const std::vector<QzGeom2d*>& geometries) {
    QzConstraint2d* constraint = nullptr;
    QzConstraint2d::TryMakeConstraint2d(sketch, static_cast<QzConstraint2dType_e>(type), geometries,
                                        nullptr, constraint, false);
    if (constraint == nullptr) {
        QzModeler::WriteLogLine("\tMakeConstraint2d: Failed with given parameters.", true, true);
    }
    sketch->addConstraint(constraint, true);
}

// Chooses by the type of the curve under the trim, which is also what makes the casts below valid.
// The result is newly allocated and not yet in a sketch, so the caller has to take charge of it.
// Missing input and other curve types give null.
QzGeom2d* QzGeom2d::MakeCurve2d(const zRcbPlane* plane, const zRcbTrimmedCurve* curve) {
    if (plane == nullptr || curve == nullptr || curve->Curve() == nullptr) {
        return nullptr;
    }
    const zRcbCurve& underlying = *curve->Curve();
    switch (underlying.GetType()) {
        case zRcbCurveLine:
            return MakeLine(*plane, *curve);
        case zRcbCurveCircle:
            return MakeCircleOrArc(*plane, *curve, static_cast<const zRcbCircle&>(underlying));
        case zRcbCurveEllipse:
            return MakeEllipseOrArc(*plane, *curve, static_cast<const zRcbEllipse&>(underlying));
        case zRcbCurveBCurve:
            return MakeSpline(*plane, *curve, static_cast<const zRcbBCurve&>(underlying));
        default:
            return nullptr;
    }
}

QzPoint2d* QzGeom2d::AsPoint2d(QzEntity* entity) {
    return AsKind<QzPoint2d>(entity);
}

QzCircle2d* QzGeom2d::AsCircle2d(QzEntity* entity) {
    return AsKind<QzCircle2d>(entity);
}

QzEllipse2d* QzGeom2d::AsEllipse2d(QzEntity* entity) {
    return AsKind<QzEllipse2d>(entity);
}

QzArc2d* QzGeom2d::AsArc2d(QzEntity* entity) {
    return AsKind<QzArc2d>(entity);
}

QzEllipticalArc2d* QzGeom2d::AsEllipticalArc2d(QzEntity* entity) {
    return AsKind<QzEllipticalArc2d>(entity);
}

// ---- QzPoint2d ----

bool QzPoint2d::setPosition(const QzPoint2d& other) {
    return setPosition(other.getPosition(false));
}

zRPoint3<double> QzPoint2d::get3dPosition(const zRcbPlane& plane) const {
    return plane.Evaluate(getPosition(false));
}

QzSketch2d* QzPoint2d::getOwningSketch2d() const {
    // A key point follows the sketch of its curve; only a free point uses a link of its own. The
    // qualified call names the base version, as a plain one would come back here.
    return IsKeyPoint() ? RefCurve()->getOwningSketch2d() : QzGeom2d::getOwningSketch2d();
}

bool QzPoint2d::setOwningSketch2d(QzSketch2d* sketch) {
    // On a key point this sets the sketch of the whole curve, with the same refusal when the curve
    // is in another sketch already.
    return IsKeyPoint() ? RefCurve()->setOwningSketch2d(sketch)
                        : QzGeom2d::setOwningSketch2d(sketch);
}

void QzPoint2d::AutoConstraintOnSketching(double tolerance) {
    if (QzSketch2d* sketch = getOwningSketch2d()) {
        // A free point has no curve to leave out, hence no excluded set.
        sketch->AutoCoincidentKeyPoint(this, tolerance, nullptr);
    }
}

// ---- QzLine2d ----

zRcbLine QzLine2d::Line_in_XOY() const {
    // Lays the line at height 0 in 3D, so that the base library's projection can be used with
    // sketch coordinates.
    const zRPoint2<double> start = start_.Value();
    const zRVector2<double> d = Direction();
    return zRcbLine(zRPoint3<double>(start.X(), start.Y(), 0.0),
                    zRVector3<double>(d.X(), d.Y(), 0.0));
}

zRPtrWrapper<zRcbTrimmedCurve*> QzLine2d::Get3DCurve(const zRcbPlane& plane) const {
    return zRPtrWrapper<zRcbTrimmedCurve*>(
        new zRcbLineSegment(plane.Evaluate(start_.Value()), plane.Evaluate(end_.Value())));
}

zRPoint2<double> QzLine2d::Evaluate(double t) const {
    // The parameter is a length from the start point, as getPosition relies on: from (1, 1) to (4,
    // 5) the end is at t = 5 and the middle, at t = 2.5, is (2.5, 3).
    return start_.Value() + Direction() * t;
}

zRVector2<double> QzLine2d::Derivatives(double, int n) const {
    // A line's direction is constant, so just the first derivative is not zero.
    return n == 1 ? Direction() : zRVector2<double>();
}

// The answer is not limited to the segment here: it may be negative before the start or exceed the
// length beyond the end.
double QzLine2d::ProjectPoint(const zRPoint2<double>& p) const {
    double t = 0.0;
    Line_in_XOY().ProjectPoint(zRPoint3<double>(p.X(), p.Y(), 0.0), t);
    return t;
}

zRPoint2<double> QzLine2d::getPosition(QzPoint2dType_e kind) const {
    const double length = start_.Value().DistanceTo(end_.Value());
    switch (kind) {
        case QzPoint2d_CurveMid:
        case QzPoint2d_CurveCenter:
            return Evaluate(length / 2);
        case QzPoint2d_CurveEnd:
            return Evaluate(length);
        default:
            return Evaluate(0.0);
    }
}

// Moving one end leaves the other in place, so length and direction both follow. The middle is
// derived from the ends and cannot be moved.
bool QzLine2d::setPosition(const QzPoint2d& keyPoint) {
    switch (keyPoint.getRefType()) {
        case QzPoint2d_CurveStart:
            setStartPoint(keyPoint.getPosition(true));
            return true;
        case QzPoint2d_CurveEnd:
            setEndPoint(keyPoint.getPosition(true));
            return true;
        default:
            return false;
    }
}

void QzLine2d::AutoConstraintOnSketching(double tolerance) {
    QzSketch2d* sketch = getOwningSketch2d();
    // SnapKeyPoints tests for a sketch by itself, but AddAutoConstraint calls through the pointer
    // it is given, so the test is needed here.
    if (sketch == nullptr) {
        return;
    }
    SnapKeyPoints(tolerance, {QzPoint2d_CurveStart, QzPoint2d_CurveEnd}, false);
    AddAutoConstraint(sketch, QzConstraint2d_Distance,
                      {getKeyPoint(QzPoint2d_CurveStart), getKeyPoint(QzPoint2d_CurveEnd)});
}

void QzLine2d::CreateKeyPoints2d() {
    // No centre key point is made, although getPosition answers that kind with the middle.
    ReplaceKeyPoints({QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd});
}
