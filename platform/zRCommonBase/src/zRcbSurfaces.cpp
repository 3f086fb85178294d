// The analytic and swept surfaces: transforms, the sphere's closed-form projection, the cone's
// apex and the torus range. Nothing fails; degenerate data is kept and refused when evaluated.
#include "zRCommonBase/zRcbSurfaces.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRXform.h"

#include <cmath>

namespace {

// A mirroring transform turns right-handed frames into left-handed ones, which the frames
// correct by reversing Z.
bool Mirrors(const zRXform& xform) {
    // The product of the two signs decides. A plain rotation (determinant 1) with scale -2 gives
    // -2 and mirrors, while a reflection (determinant -1) with scale -1 gives 1 and does not.
    return xform.GetRotation().Determinant() * xform.GetScale() < 0.0;
}

}  // namespace

void zRcbCylinder::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    // The frame carries any reversal, so the radius takes only the size of the scale: radius 5
    // under scale -2 becomes 10, not -10.
    radius_ *= std::abs(xform.GetScale());
}

void zRcbCone::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    radius_ *= std::abs(xform.GetScale());
    // With Z reversed the cone opens the other way along it.
    if (Mirrors(xform))
        semiAngle_ = -semiAngle_;
}

// The radius at the frame's origin shrinks by tan(semiAngle_) per unit travelled against Z, so it
// reaches zero at radius_ / t. With radius 2 and 45 degrees the apex lies 2 below the origin; with
// -45 degrees the quotient is negative and it lies 2 above.
zRPoint3<double> zRcbCone::Apex() const {
    const double t = std::tan(semiAngle_);
    // A cone this close to a cylinder has no usable apex. The origin stands in for it, and the
    // division below never sees a zero tangent.
    if (std::abs(t) <= zRcbGeoAccuracy::AngleAccuracy)
        return frame_.Origin();
    return frame_.Origin() - frame_.DirZ() * (radius_ / t);
}

void zRcbSphere::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    radius_ *= std::abs(xform.GetScale());
}

// Only directions from the centre matter, so the radius is not used and a point at any distance
// projects. u is the longitude from 0 to 2 pi, v the latitude from -pi/2 to pi/2.
int zRcbSphere::ProjectPoint(const zRPoint3<double>& p, zRPoint2<double>& uv) const {
    const zRPoint3<double> local = frame_.LocalCoordinates(p);
    // uv is left as the caller had it when the point is refused.
    if (!std::isfinite(local.X()) || !std::isfinite(local.Y()) || !std::isfinite(local.Z()))
        return zRcbInvalidInput;
    const double rho = std::hypot(local.X(), local.Y());
    // On the polar axis every longitude fits; 0 is picked so that both poles give a repeatable
    // answer.
    double u = rho == 0.0 ? 0.0 : std::atan2(local.Y(), local.X());
    // atan2 answers from -pi to pi. The local point (0, -1, 0) gives -pi/2, which becomes 3 pi/2.
    if (u < 0.0)
        u += zRMathEx::TwoPi;
    // The centre is equally far from the whole sphere and is given v = 0. A point on the axis
    // above it has rho 0 and gets pi/2.
    const double v = (rho == 0.0 && local.Z() == 0.0) ? 0.0 : std::atan2(local.Z(), rho);
    uv = zRPoint2<double>(u, v);
    return zRcbNoError;
}

void zRcbTorus::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    majorRadius_ *= std::abs(xform.GetScale());
    minorRadius_ *= std::abs(xform.GetScale());
}

// Answers the half range of the tube angle, measured from the outer side, over which the tube
// stays off the axis. With major radius 1 and minor 2 it is pi - acos(0.5) = 2 pi/3, where 1 + 2
// cos(2 pi/3) is 0. A tube that does not cross the axis has the full pi.
double zRcbTorus::GetTorusType() const {
    if (minorRadius_ <= majorRadius_ || minorRadius_ <= 0.0)
        return zRMathEx::Pi;
    return zRMathEx::Pi - std::acos(majorRadius_ / minorRadius_);
}

