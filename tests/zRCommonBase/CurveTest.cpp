// Lines, circles, arcs and ellipses: closed-form evaluation, projection, lengths, tessellation,
// boxes, intersections, transform copies (a reflection among them) and the type codes.
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using P = zRPoint3<double>;
using V = zRVector3<double>;

// The two directions are perpendicular but have lengths sqrt(2) and sqrt(3); the tests rely on the
// frame making them unit length. None of its axes lies along a world axis, so code that mixes up
// frame and world coordinates gives visibly wrong points.
const zRcbFrame kTilted(P(1, 2, 3), V(1, 1, 0), V(-1, 1, 1), true);

void ExpectNear(const V& a, const V& b, double tolerance) {
    EXPECT_LT((a - b).Length(), tolerance)
        << "(" << a.X() << ", " << a.Y() << ", " << a.Z() << ") vs (" << b.X() << ", " << b.Y()
        << ", " << b.Z() << ")";
}
// Points go through the vector version so that both share one check and one failure message.
void ExpectNear(const P& a, const P& b, double tolerance) {
    ExpectNear(a.AsVector(), b.AsVector(), tolerance);
}

TEST(CurveTypes, CodesAndKinds) {
    const zRcbLine line;
    const zRcbCircle circle;
    const zRcbEllipse ellipse;
    const zRcbCompositeCurve composite;
    zRPtrWrapper<zRcbBCurve*> bcurve =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 2, false);
    const struct {
        const zRcbCurve* curve;
        int code;
    } cases[] = {{&line, 1}, {&circle, 2}, {&ellipse, 3}, {bcurve.Get(), 6}, {&composite, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.curve->GetType(), c.code);
        EXPECT_TRUE(c.curve->IsKindOf(c.code));
        // The code compared must differ from the curve's own: the line is asked about 2 and the
        // others about 1.
        EXPECT_FALSE(c.curve->IsKindOf(c.code == 1 ? 2 : 1));
        // Clone hands over ownership, and the copy must keep its real type although it is seen
        // only through the base class.
        std::unique_ptr<zRcbCurve> copy(c.curve->Clone());
        EXPECT_EQ(copy->GetType(), c.code);
    }
    // Going through zRcbCurve first hides the concrete type, so the dynamic_cast has to find the
    // interface at run time. A line offers an axis but no frame.
    EXPECT_NE(dynamic_cast<const zRcbHasAxis*>(static_cast<const zRcbCurve*>(&line)), nullptr);
    EXPECT_NE(dynamic_cast<const zRcbHasFrame*>(static_cast<const zRcbCurve*>(&circle)), nullptr);
    EXPECT_EQ(dynamic_cast<const zRcbHasFrame*>(static_cast<const zRcbCurve*>(&line)), nullptr);
}

