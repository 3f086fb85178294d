// B-spline curves: interpolation of every degree in every form, data round trips, knot
// multiplicities against OpenCASCADE, arc-length refitting, sub-curves and refused input.
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbPlane.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using P = zRPoint3<double>;
using V = zRVector3<double>;

// A wavy space curve sampled unevenly, so that chord parameters are not uniform.
std::vector<P> WavyPoints(int count) {
    std::vector<P> points;
    for (int i = 0; i < count; ++i) {
        // The sine shifts neighbouring samples against each other by at most 0.6, so s grows by at
        // least 0.4 at each step and no two points coincide. Interpolation would refuse a repeated
        // neighbour.
        const double s = i + 0.3 * std::sin(1.7 * i);
        points.emplace_back(s, std::sin(0.8 * s), 0.2 * std::cos(0.5 * s));
    }
    return points;
}

// Points once around a closed space curve. The angle stops one step short of the full turn, so the
// first point is not repeated at the end; the interpolation has to close the loop itself.
std::vector<P> LoopPoints(int count) {
    std::vector<P> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.emplace_back(3 * std::cos(a), 2 * std::sin(a), 0.3 * std::sin(2 * a));
    }
    return points;
}

// Measures from the nearest point that ProjectPoint finds. A failed projection is recorded as a
// test failure, but the function still returns a distance, taken at whatever parameter t then
// holds.
double DistanceToCurve(const zRcbCurve& curve, const P& p) {
    double t = 0.0;
    EXPECT_EQ(curve.ProjectPoint(p, t), 0);
    return curve.Evaluate(t).DistanceTo(p);
}

// One way of building the interpolant. With derivatives set, the periodic member is not passed on,
// so such a curve is at most closed.
struct Form {
    const char* name;
    bool closed;
    bool periodic;
    bool derivatives;
};

class InterpolationTest : public ::testing::TestWithParam<std::tuple<int, Form>> {};

TEST_P(InterpolationTest, PassesThroughEveryPoint) {
    const auto [degree, form] = GetParam();
    // 14 points are more than the highest degree tested, 10, needs; with too few points the
    // interpolation would lower the degree and the check of Degree() would fail.
    const std::vector<P> points = form.closed ? LoopPoints(14) : WavyPoints(14);
    const V start(1.0, 0.5, 0.0), end(0.5, -1.0, 0.2);
    // The factor 12 comes back in the derivative checks below, so these compare the length of the
    // end derivatives as well as their direction.
    zRPtrWrapper<zRcbBCurve*> curve =
        form.derivatives ? zRcbBCurve::s_MakeBcurveByInterpolatingPointsAndEndDerivatives(
                               points, degree, start * 12.0, end * 12.0, form.closed)
                         : zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
                               points, degree, form.closed, form.periodic);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->Degree(), degree);
    EXPECT_EQ(curve->IsClosed(), form.closed);
    // Closed alone is not enough: a curve can meet at its ends without being periodic, as two of
    // the forms do.
    EXPECT_EQ(curve->IsPeriodic(), form.closed && form.periodic && !form.derivatives);
    for (const P& p : points)
        EXPECT_LT(DistanceToCurve(*curve, p), 1e-9);
    const zRcbInterval range = curve->Interval();
    if (!form.closed) {
        // Held to a tighter bound than the points in general, because the ends are evaluated
        // directly, without a projection.
        EXPECT_LT(curve->Evaluate(range.Start()).DistanceTo(points.front()), 1e-12);
        EXPECT_LT(curve->Evaluate(range.End()).DistanceTo(points.back()), 1e-12);
    } else {
        // Each closed form must meet at the seam, whether or not it is smooth there.
        EXPECT_LT(curve->Evaluate(range.Start()).DistanceTo(curve->Evaluate(range.End())), 1e-12);
    }
    if (form.derivatives) {
        EXPECT_LT((curve->Derivative1(range.Start()) - start * 12.0).Length(), 1e-9);
        EXPECT_LT((curve->Derivative1(range.End()) - end * 12.0).Length(), 1e-9);
    }
    if (form.closed && form.periodic && !form.derivatives) {
        // Smooth across the seam up to the degree's order.
        for (int order = 1; order < degree; ++order)
            EXPECT_LT(
                (curve->Derivative(range.Start(), order) - curve->Derivative(range.End(), order))
                    .Length(),
                1e-6 * std::pow(10.0, order))
                << "order " << order;
    }
}

