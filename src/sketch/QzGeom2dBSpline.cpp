// B-splines of a 2D sketch: the curve interpolated through the defining points or taken from
// B-spline data, its key points, its trim and its 3D curve, and the knot-form conversions of
// QzBSpline2dData. Without a curve the queries answer zero values; refusals answer false.
#include "sketch/QzGeom2d.h"

#include "sketch/QzSplineShared.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzKeyPoints.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbCompositeCurve.h"

#include <algorithm>

using QzSplineShared::FlagScope;
using QzSplineShared::IsDefiningPointKind;
using QzSplineShared::WithLengthAccuracy;

// ---- QzBSpline2dData ----

bool QzBSpline2dData::ToMultipleKnots(const std::vector<double>& uniqueKnots,
                                      const std::vector<int>& multiplicities,
                                      std::vector<double>& knots) {
    knots.clear();
    if (uniqueKnots.size() != multiplicities.size()) {
        return false;
    }
    for (std::size_t i = 0; i < uniqueKnots.size(); ++i) {
        knots.insert(knots.end(), std::max(multiplicities[i], 0), uniqueKnots[i]);
    }
    return true;
}

bool QzBSpline2dData::ToUniqueKnots(const std::vector<double>& knots,
                                    std::vector<double>& uniqueKnots,
                                    std::vector<int>& multiplicities) {
    uniqueKnots.clear();
    multiplicities.clear();
    if (knots.empty()) {
        return false;
    }
    for (double knot : knots) {
        if (!uniqueKnots.empty() && zRcbGeoAccuracy::EqualLengths(knot, uniqueKnots.back())) {
            ++multiplicities.back();
        } else {
            uniqueKnots.push_back(knot);
            multiplicities.push_back(1);
        }
    }
    return true;
}

QzBSpline2dData QzBSpline2dData::FromZrBSplineData(const zRBSplineData& data) {
    return QzRecordFromZrBSplineData<QzBSpline2dData, 2>(data);
}

zRBSplineData QzBSpline2dData::ToZrBSplineData(const QzBSpline2dData& record) {
    return QzRecordToZrBSplineData<QzBSpline2dData, 2>(record);
}

// ---- QzBSpline2d ----

QzBSpline2d::~QzBSpline2d() = default;

// The key points are n defining-point ones followed by one per control point; they stay (and
// with them the constraints that grip them) while both numbers still fit.
bool QzBSpline2d::MoveKeyPoints() {
    std::vector<QzPoint2d*>& keyPoints = KeyPointsAsMade();
    if (keyPoints.empty()) {
        return true;
    }
    // Each defining point is stored already, so a key point's hand-on to the spline finds
    // nothing to change; control points cannot be moved through their key points.
    FlagScope editing(Editing());
    return QzKeyPoints::MoveOnSpline(keyPoints, getPoints(), ControlPositions());
}

zRPoint2<double> QzBSpline2d::Evaluate(double t) const {
    if (!getBCurve()) {
        return {};
    }
    const zRPoint3<double> p = getBCurve()->Evaluate(t);
    return {p.X(), p.Y()};
}

zRVector2<double> QzBSpline2d::Derivatives(double t, int n) const {
    if (!getBCurve()) {
        return {};
    }
    const zRVector3<double> d = getBCurve()->Derivative(t, n);
    return {d.X(), d.Y()};
}

double QzBSpline2d::Curvature(double t) const {
    return getBCurve() ? getBCurve()->Curvature(t) : 0.0;
}

double QzBSpline2d::ProjectPoint(const zRPoint2<double>& p) const {
    double t = 0.0;
    if (getBCurve()) {
        getBCurve()->ProjectPoint(zRPoint3<double>(p.X(), p.Y(), 0.0), t);
    }
    return t;
}

zRPoint2<double> QzBSpline2d::getPosition(QzPoint2dType_e kind) const {
    if (!getBCurve()) {
        return {};
    }
    const zRcbInterval interval = getInterval();
    return Evaluate(kind == QzPoint2d_CurveEnd ? interval.End() : interval.Start());
}