TEST(CurveEvaluation, ClosedForms) {
    const zRcbCircle circle(kTilted, 2.5);
    // The second ellipse has its larger radius on DirY. Its parameter must still count from DirX,
    // so the radii may not be swapped into a long-axis-first order.
    const zRcbEllipse wide(kTilted, 3.0, 1.0), tall(kTilted, 1.0, 3.0);
    // The direction (0, 3, 4) has length 5 and is stored as a unit vector, which makes the
    // parameter a distance: Evaluate(t) is (1, 0.6 t, 0.8 t).
    const zRcbLine line(P(1, 0, 0), V(0, 3, 4));
    const V X = kTilted.DirX(), Y = kTilted.DirY();
    for (double t : {0.0, 0.4, 1.7, 3.9, 6.0}) {
        SCOPED_TRACE(t);
        const double c = std::cos(t), s = std::sin(t);
        ExpectNear(circle.Evaluate(t), kTilted.Origin() + (X * c + Y * s) * 2.5, 1e-12);
        ExpectNear(circle.Derivative1(t), (X * -s + Y * c) * 2.5, 1e-12);
        ExpectNear(circle.Derivative2(t), (X * c + Y * s) * -2.5, 1e-12);
        EXPECT_NEAR(circle.Curvature(t), 1 / 2.5, 1e-12);
        ExpectNear(circle.Tangent(t), X * -s + Y * c, 1e-12);
        ExpectNear(wide.Evaluate(t), kTilted.Origin() + X * (3 * c) + Y * s, 1e-12);
        ExpectNear(tall.Evaluate(t), kTilted.Origin() + X * c + Y * (3 * s), 1e-12);
        // An odd order above two checks the sign cycle: differentiating X cos t + 3 Y sin t three
        // times gives X sin t - 3 Y cos t.
        ExpectNear(tall.Derivative(t, 3), X * s + Y * (-3 * c), 1e-12);
        ExpectNear(line.Evaluate(t), P(1, 0.6 * t, 0.8 * t), 1e-12);
        EXPECT_EQ(line.Derivative2(t).Length(), 0.0);
    }
    // Ellipse curvature at the end of the long axis is R / r^2.
    EXPECT_NEAR(wide.Curvature(0.0), 3.0, 1e-12);
    // The long axis of this ellipse lies on DirY, so its tip is at pi / 2 instead of 0; the value
    // is again 3 / 1^2 = 3.
    EXPECT_NEAR(tall.Curvature(M_PI / 2), 3.0, 1e-12);
    P p;
    // This overload returns a status, 0 for success, so a NaN parameter is reported and does not
    // pass silently as a NaN point.
    EXPECT_NE(circle.Evaluate(NAN, p), 0);
    EXPECT_EQ(circle.Evaluate(1.0, p), 0);
}

TEST(CurveIntervals, PeriodsAndClosure) {
    const zRcbCircle circle(kTilted, 1.0);
    double period = 0;
    // The period argument is optional: it is filled in here and left out in the calls below.
    EXPECT_TRUE(circle.IsPeriodic(&period));
    EXPECT_DOUBLE_EQ(period, 2 * M_PI);
    EXPECT_DOUBLE_EQ(circle.Interval().End(), 2 * M_PI);
    EXPECT_TRUE(circle.IsClosed());
    const zRcbLine line;
    EXPECT_FALSE(line.IsPeriodic());
    EXPECT_FALSE(line.IsClosed());
    EXPECT_TRUE(zRcbEllipse().IsPeriodic());
}

TEST(CurveLength, LinesCirclesArcsEllipses) {
    double length = 0;
    // The direction is made unit length, so the length is just the parameter span, 4 - (-1) = 5,
    // and not 5 sqrt(2).
    ASSERT_EQ(zRcbLine(P(), V(1, 1, 0)).GetLength(zRcbInterval(-1, 4), length), zRcbNoError);
    EXPECT_DOUBLE_EQ(length, 5.0);
    ASSERT_EQ(zRcbCircle(kTilted, 2.0).GetLength(zRcbInterval(0, 2 * M_PI), length), zRcbNoError);
    EXPECT_NEAR(length, 4 * M_PI, 1e-12);
    // Radius times angle: 2 * (2.5 - 1.0) = 3.
    ASSERT_EQ(zRcbArc(zRcbCircle(kTilted, 2.0), 1.0, 2.5).GetLength(length), zRcbNoError);
    EXPECT_NEAR(length, 3.0, 1e-12);
    // Ramanujan's second approximation is good to about 1e-10 for this ellipse.
    const double a = 3, b = 2, h = (a - b) * (a - b) / ((a + b) * (a + b));
    const double ramanujan = M_PI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    ASSERT_EQ(zRcbEllipse(kTilted, a, b).GetLength(zRcbInterval(0, 2 * M_PI), length), zRcbNoError);
    // The allowed error is well above that of the approximation, so a failure points to GetLength
    // and not to the reference value.
    EXPECT_NEAR(length, ramanujan, 1e-6);
    ASSERT_EQ(zRcbLineSegment(P(1, 1, 1), P(4, 5, 1)).GetLength(length), zRcbNoError);
    EXPECT_DOUBLE_EQ(length, 5.0);
    // A NaN bound must give an error status, not a NaN length with a success code.
    EXPECT_NE(zRcbLine().GetLength(zRcbInterval(0, NAN), length), zRcbNoError);
}