// Each name becomes part of a test name, so it has to be unique and made of letters and digits.
const Form kForms[] = {
    {"Open", false, false, false},
    {"OpenWithDerivatives", false, false, true},
    {"Periodic", true, true, false},
    {"ClosedNotSmooth", true, false, false},
    {"ClosedWithDerivatives", true, false, true},
};

// The upper end of Range is excluded: degrees 2 to 10 with five forms make 45 tests.
INSTANTIATE_TEST_SUITE_P(DegreesAndForms, InterpolationTest,
                         ::testing::Combine(::testing::Range(2, 11), ::testing::ValuesIn(kForms)),
                         [](const auto& info) {
                             // Gives names such as "OpenDegree2", so that a failure or a filter
                             // shows the form and the degree.
                             return std::string(std::get<1>(info.param).name) + "Degree" +
                                    std::to_string(std::get<0>(info.param));
                         });

TEST(BCurveInterpolation, RefusesWhatItCannotInterpolate) {
    const std::vector<P> two{{0, 0, 0}, {1, 0, 0}};
    // Asking for degree 1 is refused, although two points asked for with degree 5 come out as
    // degree 1 further down. The next line passes the other limit, 11.
    EXPECT_FALSE(zRcbBCurve::s_MakeBcurveByInterpolatingPoints(WavyPoints(5), 1, false));
    EXPECT_FALSE(zRcbBCurve::s_MakeBcurveByInterpolatingPoints(WavyPoints(5), 11, false));
    EXPECT_FALSE(zRcbBCurve::s_MakeBcurveByInterpolatingPoints({{1, 1, 1}}, 3, false));
    // The second and third points coincide, which leaves no parameter step between them.
    EXPECT_FALSE(zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 3, false));
    // Two points cannot enclose a loop, so here the degree is not lowered as it is for the open
    // curve below.
    EXPECT_FALSE(zRcbBCurve::s_MakeBcurveByInterpolatingPoints(two, 3, true));
    // Few points lower the degree instead of failing.
    zRPtrWrapper<zRcbBCurve*> line = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(two, 5, false);
    ASSERT_TRUE(line);
    // The degree is held to one less than the number of points: 1 for two points, 2 for three.
    EXPECT_EQ(line->Degree(), 1);
    zRPtrWrapper<zRcbBCurve*> three =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(WavyPoints(3), 7, false);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->Degree(), 2);
}

TEST(BCurveInterpolation, ClosedListEndingOnItsStartIsNotDoubled) {
    std::vector<P> points = LoopPoints(8);
    const size_t distinct = points.size();
    // Repeats the start explicitly, as a caller with an already closed list would. Taken as a
    // ninth point, it would make a segment of zero length.
    points.push_back(points.front());
    zRPtrWrapper<zRcbBCurve*> a = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, 3, true);
    points.pop_back();
    zRPtrWrapper<zRcbBCurve*> b = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, 3, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ControlPoints().size(), b->ControlPoints().size());
    // The periodic form carries as many extra control points as its degree: 8 + 3 = 11.
    EXPECT_EQ(b->ControlPoints().size(), distinct + 3);
}

