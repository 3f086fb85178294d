// The 3D curve base with its key points, dimension plane and automatic constraints, points,
// lines, and the making of sketch curves from base-library curves. Refusals answer false or
// null; nothing throws.
#include "sketch/QzCurve3d.h"

#include "assembly/AnyPerpendicular.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzKeyPoints.h"
#include "sketch/QzSketchBase.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Equal trimmed end points are taken to mean a full turn, so the interval is dropped and the place
// of the seam is not kept. Otherwise the interval's bounds become the arc's angles as they are,
// always counter-clockwise.
QzCurve3d* MakeCircleOrArc(const zRcbTrimmedCurve& curve, const zRcbCircle& circle) {
    if (curve.StartPoint() == curve.EndPoint()) {
        return new QzCircle3d(circle.Frame(), circle.Radius());
    }
    const zRcbInterval range = curve.Interval();
    return new QzArc3d(circle.Frame(), circle.Radius(), range.Start(), range.End(), true);
}

// The sketch ellipse takes the longer radius as its major axis. When the base ellipse's first
// radius is the shorter, the sketch's parameter u and the base's t are related by
// u = pi/2 - t, so the arc runs the other way from pi/2 less its start.
QzCurve3d* MakeEllipseOrArc(const zRcbTrimmedCurve& curve, const zRcbEllipse& ellipse) {
    const double first = ellipse.FirstRadius();
    const double second = ellipse.SecondRadius();
    if (curve.StartPoint() == curve.EndPoint()) {
        return new QzEllipse3d(ellipse.Frame(), 0.0, first, second);
    }
    const zRcbInterval range = curve.Interval();
    // Equal radii count as first-is-major, so the parameter then carries over unchanged.
    const bool firstIsMajor = !(first < second);
    // With the second radius longer, a base arc from pi/6 to pi/2 starts at pi/2 - pi/6 = pi/3 and
    // sweeps pi/3 clockwise, ending at 0, which is pi/2 - pi/2. A base start of pi gives -pi/2,
    // which the clamp below turns into 3 pi/2.
    const double start = firstIsMajor ? range.Start() : std::numbers::pi / 2 - range.Start();
    return new QzEllipticalArc3d(ellipse.Frame(), 0.0, first, second,
                                 zRcbInterval::AngleClampMin(start, 0.0, kTwoPi), range.Length(),
                                 firstIsMajor);
}

QzCurve3d* MakeSpline(const zRcbTrimmedCurve& curve, const zRcbBCurve& bcurve) {
    zRBSplineData data;
    if (!bcurve.GetBSplineData(data)) {
        return nullptr;
    }
    const zRPoint3<double> start = curve.StartPoint();
    const zRPoint3<double> end = curve.EndPoint();
    // Only the two trimmed ends serve as defining points; the shape comes from the data. The
    // spline counts as closed when the trimmed ends meet, whatever the base curve does outside the
    // trim.
    auto* spline = new QzBSpline3d({start, end}, bcurve.Degree(), start == end, &data);
    // The data describe the base curve itself, so the trim has to be carried over separately.
    spline->setInterval(curve.Interval());
    return spline;
}

// Both tests must hold: the entity's type code has to match, and the cast still gives null if the
// object is not of that C++ class. A null entity is accepted and gives null.
template <class Kind>
Kind* AsKind(QzEntity* entity) {
    return entity != nullptr && entity->IsKindOf(Kind::ClassType()) ? dynamic_cast<Kind*>(entity)
                                                                    : nullptr;
}

}  // namespace

double AngleOnArc3d(const zRPoint3<double>& centre, const zRPoint3<double>& point,
                    const zRcbFrame& frame) {
    const zRUnitVector3<double> u(point - centre);
    // Only the components along X and Y enter, so a point off the frame's plane gets the angle of
    // its projection. A point straight along -Y gives atan2(-1, 0) = -pi/2, which the clamp brings
    // to 3 pi/2.
    return zRcbInterval::AngleClampMin(std::atan2(u.Dot(frame.DirY()), u.Dot(frame.DirX())), 0.0,
                                       kTwoPi);
}

// ---- QzCurve3d ----

QzCurve3d::~QzCurve3d() {
    // The list holds raw owning pointers, so they must be deleted by hand; the dimension plane
    // goes with its unique_ptr.
    DeleteKeyPoints();
}

zRcbPlane QzCurve3d::getDimPlane() const {
    return dimPlane_ ? *dimPlane_ : zRcbPlane();
}

bool QzCurve3d::setDimPlane(const zRcbPlane& plane) {
    dimPlane_ = std::make_unique<zRcbPlane>(plane);
    return true;
}

const std::vector<QzPoint3d*>& QzCurve3d::getKeyPoints() {
    // An empty list stands for "not made yet". A kind that makes no key points, such as QzPoint3d,
    // therefore comes through here on every call and still answers an empty list.
    if (keyPoints_.empty()) {
        CreateKeyPoints3d();
    }
    return keyPoints_;
}

