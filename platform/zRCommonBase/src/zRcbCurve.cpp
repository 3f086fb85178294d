// The queries every curve shares: derived evaluation, projection, adaptive tessellation, boxes,
// Gauss-Legendre lengths, planes and curve-curve intersection. Failures are answered as results;
// OpenCASCADE exceptions are caught here.
#include "zRCommonBase/zRcbCurve.h"

#include "zRCommonBase/zRcbPlane.h"

#include "BSplineMath.h"
#include "OcctGeometry.h"

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Ends that are finite but reach UnboundedParameter count as unbounded too. Callers test this
// before they sample or integrate over a range.
bool IsBounded(const zRcbInterval& interval) {
    return std::isfinite(interval.Start()) && std::isfinite(interval.End()) &&
           std::abs(interval.Start()) < zRcbCurve::UnboundedParameter &&
           std::abs(interval.End()) < zRcbCurve::UnboundedParameter;
}

// Nodes and weights of the 8-point Gauss-Legendre rule on [-1, 1].
constexpr double kGaussNodes[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                   -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                   0.7966664774136267,  0.9602898564975363};
constexpr double kGaussWeights[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                     0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                     0.2223810344533745, 0.1012285362903763};

// The nodes are mapped from [-1, 1] to [a, b] and the sum is scaled by half the width. The weights
// add up to 2, so a constant speed of 3 over [0, 4] gives 6 times 2, or 12. With b below a the
// result is negative.
double SpeedIntegral(const zRcbCurve& curve, double a, double b) {
    const double half = (b - a) / 2, middle = (a + b) / 2;
    double sum = 0.0;
    for (int i = 0; i < 8; ++i)
        sum += kGaussWeights[i] * curve.Derivative1(middle + half * kGaussNodes[i]).Length();
    return sum * half;
}

// atan2 of the cross and dot products gives an angle from 0 to pi and stays accurate for nearly
// parallel vectors, where an arc cosine does not. A zero vector has no direction and counts as no
// turn.
double TurnAngle(const zRVector3<double>& a, const zRVector3<double>& b) {
    const double na = a.Length(), nb = b.Length();
    if (na <= 0.0 || nb <= 0.0)
        return 0.0;
    return std::atan2(a.Cross(b).Length(), a.Dot(b));
}

// This is the distance of m from the line through a and b. For a = (0,0), b = (4,0) and m = (1,2)
// the cross product has length 8, and 8 / 4 is 2. When a and b coincide there is no line, so the
// distance to a is used and the division by zero avoided.
double ChordDeviation(const zRPoint3<double>& a, const zRPoint3<double>& b,
                      const zRPoint3<double>& m) {
    const zRVector3<double> chord = b - a;
    const double q = chord.SquaredLength();
    if (q <= 0.0)
        return m.DistanceTo(a);
    return (m - a).Cross(chord).Length() / std::sqrt(q);
}

}  // namespace

bool zRcbCurve::IsPeriodic(double* period) const {
    if (period)
        *period = 0.0;
    return false;
}

// Only positions are compared, so a closed curve may still have a corner at the joint. An
// unbounded range has no ends to evaluate.
bool zRcbCurve::IsClosed() const {
    const zRcbInterval range = Interval();
    if (!IsBounded(range))
        return false;
    return Evaluate(range.Start()).DistanceTo(Evaluate(range.End())) <= range.Tolerance();
}

// EvaluateDerivatives is what the curve types supply; entry 0 of its result is the position, and
// the other queries here build on it.
zRPoint3<double> zRcbCurve::Evaluate(double t) const {
    std::vector<zRVector3<double>> d;
    EvaluateDerivatives(t, 0, d);
    return {d[0].X(), d[0].Y(), d[0].Z()};
}

int zRcbCurve::Evaluate(double t, zRPoint3<double>& p) const {
    if (!std::isfinite(t))
        return zRcbInvalidInput;
    p = Evaluate(t);
    return zRcbNoError;
}

// The order indexes the result directly, so it must not be negative. Order 0 gives the position as
// a vector.
zRVector3<double> zRcbCurve::Derivative(double t, int order) const {
    std::vector<zRVector3<double>> d;
    EvaluateDerivatives(t, order, d);
    return d[order];
}

zRUnitVector3<double> zRcbCurve::Tangent(double t) const {
    return zRUnitVector3<double>(Derivative1(t));
}