zRcbOffsetSurface::zRcbOffsetSurface(const zRcbSurface& underlying, double distance)
    : underlying_(underlying.Clone()), distance_(distance) {}

zRcbOffsetSurface::zRcbOffsetSurface(const zRcbOffsetSurface& other)
    : zRcbSurface(other), underlying_(other.underlying_->Clone()), distance_(other.distance_) {}

zRcbOffsetSurface& zRcbOffsetSurface::operator=(const zRcbOffsetSurface& other) {
    if (this != &other) {
        zRcbSurface::operator=(other);
        underlying_.reset(other.underlying_->Clone());
        distance_ = other.distance_;
    }
    return *this;
}

void zRcbOffsetSurface::Transform(const zRXform& xform) {
    // The moved underlying surface may face the other way (a mirrored plane does); the offset
    // then changes sign so that the offset points stay the images of the old ones.
    const zRcbBoxUV box = underlying_->NaturalBox();
    // The sample is parameter (0, 0) moved into the natural box: a u range of 2 to 5 gives u = 2.
    const double u = std::clamp(0.0, box.ULow(), box.UHigh()),
                 v = std::clamp(0.0, box.VLow(), box.VHigh());
    // Point and normal have to be read before the surface moves, as the old shape is gone
    // afterwards.
    const zRPoint3<double> before = underlying_->Evaluate(u, v);
    const zRVector3<double> normal = underlying_->Normal(u, v);
    underlying_->Transform(xform);
    distance_ *= std::abs(xform.GetScale());
    zRPoint2<double> uv;
    // The moved surface may give the image point other parameters, so they are found by
    // projection. If that fails, the sign of the distance stays.
    if (underlying_->ProjectPoint(xform * before, uv) == zRcbNoError &&
        (xform * normal).Dot(underlying_->Normal(uv.X(), uv.Y())) < 0.0)
        distance_ = -distance_;
}

zRcbExtrusionSurface::zRcbExtrusionSurface(const zRcbCurve& curve,
                                           const zRVector3<double>& direction)
    : curve_(curve.Clone()), direction_(direction) {}

zRcbExtrusionSurface::zRcbExtrusionSurface(const zRcbExtrusionSurface& other)
    : zRcbSurface(other), curve_(other.curve_->Clone()), direction_(other.direction_) {}

zRcbExtrusionSurface& zRcbExtrusionSurface::operator=(const zRcbExtrusionSurface& other) {
    if (this != &other) {
        zRcbSurface::operator=(other);
        curve_.reset(other.curve_->Clone());
        direction_ = other.direction_;
    }
    return *this;
}

void zRcbExtrusionSurface::Transform(const zRXform& xform) {
    curve_->Transform(xform);
    // The cast selects the product for plain vectors; the result is made a unit vector again, so
    // scale lengthens the curve but not the direction.
    direction_ = zRUnitVector3<double>(xform * static_cast<const zRVector3<double>&>(direction_));
}

zRcbRevolutionSurface::zRcbRevolutionSurface(const zRcbCurve& curve, const zRcbAxis& axis)
    : curve_(curve.Clone()), axis_(axis) {}

zRcbRevolutionSurface::zRcbRevolutionSurface(const zRcbRevolutionSurface& other)
    : zRcbSurface(other), zRcbHasAxis(other), curve_(other.curve_->Clone()), axis_(other.axis_) {}

zRcbRevolutionSurface& zRcbRevolutionSurface::operator=(const zRcbRevolutionSurface& other) {
    if (this != &other) {
        zRcbSurface::operator=(other);
        curve_.reset(other.curve_->Clone());
        axis_ = other.axis_;
    }
    return *this;
}

void zRcbRevolutionSurface::Transform(const zRXform& xform) {
    // Curve and axis must take the same transform, or the swept shape would change instead of
    // moving.
    curve_->Transform(xform);
    axis_.Transform(xform);
}