TEST(BCurveInterpolation, HermiteSegmentOfTwoPoints) {
    // Two points with end derivatives equal to the chord give the straight cubic.
    const P a(0, 0, 0), b(3, 0, 0);
    zRPtrWrapper<zRcbBCurve*> curve =
        zRcbBCurve::s_MakeBcurveByInterpolatingPointsAndEndDerivatives({a, b}, 3, b - a, b - a,
                                                                       false);
    ASSERT_TRUE(curve);
    // Two points and two derivatives are four conditions, just enough for a single cubic span.
    EXPECT_EQ(curve->ControlPoints().size(), 4u);
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        // With the derivatives equal to the chord the control points lie at x = 0, 1, 2 and 3, so
        // x grows evenly as 3t.
        EXPECT_LT(curve->Evaluate(t).DistanceTo(P(3 * t, 0, 0)), 1e-12);
    }
}

// A rational quadratic with an interior double knot, compared with OpenCASCADE's evaluation.
zRBSplineData DoubleKnotData() {
    zRBSplineData data;
    data.degree = 3;
    data.knots = {0.0, 1.0, 2.0, 3.0};
    // The multiplicities must add up to the number of control points plus the degree plus one: 4 +
    // 2 + 1 + 4 = 11 = 7 + 3 + 1. The spoiled cases in RefusesInconsistentData start from this
    // balance.
    data.knotMultiplicities = {4, 2, 1, 4};
    data.vertexDimension = 3;
    data.vertexCoords = {0, 0, 0, 1, 2, 0, 2, 3, 1, 3, 1, 2, 4, 0, 1, 5, 2, 0, 6, 1, 1};
    data.weights = {1.0, 0.8, 1.5, 1.0, 2.0, 0.7, 1.0};
    return data;
}

// Builds the same curve directly in OpenCASCADE as a reference. Its arrays count from 1, hence the
// i + 1 throughout. It expects three coordinates and one weight per point, as DoubleKnotData
// supplies; data without weights would be read past the end.
Handle(Geom_BSplineCurve) OcctCurve(const zRBSplineData& data) {
    const int n = static_cast<int>(data.vertexCoords.size() / 3);
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        poles.SetValue(i + 1, gp_Pnt(data.vertexCoords[3 * i], data.vertexCoords[3 * i + 1],
                                     data.vertexCoords[3 * i + 2]));
        weights.SetValue(i + 1, data.weights[i]);
    }
    const int k = static_cast<int>(data.knots.size());
    TColStd_Array1OfReal knots(1, k);
    TColStd_Array1OfInteger mults(1, k);
    for (int i = 0; i < k; ++i) {
        knots.SetValue(i + 1, data.knots[i]);
        mults.SetValue(i + 1, data.knotMultiplicities[i]);
    }
    return new Geom_BSplineCurve(poles, weights, knots, mults, data.degree);
}

TEST(BCurveData, KnotMultiplicitiesAndWeightsEvaluateAsOpenCascadeDoes) {
    const zRBSplineData data = DoubleKnotData();
    zRPtrWrapper<zRcbBCurve*> curve = zRcbBCurve::MakeBCurve(data);
    ASSERT_TRUE(curve);
    Handle(Geom_BSplineCurve) reference = OcctCurve(data);
    // 0.125 is exact in binary, so the samples hit the knots 1, 2 and 3 exactly instead of passing
    // close by.
    for (double t = 0.0; t <= 3.0; t += 0.125) {
        gp_Pnt p;
        gp_Vec d1, d2;
        reference->D2(t, p, d1, d2);
        SCOPED_TRACE(t);
        EXPECT_LT(curve->Evaluate(t).DistanceTo(P(p.X(), p.Y(), p.Z())), 1e-12);
        // At the double knot the curve is only C1: compare one-sided second derivatives away from
        // it.
        EXPECT_LT((curve->Derivative1(t) - V(d1.X(), d1.Y(), d1.Z())).Length(), 1e-9);
        // Only the double knot is left out. At t = 2 the knot is simple, the second derivative is
        // continuous there, and it is compared like the rest.
        if (std::abs(t - 1.0) > 1e-9) {
            EXPECT_LT((curve->Derivative2(t) - V(d2.X(), d2.Y(), d2.Z())).Length(), 1e-8);
        }
    }
}

