// Harness routes through points. A segment the base library cannot interpolate ends the route
// with the empty wrapper, so that no route is ever answered with a piece missing; a segment whose
// arc-length reparameterisation fails is kept with its own parameters.
#include "kernel/QzHarnessCurve.h"

#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <cmath>

namespace {

bool WithinThreshold(double a, double b) {
    return std::fabs(a - b) < kHarnessPointThreshold;
}

bool IsGivenDirection(const zRVector3<double>& d) {
    return !(WithinThreshold(d.X(), 0.0) && WithinThreshold(d.Y(), 0.0) &&
             WithinThreshold(d.Z(), 0.0));
}

// The chord unless a direction is given, then the direction scaled to the chord's length.
zRVector3<double> EndDerivative(const zRVector3<double>& chord,
                                const zRVector3<double>& direction) {
    return IsGivenDirection(direction) ? direction * chord.Length() : chord;
}

// A cubic segment between the two points with the two end derivatives, parameterised by arc
// length when the base library manages it; empty when it cannot make the segment.
zRPtrWrapper<zRcbBCurve*> MakeHarnessSegment(const zRPoint3<double>& from,
                                             const zRPoint3<double>& to,
                                             const zRVector3<double>& startDerivative,
                                             const zRVector3<double>& endDerivative) {
    zRPtrWrapper<zRcbBCurve*> segment =
        zRcbBCurve::s_MakeBcurveByInterpolatingPointsAndEndDerivatives(
            {from, to}, 3, startDerivative, endDerivative, false);
    if (!segment)
        return segment;
    double length = 0.0;
    if (segment->ReparameterizeByArcLength() == zRcbNoError &&
        segment->GetLength(length) == zRcbNoError) {
        segment->ScaleKnots(length);
    }
    return segment;
}

}  // namespace

std::vector<zRPoint3<double>> ThinHarnessPoints(const std::vector<zRPoint3<double>>& points) {
    std::vector<zRPoint3<double>> kept;
    for (const zRPoint3<double>& p : points) {
        if (!kept.empty() && WithinThreshold(p.X(), kept.back().X()) &&
            WithinThreshold(p.Y(), kept.back().Y()) && WithinThreshold(p.Z(), kept.back().Z())) {
            continue;
        }
        kept.push_back(p);
    }
    return kept;
}

std::vector<zRVector3<double>> HarnessDerivatives(const std::vector<zRPoint3<double>>& kept,
                                                  const zRVector3<double>& startDirection,
                                                  const zRVector3<double>& endDirection) {
    const std::size_t count = kept.size();
    if (count < 2)
        return {};
    const std::size_t m = count - 1;
    std::vector<zRVector3<double>> derivatives(count);
    derivatives[0] = EndDerivative(kept[1] - kept[0], startDirection);
    derivatives[m] = EndDerivative(kept[m] - kept[m - 1], endDirection);
    for (std::size_t i = 1; i < m; ++i) {
        const zRVector3<double> before = kept[i] - kept[i - 1];
        const zRVector3<double> after = i + 1 == m ? derivatives[m] : kept[i + 1] - kept[i];
        const double a = before.Length(), b = after.Length();
        derivatives[i] = (before * b + after * a) * (1.0 / (a + b));
    }
    return derivatives;
}

zRPtrWrapper<zRcbTrimmedCurve*> QzModeler::MakeHarnessCurve(
    const std::vector<zRPoint3<double>>& points, zRUnitVector3<double> startDirection,
    zRUnitVector3<double> endDirection) {
    const std::vector<zRPoint3<double>> kept = ThinHarnessPoints(points);
    if (kept.size() < 2)
        return {};
    const std::vector<zRVector3<double>> derivatives =
        HarnessDerivatives(kept, startDirection, endDirection);
    zRcbCompositeCurve route(zRcbGeoAccuracy::LengthAccuracySquared);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const zRPtrWrapper<zRcbBCurve*> segment =
            MakeHarnessSegment(kept[i - 1], kept[i], derivatives[i - 1], derivatives[i]);
        if (!segment)
            return {};
        const zRcbTrimmedCurve piece(segment.Get(), segment->Interval());
        route.AddCurve(&piece, nullptr, true);
    }
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(&route, route.Interval()));
}