TEST(CurveProjection, FootPointOnEveryKind) {
    const zRcbLine line(P(0, 0, 1), V(1, 0, 0));
    const zRcbCircle circle(kTilted, 2.0);
    const zRcbEllipse ellipse(kTilted, 3.0, 1.5);
    const zRcbEllipse turned(kTilted, 1.5, 3.0);
    zRPtrWrapper<zRcbBCurve*> bcurve = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {5, 1, 1}, {6, 0, 0}}, 3, false);
    const struct {
        const char* name;
        const zRcbCurve* curve;
        double t;
    } cases[] = {{"line", &line, 2.5},
                 {"circle", &circle, 4.0},
                 {"ellipse", &ellipse, 2.2},
                 {"turned ellipse", &turned, 5.1},
                 {"bcurve", bcurve.Get(), 0.37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Step away from the curve along its curvature direction (the normal), not past the centre.
        const P on = c.curve->Evaluate(c.t);
        std::vector<V> d;
        c.curve->EvaluateDerivatives(c.t, 2, d);
        const V tangent = zRUnitVector3<double>(d[1]);
        // Taking the tangential part out of the second derivative leaves the part that points to
        // the centre of curvature. This is needed because the ellipses and the B-curve do not run
        // at constant speed.
        V normal = zRUnitVector3<double>(d[2] - tangent * d[2].Dot(tangent));
        // A line has no second derivative, so no direction is left. The line here runs along X,
        // which makes (0, 0, 1) perpendicular to it.
        if (normal.IsZero())
            normal = V(0, 0, 1);
        // Subtracting moves to the outer side of the bend, away from the centre of curvature, so
        // the starting point stays the foot of the perpendicular.
        const P off = on - normal * 0.1;
        double t = -1;
        ASSERT_EQ(c.curve->ProjectPoint(off, t), 0);
        EXPECT_NEAR(t, c.t, 1e-7);
        // The nearest point of a range that leaves out the foot is a range end.
        double clipped = -1;
        // For the circle the foot is at 4.0 and the range is 4.1 to 4.2; the distance grows with
        // the parameter there, so the lower end 4.1 is nearest.
        ASSERT_EQ(c.curve->ProjectPoint(off, zRcbInterval(c.t + 0.1, c.t + 0.2), clipped), 0);
        EXPECT_NEAR(clipped, c.t + 0.1, 1e-7);
    }
    double t = 0;
    // A line without a direction has no parameter to return, so the projection reports failure.
    EXPECT_NE(zRcbLine(P(), V(0, 0, 0)).ProjectPoint(P(1, 1, 1), t), 0);
    // A circle's parameter is brought into its range.
    const zRcbCircle unit(zRcbFrame(), 1.0);
    // The angle of (0, -2) is -pi / 2, which has to be raised by one turn to 3 pi / 2 to fall
    // within 0 to 2 pi.
    ASSERT_EQ(unit.ProjectPoint(P(0, -2, 0), t), 0);
    EXPECT_NEAR(t, 1.5 * M_PI, 1e-12);
    // The caller's range need not start at 0: 3 pi / 2, about 4.71, already lies between 3 and 3 +
    // 2 pi and must stay unchanged.
    ASSERT_EQ(unit.ProjectPoint(P(0, -2, 0), zRcbInterval(3, 3 + 2 * M_PI), t), 0);
    EXPECT_NEAR(t, 1.5 * M_PI, 1e-12);
}