TEST(BCurveData, RoundTripKeepsEveryField) {
    const zRBSplineData data = DoubleKnotData();
    zRPtrWrapper<zRcbBCurve*> curve = zRcbBCurve::MakeBCurve(data);
    ASSERT_TRUE(curve);
    zRBSplineData back;
    ASSERT_TRUE(curve->GetBSplineData(back));
    EXPECT_EQ(back.degree, data.degree);
    // The lists are compared exactly: the data has to come back unchanged, not rebuilt from a
    // normalised knot vector.
    EXPECT_EQ(back.knots, data.knots);
    EXPECT_EQ(back.knotMultiplicities, data.knotMultiplicities);
    EXPECT_EQ(back.vertexCoords, data.vertexCoords);
    EXPECT_EQ(back.weights, data.weights);
    EXPECT_FALSE(back.closed);
    EXPECT_FALSE(back.periodic);

    // A periodic interpolant survives the trip with its flags.
    zRPtrWrapper<zRcbBCurve*> loop =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(LoopPoints(9), 4, true);
    // The same structure is filled a second time, so GetBSplineData must replace the weights and
    // flags of the first curve and not add to them.
    ASSERT_TRUE(loop && loop->GetBSplineData(back));
    zRPtrWrapper<zRcbBCurve*> again = zRcbBCurve::MakeBCurve(back);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsPeriodic());
    EXPECT_TRUE(again->IsClosed());
    for (double t = 0.0; t <= 1.0; t += 0.1)
        EXPECT_LT(again->Evaluate(t).DistanceTo(loop->Evaluate(t)), 1e-12);
}

TEST(BCurveData, PeriodicFlagNeedsThePeriodicForm) {
    zRPtrWrapper<zRcbBCurve*> loop =
        zRcbBCurve::MakeBcurveByInterpolatingPoints(LoopPoints(7), 3, true);
    ASSERT_TRUE(loop);
    double period = 0;
    // The call reports the length of the period through its argument; an interpolated loop runs
    // over the parameters 0 to 1.
    ASSERT_TRUE(loop->IsPeriodic(&period));
    EXPECT_DOUBLE_EQ(period, 1.0);
    // Parameters a period apart give the same point.
    EXPECT_LT(loop->Evaluate(0.3).DistanceTo(loop->Evaluate(1.3)), 1e-12);
    // Clamped data that claims to be periodic is taken as closed only.
    zRBSplineData data;
    data.degree = 2;
    data.closed = true;
    data.periodic = true;
    data.knots = {0, 1, 2};
    // The end knots are repeated degree + 1 = 3 times, which is the clamped form; 3 + 1 + 3 = 7
    // fits four control points of degree 2.
    data.knotMultiplicities = {3, 1, 3};
    // The last point equals the first, so the curve really closes even though its periodic flag is
    // not honoured. The weights stay empty, which is accepted.
    data.vertexCoords = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    zRPtrWrapper<zRcbBCurve*> clamped = zRcbBCurve::MakeBCurve(data);
    ASSERT_TRUE(clamped);
    EXPECT_FALSE(clamped->IsPeriodic());
    EXPECT_TRUE(clamped->IsClosed());
}

