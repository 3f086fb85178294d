// zRcbLine and zRcbLineSegment: closed-form evaluation, projection and intersection. A zero
// direction makes projection and intersection fail (results 2 and false).
#include "zRCommonBase/zRcbLine.h"

#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include <algorithm>
#include <cmath>

// Handles straight lines given by an origin and a unit direction, so a parameter is a signed
// distance from the origin. Projection, length, distance and both intersections rely on that unit
// length and check for a zero direction first. A segment is such a line trimmed from 0 to the
// distance between its end points.
void zRcbLine::Transform(const zRXform& xform) {
    origin_ = xform * origin_;
    // Normalizing again keeps parameters equal to distances: after scaling by 2, the point
    // formerly at t = 3 is found at t = 6.
    direction_ = zRUnitVector3<double>(xform * static_cast<const zRVector3<double>&>(direction_));
}

bool zRcbLine::CoincidentForms(const zRcbGeometry& other, double tolerance) const {
    const auto* line = dynamic_cast<const zRcbLine*>(&other);
    // The cross product accepts opposite directions, and the origins may differ as long as the
    // other one lies on this line.
    return line && direction_.Cross(line->direction_).Length() <= tolerance &&
           DistanceTo(line->origin_) <= tolerance;
}

void zRcbLine::EvaluateDerivatives(double t, int order,
                                   std::vector<zRVector3<double>>& derivatives) const {
    // Derivatives above the first are zero and simply keep their initial value.
    derivatives.assign(std::max(order, 0) + 1, zRVector3<double>());
    derivatives[0] = (origin_ + direction_ * t).AsVector();
    if (order >= 1)
        derivatives[1] = direction_;
}

int zRcbLine::ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range, double& t) const {
    if (direction_.IsZero())
        return zRcbDegenerate;
    const double foot = (p - origin_).Dot(direction_);
    if (!std::isfinite(foot))
        return zRcbInvalidInput;
    // A foot outside the range moves to the nearer end: 12 becomes 10 for the range 0 to 10, also
    // when it is given as 10 to 0.
    t = std::clamp(foot, std::min(range.Start(), range.End()),
                   std::max(range.Start(), range.End()));
    return zRcbNoError;
}

zRcbError zRcbLine::GetLength(const zRcbInterval& interval, double& length) const {
    if (direction_.IsZero())
        length = 0.0;
    else
        length = std::abs(interval.Length());
    return std::isfinite(length) ? zRcbNoError : zRcbInvalidInput;
}

bool zRcbLine::IntersectLine(const zRcbLine& other, double& t, double tolerance) const {
    if (direction_.IsZero() || other.direction_.IsZero())
        return false;
    const double b = direction_.Dot(other.direction_);
    // For unit directions this is the squared sine of the angle between the lines, so it vanishes
    // when they are parallel.
    const double denominator = 1.0 - b * b;
    if (denominator <= 1e-20)
        return false;
    const zRVector3<double> w = origin_ - other.origin_;
    const double d = direction_.Dot(w), e = other.direction_.Dot(w);
    // These are the parameters of the mutually nearest points. For the X axis and a line along Y
    // through (3, -2, 0), b = 0, d = -3 and e = 2, so t1 = 3 and t2 = 2, and both give (3, 0, 0).
    const double t1 = (b * e - d) / denominator;
    const double t2 = (e - b * d) / denominator;
    // Skew lines have nearest points too, so the gap between them decides. The output is written
    // only on success.
    if ((origin_ + direction_ * t1).DistanceTo(other.origin_ + other.direction_ * t2) > tolerance)
        return false;
    t = t1;
    return true;
}

bool zRcbLine::IntersectPlane(const zRcbPlane& plane, double& t) const {
    const double along = direction_.Dot(plane.Direction());
    if (direction_.IsZero() || std::abs(along) <= 1e-12)
        return false;
    // The distance to the plane along its normal, divided by how much of it one unit along the
    // line covers.
    t = (plane.Origin() - origin_).Dot(plane.Direction()) / along;
    return std::isfinite(t);
}

double zRcbLine::DistanceTo(const zRPoint3<double>& p) const {
    if (direction_.IsZero())
        return p.DistanceTo(origin_);
    return (p - origin_).Cross(direction_).Length();
}

zRcbLineSegment::zRcbLineSegment(const zRPoint3<double>& start, const zRPoint3<double>& end)
    : zRcbTrimmedCurve(zRcbLine(start, end - start), zRcbInterval(0.0, start.DistanceTo(end))) {}

zRcbLine zRcbLineSegment::Line() const {
    // The cast holds because the constructor puts a zRcbLine into the trimmed curve.
    return *static_cast<const zRcbLine*>(Curve());
}