// Curvature is |c' x c''| / |c'|^3. On a circle of radius 2 both derivatives have length 2, so it
// is 4 / 8 = 0.5. Where the speed is almost zero the quotient means nothing and 0 is answered.
double zRcbCurve::Curvature(double t) const {
    std::vector<zRVector3<double>> d;
    EvaluateDerivatives(t, 2, d);
    const double speed = d[1].Length();
    if (speed <= zRcbGeoAccuracy::LengthAccuracy)
        return 0.0;
    return d[1].Cross(d[2]).Length() / (speed * speed * speed);
}

int zRcbCurve::ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range, double& t) const {
    if (!IsBounded(range) || !std::isfinite(p.X()) || !std::isfinite(p.Y()) ||
        !std::isfinite(p.Z()))
        return zRcbInvalidInput;
    const zRcbOcct::Curve occt = zRcbOcct::ToCurve(*this);
    // A null handle means there is no OpenCASCADE curve to project on.
    if (occt.curve.IsNull())
        return zRcbDegenerate;
    // The ends compete with the interior extrema, which the projector alone does not report.
    double best = range.Start();
    double bestDistance = p.DistanceTo(Evaluate(range.Start()));
    const double endDistance = p.DistanceTo(Evaluate(range.End()));
    if (endDistance < bestDistance) {
        best = range.End();
        bestDistance = endDistance;
    }
    try {
        // The OpenCASCADE curve may count its parameters from another origin. The shift is added
        // on the way in and taken off again on the way out, and the ends are sorted because the
        // range may run downwards.
        const double a = std::min(range.Start(), range.End()) + occt.shift;
        const double b = std::max(range.Start(), range.End()) + occt.shift;
        GeomAPI_ProjectPointOnCurve projector(zRcbOcct::ToPnt(p), occt.curve, a, b);
        // OpenCASCADE numbers its results from 1. With no extremum the loop does not run and the
        // nearer end stands.
        for (int i = 1; i <= projector.NbPoints(); ++i) {
            if (projector.Distance(i) < bestDistance) {
                bestDistance = projector.Distance(i);
                best = projector.Parameter(i) - occt.shift;
            }
        }
    } catch (const Standard_Failure&) {
        return zRcbNotConverged;
    }
    t = best;
    return zRcbNoError;
}

bool zRcbCurve::Tessellate(const zRcbInterval& interval, double distanceTolerance,
                           double angleDegrees, int minimumSegments,
                           std::vector<double>& parameters,
                           std::vector<zRPoint3<double>>& points) const {
    parameters.clear();
    points.clear();
    // Written as !(x > 0), the tests also refuse NaN tolerances, which x <= 0 would let through.
    if (!IsBounded(interval) || !(distanceTolerance > 0.0) || !(angleDegrees > 0.0))
        return false;
    const double a = interval.Start(), b = interval.End();
    const double maxTurn = angleDegrees * M_PI / 180.0;
    // Bounds on the work: a tolerance below rounding noise must not split without end.
    constexpr int kMaxPoints = 200000;
    const int segments = std::clamp(minimumSegments, 1, kMaxPoints);
    // A segment is split while the tangent turns too far across it or its chord strays from the
    // curve at its quarter, middle or three-quarter point; the depth bound keeps cusps finite.
    struct Station {
        double t;
        zRPoint3<double> p;
        zRVector3<double> d;
    };
    auto station = [this](double t) {
        std::vector<zRVector3<double>> d;
        EvaluateDerivatives(t, 1, d);
        return Station{t, zRPoint3<double>(d[0].X(), d[0].Y(), d[0].Z()), d[1]};
    };
    std::vector<Station> out;
    std::vector<std::pair<Station, int>> stack;
    const int maxDepth = 24;
    std::vector<Station> seeds;
    // The last seed takes b itself, so rounding cannot make the tessellation stop short of the end
    // or run past it.
    for (int i = 0; i <= segments; ++i)
        seeds.push_back(station(i == segments ? b : a + (b - a) * i / segments));
    out.push_back(seeds[0]);
    for (int i = 0; i < segments; ++i) {
        // Depth-first over [seeds[i], seeds[i+1]] with the right ends kept on a stack.
        Station left = seeds[i];
        stack.clear();
        stack.push_back({seeds[i + 1], 0});
        while (!stack.empty()) {
            // The top is copied, not referenced: the push below may move the stack's storage, and
            // the pop destroys the entry.
            const auto [right, depth] = stack.back();
            const double h = right.t - left.t;
            bool split = false;
            // At either limit the span is accepted as it is, even if it misses the tolerances.
            // That guarantees an end at the price of a coarser chord.
            if (depth < maxDepth &&
                out.size() + stack.size() < static_cast<std::size_t>(kMaxPoints)) {
                split = TurnAngle(left.d, right.d) > maxTurn;
                // A seed span can hold a whole turn of a closed curve, whose end tangents agree:
                // its middle tangent shows the turn.
                if (!split && depth == 0) {
                    const zRVector3<double> middle = Derivative1(left.t + 0.5 * h);
                    split =
                        TurnAngle(left.d, middle) > maxTurn || TurnAngle(middle, right.d) > maxTurn;
                }
                // The middle alone is not enough: an S-shaped span can cross its chord there with
                // no deviation, while its quarter points stand clear of it.
                for (double f : {0.25, 0.5, 0.75}) {
                    if (split)
                        break;
                    split = ChordDeviation(left.p, right.p, Evaluate(left.t + f * h)) >
                            distanceTolerance;
                }
            }
            if (split) {
                // The midpoint becomes the nearer right end, and the old one waits beneath it with
                // its depth unchanged. From [0, 1] the span [0, 0.5] is settled first, then [0.5,
                // 1], so points come out in order.
                stack.push_back({station(left.t + 0.5 * h), depth + 1});
            } else {
                out.push_back(right);
                left = right;
                stack.pop_back();
            }
        }
    }
    for (const Station& s : out) {
        parameters.push_back(s.t);
        points.push_back(s.p);
    }
    return true;
}