TEST(BCurveData, RefusesInconsistentData) {
    struct Case {
        const char* name;
        // Changes one thing in otherwise valid data. A captureless lambda converts to this plain
        // function pointer.
        void (*spoil)(zRBSplineData&);
    };
    const Case cases[] = {
        {"multiplicities do not add up",
         [](zRBSplineData& d) {
             // The sum becomes 12 where seven control points of degree 3 need 11.
             d.knotMultiplicities[2] = 2;
         }},
        {"knots not increasing",
         [](zRBSplineData& d) {
             d.knots[2] = 0.5;
         }},
        {"interior knot above the degree",
         [](zRBSplineData& d) {
             // 4 + 4 + 3 is still 11 and there are three knots to match, so the sum and the list
             // lengths agree; what remains wrong is the interior knot repeated four times at
             // degree 3.
             d.knotMultiplicities = {4, 4, 3};
             d.knots = {0, 1, 3};
         }},
        {"a multiplicity far above the knot count",
         [](zRBSplineData& d) {
             // Adding this to the other multiplicities would overflow an int, and expanding the
             // knots first would ask for a huge list, so the refusal has to come before either.
             d.knotMultiplicities[1] = INT_MAX;
         }},
        {"zero weight",
         [](zRBSplineData& d) {
             d.weights[3] = 0.0;
         }},
        {"negative weight",
         [](zRBSplineData& d) {
             d.weights[1] = -1.0;
         }},
        {"weights miscounted",
         [](zRBSplineData& d) {
             // Leaves six weights for seven control points. An empty list would be accepted, a
             // short one is not.
             d.weights.pop_back();
         }},
        {"bad dimension",
         [](zRBSplineData& d) {
             d.vertexDimension = 4;
         }},
        {"coordinates not whole points",
         [](zRBSplineData& d) {
             // 20 coordinates do not divide into points of three.
             d.vertexCoords.pop_back();
         }},
        {"knot lists differ",
         [](zRBSplineData& d) {
             d.knots.pop_back();
         }},
        {"zero degree",
         [](zRBSplineData& d) {
             d.degree = 0;
         }},
        {"not finite",
         [](zRBSplineData& d) {
             // Element 4 is the y coordinate of the second control point.
             d.vertexCoords[4] = NAN;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one spoiled field cannot hide behind another.
        zRBSplineData data = DoubleKnotData();
        c.spoil(data);
        EXPECT_FALSE(zRcbBCurve::MakeBCurve(data));
    }
    // Plane data (dimension 2) is accepted with z = 0.
    zRBSplineData flat;
    flat.degree = 2;
    flat.knots = {0, 1};
    flat.knotMultiplicities = {3, 3};
    flat.vertexDimension = 2;
    flat.vertexCoords = {0, 0, 1, 1, 2, 0};
    zRPtrWrapper<zRcbBCurve*> curve = zRcbBCurve::MakeBCurve(flat);
    ASSERT_TRUE(curve);
    // At the middle the quadratic weighs its points by 1/4, 1/2 and 1/4: x = 0.5 + 0.5 = 1 and y =
    // 0.5.
    EXPECT_LT(curve->Evaluate(0.5).DistanceTo(P(1, 0.5, 0)), 1e-12);
}

// The basis at t weighs degree + 1 consecutive control points into the curve's point, for open
// and periodic curves, at the ends, inside, and outside the interval (clamped or wrapped).
TEST(BCurveBasis, WeighsTheControlPointsIntoThePoint) {
    const zRPtrWrapper<zRcbBCurve*> curves[] = {
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(WavyPoints(7), 3, false),
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(LoopPoints(6), 4, true)};
    for (const auto& curve : curves) {
        ASSERT_TRUE(curve);
        SCOPED_TRACE(curve->IsPeriodic() ? "periodic" : "open");
        const zRcbInterval range = curve->Interval();
        const double length = range.End() - range.Start();
        const auto& controls = curve->ControlPoints();
        // 1.25 and -0.2 lie outside the interval; 0.0 and 1.0 are its ends, where an index one too
        // far would show first.
        for (double f : {0.0, 0.13, 0.5, 0.99, 1.0, 1.25, -0.2}) {
            const double t = range.Start() + f * length;
            // Starts at -1, which the range check below rejects, so a call that never sets it is
            // noticed.
            int first = -1;
            std::vector<double> values;
            curve->BasisFunctions(t, first, values);
            ASSERT_EQ(values.size(), static_cast<std::size_t>(curve->Degree() + 1));
            ASSERT_GE(first, 0);
            // Stops the test before the sum indexes past the control points; the ASSERTs must stay
            // ahead of that loop.
            ASSERT_LE(first + curve->Degree(), static_cast<int>(controls.size()) - 1);
            V sum(0, 0, 0);
            double total = 0.0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                sum = sum +
                      V(controls[first + i].X(), controls[first + i].Y(), controls[first + i].Z()) *
                          values[i];
                total += values[i];
            }
            // The weights add up to one, so moving all control points by the same amount moves the
            // curve by that amount.
            EXPECT_NEAR(total, 1.0, 1e-12);
            // The basis of the open curve treats an outside parameter as the nearer end, so
            // Evaluate is asked for that same end: f = 1.25 is compared at the end of the range.
            // The periodic curve gets t as it is, and both calls wrap it.
            const double inside =
                curve->IsPeriodic() ? t : std::clamp(t, range.Start(), range.End());
            EXPECT_NEAR(P(sum.X(), sum.Y(), sum.Z()).DistanceTo(curve->Evaluate(inside)), 0.0,
                        1e-12);
        }
    }
}

TEST(BCurveArcLength, ReparameterisedCurveHasConstantSpeedAndSameShape) {
    const std::vector<P> points = WavyPoints(6);
    zRPtrWrapper<zRcbBCurve*> original =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, 3, false);
    ASSERT_TRUE(original);
    // Reparameterising changes the curve in place, so it works on a clone and the original stays
    // available for comparing the shape.
    zRPtrWrapper<zRcbBCurve*> curve(original->Clone());
    double length = 0.0;
    ASSERT_EQ(curve->GetLength(length), zRcbNoError);
    ASSERT_EQ(curve->ReparameterizeByArcLength(), zRcbNoError);
    EXPECT_DOUBLE_EQ(curve->Interval().Start(), 0.0);
    EXPECT_DOUBLE_EQ(curve->Interval().End(), 1.0);
    double after = 0.0;
    ASSERT_EQ(curve->GetLength(after), zRcbNoError);
    // The refit is an approximation, so its length is held to one part in a million and not to
    // rounding error.
    EXPECT_NEAR(after, length, 1e-6 * length);
    // Over the interval 0 to 1 the constant speed equals the curve's length. Stretching the knots
    // to the interval 0 to length brings it to 1, which the loop checks.
    curve->ScaleKnots(after);
    EXPECT_NEAR(curve->Interval().End(), after, 1e-12);
    for (double u = 0.0; u <= after; u += after / 37) {
        EXPECT_NEAR(curve->Derivative1(u).Length(), 1.0, 1e-3) << u;
        // Checks that the new curve lies on the old one; the last loop checks that it still
        // reaches the original points. Either alone would miss an error, such as a refit that
        // covers only part of the curve.
        EXPECT_LT(DistanceToCurve(*original, curve->Evaluate(u)), 1e-6);
    }
    for (const P& p : points)
        EXPECT_LT(DistanceToCurve(*curve, p), 1e-6);
}

