// zRcbTrimmedCurve: a copied curve over an interval, and the planarity test of curve sets.
// Without a curve every query answers a neutral value (origin, empty box, false).
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include "BSplineMath.h"

#include <sstream>

// Pairs an owned curve with a parameter interval and answers geometric queries by handing them to
// the curve, with the interval as the limit where the query needs one. Copying clones the curve,
// so two trimmed curves never share one through it. Moving the object transforms the curve and,
// for lines, finds the interval again from the moved end points. Comparison works on points in
// space rather than on parameters, so curves with different parameters can still match. The
// planarity test stands apart: it pools sample points of many curves and fits one plane to them.
zRcbTrimmedCurve::zRcbTrimmedCurve(const zRcbCurve* curve, const zRcbInterval& interval)
    : curve_(curve ? curve->Clone() : nullptr), interval_(interval) {}

zRcbTrimmedCurve::zRcbTrimmedCurve(const zRcbCurve& curve, const zRcbInterval& interval)
    : curve_(curve.Clone()), interval_(interval) {}

// The wrapper releases its curve to this object, which then owns it; unlike in the other
// constructors nothing is cloned.
zRcbTrimmedCurve::zRcbTrimmedCurve(zRPtrWrapper<zRcbCurve*> curve, const zRcbInterval& interval)
    : curve_(curve.Release()), interval_(interval) {}

zRcbTrimmedCurve::zRcbTrimmedCurve(const zRcbTrimmedCurve& other)
    : zRcbGeometry(other),
      curve_(other.curve_ ? other.curve_->Clone() : nullptr),
      interval_(other.interval_) {}

zRcbTrimmedCurve& zRcbTrimmedCurve::operator=(const zRcbTrimmedCurve& other) {
    if (this != &other) {
        zRcbGeometry::operator=(other);
        curve_.reset(other.curve_ ? other.curve_->Clone() : nullptr);
        interval_ = other.interval_;
    }
    return *this;
}

zRcbTrimmedCurve::~zRcbTrimmedCurve() = default;

void zRcbTrimmedCurve::Transform(const zRXform& xform) {
    if (!curve_)
        return;
    // A line's parameter is a distance, so a scaling transform stretches its interval too.
    const zRPoint3<double> start = StartPoint(), end = EndPoint();
    // The end points have to be taken before this call, since StartPoint and EndPoint evaluate the
    // curve as it stands.
    curve_->Transform(xform);
    if (curve_->IsKindOf(zRcbCurveLine)) {
        double s = interval_.Start(), e = interval_.End();
        // No interval is passed, because a moved end may lie outside the old one: on a line whose
        // parameter starts at the scaling centre, [0, 5] under scale 2 becomes [0, 10]. The
        // interval changes only when both ends project, so it is never half updated.
        if (curve_->ProjectPoint(xform * start, s) == zRcbNoError &&
            curve_->ProjectPoint(xform * end, e) == zRcbNoError)
            interval_ = zRcbInterval(s, e, interval_.Tolerance());
    }
}

bool zRcbTrimmedCurve::CoincidentForms(const zRcbGeometry& other, double tolerance) const {
    const auto* trimmed = dynamic_cast<const zRcbTrimmedCurve*>(&other);
    if (!trimmed || !curve_ || !trimmed->curve_ ||
        !curve_->CoincidentForms(*trimmed->curve_, tolerance))
        return false;
    // The same stretch, in either direction.
    const bool same = StartPoint().DistanceTo(trimmed->StartPoint()) <= tolerance &&
                      EndPoint().DistanceTo(trimmed->EndPoint()) <= tolerance;
    // A curve run backwards covers the same points, so swapped ends also count.
    const bool flipped = StartPoint().DistanceTo(trimmed->EndPoint()) <= tolerance &&
                         EndPoint().DistanceTo(trimmed->StartPoint()) <= tolerance;
    if (!same && !flipped)
        return false;
    // Arcs with the same ends may still run round opposite sides.
    double t = 0.0;
    // Projection is held to the other curve's interval. For the upper and lower halves of a unit
    // circle the ends agree, but the upper mid point (0, 1) is sqrt(2) from the nearest point of
    // the lower half, so they are told apart.
    return trimmed->ProjectPoint(MidPoint(), t) == zRcbNoError &&
           trimmed->Evaluate(t).DistanceTo(MidPoint()) <= tolerance;
}