zRBox3<double> zRcbCurve::GetBoundingBox(const zRcbInterval& interval) const {
    zRBox3<double> box;
    if (!IsBounded(interval))
        return box;
    // The ends go in first, so the box still holds them when there is no OpenCASCADE curve or its
    // calculation throws.
    box.Add(Evaluate(interval.Start()));
    box.Add(Evaluate(interval.End()));
    const zRcbOcct::Curve occt = zRcbOcct::ToCurve(*this);
    if (occt.curve.IsNull())
        return box;
    try {
        const double a = std::min(interval.Start(), interval.End()) + occt.shift;
        const double b = std::max(interval.Start(), interval.End()) + occt.shift;
        if (b - a <= 0.0)
            return box;
        Bnd_Box occtBox;
        BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(occt.curve, a, b), 0.0, occtBox);
        // Bnd_Box::Get throws on a void box, hence the test.
        if (!occtBox.IsVoid()) {
            double x0, y0, z0, x1, y1, z1;
            occtBox.Get(x0, y0, z0, x1, y1, z1);
            box.Add(zRBox3<double>({x0, y0, z0}, {x1, y1, z1}));
        }
    } catch (const Standard_Failure&) {
    }
    return box;
}

// The interval is cut into 32 pieces of 8 nodes each, so the cost is fixed at 256 derivative
// evaluations, with no error estimate. A downward interval gives a negative sum, which abs
// corrects. On invalid input length is not written.
zRcbError zRcbCurve::GetLength(const zRcbInterval& interval, double& length) const {
    if (!IsBounded(interval))
        return zRcbInvalidInput;
    const int pieces = 32;
    const double a = interval.Start(), b = interval.End();
    double sum = 0.0;
    for (int i = 0; i < pieces; ++i)
        sum += SpeedIntegral(*this, a + (b - a) * i / pieces, a + (b - a) * (i + 1) / pieces);
    length = std::abs(sum);
    return zRcbNoError;
}

// Planarity is judged from sample points alone, within FitTolerance. An unbounded curve cannot be
// tessellated and so answers false, and plane is written only on success.
bool zRcbCurve::GetPlane(zRcbPlane& plane) const {
    std::vector<double> parameters;
    std::vector<zRPoint3<double>> points;
    if (!Tessellate(Interval(), 1e-3, 10.0, 16, parameters, points))
        return false;
    zRPoint3<double> origin;
    zRVector3<double> normal;
    if (!zRcbBSplineMath::PlaneOfPoints(points, zRcbGeoAccuracy::FitTolerance, origin, normal))
        return false;
    plane = zRcbPlane(origin, normal);
    return true;
}