// The curve follows its defining point, so that it still passes through its key points.
bool QzBSpline2d::setPosition(const QzPoint2d& keyPoint) {
    return MoveDefiningPoint(IsDefiningPointKind(keyPoint.getRefType()), keyPoint.Index(),
                             keyPoint.getPosition(true));
}

void QzBSpline2d::AutoConstraintOnSketching(double tolerance) {
    QzSketch2d* sketch = getOwningSketch2d();
    if (sketch == nullptr) {
        return;
    }
    SnapKeyPoints(tolerance, {QzPoint2d_CurveStart, QzPoint2d_CurveEnd}, false);
    QzPoint2d* start = getKeyPoint(QzPoint2d_CurveStart);
    QzPoint2d* end = getKeyPoint(QzPoint2d_CurveEnd);
    if (start != nullptr && end != nullptr &&
        start->getPosition(false).SquaredDistanceTo(end->getPosition(false)) <
            tolerance * tolerance) {
        AddAutoConstraint(sketch, QzConstraint2d_Coincident, {start, end});
    }
}

void QzBSpline2d::CreateKeyPoints2d() {
    const std::vector<zRPoint2<double>> points = getPoints();
    const std::vector<zRPoint2<double>> controls = ControlPositions();
    ReplaceKeyPoints(QzKeyPoints::SplineKinds(points.size(), controls.size()));
    // A key point's own position is stored here, where nothing is handed on to the spline.
    FlagScope editing(Editing());
    QzKeyPoints::PlaceOnSpline(KeyPointsAsMade(), points, controls);
    HoldKeyPoints(KeyPointsAsMade());
}

void QzBSpline2d::FitKeyPoints() {
    FlagScope editing(Editing());
    QzKeyPoints::FitOnSpline(KeyPointsAsMade(), getPoints(), ControlPositions(), this, OwnerDoc());
    HoldKeyPoints(KeyPointsAsMade());
}

void QzBSpline2d::TakeHeldKeyPoints(const QzHeldKeyPoints<QzPoint2d>& held) {
    QzKeyPoints::TakeHeld(KeyPointsAsMade(), held.points, held.ids, OwnerDoc());
}

zRPtrWrapper<zRcbTrimmedCurve*> QzBSpline2d::Get3DCurve(const zRcbPlane& plane) const {
    zRBSplineData data;
    if (!GetBSpline2dData(data)) {
        return {};
    }
    const int dimension = data.vertexDimension;
    std::vector<double> mapped;
    for (std::size_t base = 0; base + dimension <= data.vertexCoords.size(); base += dimension) {
        const zRPoint3<double> p = plane.Evaluate(data.vertexCoords[base],
                                                  dimension > 1 ? data.vertexCoords[base + 1] : 0);
        mapped.insert(mapped.end(), {p.X(), p.Y(), p.Z()});
    }
    data.vertexCoords = std::move(mapped);
    data.vertexDimension = 3;
    zRPtrWrapper<zRcbBCurve*> curve3d = zRcbBCurve::MakeBCurve(data);
    if (!curve3d) {
        return {};
    }
    const zRcbInterval trim = getInterval();
    const zRcbInterval full = getFullInterval();
    if (trim.End() > trim.Start()) {
        return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(*curve3d, trim));
    }
    if (!curve3d->IsClosed()) {
        return {};
    }
    // A trim across the seam of a closed spline: from the trim's start round to the full end,
    // then from the full start on to the trim's end.
    zRcbCompositeCurve composite(zRcbGeoAccuracy::LengthAccuracySquared);
    const zRcbTrimmedCurve tail(*curve3d, WithLengthAccuracy(trim.Start(), full.End()));
    const zRcbTrimmedCurve head(*curve3d, WithLengthAccuracy(full.Start(), trim.End()));
    composite.AddCurve(&tail, nullptr, false);
    composite.AddCurve(&head, nullptr, false);
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(composite, composite.Interval()));
}