TEST(CurveTessellation, CircleStaysWithinTolerance) {
    // Either limit can be the tighter one. At radius 1 a sagitta of 0.01 would allow steps of
    // about 16 degrees, so the 6 degree limit decides; at radius 50 it allows only about 2.3
    // degrees, well below the 30 given. One range starts below 0 to show that the parameters are
    // not wrapped.
    const struct {
        double radius, tolerance, angle, start, end;
    } cases[] = {{1.0, 0.01, 6.0, 0, 2 * M_PI},
                 {50.0, 0.01, 30.0, 0, 2 * M_PI},
                 {0.001, 0.01, 6.0, 0.5, 2.0},
                 {3.0, 1e-4, 45.0, -1.0, 4.0},
                 // A full turn smaller than the distance tolerance: only the angle splits it,
                 // though its end tangents agree.
                 {0.002, 0.01, 30.0, 0, 2 * M_PI}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const zRcbCircle circle(kTilted, c.radius);
        std::vector<double> parameters;
        std::vector<P> points;
        ASSERT_TRUE(circle.Tessellate(zRcbInterval(c.start, c.end), c.tolerance, c.angle, 1,
                                      parameters, points));
        ASSERT_EQ(parameters.size(), points.size());
        ASSERT_GE(points.size(), 2u);
        // Both ends of the range must appear as given, so that neighbouring stretches of a curve
        // can share their end points.
        EXPECT_DOUBLE_EQ(parameters.front(), c.start);
        EXPECT_DOUBLE_EQ(parameters.back(), c.end);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const double step = parameters[i + 1] - parameters[i];
            EXPECT_GT(step, 0.0);
            // The angle limit is in degrees. On a circle the tangent turns by exactly the
            // parameter step, so the step in radians can be compared directly; the small addition
            // covers rounding.
            EXPECT_LE(step, c.angle * M_PI / 180 + 1e-12);
            // Sagitta of the chord.
            EXPECT_LE(c.radius * (1 - std::cos(step / 2)), c.tolerance);
            ExpectNear(points[i], circle.Evaluate(parameters[i]), 1e-12);
        }
    }
    // The lists start with an entry so that the next checks can tell whether a refused call
    // empties them.
    std::vector<double> parameters{1.0};
    std::vector<P> points{P()};
    const zRcbCircle circle(kTilted, 1.0);
    EXPECT_FALSE(circle.Tessellate(zRcbInterval(0, 1), 0.0, 6.0, 1, parameters, points));
    EXPECT_TRUE(parameters.empty() && points.empty());
    // The default line's own interval cannot be divided into points, so the call is refused; the
    // same line over 0 to 10 works.
    EXPECT_FALSE(zRcbLine().Tessellate(zRcbLine().Interval(), 0.01, 6.0, 1, parameters, points));
    ASSERT_TRUE(zRcbLine().Tessellate(zRcbInterval(0, 10), 0.01, 6.0, 1, parameters, points));
    EXPECT_EQ(points.size(), 2u);
    // The fifth argument is a minimum number of segments. A straight line needs one, giving 2
    // points, but asking for 5 gives 6.
    ASSERT_TRUE(zRcbLine().Tessellate(zRcbInterval(0, 10), 0.01, 6.0, 5, parameters, points));
    EXPECT_EQ(points.size(), 6u);
    // A tolerance below rounding noise ends with a bounded number of points.
    ASSERT_TRUE(circle.Tessellate(zRcbInterval(0, 2 * M_PI), 1e-300, 6.0, 1, parameters, points));
    EXPECT_LE(points.size(), 200002u);
    // Stopping at the bound must not cut the curve short: the last parameter is still the end of
    // the range.
    EXPECT_DOUBLE_EQ(parameters.back(), 2 * M_PI);
}

TEST(CurveBox, ArcsCirclesAndLines) {
    const zRcbCircle unit(zRcbFrame(P(1, 1, 1), V(1, 0, 0), V(0, 1, 0), true), 2.0);
    // Centre 1 and radius 2 give -1 to 3 in x and y. The circle lies in the plane z = 1, so the
    // box has no height.
    const zRBox3<double> full = unit.GetBoundingBox();
    ExpectNear(full.Min(), P(-1, -1, 1), 1e-7);
    ExpectNear(full.Max(), P(3, 3, 1), 1e-7);
    // The first quarter only: from (3, 1) to (1, 3).
    const zRBox3<double> quarter = zRcbArc(unit, 0, M_PI / 2).GetBoundingBox();
    ExpectNear(quarter.Min(), P(1, 1, 1), 1e-7);
    ExpectNear(quarter.Max(), P(3, 3, 1), 1e-7);
    const zRBox3<double> segment = zRcbLineSegment(P(2, -1, 0), P(-1, 4, 3)).GetBoundingBox();
    ExpectNear(segment.Min(), P(-1, -1, 0), 1e-12);
    ExpectNear(segment.Max(), P(2, 4, 3), 1e-12);
    // A line without ends has no finite box, and the empty box is what it gives.
    EXPECT_TRUE(zRcbLine().GetBoundingBox().IsEmpty());
}

