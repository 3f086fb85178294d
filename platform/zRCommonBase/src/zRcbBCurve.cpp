// zRcbBCurve: B-spline curves from data or by interpolation, evaluation by de Boor's recurrences,
// lengths, arc-length refitting and sub-curves. Unusable input gives an empty wrapper or an error
// code; OpenCASCADE exceptions (sub-curves) are caught here.
#include "zRCommonBase/zRcbBCurve.h"

#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include "BSplineMath.h"
#include "OcctGeometry.h"

#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

namespace math = zRcbBSplineMath;

namespace {

bool Finite(const zRPoint3<double>& p) {
    return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

// The unwrapped periodic form: the last degree control points repeat the first ones and the
// knot gaps at both ends repeat those of the other end.
bool HasPeriodicStructure(int degree, const std::vector<double>& knots,
                          const std::vector<zRPoint3<double>>& points) {
    const int n = static_cast<int>(points.size());
    // The first and last degree points are compared as two blocks, which would overlap with fewer
    // points than this.
    if (n < 2 * degree)
        return false;
    // The usable range runs from knots[degree] to knots[n], and its length is the period. For
    // degree 3 and 8 points that is knots[8] - knots[3], and points 0, 1, 2 must match points 5,
    // 6, 7.
    const double period = knots[n] - knots[degree];
    const double tolerance = 1e-9 * std::max(1.0, std::abs(period));
    for (int i = 0; i < degree; ++i)
        if (points[i].DistanceTo(points[n - degree + i]) > zRcbGeoAccuracy::LengthAccuracy)
            return false;
    for (int i = 0; i + n < static_cast<int>(knots.size()); ++i)
        if (std::abs(knots[i + n - degree] - knots[i] - period) > tolerance)
            return false;
    return true;
}

}  // namespace

// Checks the data and builds the curve; the makers here and SubCurve all end in it. Knots are
// flat, each repeated by its multiplicity, so n points need n + degree + 1 of them: a cubic with 5
// points needs 9.
zRPtrWrapper<zRcbBCurve*> zRcbBCurve::FromFlat(int degree, std::vector<double> knots,
                                               std::vector<zRPoint3<double>> points,
                                               std::vector<double> weights, bool closed,
                                               bool periodic) {
    const int n = static_cast<int>(points.size());
    if (degree < 1 || degree > math::kMaxDegree || n < degree + 1 ||
        static_cast<int>(knots.size()) != n + degree + 1)
        return {};
    if (!weights.empty() && static_cast<int>(weights.size()) != n)
        return {};
    // Rational evaluation divides by a weighted sum, which positive weights keep above zero. The
    // negated test also refuses NaN.
    for (double w : weights)
        if (!(w > 0.0) || !std::isfinite(w))
            return {};
    for (const auto& p : points)
        if (!Finite(p))
            return {};
    // Equal neighbours are allowed, since that is how multiplicity is written; only a falling or
    // non-finite knot is refused.
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return {};
    // Knots that are all equal pass the order test but leave no range to evaluate on.
    if (!(knots[n] > knots[degree]))
        return {};
    // A knot repeated more than the degree anywhere but at the two ends would break the curve
    // apart (or leave control points without influence).
    std::vector<double> distinct;
    std::vector<int> multiplicities;
    // Zero tolerance groups only exactly equal knots, so close but distinct ones stay separate.
    math::CompressKnots(knots, 0.0, distinct, multiplicities);
    for (std::size_t i = 0; i < multiplicities.size(); ++i) {
        const bool end = i == 0 || i + 1 == multiplicities.size();
        // For a cubic, 0 0 0 0 1 1 1 2 2 2 2 is accepted, while a fourth 1 in the middle would be
        // refused.
        if (multiplicities[i] > (end ? degree + 1 : degree))
            return {};
    }
    zRPtrWrapper<zRcbBCurve*> curve(new zRcbBCurve());
    curve->degree_ = degree;
    curve->knots_ = std::move(knots);
    curve->points_ = std::move(points);
    curve->weights_ = std::move(weights);
    // A request for periodic is honoured only if the data passes the check; otherwise the curve is
    // built as a non-periodic one, without an error. The members are read here because the
    // parameters have been moved from.
    curve->periodic_ = periodic && HasPeriodicStructure(degree, curve->knots_, curve->points_);
    curve->closed_ = closed || curve->periodic_;
    return curve;
}

zRPtrWrapper<zRcbBCurve*> zRcbBCurve::MakeBCurve(const zRBSplineData& data) {
    const int dimension = data.vertexDimension;
    // The coordinates are one flat run, so their count must divide evenly into points of two or
    // three values.
    if ((dimension != 2 && dimension != 3) || data.vertexCoords.empty() ||
        data.vertexCoords.size() % static_cast<std::size_t>(dimension) != 0)
        return {};
    if (data.knots.empty() || data.knots.size() != data.knotMultiplicities.size())
        return {};
    // The multiplicities must add up to the knot count the control points and degree call for,
    // checked before the knots are spread out, so that no multiplicity sizes an allocation.
    const std::size_t controlPoints =
        data.vertexCoords.size() / static_cast<std::size_t>(dimension);
    if (data.degree < 1 || data.degree > math::kMaxDegree)
        return {};
    // A cubic with 5 points needs 9 knots: distinct knots 0, 1, 2 with multiplicities 4, 1, 4 fit.
    const std::size_t knotCount = controlPoints + static_cast<std::size_t>(data.degree) + 1;
    std::size_t total = 0;
    for (std::size_t i = 0; i < data.knots.size(); ++i) {
        // Distinct knots must strictly rise, as a repeat belongs in the multiplicity. The negated
        // comparison also catches NaN.
        if (data.knotMultiplicities[i] < 1 || (i > 0 && !(data.knots[i] > data.knots[i - 1])))
            return {};
        total += static_cast<std::size_t>(data.knotMultiplicities[i]);
        // Leaving as soon as the sum is too large keeps it from overflowing on huge
        // multiplicities.
        if (total > knotCount)
            return {};
    }
    if (total != knotCount)
        return {};
    std::vector<zRPoint3<double>> points;
    // Two-dimensional points are placed in the plane z = 0.
    for (std::size_t i = 0; i < data.vertexCoords.size(); i += dimension)
        points.emplace_back(data.vertexCoords[i], data.vertexCoords[i + 1],
                            dimension == 3 ? data.vertexCoords[i + 2] : 0.0);
    return FromFlat(data.degree, math::FlattenKnots(data.knots, data.knotMultiplicities),
                    std::move(points), data.weights, data.closed, data.periodic);
}

zRPtrWrapper<zRcbBCurve*> zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
    const std::vector<zRPoint3<double>>& input, int degree, bool closed, bool periodic) {
    if (degree < MinimumInterpolationDegree || degree > MaximumInterpolationDegree)
        return {};
    std::vector<zRPoint3<double>> points = input;
    // A caller may or may not repeat the first point at the end. The repeat is dropped so that
    // both forms give the same curve.
    if (closed && points.size() > 1 &&
        points.back().DistanceTo(points.front()) <= zRcbGeoAccuracy::LengthAccuracy)
        points.pop_back();
    if (closed && periodic) {
        // Few points cannot carry a high degree round the loop; step down until the system solves.
        for (int p = degree; p >= 1; --p) {
            std::optional<math::FlatCurve> flat = math::InterpolatePeriodic(points, p, nullptr);
            // FromFlat gets no weights, since the interpolated curve is not rational, and it
            // checks the periodic structure once more.
            if (flat)
                return FromFlat(flat->degree, std::move(flat->knots), std::move(flat->points), {},
                                true, true);
        }
        return {};
    }
    if (closed) {
        // Two points could only give a path out and back, so a closed curve needs three different
        // ones.
        if (points.size() < 3)
            return {};
        // The open interpolation returns to the start because it is listed again. Only the
        // position is joined there; the tangents are not made to agree.
        points.push_back(points.front());
    }
    const std::vector<double> parameters = math::ChordParameters(points, false);
    if (parameters.empty())
        return {};
    // n points fix a curve of degree n - 1 at most, so with 3 points a degree of 3 is lowered to
    // 2.
    const int p = std::min(degree, static_cast<int>(points.size()) - 1);
    std::optional<math::FlatCurve> flat =
        math::InterpolateOpen(points, parameters, p, nullptr, nullptr);
    if (!flat)
        return {};
    return FromFlat(flat->degree, std::move(flat->knots), std::move(flat->points), {}, closed,
                    false);
}

