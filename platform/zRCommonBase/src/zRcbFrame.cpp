// Frames and axes. Nothing fails: degenerate directions are completed by the header's rules.
#include "zRCommonBase/zRcbFrame.h"

#include "zRCommonBase/zRXform.h"

#include <cmath>

namespace {

// Builds and moves coordinate frames and axes. The frame constructors lead to Complete, which sets
// the three directions and replaces missing ones by defaults; DefaultDirX supplies an X when only
// a normal is known. Transform maps the origin and two directions and runs Complete again, so
// scale and shear do not stay in the axes. PointAt and LocalCoordinates convert between frame and
// global coordinates.
const zRVector3<double> kGlobalX(1.0, 0.0, 0.0);
const zRVector3<double> kGlobalY(0.0, 1.0, 0.0);
const zRVector3<double> kGlobalZ(0.0, 0.0, 1.0);

// Squared length of the projected global X below which the normal counts as along X.
constexpr double kProjectionFloor = 1e-6;
// Directions whose dot product is this small are perpendicular up to rounding (as a frame read
// back from its printed digits is): Y is then kept as it is, so the frame prints the same again.
constexpr double kPerpendicularRounding = 1e-15;

// Correct only for a unit direction; a zero direction leaves v unchanged.
zRVector3<double> RemoveComponent(const zRVector3<double>& v, const zRUnitVector3<double>& along) {
    return v - along * v.Dot(along);
}

}  // namespace

void zRcbAxis::Transform(const zRXform& xform) {
    origin_ = xform * origin_;
    direction_ = xform * direction_;
}

zRcbAxis zRcbAxis::Transformed(const zRXform& xform) const {
    zRcbAxis moved = *this;
    moved.Transform(xform);
    return moved;
}

zRUnitVector3<double> zRcbFrame::DefaultDirX(const zRVector3<double>& normal) {
    zRUnitVector3<double> n(normal);
    if (n.IsZero())
        n = zRUnitVector3<double>(kGlobalZ);
    // The global X is flattened into the plane of the normal. For the normal (0, 0, 1) the result
    // is (1, 0, 0); for (1, 0, 0) nothing remains, so the global Y is used and gives (0, 1, 0).
    const zRVector3<double> projected = RemoveComponent(kGlobalX, n);
    if (projected.SquaredLength() >= kProjectionFloor)
        return zRUnitVector3<double>(projected);
    return zRUnitVector3<double>(RemoveComponent(kGlobalY, n));
}

zRcbFrame::zRcbFrame(const zRPoint3<double>& origin, const zRVector3<double>& dirX,
                     const zRVector3<double>& dirY, bool orthonormalize)
    : origin_(origin) {
    Complete(dirX, dirY, orthonormalize);
}

zRcbFrame::zRcbFrame(const zRPoint3<double>& origin, const zRVector3<double>& normal, bool)
    : origin_(origin) {
    zRUnitVector3<double> z(normal);
    if (z.IsZero())
        z = zRUnitVector3<double>(kGlobalZ);
    const zRUnitVector3<double> x = DefaultDirX(z);
    // With Y = Z x X, the cross product X x Y in Complete gives the wanted normal back.
    Complete(x, z.Cross(x), true);
}

zRcbFrame::zRcbFrame(const zRcbAxis& axis, const zRVector3<double>& referenceX, bool)
    : origin_(axis.Origin()) {
    zRUnitVector3<double> z = axis.Direction();
    if (z.IsZero())
        z = zRUnitVector3<double>(kGlobalZ);
    zRUnitVector3<double> x(RemoveComponent(referenceX, z));
    // A reference along the axis, or a zero one, leaves nothing after the projection, so the
    // default X takes over.
    if (x.IsZero())
        x = DefaultDirX(z);
    Complete(x, z.Cross(x), true);
}

void zRcbFrame::Complete(const zRVector3<double>& dirX, const zRVector3<double>& dirY,
                         bool orthonormalize) {
    dirX_ = zRUnitVector3<double>(dirX);
    // Without orthonormalizing, the directions are only brought to unit length. They may be skew,
    // and no zero direction is replaced.
    if (!orthonormalize) {
        dirY_ = zRUnitVector3<double>(dirY);
        dirZ_ = zRUnitVector3<double>(dirX_.Cross(dirY_));
        return;
    }
    if (dirX_.IsZero())
        dirX_ = zRUnitVector3<double>(kGlobalX);
    dirY_ = zRUnitVector3<double>(
        std::abs(dirY.Dot(dirX_)) <= kPerpendicularRounding ? dirY : RemoveComponent(dirY, dirX_));
    // Reached when Y was zero or parallel to X; the default is perpendicular to X by construction.
    if (dirY_.IsZero())
        dirY_ = DefaultDirX(dirX_);
    dirZ_ = zRUnitVector3<double>(dirX_.Cross(dirY_));
}

// Turning two axes keeps the frame right-handed; X stays as it is.
void zRcbFrame::Reverse() {
    dirY_ = -dirY_;
    dirZ_ = -dirZ_;
}

void zRcbFrame::Transform(const zRXform& xform) {
    origin_ = xform * origin_;
    const zRVector3<double> x = xform * static_cast<const zRVector3<double>&>(dirX_);
    const zRVector3<double> y = xform * static_cast<const zRVector3<double>&>(dirY_);
    // Z is rebuilt from X and Y, so the frame stays right-handed even under a mirror. A mirror in
    // the XY plane leaves X and Y alone, and therefore Z too.
    Complete(x, y, true);
}

zRcbFrame zRcbFrame::Transformed(const zRXform& xform) const {
    zRcbFrame moved = *this;
    moved.Transform(xform);
    return moved;
}

zRPoint3<double> zRcbFrame::PointAt(double x, double y, double z) const {
    return origin_ + dirX_ * x + dirY_ * y + dirZ_ * z;
}

// Undoes PointAt only while the axes are perpendicular unit vectors.
zRPoint3<double> zRcbFrame::LocalCoordinates(const zRPoint3<double>& p) const {
    const zRVector3<double> d = p - origin_;
    return {d.Dot(dirX_), d.Dot(dirY_), d.Dot(dirZ_)};
}
