// Planes. FromThreePoints, ProjectPoint and Intersect report degenerate input by their result.
#include "zRCommonBase/zRcbPlane.h"

#include "zRCommonBase/zRXform.h"

#include <cmath>

bool zRcbPlane::FromThreePoints(const zRPoint3<double>& a, const zRPoint3<double>& b,
                                const zRPoint3<double>& c, zRcbPlane& out) {
    const zRVector3<double> ab = b - a, ac = c - a;
    const zRVector3<double> normal = ab.Cross(ac);
    // The normal's length is twice the triangle's area; compare the height over ab with the
    // length accuracy so that the test does not depend on the scale of the points.
    const double base = ab.Length();
    if (!zRcbGeoAccuracy::LengthIsPositive(base) ||
        !zRcbGeoAccuracy::LengthIsPositive(normal.Length() / base))
        return false;
    out = zRcbPlane(zRcbFrame(a, ab, normal.Cross(ab), true));
    return true;
}

int zRcbPlane::ProjectPoint(const zRPoint3<double>& p, zRPoint2<double>& uv) const {
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z()))
        return 1;
    const zRVector3<double> d = p - Origin();
    uv = zRPoint2<double>(d.Dot(DirX()), d.Dot(DirY()));
    return 0;
}

zRPoint3<double> zRcbPlane::ClosestPoint(const zRPoint3<double>& p) const {
    return p - Direction() * SignedDistance(p);
}

bool zRcbPlane::Contains(const zRPoint3<double>& p, double tolerance) const {
    return std::abs(SignedDistance(p)) <= tolerance;
}

bool zRcbPlane::Intersect(const zRcbPlane& other, zRcbAxis& line) const {
    const zRVector3<double>& n1 = Direction();
    const zRVector3<double>& n2 = other.Direction();
    const zRVector3<double> d = n1.Cross(n2);
    const double q = d.SquaredLength();  // sin^2 of the angle between the planes
    if (!(q > zRcbGeoAccuracy::AngleAccuracy * zRcbGeoAccuracy::AngleAccuracy))
        return false;
    const double h1 = n1.Dot(Origin().AsVector());
    const double h2 = n2.Dot(other.Origin().AsVector());
    // The point with p . n1 = h1 and p . n2 = h2 in the plane spanned by the normals.
    const zRPoint3<double> onBoth = zRPoint3<double>() + (n2.Cross(d) * h1 + d.Cross(n1) * h2) / q;
    const zRUnitVector3<double> direction(d);
    line = zRcbAxis(onBoth + direction * (Origin() - onBoth).Dot(direction), direction);
    return true;
}