TEST(BCurveArcLength, ClosedLoopStaysClosed) {
    zRPtrWrapper<zRcbBCurve*> loop =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(LoopPoints(10), 5, true);
    ASSERT_TRUE(loop);
    zRPtrWrapper<zRcbBCurve*> refit(loop->Clone());
    ASSERT_EQ(refit->ReparameterizeByArcLength(), zRcbNoError);
    EXPECT_TRUE(refit->IsClosed());
    EXPECT_LT(refit->Evaluate(0.0).DistanceTo(refit->Evaluate(1.0)), 1e-9);
    double length = 0;
    ASSERT_EQ(refit->GetLength(length), zRcbNoError);
    // The knots are not scaled here, so the interval is still 0 to 1 and the speed to expect is
    // the length itself.
    for (double u = 0.0; u <= 1.0; u += 0.05)
        EXPECT_NEAR(refit->Derivative1(u).Length(), length, 1e-3 * length);
}

TEST(BCurveArcLength, DegenerateCurveIsRefusedAndKept) {
    zRBSplineData data;
    data.degree = 2;
    data.knots = {0, 1};
    data.knotMultiplicities = {3, 3};
    // Three coinciding control points: valid as data, but the curve has zero length, so there is
    // no arc length to use as a parameter.
    data.vertexCoords = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    zRPtrWrapper<zRcbBCurve*> point = zRcbBCurve::MakeBCurve(data);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->ReparameterizeByArcLength(), zRcbDegenerate);
    EXPECT_EQ(point->ControlPoints().size(), 3u);
}

