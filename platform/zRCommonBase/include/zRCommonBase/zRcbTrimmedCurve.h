// zRcbTrimmedCurve: a curve (its own copy) with a parameter interval, the common form of edges,
// sketch curves and path pieces, and the planarity test of a set of them. Queries on a trimmed
// curve without a curve answer the origin, empty boxes or false; nothing throws.
#pragma once

#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbInterval.h"

#include <memory>
#include <vector>

class zRcbPlane;

class zRcbTrimmedCurve : public zRcbGeometry {
public:
    zRcbTrimmedCurve() = default;
    // Keeps a copy of the curve (none when curve is null).
    zRcbTrimmedCurve(const zRcbCurve* curve, const zRcbInterval& interval);
    zRcbTrimmedCurve(const zRcbCurve& curve, const zRcbInterval& interval);
    zRcbTrimmedCurve(const zRcbCurve& curve, double start, double end,
                     double tolerance = zRcbGeoAccuracy::LengthAccuracy)
        : zRcbTrimmedCurve(curve, zRcbInterval(start, end, tolerance)) {}
    // Takes the curve over.
    zRcbTrimmedCurve(zRPtrWrapper<zRcbCurve*> curve, const zRcbInterval& interval);
    zRcbTrimmedCurve(const zRcbTrimmedCurve& other);
    zRcbTrimmedCurve& operator=(const zRcbTrimmedCurve& other);
    ~zRcbTrimmedCurve() override;

    zRcbTrimmedCurve* Clone() const override { return new zRcbTrimmedCurve(*this); }
    void Transform(const zRXform& xform) override;
    bool CoincidentForms(const zRcbGeometry& other, double tolerance = 1e-7) const override;
    std::string Dump() const override;

    // The underlying curve, or null.
    const zRcbCurve* Curve() const { return curve_.get(); }
    zRcbCurve* Curve() { return curve_.get(); }
    void SetCurve(const zRcbCurve& curve);
    const zRcbInterval& Interval() const { return interval_; }
    void SetInterval(const zRcbInterval& interval) { interval_ = interval; }

    bool IsPeriodic(double* period = nullptr) const { return curve_ && curve_->IsPeriodic(period); }
    // Start and end points coincide within the interval's tolerance.
    bool IsClosed() const;

    zRPoint3<double> Evaluate(double t) const;
    zRPoint3<double> StartPoint() const { return Evaluate(interval_.Start()); }
    zRPoint3<double> EndPoint() const { return Evaluate(interval_.End()); }
    zRPoint3<double> MidPoint() const { return Evaluate(interval_.Middle()); }
    // Tangent at a parameter of the underlying curve.
    zRUnitVector3<double> Tangent(double t) const;
    // Parameter within the interval of the nearest point (0, or an error code, t untouched).
    int ProjectPoint(const zRPoint3<double>& p, double& t) const;

    zRBox3<double> GetBoundingBox() const;
    zRcbError GetLength(double& length) const;
    bool Tessellate(double distanceTolerance, double angleDegrees, std::vector<double>& parameters,
                    std::vector<zRPoint3<double>>& points) const;

    // True, with the plane, when every curve lies in one plane within the fit tolerance and that
    // plane is determined (curves all on one line are not: false). The plane's origin is the
    // first curve's start point and its normal follows the first curves' turning sense.
    static bool IsPlanarSet(const std::vector<const zRcbTrimmedCurve*>& curves, zRcbPlane& plane);

private:
    std::unique_ptr<zRcbCurve> curve_;
    zRcbInterval interval_;
};
