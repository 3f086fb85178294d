// zRcbCircle and zRcbArc: closed-form evaluation, projection and length. Nothing fails; a point
// on the axis projects to parameter 0.
#include "zRCommonBase/zRcbCircle.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include <algorithm>
#include <cmath>

void zRcbCircle::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    // A mirroring transform can have a negative scale, and abs keeps the radius positive: radius 2
    // under scale -3 becomes 6.
    radius_ *= std::abs(xform.GetScale());
}

// Centres, radii and axis lines must agree. The cross product vanishes for opposed axes too, so
// circles running in opposite senses still coincide, and so do circles whose parameter 0 lies
// elsewhere.
bool zRcbCircle::CoincidentForms(const zRcbGeometry& other, double tolerance) const {
    const auto* circle = dynamic_cast<const zRcbCircle*>(&other);
    return circle && Center().DistanceTo(circle->Center()) <= tolerance &&
           std::abs(radius_ - circle->radius_) <= tolerance &&
           frame_.DirZ().Cross(circle->frame_.DirZ()).Length() <= tolerance;
}

zRcbInterval zRcbCircle::Interval() const {
    return {0.0, zRMathEx::TwoPi};
}

bool zRcbCircle::IsPeriodic(double* period) const {
    if (period)
        *period = zRMathEx::TwoPi;
    return true;
}

void zRcbCircle::EvaluateDerivatives(double t, int order,
                                     std::vector<zRVector3<double>>& derivatives) const {
    derivatives.assign(std::max(order, 0) + 1, zRVector3<double>());
    // The k-th derivative of (cos t, sin t) is (cos, sin) a quarter turn on per order.
    for (int k = 0; k <= order; ++k) {
        // With k = 1 and t = 0 the angle is a quarter turn, which gives (0, radius) in the frame:
        // the derivative of (radius cos t, radius sin t) at 0.
        const double a = t + k * zRMathEx::Pi / 2;
        derivatives[k] =
            frame_.DirX() * (radius_ * std::cos(a)) + frame_.DirY() * (radius_ * std::sin(a));
    }
    // The centre is a constant, so it belongs to the position alone and drops out of the higher
    // derivatives.
    derivatives[0] += Center().AsVector();
}

int zRcbCircle::ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range,
                             double& t) const {
    const zRPoint3<double> local = frame_.LocalCoordinates(p);
    // The height above the circle's plane does not affect the angle, so only X and Y are checked.
    if (!std::isfinite(local.X()) || !std::isfinite(local.Y()))
        return zRcbInvalidInput;
    const double angle =
        (local.X() == 0.0 && local.Y() == 0.0) ? 0.0 : std::atan2(local.Y(), local.X());
    const double low = std::min(range.Start(), range.End()),
                 high = std::max(range.Start(), range.End());
    // atan2 answers within half a turn of 0, while the range may lie whole turns away. The angle
    // is therefore restated from low with a period of one turn before it is compared with high.
    const double candidate = zRcbInterval::AngleClampMin(angle, low, zRMathEx::TwoPi);
    if (candidate <= high + range.Tolerance()) {
        // A candidate past high by no more than the tolerance counts as inside but is pulled back,
        // so t does not leave the range.
        t = std::min(candidate, high);
        return zRcbNoError;
    }
    // The angle falls in the gap of the arc, so the nearer end is the answer; a tie goes to low.
    t = p.DistanceTo(Evaluate(low)) <= p.DistanceTo(Evaluate(high)) ? low : high;
    return zRcbNoError;
}

zRcbError zRcbCircle::GetLength(const zRcbInterval& interval, double& length) const {
    // Length is radius times angle: radius 2 over a quarter turn gives pi. An unbounded interval
    // makes the product infinite, which the next line reports as invalid input.
    length = std::abs(radius_ * interval.Length());
    return std::isfinite(length) ? zRcbNoError : zRcbInvalidInput;
}

bool zRcbCircle::GetPlane(zRcbPlane& plane) const {
    plane = zRcbPlane(frame_);
    return true;
}

zRcbArc::zRcbArc(const zRcbCircle& circle, const zRcbInterval& interval)
    : zRcbTrimmedCurve(circle, interval) {}

zRcbArc::zRcbArc(const zRcbCircle& circle, double start, double end, double tolerance)
    : zRcbTrimmedCurve(circle, zRcbInterval(start, end, tolerance)) {}

namespace {

// The direction from the centre to the start is handed to the frame as its reference, so angles
// count from the start point. SweptAngle and the arc's interval, which begins at 0, both rely on
// that.
zRcbCircle CircleThrough(const zRPoint3<double>& centre, const zRPoint3<double>& start,
                         const zRVector3<double>& normal) {
    return zRcbCircle(zRcbFrame(zRcbAxis(centre, normal), start - centre, true),
                      centre.DistanceTo(start));
}

double SweptAngle(const zRcbCircle& circle, const zRPoint3<double>& end) {
    const zRPoint3<double> local = circle.Frame().LocalCoordinates(end);
    double angle = std::atan2(local.Y(), local.X());
    // atan2 gives negative angles for the second half of the turn. Adding a turn keeps the arc
    // running one way round the normal: an end at -pi/2 is reached after 3 pi/2.
    if (angle < 0.0)
        angle += zRMathEx::TwoPi;
    // An end on the start, or on the centre, means a full turn.
    if (angle * circle.Radius() <= zRcbGeoAccuracy::LengthAccuracy ||
        (local.X() == 0.0 && local.Y() == 0.0))
        angle = zRMathEx::TwoPi;
    return angle;
}

}  // namespace

// The radius comes from the start point alone. The end contributes only its angle, so an end off
// the circle is replaced by the circle's point in that direction.
zRcbArc::zRcbArc(const zRPoint3<double>& centre, const zRPoint3<double>& start,
                 const zRPoint3<double>& end, const zRVector3<double>& normal)
    : zRcbTrimmedCurve(CircleThrough(centre, start, normal),
                       zRcbInterval(0.0, SweptAngle(CircleThrough(centre, start, normal), end))) {}

// The cast is unchecked and relies on the base holding a zRcbCircle, which is what the
// constructors here give it.
const zRcbCircle& zRcbArc::Circle() const {
    return *static_cast<const zRcbCircle*>(Curve());
}