TEST(BCurveLength, MatchesClosedForms) {
    // A straight cubic and the quarter circle as a rational quadratic.
    zRPtrWrapper<zRcbBCurve*> straight = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}}, 3, false);
    ASSERT_TRUE(straight);
    double length = 0.0;
    ASSERT_EQ(straight->GetLength(length), zRcbNoError);
    // The points lie on one line from the origin to (4, 4, 4), so the length is that of the chord,
    // 4 times the root of 3, despite their uneven spacing.
    EXPECT_NEAR(length, 4 * std::sqrt(3.0), 1e-10);

    zRBSplineData arc;
    arc.degree = 2;
    arc.knots = {0, 1};
    arc.knotMultiplicities = {3, 3};
    arc.vertexCoords = {1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The middle weight is the cosine of half the arc's angle, cos 45 degrees; with equal weights
    // the curve would be a parabola and miss the circle.
    arc.weights = {1, std::sqrt(0.5), 1};
    zRPtrWrapper<zRcbBCurve*> quarter = zRcbBCurve::MakeBCurve(arc);
    ASSERT_TRUE(quarter);
    ASSERT_EQ(quarter->GetLength(length), zRcbNoError);
    EXPECT_NEAR(length, M_PI / 2, 1e-9);
    for (double t = 0; t <= 1; t += 0.1)
        EXPECT_NEAR(quarter->Evaluate(t).AsVector().Length(), 1.0, 1e-12);
    // The curvature of a circle is one over its radius, here 1 at whatever parameter is chosen.
    EXPECT_NEAR(quarter->Curvature(0.3), 1.0, 1e-9);
}

TEST(BCurveSubCurve, KeepsThePointsOfItsRange) {
    zRPtrWrapper<zRcbBCurve*> curve =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(WavyPoints(8), 4, false);
    ASSERT_TRUE(curve);
    zRPtrWrapper<zRcbBCurve*> part = curve->SubCurve(0.2, 0.7);
    ASSERT_TRUE(part);
    // The part keeps the parameters of the whole and is not rescaled to 0 to 1; that is why the
    // loop below can compare both curves at the same t.
    EXPECT_NEAR(part->Interval().Start(), 0.2, 1e-12);
    EXPECT_NEAR(part->Interval().End(), 0.7, 1e-12);
    for (double t = 0.2; t <= 0.7; t += 0.05)
        EXPECT_LT(part->Evaluate(t).DistanceTo(curve->Evaluate(t)), 1e-10);
    // A range without length gives an empty wrapper.
    EXPECT_FALSE(curve->SubCurve(0.5, 0.5));
}

TEST(BCurvePlane, PlanarInterpolantKnowsItsPlane) {
    std::vector<P> points;
    for (int i = 0; i < 7; ++i)
        points.emplace_back(i, std::sin(i), std::sin(i) + 2);  // in the plane z = y + 2
    zRPtrWrapper<zRcbBCurve*> curve =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, 5, false);
    ASSERT_TRUE(curve);
    zRcbPlane plane;
    ASSERT_TRUE(curve->GetPlane(plane));
    // The plane z = y + 2 has the unit normal (0, -1, 1) / sqrt(2). The absolute value accepts
    // either side, since both directions describe the same plane.
    EXPECT_NEAR(std::abs(plane.Direction().Dot(V(0, -1, 1) * (1 / std::sqrt(2.0)))), 1.0, 1e-9);
    zRPtrWrapper<zRcbBCurve*> wavy =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(WavyPoints(7), 3, false);
    // The wavy points also swing in z independently of y, so no plane holds the curve and the call
    // has to say so.
    EXPECT_FALSE(wavy->GetPlane(plane));
}

}  // namespace