zRPtrWrapper<zRcbBCurve*> zRcbBCurve::s_MakeBcurveByInterpolatingPointsAndEndDerivatives(
    const std::vector<zRPoint3<double>>& input, int degree,
    const zRVector3<double>& startDerivative, const zRVector3<double>& endDerivative, bool closed) {
    if (degree < MinimumInterpolationDegree || degree > MaximumInterpolationDegree)
        return {};
    std::vector<zRPoint3<double>> points = input;
    // Here a missing closing point is added, and one that is already present is kept, because the
    // end derivative needs an end point to belong to.
    if (closed && points.size() > 1 &&
        points.back().DistanceTo(points.front()) > zRcbGeoAccuracy::LengthAccuracy)
        points.push_back(points.front());
    const std::vector<double> parameters = math::ChordParameters(points, false);
    if (parameters.empty())
        return {};
    // The two derivatives are two more conditions, so n points allow degree n + 1: two points with
    // end derivatives can carry a cubic.
    const int p = std::min(degree, static_cast<int>(points.size()) + 1);
    std::optional<math::FlatCurve> flat =
        math::InterpolateOpen(points, parameters, p, &startDerivative, &endDerivative);
    if (!flat)
        return {};
    return FromFlat(flat->degree, std::move(flat->knots), std::move(flat->points), {}, closed,
                    false);
}

