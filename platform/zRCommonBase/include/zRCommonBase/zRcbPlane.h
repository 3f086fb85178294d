// zRcbPlane: an infinite plane with a parametrisation (origin, u along DirX, v along DirY).
// Construction cannot fail (degenerate input is completed as zRcbFrame does); the queries that
// can fail (three collinear points, parallel planes, non-finite input) say so in their result.
#pragma once

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbSurface.h"

class zRXform;

// The default plane is the global XY plane: origin (0, 0, 0), DirX (1, 0, 0), DirY (0, 1, 0),
// normal +Z. A plane made from a point and a normal takes its DirX by the rule of
// zRcbFrame::DefaultDirX. The normal (Direction) is always DirX x DirY.
// As a surface (type 2) the plane answers through the members below that share the surface's
// signatures (Evaluate, ProjectPoint, Transform, Frame).
class zRcbPlane : public zRcbSurface, public zRcbHasFrame {
public:
    int GetType() const override;
    zRcbPlane* Clone() const override;

    zRcbPlane() = default;
    zRcbPlane(const zRPoint3<double>& origin, const zRVector3<double>& dirX,
              const zRVector3<double>& dirY)
        : frame_(origin, dirX, dirY, true) {}
    zRcbPlane(const zRPoint3<double>& origin, const zRVector3<double>& normal)
        : frame_(origin, normal, true) {}
    explicit zRcbPlane(const zRcbFrame& frame) : frame_(frame) {}

    // The plane through a, b and c: origin a, DirX towards b, normal (b - a) x (c - a).
    // False, leaving out unchanged, when the points are collinear within the length accuracy.
    static bool FromThreePoints(const zRPoint3<double>& a, const zRPoint3<double>& b,
                                const zRPoint3<double>& c, zRcbPlane& out);

    const zRPoint3<double>& Origin() const { return frame_.Origin(); }
    const zRUnitVector3<double>& DirX() const { return frame_.DirX(); }
    const zRUnitVector3<double>& DirY() const { return frame_.DirY(); }
    // The unit normal.
    const zRUnitVector3<double>& Direction() const { return frame_.DirZ(); }
    const zRcbFrame& Frame() const override { return frame_; }
    // Moves the plane parallel to itself, keeping its directions.
    void SetOrigin(const zRPoint3<double>& origin) { frame_.SetOrigin(origin); }

    zRPoint3<double> Evaluate(double u, double v) const override { return frame_.PointAt(u, v); }
    zRPoint3<double> Evaluate(const zRPoint2<double>& uv) const { return Evaluate(uv.X(), uv.Y()); }
    // x DirX + y DirY: the image of a direction given in plane coordinates.
    zRVector3<double> EvaluateDirection(double x, double y) const {
        return DirX() * x + DirY() * y;
    }
    // The (u, v) of the foot of p on the plane. Answers 0, or 1 (uv untouched) for a point
    // that is not finite.
    int ProjectPoint(const zRPoint3<double>& p, zRPoint2<double>& uv) const override;
    zRPoint3<double> ClosestPoint(const zRPoint3<double>& p) const;
    // Positive on the side the normal points to.
    double SignedDistance(const zRPoint3<double>& p) const {
        return (p - Origin()).Dot(Direction());
    }
    bool Contains(const zRPoint3<double>& p,
                  double tolerance = zRcbGeoAccuracy::LengthAccuracy) const;
    // The line where the planes meet, with its origin at the foot of this plane's origin.
    // False when the planes are parallel within the angle accuracy.
    bool Intersect(const zRcbPlane& other, zRcbAxis& line) const;

    void Transform(const zRXform& xform) override { frame_.Transform(xform); }
    zRcbPlane Transformed(const zRXform& xform) const {
        return zRcbPlane(frame_.Transformed(xform));
    }

    // Same frame, hence the same parametrisation (not only the same point set).
    bool operator==(const zRcbPlane& other) const { return frame_ == other.frame_; }

private:
    zRcbFrame frame_;
};
