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
using QzSplineShared::IsInterpolationDegree;
using QzSplineShared::WithLengthAccuracy;

// ---- QzBSpline3dData ----

QzBSpline3dData QzBSpline3dData::FromZrBSplineData(const zRBSplineData& data) {
    return QzRecordFromZrBSplineData<QzBSpline3dData, 3>(data);
}

zRBSplineData QzBSpline3dData::ToZrBSplineData(const QzBSpline3dData& record) {
    return QzRecordToZrBSplineData<QzBSpline3dData, 3>(record);
}

// ---- QzBSpline3d ----

QzBSpline3d::QzBSpline3d(const std::vector<zRPoint3<double>>& points, int degree, bool closed,
                         const zRBSplineData* data)
    : closed_(this, closed),
      degree_(this, IsInterpolationDegree(degree) ? degree : DefaultDegree),
      points_(this, points) {
    FlagScope editing(editing_);
    if (points.size() > 2) {
        buildBCurve3d();
    }
    if (data != nullptr && SetBSpline3dData(*data)) {
        // A new spline has no trim of its own yet: it spans the curve it was given.
        const zRcbInterval range = curve_->Interval();
        fullInterval_.SetValue(WithLengthAccuracy(range.Start(), range.End()));
        interval_.SetValue(fullInterval_.Value());
    }
}

QzBSpline3d::~QzBSpline3d() = default;

zRPtrWrapper<zRcbBCurve*> QzBSpline3d::Interpolate() const {
    const std::vector<zRPoint3<double>>& points = points_.Value();
    if (points.size() < 3) {
        return {};
    }
    return zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, getDegree(), isClosed());
}

bool QzBSpline3d::buildBCurve3d() {
    zRPtrWrapper<zRcbBCurve*> built = Interpolate();
    if (!built) {
        return false;
    }
    curve_ = std::move(built);
    const zRcbInterval range = curve_->Interval();
    FlagScope editing(editing_);
    fullInterval_.SetValue(WithLengthAccuracy(range.Start(), range.End()));
    interval_.SetValue(fullInterval_.Value());
    return true;
}

void QzBSpline3d::FollowPoints() {
    if (!modifiedFromInterpolating_) {
        buildBCurve3d();
    }
}

void QzBSpline3d::RebuildAfterRestore() {
    if (modifiedFromInterpolating_) {
        return;
    }
    // The restored values held no curve when they were too few to interpolate.
    curve_ = Interpolate();
}

// Changes by the spline's own setters pass while editing_ is set; any other change of the
// points, degree or closed flag is a restore by undo or redo.
void QzBSpline3d::onChangedProperty(const QzProperty* property) {
    if (editing_) {
        return;
    }
    if (property == &points_ || property == &degree_ || property == &closed_) {
        RebuildAfterRestore();
    }
}

bool QzBSpline3d::setPoints(const std::vector<zRPoint3<double>>& points, bool rebuild) {
    {
        FlagScope editing(editing_);
        points_.SetValue(points);
    }
    if (rebuild) {
        buildBCurve3d();
    }
    if (!MoveKeyPoints()) {
        DeleteKeyPoints();
    }
    return true;
}

// The key points are n defining-point ones followed by one per control point; they stay (and
// with them the constraints that grip them) while both numbers still fit. Key points already in
// place are left alone, so that a drag records only what moved.
bool QzBSpline3d::MoveKeyPoints() {
    std::vector<QzPoint3d*>& keyPoints = KeyPointsAsMade();
    if (keyPoints.empty()) {
        return true;
    }
    // Each defining point is stored already, so a key point's hand-on to the spline finds
    // nothing to change; control points cannot be moved through their key points.
    FlagScope editing(editing_);
    return QzKeyPoints::MoveOnSpline(keyPoints, points_.Value(), ControlPoints());
}

void QzBSpline3d::setDegree(int degree) {
    if (degree == getDegree() || !IsInterpolationDegree(degree)) {
        return;
    }
    {
        FlagScope editing(editing_);
        degree_.SetValue(degree);
    }
    buildBCurve3d();
}

void QzBSpline3d::setClosed(bool closed) {
    if (closed == isClosed()) {
        return;
    }
    {
        FlagScope editing(editing_);
        closed_.SetValue(closed);
    }
    buildBCurve3d();
}