TEST(CurveIntersection, LinesAndCircles) {
    const zRcbFrame xy;
    const zRcbCircle unit(xy, 1.0);
    const zRcbCircle shifted(zRcbFrame(P(1, 0, 0), V(1, 0, 0), V(0, 1, 0), true), 1.0);
    // The circles touch at (1, 0, 0), which is both parameter 0 and 2 pi on the first one, yet the
    // meeting must be listed once.
    const zRcbCircle touching(zRcbFrame(P(2, 0, 0), V(1, 0, 0), V(0, 1, 0), true), 1.0);
    const zRcbCircle far(zRcbFrame(P(5, 0, 0), V(1, 0, 0), V(0, 1, 0), true), 1.0);
    // It starts at x = -3, so it reaches x = 0.25 at parameter 3.25. The range 0 to 2 in the table
    // ends at x = -1 and must therefore give no meeting.
    const zRcbLine horizontal(P(-3, 0.5, 0), V(1, 0, 0));
    const zRcbLine tangent(P(-3, 1, 0), V(1, 0, 0));
    const zRcbLine vertical(P(0.25, -3, 0), V(0, 1, 0));
    // Seen from above, this line crosses the horizontal one, but it runs one unit higher; a test
    // that ignored z would find a false meeting.
    const zRcbLine skew(P(0, 0, 1), V(0, 1, 0));
    const zRcbInterval lineRange(0, 10), full = unit.Interval();
    // Half the chord at distance 0.5 from the centre of a unit circle: sqrt(1 - 0.25). It serves
    // both the line at y = 0.5 and the two circles whose centres are 1 apart.
    const double h = std::sqrt(0.75);
    // At y = 0.5 the ellipse gives x^2 / 4 + 0.25 = 1, so x is plus or minus sqrt(3).
    const zRcbEllipse flat(xy, 2.0, 1.0);
    // The four points are on the line x = 0.25, so the cubic is straight and the exact answers are
    // known, while the intersection still has to treat it as a B-curve.
    zRPtrWrapper<zRcbBCurve*> straight = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {{0.25, -2, 0}, {0.25, -0.5, 0}, {0.25, 1, 0}, {0.25, 2, 0}}, 3, false);
    // The same half chord for the line x = 0.25: sqrt(1 - 0.25^2).
    const double k = std::sqrt(1 - 0.0625);
    const struct {
        const char* name;
        const zRcbCurve* a;
        zRcbInterval ia;
        const zRcbCurve* b;
        zRcbInterval ib;
        std::vector<P> expected;
    } cases[] = {
        {"line-line", &horizontal, lineRange, &vertical, lineRange, {P(0.25, 0.5, 0)}},
        {"line-line outside range", &horizontal, zRcbInterval(0, 2), &vertical, lineRange, {}},
        {"parallel lines", &horizontal, lineRange, &tangent, lineRange, {}},
        {"skew lines", &horizontal, lineRange, &skew, zRcbInterval(-10, 10), {}},
        {"line-circle", &horizontal, lineRange, &unit, full, {P(-h, 0.5, 0), P(h, 0.5, 0)}},
        {"line-circle tangent", &tangent, lineRange, &unit, full, {P(0, 1, 0)}},
        {"line-arc", &horizontal, lineRange, &unit, zRcbInterval(0, M_PI / 2), {P(h, 0.5, 0)}},
        {"circle-circle", &unit, full, &shifted, full, {P(0.5, -h, 0), P(0.5, h, 0)}},
        {"circles touching", &unit, full, &touching, full, {P(1, 0, 0)}},
        {"circles apart", &unit, full, &far, full, {}},
        {"line-ellipse",
         &horizontal,
         lineRange,
         &flat,
         full,
         {P(-std::sqrt(3.0), 0.5, 0), P(std::sqrt(3.0), 0.5, 0)}},
        {"bcurve-circle",
         straight.Get(),
         straight->Interval(),
         &unit,
         full,
         {P(0.25, -k, 0), P(0.25, k, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<zRcbCurveIntersection> meetings;
        ASSERT_TRUE(zRcbCurve::Intersect(*c.a, c.ia, *c.b, c.ib, meetings));
        ASSERT_EQ(meetings.size(), c.expected.size());
        // The expected points are not listed in the order of the results: for the two circles the
        // first one listed is at angle 5 pi / 3 and the second at pi / 3. Each meeting is
        // therefore compared with its nearest expected point.
        for (const auto& m : meetings) {
            double nearest = 1e9;
            for (const P& e : c.expected)
                nearest = std::min(nearest, m.point.DistanceTo(e));
            EXPECT_LT(nearest, 1e-6);
            ExpectNear(c.a->Evaluate(m.parameter1), m.point, 1e-6);
            ExpectNear(c.b->Evaluate(m.parameter2), m.point, 1e-6);
            EXPECT_TRUE(c.ia.Contains(m.parameter1));
        }
        // The results must be sorted by the parameter on the first curve. Starting at 1 also makes
        // the loop do nothing for cases with no meeting.
        for (std::size_t i = 1; i < meetings.size(); ++i)
            EXPECT_LE(meetings[i - 1].parameter1, meetings[i].parameter1);
    }
    std::vector<zRcbCurveIntersection> meetings;
    // The line's own interval is refused as a search range, so callers must pass a finite one;
    // false means this and not that the curves miss each other.
    EXPECT_FALSE(zRcbCurve::Intersect(horizontal, horizontal.Interval(), unit, full, meetings));
}

TEST(CurveIntersection, CurvesInSpace) {
    // A circle in the plane z = 0 pierced by a vertical line and a tilted B-curve through it.
    const zRcbCircle unit(zRcbFrame(), 1.0);
    // The line starts one unit below the circle's plane, so it passes through (0, 1, 0) at
    // parameter 1, where the circle's angle is pi / 2.
    const zRcbLine pierce(P(0, 1, -1), V(0, 0, 1));
    std::vector<zRcbCurveIntersection> meetings;
    ASSERT_TRUE(zRcbCurve::Intersect(pierce, zRcbInterval(0, 2), unit, unit.Interval(), meetings));
    ASSERT_EQ(meetings.size(), 1u);
    ExpectNear(meetings[0].point, P(0, 1, 0), 1e-6);
    EXPECT_NEAR(meetings[0].parameter1, 1.0, 1e-6);
    EXPECT_NEAR(meetings[0].parameter2, M_PI / 2, 1e-6);
    // The middle point lies on the circle and the outer two lie below and above its plane, so the
    // curve passes through the plane at (-1, 0, 0).
    zRPtrWrapper<zRcbBCurve*> spline = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {{-1, 0, -1}, {-1, 0, 0}, {0, 0.5, 1}}, 2, false);
    ASSERT_TRUE(zRcbCurve::Intersect(unit, unit.Interval(), *spline, spline->Interval(), meetings));
    ASSERT_EQ(meetings.size(), 1u);
    ExpectNear(meetings[0].point, P(-1, 0, 0), 1e-6);
}

TEST(LineQueries, IntersectLineAndPlane) {
    const zRcbLine a(P(0, 0, 0), V(1, 0, 0)), b(P(2, -1, 0), V(0, 1, 0));
    double t = 0;
    // The parameter returned belongs to the line the method is called on: the lines meet at (2, 0,
    // 0), which is 2 along a but 1 along b, since b starts at y = -1.
    ASSERT_TRUE(a.IntersectLine(b, t));
    EXPECT_NEAR(t, 2.0, 1e-12);
    ASSERT_TRUE(b.IntersectLine(a, t));
    EXPECT_NEAR(t, 1.0, 1e-12);
    // The three refusals are a parallel line with the opposite direction, a line passing one unit
    // above, and a line with no direction.
    EXPECT_FALSE(a.IntersectLine(zRcbLine(P(0, 1, 0), V(-2, 0, 0)), t));
    EXPECT_FALSE(a.IntersectLine(zRcbLine(P(0, 0, 1), V(0, 1, 0)), t));
    EXPECT_FALSE(a.IntersectLine(zRcbLine(P(), V()), t));
    // The plane is x + y = 5, and on this line y is 0, so the parameter is 5. The next plane is
    // parallel to the line and has no crossing.
    ASSERT_TRUE(a.IntersectPlane(zRcbPlane(P(5, 0, 0), V(1, 1, 0)), t));
    EXPECT_NEAR(t, 5.0, 1e-12);
    EXPECT_FALSE(a.IntersectPlane(zRcbPlane(P(0, 0, 1), V(0, 0, 1)), t));
    double foot = 0;
    // The foot may lie behind the origin of the line, so the parameter is negative. The distance
    // checked below leaves out x and is sqrt(3^2 + 4^2) = 5.
    ASSERT_EQ(a.ProjectPoint(P(-7, 3, 3), foot), 0);
    EXPECT_DOUBLE_EQ(foot, -7.0);
    EXPECT_NEAR(a.DistanceTo(P(-7, 3, 4)), 5.0, 1e-12);
}

TEST(Arcs, FromCentreStartEndNormal) {
    const zRcbArc quarter(P(1, 1, 0), P(3, 1, 0), P(1, 3, 0), V(0, 0, 1));
    EXPECT_NEAR(quarter.Angle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(quarter.Circle().Radius(), 2.0, 1e-12);
    ExpectNear(quarter.StartPoint(), P(3, 1, 0), 1e-12);
    ExpectNear(quarter.EndPoint(), P(1, 3, 0), 1e-12);
    // Halfway through the quarter the angle is 45 degrees, so each coordinate is 1 + 2 cos 45 = 1
    // + sqrt(2).
    ExpectNear(quarter.MidPoint(), P(1 + std::sqrt(2.0), 1 + std::sqrt(2.0), 0), 1e-12);
    // The other way round the normal it is three quarters.
    const zRcbArc long_way(P(1, 1, 0), P(3, 1, 0), P(1, 3, 0), V(0, 0, -1));
    EXPECT_NEAR(long_way.Angle(), 1.5 * M_PI, 1e-12);
    // Equal start and end points stand for a full turn, not for an arc of angle zero.
    EXPECT_NEAR(zRcbArc(P(), P(1, 0, 0), P(1, 0, 0), V(0, 0, 1)).Angle(), 2 * M_PI, 1e-12);
    // The copy is held as a trimmed curve but must still be an arc underneath.
    std::unique_ptr<zRcbTrimmedCurve> copy(quarter.Clone());
    EXPECT_NE(dynamic_cast<zRcbArc*>(copy.get()), nullptr);
}

TEST(CurveTransform, CopiesFollowTheTransform) {
    const zRXform move =
        zRXform::TranslateXform(V(1, -2, 3)) * zRXform::RotateAboutAxis(0.7, V(1, 2, 2));
    const zRXform mirror = zRXform::PlaneReflection(P(0, 0, 1), V(0.3, 0, 1));
    const zRXform grow = zRXform::Scaling(2.0);
    zRPtrWrapper<zRcbBCurve*> bcurve = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {5, 1, 1}}, 3, false);
    const zRcbLine line(P(1, 1, 0), V(1, 2, 3));
    const zRcbCircle circle(kTilted, 1.5);
    const zRcbEllipse ellipse(kTilted, 1.0, 2.5);
    const zRcbCurve* curves[] = {&line, &circle, &ellipse, bcurve.Get()};
    for (const zRXform* xform : {&move, &mirror, &grow}) {
        for (const zRcbCurve* curve : curves) {
            SCOPED_TRACE(curve->GetType());
            std::unique_ptr<zRcbGeometry> copy(curve->TransformedCopy(*xform));
            const auto* moved = dynamic_cast<const zRcbCurve*>(copy.get());
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved->GetType(), curve->GetType());
            // Every image point lies on the moved curve.
            for (double t : {0.1, 0.5, 0.9}) {
                const P image = *xform * curve->Evaluate(t);
                // The image is projected instead of evaluated at the same t because the parameter
                // may change: on a line doubled in size the point at 0.5 moves to 1.0, as the
                // direction stays unit length.
                double u = 0;
                ASSERT_EQ(moved->ProjectPoint(image, u), 0);
                EXPECT_LT(moved->Evaluate(u).DistanceTo(image), 1e-9);
            }
        }
    }
    // A mirrored circle keeps a right-handed frame: its normal is the reflected normal reversed.
    zRcbCircle mirrored = circle;
    mirrored.Transform(mirror);
    // A reflection turns a right-handed set of axes into a left-handed one, so the cross product
    // of the reflected X and Y axes is the negative of the reflected normal.
    const V reflectedNormal = mirror * static_cast<const V&>(circle.Frame().DirZ());
    ExpectNear(mirrored.Frame().DirZ(), -reflectedNormal, 1e-12);
    zRcbCircle doubled = circle;
    doubled.Transform(grow);
    EXPECT_NEAR(doubled.Radius(), 3.0, 1e-12);
    // A scaled segment keeps its end points.
    zRcbLineSegment segment(P(1, 0, 0), P(1, 2, 0));
    // Doubling the line alone is not enough: the segment grows from length 2 to 4, and since the
    // parameter is a distance, its range has to grow with it.
    segment.Transform(grow);
    ExpectNear(segment.StartPoint(), P(2, 0, 0), 1e-12);
    ExpectNear(segment.EndPoint(), P(2, 4, 0), 1e-12);
}