// Moving the control points moves the whole curve. Knots and weights stay, so each parameter still
// gives the matching point.
void zRcbBCurve::Transform(const zRXform& xform) {
    for (auto& p : points_)
        p = xform * p;
}

// The first and last degree knots only support the end spans and lie outside the range. A cubic
// with 5 points runs from knots_[3] to knots_[5].
zRcbInterval zRcbBCurve::Interval() const {
    return {knots_[degree_], knots_[points_.size()]};
}

// period may be null; if given, it is set to 0.0 for a curve that is not periodic.
bool zRcbBCurve::IsPeriodic(double* period) const {
    if (period)
        *period = periodic_ ? knots_[points_.size()] - knots_[degree_] : 0.0;
    return periodic_;
}

void zRcbBCurve::EvaluateDerivatives(double t, int order,
                                     std::vector<zRVector3<double>>& derivatives) const {
    // A periodic curve folds t back into its one stored period; for other curves t is passed on as
    // it is.
    if (periodic_)
        t = zRcbInterval::AngleClampMin(t, knots_[degree_],
                                        knots_[points_.size()] - knots_[degree_]);
    derivatives = math::Derivatives(degree_, knots_, points_, weights_, t, std::max(order, 0));
}

void zRcbBCurve::BasisFunctions(double t, int& first, std::vector<double>& values) const {
    const double start = knots_[degree_];
    const double end = knots_[points_.size()];
    // Unlike EvaluateDerivatives, this limits t to the range of a non-periodic curve before the
    // span is looked up.
    t = periodic_ ? zRcbInterval::AngleClampMin(t, start, end - start) : std::clamp(t, start, end);
    const int span =
        zRcbBSplineMath::FindSpan(degree_, knots_, static_cast<int>(points_.size()), t);
    zRcbBSplineMath::BasisTable table{};
    zRcbBSplineMath::BasisDerivatives(span, t, degree_, 0, knots_, table);
    // On one span only degree + 1 basis functions differ from zero. For a cubic at span 5 they
    // belong to control points 2 to 5. weights_ is not applied to the values.
    first = span - degree_;
    values.assign(table[0].begin(), table[0].begin() + degree_ + 1);
}

zRcbError zRcbBCurve::GetLength(const zRcbInterval& interval, double& length) const {
    if (!std::isfinite(interval.Start()) || !std::isfinite(interval.End()))
        return zRcbInvalidInput;
    // A reversed interval gives the same positive length.
    const double a = std::min(interval.Start(), interval.End()),
                 b = std::max(interval.Start(), interval.End());
    // Integrate span by span: the speed is smooth inside a span, not across its knots.
    std::vector<double> breaks{a};
    // Comparing with the last break skips repeated knots and those at or before a: knots 0 0 0 1 2
    // 2 2 over 0.5 to 2 give the breaks 0.5, 1, 2.
    for (double k : knots_)
        if (k > breaks.back() && k < b)
            breaks.push_back(k);
    breaks.push_back(b);
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        double piece = 0.0;
        // The base class measures one piece. The qualified name is needed, as a plain call would
        // come back to this method without end.
        if (zRcbCurve::GetLength(zRcbInterval(breaks[i], breaks[i + 1]), piece) != zRcbNoError)
            return zRcbInvalidInput;
        total += piece;
    }
    // Written only when every piece succeeded, so a failure leaves the caller's value alone.
    length = total;
    return zRcbNoError;
}