bool QzBSpline3d::setInterval(const zRcbInterval& interval) {
    return setInterval(interval.Start(), interval.End());
}

bool QzBSpline3d::setInterval(double start, double end) {
    if (!isClosed() && start > end) {
        return false;
    }
    interval_.SetValue(WithLengthAccuracy(start, end));
    return true;
}

bool QzBSpline3d::isPeriodic() const {
    return curve_ && curve_->IsPeriodic();
}

bool QzBSpline3d::isReallyClosed() const {
    return isClosed() && curve_ && getInterval() == getFullInterval();
}

bool QzBSpline3d::GetBSpline3dData(zRBSplineData& data) const {
    return curve_ && curve_->GetBSplineData(data);
}

bool QzBSpline3d::SetBSpline3dData(const zRBSplineData& data) {
    zRPtrWrapper<zRcbBCurve*> made = zRcbBCurve::MakeBCurve(data);
    if (!made) {
        return false;
    }
    curve_ = std::move(made);
    modifiedFromInterpolating_ = true;
    return true;
}

std::vector<zRPoint3<double>> QzBSpline3d::ControlPoints() const {
    return curve_ ? curve_->ControlPoints() : std::vector<zRPoint3<double>>();
}

zRPoint3<double> QzBSpline3d::Evaluate(double t) const {
    return curve_ ? curve_->Evaluate(t) : zRPoint3<double>();
}

zRVector3<double> QzBSpline3d::Derivatives(double t, int order) const {
    return curve_ ? curve_->Derivative(t, order) : zRVector3<double>();
}

double QzBSpline3d::Curvature(double t) const {
    return curve_ ? curve_->Curvature(t) : 0.0;
}

double QzBSpline3d::ProjectPoint(const zRPoint3<double>& p) const {
    double t = 0.0;
    if (curve_) {
        curve_->ProjectPoint(p, t);
    }
    return t;
}

zRPoint3<double> QzBSpline3d::getPosition(QzPoint3dType_e kind) const {
    if (!curve_) {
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

bool QzBSpline3d::setPosition(const QzPoint3d& keyPoint) {
    const int index = keyPoint.Index();
    std::vector<zRPoint3<double>> points = points_.Value();
    if (!IsDefiningPointKind(keyPoint.getRefType()) || index < 0 ||
        index >= static_cast<int>(points.size())) {
        return false;
    }
    if (editing_) {
        return true;
    }
    points[index] = keyPoint.getPosition(true);
    {
        FlagScope editing(editing_);
        points_.SetValue(points);
    }
    // The curve follows its defining point, so that it still passes through its key points,
    // and the control-point key points follow the curve. Their number stays with the points'
    // (the key point being moved is one of them, so none may be dropped here).
    FollowPoints();
    MoveKeyPoints();
    return true;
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
    const std::vector<zRPoint3<double>>& points = points_.Value();
    const std::vector<zRPoint3<double>> controls = ControlPoints();
    ReplaceKeyPoints(QzKeyPoints::SplineKinds(points.size(), controls.size()));
    // A key point's own position is stored here, where nothing is handed on to the spline.
    FlagScope editing(editing_);
    QzKeyPoints::PlaceOnSpline(KeyPointsAsMade(), points, controls);
}

// A trim across the seam of a closed spline runs from the trim's start round to the full end,
// then from the full start on to the trim's end.
zRPtrWrapper<zRcbTrimmedCurve*> QzBSpline3d::Get3DCurve() const {
    if (!curve_) {
        return {};
    }
    const zRcbInterval trim = getInterval();
    const zRcbInterval full = getFullInterval();
    if (trim.Start() < trim.End()) {
        return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(*curve_, trim));
    }
    if (!curve_->IsClosed()) {
        return {};
    }
    zRcbCompositeCurve composite(zRcbGeoAccuracy::LengthAccuracySquared);
    const zRcbTrimmedCurve tail(*curve_, WithLengthAccuracy(trim.Start(), full.End()));
    const zRcbTrimmedCurve head(*curve_, WithLengthAccuracy(full.Start(), trim.End()));
    composite.AddCurve(&tail, nullptr, false);
    composite.AddCurve(&head, nullptr, false);
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(composite, composite.Interval()));
}
