// B-splines of a 3D sketch: the curve interpolated through the defining points or taken from
// B-spline data, its key points, its trim, its dimension plane and base-library curve, and the
// conversions of QzBSpline3dData. Without a curve the queries answer zero values; refusals answer
// false.
#include "sketch/QzCurve3d.h"

#include "sketch/QzConstraint3d.h"
#include "sketch/QzKeyPoints.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSplineShared.h"

#include "zRCommonBase/zRcbCompositeCurve.h"

using QzSplineShared::FlagScope;
using QzSplineShared::IsDefiningPointKind;
using QzSplineShared::WithLengthAccuracy;

// ---- QzBSpline3dData ----

QzBSpline3dData QzBSpline3dData::FromZrBSplineData(const zRBSplineData& data) {
    return QzRecordFromZrBSplineData<QzBSpline3dData, 3>(data);
}

zRBSplineData QzBSpline3dData::ToZrBSplineData(const QzBSpline3dData& record) {
    return QzRecordToZrBSplineData<QzBSpline3dData, 3>(record);
}

// ---- QzBSpline3d ----

QzBSpline3d::~QzBSpline3d() = default;

// The key points are n defining-point ones followed by one per control point; they stay (and
// with them the constraints that grip them) while both numbers still fit.
bool QzBSpline3d::MoveKeyPoints() {
    std::vector<QzPoint3d*>& keyPoints = KeyPointsAsMade();
    if (keyPoints.empty()) {
        return true;
    }
    // Each defining point is stored already, so a key point's hand-on to the spline finds
    // nothing to change; control points cannot be moved through their key points.
    FlagScope editing(Editing());
    return QzKeyPoints::MoveOnSpline(keyPoints, getPoints(), ControlPositions());
}

zRPoint3<double> QzBSpline3d::Evaluate(double t) const {
    return getBCurve() ? getBCurve()->Evaluate(t) : zRPoint3<double>();
}

zRVector3<double> QzBSpline3d::Derivatives(double t, int order) const {
    return getBCurve() ? getBCurve()->Derivative(t, order) : zRVector3<double>();
}

double QzBSpline3d::Curvature(double t) const {
    return getBCurve() ? getBCurve()->Curvature(t) : 0.0;
}

double QzBSpline3d::ProjectPoint(const zRPoint3<double>& p) const {
    double t = 0.0;
    if (getBCurve()) {
        getBCurve()->ProjectPoint(p, t);
    }
    return t;
}

zRPoint3<double> QzBSpline3d::getPosition(QzPoint3dType_e kind) const {
    if (!getBCurve()) {
        return {};
    }
    const zRcbInterval interval = getInterval();
    switch (kind) {
        case QzPoint2d_CurveMid:
            return Evaluate(0.5 * interval.Start() + 0.5 * interval.End());
        case QzPoint2d_CurveEnd:
            return Evaluate(interval.End());
        default:
            return Evaluate(interval.Start());
    }
}

// The curve follows its defining point, so that it still passes through its key points.
bool QzBSpline3d::setPosition(const QzPoint3d& keyPoint) {
    return MoveDefiningPoint(IsDefiningPointKind(keyPoint.getRefType()), keyPoint.Index(),
                             keyPoint.getPosition(true));
}

// A closed curve's start and end coincide, so its end is taken a quarter before the trim's end.
zRcbPlane QzBSpline3d::getDimPlane() const {
    if (hasSetDimPlane()) {
        return QzCurve3d::getDimPlane();
    }
    const zRPoint3<double> a = getPosition(QzPoint2d_CurveStart);
    const zRPoint3<double> m = getPosition(QzPoint2d_CurveMid);
    zRPoint3<double> b = getPosition(QzPoint2d_CurveEnd);
    if (a == b) {
        const zRcbInterval interval = getInterval();
        b = Evaluate(0.75 * interval.End() + 0.25 * interval.Start());
    }
    zRcbPlane plane;
    zRcbPlane::FromThreePoints(a, m, b, plane);
    return plane;
}

void QzBSpline3d::AutoConstraintOnSketching(double tolerance) {
    QzSketch3d* sketch = getOwningSketch3d();
    if (sketch == nullptr) {
        return;
    }
    SnapKeyPoints(*sketch, {QzPoint2d_CurveStart, QzPoint2d_CurveEnd}, tolerance);
    QzPoint3d* start = getKeyPoint(QzPoint2d_CurveStart);
    QzPoint3d* end = getKeyPoint(QzPoint2d_CurveEnd);
    if (start != nullptr && end != nullptr &&
        start->getPosition(false).SquaredDistanceTo(end->getPosition(false)) <
            tolerance * tolerance) {
        AddAutoConstraint(*sketch, QzConstraint3d_Coincident, {start, end});
    }
}

void QzBSpline3d::CreateKeyPoints3d() {
    const std::vector<zRPoint3<double>> points = getPoints();
    const std::vector<zRPoint3<double>> controls = ControlPositions();
    ReplaceKeyPoints(QzKeyPoints::SplineKinds(points.size(), controls.size()));
    // A key point's own position is stored here, where nothing is handed on to the spline.
    FlagScope editing(Editing());
    QzKeyPoints::PlaceOnSpline(KeyPointsAsMade(), points, controls);
    HoldKeyPoints(KeyPointsAsMade());
}

void QzBSpline3d::FitKeyPoints() {
    FlagScope editing(Editing());
    QzKeyPoints::FitOnSpline(KeyPointsAsMade(), getPoints(), ControlPositions(), this, OwnerDoc());
    HoldKeyPoints(KeyPointsAsMade());
}

void QzBSpline3d::TakeHeldKeyPoints(const QzHeldKeyPoints<QzPoint3d>& held) {
    QzKeyPoints::TakeHeld(KeyPointsAsMade(), held.points, held.ids, OwnerDoc());
}

// A trim across the seam of a closed spline runs from the trim's start round to the full end,
// then from the full start on to the trim's end.
zRPtrWrapper<zRcbTrimmedCurve*> QzBSpline3d::Get3DCurve() const {
    if (!getBCurve()) {
        return {};
    }
    const zRcbInterval trim = getInterval();
    const zRcbInterval full = getFullInterval();
    if (trim.Start() < trim.End()) {
        return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(*getBCurve(), trim));
    }
    if (!getBCurve()->IsClosed()) {
        return {};
    }
    zRcbCompositeCurve composite(zRcbGeoAccuracy::LengthAccuracySquared);
    const zRcbTrimmedCurve tail(*getBCurve(), WithLengthAccuracy(trim.Start(), full.End()));
    const zRcbTrimmedCurve head(*getBCurve(), WithLengthAccuracy(full.Start(), trim.End()));
    composite.AddCurve(&tail, nullptr, false);
    composite.AddCurve(&head, nullptr, false);
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(composite, composite.Interval()));
}
