// zRcbFrame, a right-handed orthonormal frame, and zRcbAxis, a point with a unit direction.
// Nothing fails: degenerate directions are completed by the fixed rules written below.
#pragma once

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"

class zRXform;

// Rules that saved documents depend on; they must not change.
//
// X direction from a normal (DefaultDirX): for a unit normal N, X is the global X axis
// (1, 0, 0) projected into the plane perpendicular to N and normalised; when that projection's
// squared length is below 1e-6 (N within about 0.06 degrees of +-X) the global Y axis
// (0, 1, 0) is projected instead. Y is then N x X. So
//   N = +Z gives X = (1, 0, 0), Y = (0, 1, 0);
//   N = +X gives X = (0, 1, 0), Y = (0, 0, 1);
//   N = +Y gives X = (1, 0, 0), Y = (0, 0, -1).
// A zero normal is taken as +Z.
//
// Completing a frame from X and Y with orthonormalize true: X is normalised (a zero X is taken
// as the global X); Y loses its part along X and is normalised; when nothing is left (Y zero or
// parallel to X) Y becomes DefaultDirX(X). Z is X x Y. Directions that are already unit and
// perpendicular up to rounding (|X.Y| <= 1e-15, squared lengths within 1e-15 of 1) are kept as
// they are, so that a frame read back from its printed digits prints the same digits again. With
// orthonormalize false the caller vouches for perpendicular directions: X and Y are only normalised
// and Z = unit(X x Y).
//
// The default frame is the global one: origin (0, 0, 0), X, Y, Z the global axes.
class zRcbAxis {
public:
    // Through the global origin along +Z.
    zRcbAxis() = default;
    // The direction is normalised; a direction too short to normalise stays zero.
    zRcbAxis(const zRPoint3<double>& origin, const zRVector3<double>& direction)
        : origin_(origin), direction_(direction) {}

    const zRPoint3<double>& Origin() const { return origin_; }
    const zRUnitVector3<double>& Direction() const { return direction_; }
    void SetOrigin(const zRPoint3<double>& origin) { origin_ = origin; }
    void SetDirection(const zRVector3<double>& direction) { direction_ = direction; }
    void ReverseDirection() { direction_ = -direction_; }

    zRPoint3<double> PointAt(double t) const { return origin_ + direction_ * t; }
    // Parameter of the foot of p on the axis line (distance from the origin along the direction).
    double ProjectPoint(const zRPoint3<double>& p) const { return (p - origin_).Dot(direction_); }
    void Transform(const zRXform& xform);
    zRcbAxis Transformed(const zRXform& xform) const;

    bool operator==(const zRcbAxis& other) const {
        return origin_ == other.origin_ && direction_ == other.direction_;
    }

private:
    zRPoint3<double> origin_;
    zRUnitVector3<double> direction_{0.0, 0.0, 1.0};
};

class zRcbFrame {
public:
    // The global frame.
    zRcbFrame() = default;
    // Point frame: from the origin and the X and Y directions (see the completion rule above).
    zRcbFrame(const zRPoint3<double>& origin, const zRVector3<double>& dirX,
              const zRVector3<double>& dirY, bool orthonormalize);
    // Normal frame: Z along the normal, X by DefaultDirX.
    zRcbFrame(const zRPoint3<double>& origin, const zRVector3<double>& normal, bool orthonormalize);
    // Frame on an axis: origin and Z from the axis, X from the reference direction with its
    // part along Z removed (DefaultDirX(Z) when nothing is left).
    zRcbFrame(const zRcbAxis& axis, const zRVector3<double>& referenceX, bool orthonormalize);

    // The X direction that frames and planes take for a normal; see the rule above.
    static zRUnitVector3<double> DefaultDirX(const zRVector3<double>& normal);

    const zRPoint3<double>& Origin() const { return origin_; }
    const zRUnitVector3<double>& DirX() const { return dirX_; }
    const zRUnitVector3<double>& DirY() const { return dirY_; }
    const zRUnitVector3<double>& DirZ() const { return dirZ_; }
    void SetOrigin(const zRPoint3<double>& origin) { origin_ = origin; }
    // The Z axis through the origin.
    zRcbAxis Axis() const { return {origin_, dirZ_}; }

    // Turns the frame half a turn about its X axis: X stays, Y and Z are reversed.
    void Reverse();
    // Moves the frame by the transform; the directions are completed again afterwards, so a
    // scaling or reflecting transform still leaves a right-handed orthonormal frame.
    void Transform(const zRXform& xform);
    zRcbFrame Transformed(const zRXform& xform) const;

    // origin + x X + y Y + z Z, and its inverse for any point.
    zRPoint3<double> PointAt(double x, double y, double z = 0.0) const;
    zRPoint3<double> LocalCoordinates(const zRPoint3<double>& p) const;

    bool operator==(const zRcbFrame& other) const {
        return origin_ == other.origin_ && dirX_ == other.dirX_ && dirY_ == other.dirY_ &&
               dirZ_ == other.dirZ_;
    }

private:
    void Complete(const zRVector3<double>& dirX, const zRVector3<double>& dirY,
                  bool orthonormalize);

    zRPoint3<double> origin_;
    zRUnitVector3<double> dirX_{1.0, 0.0, 0.0};
    zRUnitVector3<double> dirY_{0.0, 1.0, 0.0};
    zRUnitVector3<double> dirZ_{0.0, 0.0, 1.0};
};