QzPoint3d* QzCurve3d::getKeyPoint(QzPoint3dType_e kind, int index) {
    return QzKeyPoints::Find(getKeyPoints(), kind, index);
}

void QzCurve3d::DeleteKeyPoints() {
    QzKeyPoints::DeleteAll(keyPoints_);
}

// Pointers obtained earlier from getKeyPoints or getKeyPoint are invalid after this call, since
// the old points are deleted even when the kinds stay the same.
void QzCurve3d::ReplaceKeyPoints(const std::vector<QzPoint3dType_e>& kinds) {
    QzKeyPoints::Replace(keyPoints_, kinds, this);
}

int QzCurve3d::IndexOfChild(const QzEntity* child, std::string* text) const {
    return QzKeyPoints::IndexOf(keyPoints_, child, text);
}

bool QzCurve3d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                  QzEntity* parent) const {
    // A true from the base walk ends the enumeration before any key point is offered. Being const,
    // this walk never makes key points.
    if (QzGeom3d::EnumerateChildren(type, callback, parent)) {
        return true;
    }
    return (type == QzEntityType_Entity || type == QzEntityType_Point3d) &&
           QzKeyPoints::Offer(keyPoints_, callback);
}

void QzCurve3d::SnapKeyPoints(QzSketch3d& sketch, std::initializer_list<QzPoint3dType_e> kinds,
                              double tolerance) {
    // Without this curve in the set, a key point could be snapped to the very curve it lies on.
    std::set<QzGeom3d*> excluded{this};
    for (QzPoint3dType_e kind : kinds) {
        if (QzPoint3d* point = getKeyPoint(kind)) {
            sketch.AutoCoincidentKeyPoint(point, tolerance, &excluded);
        }
    }
}

void QzCurve3d::AddAutoConstraint(QzSketch3d& sketch, int type,
                                  const std::vector<QzGeom3d*>& geometries) {
    QzConstraint3d* constraint = nullptr;
    QzConstraint3d::TryMakeConstraint3d(&sketch, static_cast<QzConstraint3dType_e>(type),
                                        geometries, nullptr, constraint, false);
    if (constraint == nullptr) {
        QzModeler::WriteLogLine("\tMakeConstraint3d: Failed with given parameters.", true, true);
    }
    sketch.addConstraint(constraint, true);
}

QzCurve3d* QzCurve3d::MakeCurve3d(const zRcbTrimmedCurve* curve) {
    if (curve == nullptr || curve->Curve() == nullptr) {
        return nullptr;
    }
    const zRcbCurve& underlying = *curve->Curve();
    // The type code alone justifies the static_casts below, so each case must pair a code with its
    // own class.
    switch (underlying.GetType()) {
        case zRcbCurveLine:
            // The base line's own parametrisation is lost: the sketch line counts distance from 0
            // at the trimmed start.
            return new QzLine3d(curve->StartPoint(), curve->EndPoint());
        case zRcbCurveCircle:
            return MakeCircleOrArc(*curve, static_cast<const zRcbCircle&>(underlying));
        case zRcbCurveEllipse:
            return MakeEllipseOrArc(*curve, static_cast<const zRcbEllipse&>(underlying));
        case zRcbCurveBCurve:
            return MakeSpline(*curve, static_cast<const zRcbBCurve&>(underlying));
        default:
            return nullptr;
    }
}

QzCurve3d* QzCurve3d::AsCurve3d(QzEntity* entity) {
    return AsKind<QzCurve3d>(entity);
}

QzPoint3d* QzCurve3d::AsPoint3d(QzEntity* entity) {
    return AsKind<QzPoint3d>(entity);
}

QzCircle3d* QzCurve3d::AsCircle3d(QzEntity* entity) {
    return AsKind<QzCircle3d>(entity);
}

QzEllipse3d* QzCurve3d::AsEllipse3d(QzEntity* entity) {
    return AsKind<QzEllipse3d>(entity);
}

QzArc3d* QzCurve3d::AsArc3d(QzEntity* entity) {
    return AsKind<QzArc3d>(entity);
}

QzEllipticalArc3d* QzCurve3d::AsEllipticalArc3d(QzEntity* entity) {
    return AsKind<QzEllipticalArc3d>(entity);
}

// ---- QzPoint3d ----

bool QzPoint3d::setPosition(const QzPoint3d& other) {
    return setPosition(other.getPosition(false));
}

zRPtrWrapper<zRPoint3<double>*> QzPoint3d::Get3DPoint(bool) const {
    // True reads the stored position, where false reads the effective one. The result is a fresh
    // copy, so changing it does not move the point.
    return zRPtrWrapper<zRPoint3<double>*>(new zRPoint3<double>(getPosition(true)));
}

