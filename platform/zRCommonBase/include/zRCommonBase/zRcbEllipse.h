// zRcbEllipse (type 3): a full ellipse in a frame. Construction cannot fail; the first radius
// (along X) may be smaller than the second. Nothing throws.
#pragma once

#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbFrame.h"

// Point at t: origin + R cos t X + r sin t Y over [0, 2 pi], R the first radius, r the second.
class zRcbEllipse : public zRcbCurve, public zRcbHasFrame {
public:
    zRcbEllipse() = default;
    zRcbEllipse(const zRcbFrame& frame, double firstRadius, double secondRadius)
        : frame_(frame), firstRadius_(firstRadius), secondRadius_(secondRadius) {}

    int GetType() const override { return zRcbCurveEllipse; }
    zRcbEllipse* Clone() const override { return new zRcbEllipse(*this); }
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
    bool GetPlane(zRcbPlane& plane) const override;
    const zRcbFrame& Frame() const override { return frame_; }

    const zRPoint3<double>& Origin() const { return frame_.Origin(); }
    const zRPoint3<double>& Center() const { return frame_.Origin(); }
    double FirstRadius() const { return firstRadius_; }
    double SecondRadius() const { return secondRadius_; }
    double MajorRadius() const {
        return firstRadius_ >= secondRadius_ ? firstRadius_ : secondRadius_;
    }
    double MinorRadius() const {
        return firstRadius_ >= secondRadius_ ? secondRadius_ : firstRadius_;
    }
    // The point at parameter 0.
    zRPoint3<double> StartPoint() const { return Evaluate(0.0); }

private:
    zRcbFrame frame_;
    double firstRadius_ = 2.0;
    double secondRadius_ = 1.0;
};