std::string zRcbTrimmedCurve::Dump() const {
    std::ostringstream text;
    text << "zRcbTrimmedCurve [" << interval_.Start() << ", " << interval_.End() << "] of "
         << (curve_ ? curve_->Dump() : std::string("no curve"));
    return text.str();
}

// The interval is kept and from now on applies to the new curve's parameter. The clone is made
// before the old curve is released, so passing this object's own curve works.
void zRcbTrimmedCurve::SetCurve(const zRcbCurve& curve) {
    curve_.reset(curve.Clone());
}

bool zRcbTrimmedCurve::IsClosed() const {
    // Closure is judged by distance in space, so a full circle counts although its two end
    // parameters differ.
    return curve_ && StartPoint().DistanceTo(EndPoint()) <= interval_.Tolerance();
}

zRPoint3<double> zRcbTrimmedCurve::Evaluate(double t) const {
    return curve_ ? curve_->Evaluate(t) : zRPoint3<double>();
}

zRUnitVector3<double> zRcbTrimmedCurve::Tangent(double t) const {
    return curve_ ? curve_->Tangent(t) : zRUnitVector3<double>();
}

int zRcbTrimmedCurve::ProjectPoint(const zRPoint3<double>& p, double& t) const {
    // Without a curve t is not written; callers must look at the error first.
    return curve_ ? curve_->ProjectPoint(p, interval_, t) : zRcbInvalidInput;
}

zRBox3<double> zRcbTrimmedCurve::GetBoundingBox() const {
    return curve_ ? curve_->GetBoundingBox(interval_) : zRBox3<double>();
}

zRcbError zRcbTrimmedCurve::GetLength(double& length) const {
    return curve_ ? curve_->GetLength(interval_, length) : zRcbInvalidInput;
}

bool zRcbTrimmedCurve::Tessellate(double distanceTolerance, double angleDegrees,
                                  std::vector<double>& parameters,
                                  std::vector<zRPoint3<double>>& points) const {
    if (!curve_) {
        // Emptied so that a caller reusing its vectors does not take old points for a result.
        parameters.clear();
        points.clear();
        return false;
    }
    return curve_->Tessellate(interval_, distanceTolerance, angleDegrees, 1, parameters, points);
}

// The samples of all curves go into one pool, so the curves must share a plane, not merely be flat
// one by one: two circles in parallel planes a unit apart fail.
bool zRcbTrimmedCurve::IsPlanarSet(const std::vector<const zRcbTrimmedCurve*>& curves,
                                   zRcbPlane& plane) {
    std::vector<zRPoint3<double>> samples;
    for (const zRcbTrimmedCurve* curve : curves) {
        // Missing curves put no condition on the plane and are skipped, whereas a curve that
        // cannot be sampled fails the whole set.
        if (!curve || !curve->Curve())
            continue;
        std::vector<double> parameters;
        std::vector<zRPoint3<double>> points;
        if (!curve->Curve()->Tessellate(curve->Interval(), 1e-4, 15.0, 8, parameters, points))
            return false;
        samples.insert(samples.end(), points.begin(), points.end());
    }
    zRPoint3<double> origin;
    zRVector3<double> normal;
    if (!zRcbBSplineMath::PlaneOfPoints(samples, zRcbGeoAccuracy::FitTolerance, origin, normal))
        return false;
    // The caller's plane is written only here, so it is unchanged whenever the answer is false.
    plane = zRcbPlane(origin, normal);
    return true;
}
