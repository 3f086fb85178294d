// The analytic and swept surfaces: zRcbCylinder, zRcbCone, zRcbSphere, zRcbTorus (placed by a
// frame), zRcbOffsetSurface, zRcbExtrusionSurface and zRcbRevolutionSurface (built on a copy of
// another surface or curve). Construction cannot fail; a degenerate surface cannot be evaluated
// (EvaluateDerivatives answers false, Evaluate the frame origin). Nothing throws.
#pragma once

#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbSurface.h"

#include <memory>

class zRcbCylinder : public zRcbSurface, public zRcbHasFrame {
public:
    zRcbCylinder() = default;
    zRcbCylinder(const zRcbFrame& frame, double radius) : frame_(frame), radius_(radius) {}

    int GetType() const override { return zRcbSurfaceCylinder; }
    zRcbCylinder* Clone() const override { return new zRcbCylinder(*this); }
    void Transform(const zRXform& xform) override;
    const zRcbFrame& Frame() const override { return frame_; }
    double Radius() const { return radius_; }

private:
    zRcbFrame frame_;
    double radius_ = 1.0;
};

// The radius is the one at the frame origin; the semi-angle (radians) may be negative, which
// narrows the cone along +Z.
class zRcbCone : public zRcbSurface, public zRcbHasFrame {
public:
    zRcbCone() = default;
    zRcbCone(const zRcbFrame& frame, double semiAngle, double radius)
        : frame_(frame), semiAngle_(semiAngle), radius_(radius) {}

    int GetType() const override { return zRcbSurfaceCone; }
    zRcbCone* Clone() const override { return new zRcbCone(*this); }
    void Transform(const zRXform& xform) override;
    const zRcbFrame& Frame() const override { return frame_; }
    double SemiAngle() const { return semiAngle_; }
    double Radius() const { return radius_; }
    // The point where the radius becomes 0.
    zRPoint3<double> Apex() const;

private:
    zRcbFrame frame_;
    double semiAngle_ = 0.7853981633974483;
    double radius_ = 1.0;
};

class zRcbSphere : public zRcbSurface, public zRcbHasFrame {
public:
    zRcbSphere() = default;
    zRcbSphere(const zRcbFrame& frame, double radius) : frame_(frame), radius_(radius) {}

    int GetType() const override { return zRcbSurfaceSphere; }
    zRcbSphere* Clone() const override { return new zRcbSphere(*this); }
    void Transform(const zRXform& xform) override;
    using zRcbSurface::ProjectPoint;
    int ProjectPoint(const zRPoint3<double>& p, zRPoint2<double>& uv) const override;
    const zRcbFrame& Frame() const override { return frame_; }
    const zRPoint3<double>& Center() const { return frame_.Origin(); }
    double Radius() const { return radius_; }

private:
    zRcbFrame frame_;
    double radius_ = 1.0;
};

class zRcbTorus : public zRcbSurface, public zRcbHasFrame {
public:
    zRcbTorus() = default;
    zRcbTorus(const zRcbFrame& frame, double majorRadius, double minorRadius)
        : frame_(frame), majorRadius_(majorRadius), minorRadius_(minorRadius) {}

    int GetType() const override { return zRcbSurfaceTorus; }
    zRcbTorus* Clone() const override { return new zRcbTorus(*this); }
    void Transform(const zRXform& xform) override;
    const zRcbFrame& Frame() const override { return frame_; }
    double MajorRadius() const { return majorRadius_; }
    double MinorRadius() const { return minorRadius_; }
    // Half the v range of the part of the tube that stays on its own side of the axis: pi for a
    // ring torus (minor < major), pi - acos(major / minor) when the tube crosses the axis.
    double GetTorusType() const;

private:
    zRcbFrame frame_;
    double majorRadius_ = 2.0;
    double minorRadius_ = 1.0;
};

// The points at a fixed distance along the normal of another surface.
class zRcbOffsetSurface : public zRcbSurface {
public:
    zRcbOffsetSurface(const zRcbSurface& underlying, double distance);
    zRcbOffsetSurface(const zRcbOffsetSurface& other);
    zRcbOffsetSurface& operator=(const zRcbOffsetSurface& other);

    int GetType() const override { return zRcbSurfaceOffset; }
    zRcbOffsetSurface* Clone() const override { return new zRcbOffsetSurface(*this); }
    void Transform(const zRXform& xform) override;
    const zRcbSurface& Underlying() const { return *underlying_; }
    double Distance() const { return distance_; }

private:
    std::unique_ptr<zRcbSurface> underlying_;
    double distance_;
};

// A curve swept along a direction.
class zRcbExtrusionSurface : public zRcbSurface {
public:
    zRcbExtrusionSurface(const zRcbCurve& curve, const zRVector3<double>& direction);
    zRcbExtrusionSurface(const zRcbExtrusionSurface& other);
    zRcbExtrusionSurface& operator=(const zRcbExtrusionSurface& other);

    int GetType() const override { return zRcbSurfaceExtrusion; }
    zRcbExtrusionSurface* Clone() const override { return new zRcbExtrusionSurface(*this); }
    void Transform(const zRXform& xform) override;
    const zRcbCurve& Curve() const { return *curve_; }
    const zRUnitVector3<double>& Direction() const { return direction_; }

private:
    std::unique_ptr<zRcbCurve> curve_;
    zRUnitVector3<double> direction_;
};

// A curve turned about an axis.
class zRcbRevolutionSurface : public zRcbSurface, public zRcbHasAxis {
public:
    zRcbRevolutionSurface(const zRcbCurve& curve, const zRcbAxis& axis);
    zRcbRevolutionSurface(const zRcbRevolutionSurface& other);
    zRcbRevolutionSurface& operator=(const zRcbRevolutionSurface& other);

    int GetType() const override { return zRcbSurfaceRevolution; }
    zRcbRevolutionSurface* Clone() const override { return new zRcbRevolutionSurface(*this); }
    void Transform(const zRXform& xform) override;
    const zRcbCurve& Curve() const { return *curve_; }
    zRcbAxis Axis() const override { return axis_; }

private:
    std::unique_ptr<zRcbCurve> curve_;
    zRcbAxis axis_;
};