bool zRcbBCurve::GetPlane(zRcbPlane& plane) const {
    // A B-spline lies in a plane exactly when its control points do.
    zRPoint3<double> origin;
    zRVector3<double> normal;
    // The plane is passed back only if the points fit within FitTolerance; otherwise the caller's
    // plane is not changed.
    if (!math::PlaneOfPoints(points_, zRcbGeoAccuracy::FitTolerance, origin, normal))
        return false;
    plane = zRcbPlane(origin, normal);
    return true;
}

bool zRcbBCurve::GetBSplineData(zRBSplineData& data) const {
    // Starting from a fresh record matters because the lists below are appended to; a reused one
    // would keep its old coordinates.
    data = zRBSplineData();
    data.degree = degree_;
    data.closed = closed_;
    data.periodic = periodic_;
    // With zero tolerance the multiplicities add up to the exact flat knot count, which MakeBCurve
    // checks when the data comes back.
    math::CompressKnots(knots_, 0.0, data.knots, data.knotMultiplicities);
    data.vertexDimension = 3;
    for (const auto& p : points_) {
        data.vertexCoords.push_back(p.X());
        data.vertexCoords.push_back(p.Y());
        data.vertexCoords.push_back(p.Z());
    }
    data.weights = weights_;
    return true;
}

