// zRcbCircle (type 2), a full circle in a frame, and zRcbArc, a circle trimmed to an angle range.
// Construction cannot fail; a zero radius gives a circle that is a point. Nothing throws.
#pragma once

#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

// Point at t: origin + r (cos t X + sin t Y); t is the angle from X towards Y, over [0, 2 pi].
class zRcbCircle : public zRcbCurve, public zRcbHasFrame {
public:
    zRcbCircle() = default;
    zRcbCircle(const zRcbFrame& frame, double radius) : frame_(frame), radius_(radius) {}

    int GetType() const override { return zRcbCurveCircle; }
    zRcbCircle* Clone() const override { return new zRcbCircle(*this); }
    void Transform(const zRXform& xform) override;
    bool CoincidentForms(const zRcbGeometry& other, double tolerance = 1e-7) const override;
    zRcbInterval Interval() const override;
    bool IsPeriodic(double* period = nullptr) const override;
    bool IsClosed() const override { return true; }
    void EvaluateDerivatives(double t, int order,
                             std::vector<zRVector3<double>>& derivatives) const override;
    using zRcbCurve::ProjectPoint;
    int ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range,
                     double& t) const override;
    zRcbError GetLength(const zRcbInterval& interval, double& length) const override;
    bool GetPlane(zRcbPlane& plane) const override;
    const zRcbFrame& Frame() const override { return frame_; }

    const zRPoint3<double>& Origin() const { return frame_.Origin(); }
    const zRPoint3<double>& Center() const { return frame_.Origin(); }
    double Radius() const { return radius_; }
    void SetFrame(const zRcbFrame& frame) { frame_ = frame; }
    void SetRadius(double radius) { radius_ = radius; }

private:
    zRcbFrame frame_;
    double radius_ = 1.0;
};

class zRcbArc : public zRcbTrimmedCurve {
public:
    // The circle over the interval; the end may exceed 2 pi (an arc across the frame's X axis).
    zRcbArc(const zRcbCircle& circle, const zRcbInterval& interval);
    zRcbArc(const zRcbCircle& circle, double start, double end,
            double tolerance = zRcbGeoAccuracy::LengthAccuracy);
    // The arc about centre from start to end, counter-clockwise about normal: the circle's frame
    // has its X towards start, so the interval is [0, angle]; an end on the start (or on the
    // centre) gives the full circle.
    zRcbArc(const zRPoint3<double>& centre, const zRPoint3<double>& start,
            const zRPoint3<double>& end, const zRVector3<double>& normal);
    zRcbArc* Clone() const override { return new zRcbArc(*this); }

    const zRcbCircle& Circle() const;
    // The swept angle, the span of the interval.
    double Angle() const { return Interval().Length(); }
};
