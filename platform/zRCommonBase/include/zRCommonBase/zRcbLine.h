// zRcbLine, the unbounded straight line (type 1), and zRcbLineSegment, a line trimmed between two
// points. Queries that can fail (zero direction, parallel lines) answer 1 or false; none throws.
#pragma once

#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

class zRcbPlane;

// Point at t: origin + t direction, the direction being a unit vector, so t is the signed
// distance from the origin.
class zRcbLine : public zRcbCurve, public zRcbHasAxis {
public:
    // The global Z axis.
    zRcbLine() = default;
    zRcbLine(const zRPoint3<double>& origin, const zRVector3<double>& direction)
        : origin_(origin), direction_(direction) {}
    explicit zRcbLine(const zRcbAxis& axis)
        : origin_(axis.Origin()), direction_(axis.Direction()) {}

    int GetType() const override { return zRcbCurveLine; }
    zRcbLine* Clone() const override { return new zRcbLine(*this); }
    void Transform(const zRXform& xform) override;
    bool CoincidentForms(const zRcbGeometry& other, double tolerance = 1e-7) const override;
    zRcbInterval Interval() const override { return {-UnboundedParameter, UnboundedParameter}; }
    bool IsClosed() const override { return false; }
    void EvaluateDerivatives(double t, int order,
                             std::vector<zRVector3<double>>& derivatives) const override;
    using zRcbCurve::ProjectPoint;
    int ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range,
                     double& t) const override;
    zRcbError GetLength(const zRcbInterval& interval, double& length) const override;
    bool GetPlane(zRcbPlane&) const override { return false; }
    zRcbAxis Axis() const override { return {origin_, direction_}; }

    const zRPoint3<double>& Origin() const { return origin_; }
    const zRUnitVector3<double>& Direction() const { return direction_; }
    void SetOrigin(const zRPoint3<double>& origin) { origin_ = origin; }
    void SetDirection(const zRVector3<double>& direction) { direction_ = direction; }

    // The parameter on this line of its meeting with the other line. False for parallel lines, a
    // zero direction, or lines that pass each other farther apart than tolerance.
    bool IntersectLine(const zRcbLine& other, double& t,
                       double tolerance = zRcbGeoAccuracy::FitTolerance) const;
    // The parameter where the line crosses the plane; false when it runs parallel to it.
    bool IntersectPlane(const zRcbPlane& plane, double& t) const;
    double DistanceTo(const zRPoint3<double>& p) const;

private:
    zRPoint3<double> origin_;
    zRUnitVector3<double> direction_{0.0, 0.0, 1.0};
};

// The line from start towards end over [0, |end - start|].
class zRcbLineSegment : public zRcbTrimmedCurve {
public:
    zRcbLineSegment(const zRPoint3<double>& start, const zRPoint3<double>& end);
    zRcbLineSegment* Clone() const override { return new zRcbLineSegment(*this); }

    // The unbounded line the segment lies on.
    zRcbLine Line() const;
    double Length() const { return Interval().Length(); }
};