TEST(CurveForms, CoincidentFormsIgnoreParametrisation) {
    const zRcbLine line(P(0, 0, 0), V(1, 1, 0));
    // The point (3, 3, 0) lies on the line, and the direction is opposite and longer; only the set
    // of points counts.
    EXPECT_TRUE(line.CoincidentForms(zRcbLine(P(3, 3, 0), V(-2, -2, 0))));
    EXPECT_FALSE(line.CoincidentForms(zRcbLine(P(3, 3, 1), V(1, 1, 0))));
    const zRcbCircle circle(kTilted, 2.0);
    // The frame is copied first because Reverse changes it in place and the constant is shared by
    // the other tests.
    zRcbFrame flipped = kTilted;
    flipped.Reverse();
    EXPECT_TRUE(circle.CoincidentForms(zRcbCircle(flipped, 2.0)));
    EXPECT_FALSE(circle.CoincidentForms(zRcbCircle(kTilted, 2.1)));
    // Comparing with another kind of curve is allowed and simply answers false.
    EXPECT_FALSE(circle.CoincidentForms(line));
    const zRcbEllipse ellipse(kTilted, 3.0, 1.0);
    // The frame is turned by a quarter and the radii are swapped, so the radius 3 still lies along
    // the original DirX and the two shapes agree. Swapping the radii alone, as below, puts it
    // along DirY and gives a different ellipse.
    EXPECT_TRUE(ellipse.CoincidentForms(
        zRcbEllipse(zRcbFrame(kTilted.Origin(), kTilted.DirY(), -kTilted.DirX(), true), 1.0, 3.0)));
    EXPECT_FALSE(ellipse.CoincidentForms(zRcbEllipse(kTilted, 1.0, 3.0)));
    EXPECT_FALSE(line.Dump().empty());
}

}  // namespace
