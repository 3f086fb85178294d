// zRcbCurve, the base of the parametric space curves (line, circle, ellipse, B-curve, composite):
// evaluation with derivatives, projection, tessellation, boxes, lengths and intersections.
// Queries that can fail answer an int or zRcbError (0 on success) or a bool; none throws.
#pragma once

#include "zRCommonBase/zRBox.h"
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbGeometry.h"
#include "zRCommonBase/zRcbInterval.h"

#include <vector>

class zRcbPlane;

// One meeting of two curves: the point and the parameter on each curve.
struct zRcbCurveIntersection {
    zRPoint3<double> point;
    double parameter1 = 0.0;
    double parameter2 = 0.0;
};

class zRcbCurve : public zRcbGeometry {
public:
    // Bound used for the interval of unbounded curves (lines).
    static constexpr double UnboundedParameter = 1e100;

    virtual int GetType() const = 0;
    virtual bool IsKindOf(int type) const { return type == GetType(); }
    zRcbCurve* Clone() const override = 0;

    // The curve's own parameter range (a full turn for circles and ellipses, the knot range for
    // B-curves, +-UnboundedParameter for lines).
    virtual zRcbInterval Interval() const = 0;
    // True for curves that repeat with a period (circles, ellipses, periodic B-curves).
    virtual bool IsPeriodic(double* period = nullptr) const;
    // Whether the point at the end of the interval is the point at its start.
    virtual bool IsClosed() const;

    // The point (derivatives[0], as a vector from the global origin) and the derivatives up to
    // order at t. Never fails; parameters outside the interval extrapolate where the curve can.
    virtual void EvaluateDerivatives(double t, int order,
                                     std::vector<zRVector3<double>>& derivatives) const = 0;

    zRPoint3<double> Evaluate(double t) const;
    // 0, or 1 (p untouched) for a parameter that is not finite.
    int Evaluate(double t, zRPoint3<double>& p) const;
    zRVector3<double> Derivative(double t, int order) const;
    zRVector3<double> Derivative1(double t) const { return Derivative(t, 1); }
    zRVector3<double> Derivative2(double t) const { return Derivative(t, 2); }
    // Unit first derivative; zero where the curve has no speed.
    zRUnitVector3<double> Tangent(double t) const;
    // |C' x C''| / |C'|^3; 0 where the curve has no speed.
    double Curvature(double t) const;

    // Parameter of the point of the curve (within its interval) nearest to p. Answers 0, or a
    // zRcbError code with t untouched.
    int ProjectPoint(const zRPoint3<double>& p, double& t) const {
        return ProjectPoint(p, Interval(), t);
    }
    // The same over a part of the curve.
    virtual int ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range, double& t) const;

    // Points along the curve over the interval such that no chord is farther than
    // distanceTolerance from the curve and no two neighbouring tangents turn by more than
    // angleDegrees; minimumSegments (at least 1) sets the fewest segments. The interval's ends are
    // always the first and last points. At most about 200000 points are made; a tolerance too
    // small to reach within that gives the finest tessellation within it. False (outputs
    // cleared) for an unbounded interval or tolerances that are not positive.
    virtual bool Tessellate(const zRcbInterval& interval, double distanceTolerance,
                            double angleDegrees, int minimumSegments,
                            std::vector<double>& parameters,
                            std::vector<zRPoint3<double>>& points) const;

    // The box of the curve over the interval (empty for an unbounded one).
    virtual zRBox3<double> GetBoundingBox(const zRcbInterval& interval) const;
    zRBox3<double> GetBoundingBox() const { return GetBoundingBox(Interval()); }

    // Arc length over the interval.
    virtual zRcbError GetLength(const zRcbInterval& interval, double& length) const;

    // The plane of a planar curve: lines have none (any plane through them would do).
    virtual bool GetPlane(zRcbPlane& plane) const;

    // All meetings of the two curves within their intervals, ordered by the parameter on the
    // first. Tangent touches give one meeting; overlapping stretches give their end points.
    // Coplanar curves are intersected in their plane; others meet where they come within
    // tolerance of each other. False when the curves cannot be intersected (unbounded interval).
    static bool Intersect(const zRcbCurve& first, const zRcbInterval& firstInterval,
                          const zRcbCurve& second, const zRcbInterval& secondInterval,
                          std::vector<zRcbCurveIntersection>& intersections,
                          double tolerance = 1e-7);

protected:
    zRcbCurve() = default;
    zRcbCurve(const zRcbCurve&) = default;
    zRcbCurve& operator=(const zRcbCurve&) = default;
};