QzEntity* QzPoint3d::getOwner() const {
    return IsKeyPoint() ? RefCurve()->getOwner() : QzCurve3d::getOwner();
}

bool QzPoint3d::setOwner(QzEntity* owner) {
    // Setting the owner through a key point hands over the whole curve, and with it the other key
    // points.
    return IsKeyPoint() ? RefCurve()->setOwner(owner) : QzCurve3d::setOwner(owner);
}

void QzPoint3d::AutoConstraintOnSketching(double tolerance) {
    if (QzSketch3d* sketch = getOwningSketch3d()) {
        sketch->AutoCoincidentKeyPoint(this, tolerance, nullptr);
    }
}

zRcbPlane QzPoint3d::PlaneThroughPoint(const zRcbPlane& directions) const {
    return zRcbPlane(getPosition(false), directions.DirX(), directions.DirY());
}

zRcbPlane QzPoint3d::getDimPlane() const {
    return IsKeyPoint() ? PlaneThroughPoint(RefCurve()->getDimPlane()) : QzCurve3d::getDimPlane();
}

bool QzPoint3d::setDimPlane(const zRcbPlane& plane) {
    return QzCurve3d::setDimPlane(PlaneThroughPoint(plane));
}

// ---- QzLine3d ----

void QzLine3d::setStartPoint(const zRPoint3<double>& point) {
    start_.SetValue(point);
    geometryChanged_ = true;
}

void QzLine3d::setEndPoint(const zRPoint3<double>& point) {
    end_.SetValue(point);
    geometryChanged_ = true;
}

zRVector3<double> QzLine3d::Direction() const {
    const zRVector3<double> d = end_.Value() - start_.Value();
    const double squared = d.SquaredLength();
    // The limit is on the squared length, so a line shorter than 1e-8 has a zero direction and
    // Evaluate then answers the start for every parameter.
    return squared < 1e-16 ? zRVector3<double>() : d / std::sqrt(squared);
}

zRPtrWrapper<zRcbTrimmedCurve*> QzLine3d::Get3DCurve() const {
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbLineSegment(start_.Value(), end_.Value()));
}

zRVector3<double> QzLine3d::Derivatives(double, int order) const {
    // The parameter is a distance, so the first derivative is the unit direction itself; any other
    // order, 0 included, gives the zero vector.
    return order == 1 ? Direction() : zRVector3<double>();
}

double QzLine3d::ProjectPoint(const zRPoint3<double>& p) const {
    double t = 0.0;
    // The projection is onto the unbounded line, so the result is not limited to the segment: for
    // a line from (0,0,0) to (10,0,0), the point (-3,4,0) gives -3.
    Line().ProjectPoint(p, t);
    return t;
}

zRPoint3<double> QzLine3d::getPosition(QzPoint3dType_e kind) const {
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

bool QzLine3d::setPosition(const QzPoint3d& keyPoint) {
    switch (keyPoint.getRefType()) {
        case QzPoint2d_CurveStart:
            // The stored position is needed here: the effective position of a start or end key
            // point comes from this line, so reading that would write the old end back.
            setStartPoint(keyPoint.getPosition(true));
            return true;
        case QzPoint2d_CurveEnd:
            setEndPoint(keyPoint.getPosition(true));
            return true;
        default:
            return false;
    }
}

zRcbPlane QzLine3d::getDimPlane() const {
    const double length = start_.Value().DistanceTo(end_.Value());
    if (hasSetDimPlane() ||
        zRcbGeoAccuracy::LengthIsZero(length, zRcbGeoAccuracy::LengthAccuracy)) {
        // A line of no length has no direction to build a plane on, so it falls back to the base
        // class's default plane.
        return QzCurve3d::getDimPlane();
    }
    const zRVector3<double> direction = Direction();
    // The line fixes only the plane's X; its turn about the line is whatever AnyPerpendicular
    // picks.
    return zRcbPlane(getPosition(QzPoint2d_CurveMid), direction, AnyPerpendicular(direction));
}

void QzLine3d::AutoConstraintOnSketching(double tolerance) {
    QzSketch3d* sketch = getOwningSketch3d();
    if (sketch == nullptr) {
        return;
    }
    SnapKeyPoints(*sketch, {QzPoint2d_CurveStart, QzPoint2d_CurveEnd}, tolerance);
    AddAutoConstraint(*sketch, QzConstraint3d_Distance,
                      {getKeyPoint(QzPoint2d_CurveStart), getKeyPoint(QzPoint2d_CurveEnd)});
}

void QzLine3d::CreateKeyPoints3d() {
    // The order here sets the places IndexOfChild reports: with all three valid, the end is 3, or
    // "point3d#3". The middle can be looked up but cannot drive the line, as setPosition refuses
    // it.
    ReplaceKeyPoints({QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd});
}