namespace {

// Arc length from a to t (a short stretch) by 8-point Gauss-Legendre on the curve's speed.
double LengthBetween(const zRcbBCurve& curve, double a, double t) {
    static constexpr double nodes[8] = {
        -0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
        0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    static constexpr double weights[8] = {
        0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
        0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    // Moves the nodes from [-1, 1] to the stretch: from 2 to 4, half is 1 and middle is 3.
    const double half = (t - a) / 2, middle = (a + t) / 2;
    double sum = 0.0;
    for (int i = 0; i < 8; ++i)
        sum += weights[i] * curve.Derivative1(middle + half * nodes[i]).Length();
    return sum * half;
}

// The parameter at arc length s from the start, by Newton steps from a table of lengths.
double ParameterAtLength(const zRcbBCurve& curve, const std::vector<double>& ts,
                         const std::vector<double>& ss, double s) {
    // Finds the table cell around s. With lengths 0, 1, 3 at parameters 0, 0.5, 1, the length 2
    // falls in the last cell and the first guess is 0.75.
    const std::size_t j = std::min<std::size_t>(
        std::upper_bound(ss.begin(), ss.end(), s) - ss.begin(), ss.size() - 1);
    const std::size_t i = j == 0 ? 0 : j - 1;
    const double span = ss[j] - ss[i];
    double t = span > 0.0 ? ts[i] + (ts[j] - ts[i]) * (s - ss[i]) / span : ts[i];
    for (int step = 0; step < 8; ++step) {
        const double error = ss[i] + LengthBetween(curve, ts[i], t) - s;
        const double speed = curve.Derivative1(t).Length();
        // Checked before the division below, so a point where the curve stands still ends the
        // search with the t reached so far.
        if (speed <= 0.0 || std::abs(error) <= 1e-13 * std::max(1.0, ss.back()))
            break;
        // The derivative of arc length is the speed, hence error / speed. The clamp keeps an
        // overshooting step inside the cell.
        t = std::clamp(t - error / speed, ts[i], ts[j]);
    }
    return t;
}

}  // namespace

// Refits the curve so that its parameter runs from 0 to 1 in proportion to arc length. The members
// are replaced only after a fit has passed, so an error leaves the old curve as it was.
zRcbError zRcbBCurve::ReparameterizeByArcLength() {
    double total = 0.0;
    if (GetLength(total) != zRcbNoError)
        return zRcbInvalidInput;
    if (total <= zRcbGeoAccuracy::LengthAccuracy)
        return zRcbDegenerate;
    const zRcbInterval range = Interval();
    // A table of lengths at fine parameter steps to start the inversion from.
    const int tableSize = 64 * static_cast<int>(points_.size());
    std::vector<double> ts(tableSize + 1), ss(tableSize + 1, 0.0);
    for (int i = 0; i <= tableSize; ++i) {
        // Computed from i each time, not by adding a step, so rounding does not build up.
        ts[i] = range.Start() + range.Length() * i / tableSize;
        if (i > 0)
            ss[i] = ss[i - 1] + LengthBetween(*this, ts[i - 1], ts[i]);
    }
    // Grows with curves longer than 1: a length of 50 allows 5 times FitTolerance.
    const double tolerance = 0.1 * zRcbGeoAccuracy::FitTolerance * std::max(1.0, total);
    const int degree = std::clamp(degree_, 3, MaximumInterpolationDegree);
    // Samples double until the fit is close enough. For 10 control points the tries are 40, 80 and
    // so on up to 2560.
    for (int samples = std::max(16, 4 * static_cast<int>(points_.size())); samples <= 4096;
         samples *= 2) {
        std::vector<zRPoint3<double>> points(samples + 1);
        std::vector<double> parameters(samples + 1);
        for (int i = 0; i <= samples; ++i) {
            parameters[i] = static_cast<double>(i) / samples;
            points[i] = Evaluate(ParameterAtLength(*this, ts, ss, total * parameters[i]));
        }
        // Over a parameter range of 1 the curve covers its whole length, so its speed must be
        // total; the unit tangent supplies the direction.
        const zRVector3<double> startDerivative =
            zRUnitVector3<double>(Derivative1(range.Start())) * total;
        const zRVector3<double> endDerivative =
            zRUnitVector3<double>(Derivative1(range.End())) * total;
        std::optional<math::FlatCurve> flat =
            math::InterpolateOpen(points, parameters, degree, &startDerivative, &endDerivative);
        if (!flat)
            return zRcbNotConverged;
        // The fit must match the old curve at the arc lengths between the samples.
        bool close = true;
        for (int i = 0; i < samples && close; ++i) {
            // The fit passes through the samples by construction, so the error is measured halfway
            // between them.
            const double u = (i + 0.5) / samples;
            const auto fitted = math::Derivatives(*flat, u, 0)[0];
            const zRPoint3<double> expected = Evaluate(ParameterAtLength(*this, ts, ss, total * u));
            close = zRPoint3<double>(fitted.X(), fitted.Y(), fitted.Z()).DistanceTo(expected) <=
                    tolerance;
        }
        if (!close)
            continue;
        // The checks above still evaluate the old curve through these members, so none may change
        // earlier.
        degree_ = flat->degree;
        knots_ = std::move(flat->knots);
        points_ = std::move(flat->points);
        // The fit is not rational; old weights would no longer match the new points.
        weights_.clear();
        // The refit is clamped at the seam, so a periodic curve stays closed but not periodic.
        periodic_ = false;
        return zRcbNoError;
    }
    return zRcbNotConverged;
}

// The shape stays and only the parameter is stretched. A factor of 250 turns the range 0 to 1 into
// 0 to 250 and divides the speed by 250. A factor that is not positive and finite is ignored, as
// it would break the knot order.
void zRcbBCurve::ScaleKnots(double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    for (double& k : knots_)
        k *= factor;
}

zRPtrWrapper<zRcbBCurve*> zRcbBCurve::SubCurve(double start, double end) const {
    const zRcbInterval range = Interval();
    // The ends may come in either order and are cut to the curve's range; the result keeps the
    // curve's own direction.
    const double a = std::max(std::min(start, end), range.Start());
    const double b = std::min(std::max(start, end), range.End());
    // This difference is in parameter units, not length. It also refuses NaN and an interval
    // outside the range.
    if (!(b - a > zRcbGeoAccuracy::LengthAccuracy))
        return {};
    try {
        Handle(Geom_BSplineCurve) occt =
            Handle(Geom_BSplineCurve)::DownCast(zRcbOcct::ToCurve(*this).curve);
        if (occt.IsNull())
            return {};
        // Segment trims its object in place, so it is given a copy.
        occt = Handle(Geom_BSplineCurve)::DownCast(occt->Copy());
        occt->Segment(a, b);
        std::vector<double> knots;
        // OpenCASCADE counts from 1 and stores each knot once with its multiplicity, while
        // FromFlat wants the knots spread out.
        for (int i = 1; i <= occt->NbKnots(); ++i)
            knots.insert(knots.end(), occt->Multiplicity(i), occt->Knot(i));
        std::vector<zRPoint3<double>> points;
        std::vector<double> weights;
        for (int i = 1; i <= occt->NbPoles(); ++i) {
            points.push_back(zRcbOcct::FromPnt(occt->Pole(i)));
            // weights stays empty for a non-rational curve, which FromFlat takes to mean no
            // weights.
            if (occt->IsRational())
                weights.push_back(occt->Weight(i));
        }
        // A piece is passed on as open, even when cut from a closed or periodic curve.
        return FromFlat(occt->Degree(), std::move(knots), std::move(points), std::move(weights),
                        false, false);
    } catch (const Standard_Failure&) {
        return {};
    }
}
