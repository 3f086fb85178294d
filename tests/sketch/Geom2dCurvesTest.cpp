// 2D sketch curves: evaluation against closed forms, key points with their kinds, order and
// positions, moves of key points and their refusals, 3D curves on a tilted plane and the
// sketch curves made back from them, and the 2D vector helpers.
#include "sketch/QzGeom2d.h"

#include "document/QzEntityParser.h"
#include "support/EngineObjectFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using V2 = zRVector2<double>;
using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

constexpr double kPi = std::numbers::pi;
// Absolute limit, used for lengths, angles and curvatures alike. Checks that go through a
// projection or compare splines pass a looser 1e-7 or 1e-8 of their own.
constexpr double kTol = 1e-9;

// Adds no state, so each test builds its own curves and leaves nothing behind for the next one.
class Geom2dCurvesTest : public vt::EngineObjectTest {};

::testing::AssertionResult Near(const P2& actual, const P2& expected, double tol = kTol) {
    // The limit itself passes. A NaN distance compares false and falls through to the failure
    // below, so a curve that yields NaN cannot slip by.
    if (actual.DistanceTo(expected) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.X() << ", " << actual.Y() << ") is not ("
                                         << expected.X() << ", " << expected.Y() << ")";
}

::testing::AssertionResult Near(const V2& actual, const V2& expected, double tol = kTol) {
    // Vectors are compared as the points they reach from the origin. The arguments are P2 here, so
    // the call picks the point overload and does not recurse.
    return Near(P2(actual.X(), actual.Y()), P2(expected.X(), expected.Y()), tol);
}

::testing::AssertionResult Near3(const P3& actual, const P3& expected, double tol = kTol) {
    if (actual.DistanceTo(expected) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ") is not ("
           << expected.X() << ", " << expected.Y() << ", " << expected.Z() << ")";
}

// Angle in radians, counter-clockwise from +X: Polar(P2(), 1, kPi / 2) is (0, 1) up to rounding.
P2 Polar(const P2& centre, double radius, double angle) {
    return centre + V2(std::cos(angle), std::sin(angle)) * radius;
}

// A plane tilted against every global axis, away from the origin.
zRcbPlane TiltedPlane() {
    // The two vectors are neither unit length nor perpendicular (-1 + 1 + 0.15 = 0.15), so tests
    // that need an axis ask the plane for it instead of reusing these numbers.
    return zRcbPlane(P3(1, -2, 3), V3(1, 1, 0.5), V3(-1, 1, 0.3));
}

// ---------------------------------------------------------------- evaluation

struct EvaluationCase {
    const char* name;
    // A factory rather than a curve, so that the table can be copied and each run gets a fresh
    // curve that it owns.
    std::function<std::unique_ptr<QzGeom2d>()> make;
    // The closed forms below are written out by hand and never call the curve under test;
    // otherwise a mistake in it would confirm itself.
    std::function<P2(double)> point;
    std::function<V2(double)> first;
    std::function<V2(double)> second;
    std::function<double(double)> curvature;
    std::vector<double> parameters;
    // Moved off the curve along its normal before projecting, when the curve has one.
    double offset;
};

// Each row pairs a factory with the formulas its curve must reproduce. The lambdas outlive this
// function inside the returned rows, so they capture by value; a reference to a local would
// dangle.
std::vector<EvaluationCase> EvaluationCases() {
    const P2 c(1, -1);
    // Ellipse: primary 3 along pi/6, secondary 2 across it.
    const double a = kPi / 6;
    // m and n are unit vectors at right angles, about (0.866, 0.5) and (-0.5, 0.866), so the
    // formulas below can scale them by the radii directly.
    const V2 m(std::cos(a), std::sin(a));
    const V2 n(-std::sin(a), std::cos(a));
    // t is the ellipse's own parameter, not the polar angle of the point. t = 0 gives c + 3m,
    // about (3.598, 0.5), and t = pi/2 gives c + 2n, about (0, 0.732).
    auto ellipsePoint = [=](double t) {
        return c + m * (3 * std::cos(t)) + n * (2 * std::sin(t));
    };
    auto ellipseFirst = [=](double t) {
        return m * (-3 * std::sin(t)) + n * (2 * std::cos(t));
    };
    auto ellipseSecond = [=](double t) {
        return m * (-3 * std::cos(t)) + n * (-2 * std::sin(t));
    };
    auto ellipseCurvature = [](double t) {
        // Squared speed of the parametrisation. The curvature is 3 * 2 over its 1.5th power: at t
        // = 0 it is 6 / 8 = 0.75, at t = pi/2 it is 6 / 27 = 0.222.
        const double s = 9 * std::sin(t) * std::sin(t) + 4 * std::cos(t) * std::cos(t);
        return 6 / std::pow(s, 1.5);
    };
    // Shared by the circle built with radius -5 and the arc of radius 5. If the sign were kept, t
    // = 0 would give (-4, -1) instead of (6, -1).
    auto circlePoint = [=](double t) {
        return Polar(c, 5, t);
    };
    auto circleFirst = [](double t) {
        return V2(-5 * std::sin(t), 5 * std::cos(t));
    };
    auto circleSecond = [](double t) {
        return V2(-5 * std::cos(t), -5 * std::sin(t));
    };
    // All lie inside the 0 to 6.2 span of the two arc rows and below 2 pi, so a projection can
    // hand back the very same number without wrapping.
    const std::vector<double> angles{0.3, 1.7, 3.0, 4.4, 6.0};
    // An interpolation reproduces data taken from a line: the spline is that line, run at the
    // even speed of its parameter range [0, span].
    const double spanOfLine =
        QzBSpline2d({P2(0, 0), P2(1, 1), P2(2, 2), P2(3, 3)}, 3, false, nullptr)
            .getFullInterval()
            .End();
    // The line row runs from (1, 2) to (4, 6), which is 5 long, so its unit direction is (0.6,
    // 0.8) and t is the distance from the start. t = 7 lies past the end: neither evaluation nor
    // projection may clamp to the segment.
    return {
        {"line",
         [] { return std::make_unique<QzLine2d>(P2(1, 2), P2(4, 6)); },
         [](double t) { return P2(1 + 0.6 * t, 2 + 0.8 * t); },
         [](double) { return V2(0.6, 0.8); },
         [](double) { return V2(0, 0); },
         [](double) { return 0.0; },
         {0.0, 1.5, 5.0, 7.0},
         0.0},
        {"zero-length line",
         [] { return std::make_unique<QzLine2d>(P2(2, 2), P2(2, 2)); },
         [](double) { return P2(2, 2); },
         [](double) { return V2(0, 0); },
         [](double) { return V2(0, 0); },
         [](double) { return 0.0; },
         {0.0, 1.0, -3.0},
         -1.0},
        {"circle of radius -5", [=] { return std::make_unique<QzCircle2d>(c, -5.0); }, circlePoint,
         circleFirst, circleSecond, [](double) { return 0.2; }, angles, 2.0},
        {"arc", [=] { return std::make_unique<QzArc2d>(c, 5.0, 0.0, 6.2, true); }, circlePoint,
         circleFirst, circleSecond, [](double) { return 0.2; }, angles, -1.0},
        {"ellipse", [=] { return std::make_unique<QzEllipse2d>(c, a, 3.0, 2.0); }, ellipsePoint,
         ellipseFirst, ellipseSecond, ellipseCurvature, angles, 0.0},
        {"elliptical arc",
         [=] { return std::make_unique<QzEllipticalArc2d>(c, a, 3.0, 2.0, 0.0, 6.2, true); },
         ellipsePoint, ellipseFirst, ellipseSecond, ellipseCurvature, angles, 0.0},
        {"spline through evenly spaced points on a line",
         [] {
             // From (0, 0) to (3, 3) over the whole span, each coordinate grows by 3 / span per
             // unit of t. That gives the constant first derivative and the zero second derivative
             // expected below.
             return std::make_unique<QzBSpline2d>(
                 std::vector<P2>{P2(0, 0), P2(1, 1), P2(2, 2), P2(3, 3)}, 3, false, nullptr);
         },
         [=](double t) { return P2(3 * t / spanOfLine, 3 * t / spanOfLine); },
         [=](double) { return V2(3 / spanOfLine, 3 / spanOfLine); },
         [](double) { return V2(0, 0); },
         [](double) { return 0.0; },
         {0.0, 0.2 * spanOfLine, 0.7 * spanOfLine, spanOfLine},
         0.5},
        {"free point",
         [] { return std::make_unique<QzPoint2d>(3.0, 4.0); },
         [](double) { return P2(3, 4); },
         [](double) { return V2(0, 0); },
         [](double) { return V2(0, 0); },
         [](double) { return 0.0; },
         {0.0, 2.0},
         -1.0},
    };
}

TEST_F(Geom2dCurvesTest, EvaluationDerivativesCurvatureAndProjectionMatchClosedForms) {
    for (const EvaluationCase& c : EvaluationCases()) {
        // All rows share the same checks, so without the row name and the parameter a failure
        // would not tell which curve broke.
        SCOPED_TRACE(c.name);
        std::unique_ptr<QzGeom2d> curve = c.make();
        for (double t : c.parameters) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(Near(curve->Evaluate(t), c.point(t)));
            // The second argument is the order of the derivative: 1 here, 2 on the next line.
            EXPECT_TRUE(Near(curve->Derivatives(t, 1), c.first(t)));
            EXPECT_TRUE(Near(curve->Derivatives(t, 2), c.second(t)));
            // For the zero-length line and the free point the speed is zero, and a plain curvature
            // formula would divide by it. They must answer 0; a NaN would fail this check.
            EXPECT_NEAR(curve->Curvature(t), c.curvature(t), kTol);
            // A negative offset marks a row whose projection is not checked. On the zero-length
            // line and the free point every parameter gives the same place, so no single t could
            // be expected back.
            if (c.offset >= 0.0) {
                // The nearest point of a point moved off along the normal is where it left.
                const V2 d = c.first(t);
                // The tangent turned a quarter turn to the left, or a zero vector when there is no
                // tangent. On the circle it points to the centre: offset 2 from radius 5 leaves
                // the point 3 away from the centre, still on the same ray. An offset above 5 would
                // cross the centre and project to the opposite side.
                const V2 normal = d.SquaredLength() > 0 ? V2(-d.Y(), d.X()) / d.Length() : V2();
                EXPECT_NEAR(curve->ProjectPoint(c.point(t) + normal * c.offset), t, 1e-7);
            }
        }
    }
    // The radius is stored as its absolute value.
    EXPECT_EQ(QzCircle2d(P2(), -5.0).getRadius(), 5.0);
    // The setter has to follow the same rule as the constructor, so it is checked on a circle that
    // began with a valid radius.
    QzCircle2d circle(0, 0, 1);
    circle.setRadius(-2);
    EXPECT_EQ(circle.getRadius(), 2.0);
}

TEST_F(Geom2dCurvesTest, EllipseAxesFollowTheLargerRadius) {
    // Primary 2 along angle 0, secondary 3: the major axis is the secondary one, along v.
    QzEllipse2d ellipse(P2(1, 1), 0.0, 2.0, 3.0);
    EXPECT_EQ(ellipse.getMajorRadius(), 3.0);
    EXPECT_EQ(ellipse.getMinorRadius(), 2.0);
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), V2(0, 1)));
    // The minor direction is the primary axis as it stands. Turning the major one (0, 1) a quarter
    // turn to the left would give (-1, 0) instead.
    EXPECT_TRUE(Near(ellipse.getMinorAxisDir(), V2(1, 0)));
    // Parameter 0 sits on the major axis, not on the primary one: (1, 1) + 3 * (0, 1) = (1, 4).
    // Counting from the primary axis would give (3, 1).
    EXPECT_TRUE(Near(ellipse.Evaluate(0), P2(1, 4)));

    // Equal radii make the primary the major one.
    QzEllipse2d round(P2(), 0.5, 2.0, 2.0);
    EXPECT_TRUE(Near(round.getMajorAxisDir(), V2(std::cos(0.5), std::sin(0.5))));

    // The setters refuse radii below the double epsilon and leave the ellipse as it was.
    EXPECT_FALSE(ellipse.setPrimaryRadius(0.0));
    // A setter refuses a negative radius, whereas the constructors further down take its absolute
    // value.
    EXPECT_FALSE(ellipse.setSecondaryRadius(-1.0));
    EXPECT_EQ(ellipse.getPrimaryRadius(), 2.0);
    EXPECT_EQ(ellipse.getSecondaryRadius(), 3.0);
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), V2(0, 1)));
    // A primary radius that grows past the secondary takes the major axis over.
    EXPECT_TRUE(ellipse.setPrimaryRadius(4.0));
    // 4 is now greater than 3, so the major axis jumps from the secondary direction (0, 1) to the
    // primary one at angle 0.
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), V2(1, 0)));
    EXPECT_EQ(ellipse.getMajorRadius(), 4.0);
    // With the primary as the major axis, turning the primary angle turns the major axis with it.
    ellipse.setPrimaryAxisAngle(kPi / 2);
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), V2(0, 1)));

    // Every constructor keeps the absolute radii.
    QzEllipse2d negative(P2(), 0.0, -4.0, -1.0);
    EXPECT_EQ(negative.getPrimaryRadius(), 4.0);
    EXPECT_EQ(negative.getSecondaryRadius(), 1.0);
    QzEllipse2d byCoordinates(0.0, 0.0, 0.0, -4.0, -1.0);
    EXPECT_EQ(byCoordinates.getPrimaryRadius(), 4.0);
    // The default radii are small but not zero, and the primary one is the larger.
    QzEllipse2d defaults;
    EXPECT_EQ(defaults.getPrimaryRadius(), 0.01);
    EXPECT_EQ(defaults.getSecondaryRadius(), 0.005);

    // The arc's angles are kept in [0, 2 pi).
    QzEllipticalArc2d arc;
    EXPECT_NEAR(arc.getAngle(), kPi, kTol);
    // getAngle is the sweep, not an end angle. A negative sweep is wrapped by 2 pi: -pi/2 becomes
    // 3 pi/2, not pi/2.
    arc.setAngle(-kPi / 2);
    EXPECT_NEAR(arc.getAngle(), 3 * kPi / 2, kTol);
    arc.setStartAngle(2 * kPi + 0.25);
    EXPECT_NEAR(arc.getStartAngle(), 0.25, kTol);
}

// ---------------------------------------------------------------- key points

struct KeyPointCase {
    const char* name;
    std::function<std::unique_ptr<QzGeom2d>()> make;
    // Runs parallel to positions and must have the same length. The test checks the number of
    // points against kinds alone and then indexes both.
    std::vector<QzPoint2dType_e> kinds;
    std::vector<P2> positions;
};

std::vector<KeyPointCase> KeyPointCases() {
    using K = QzPoint2dType_e;
    const K start = QzPoint2d_CurveStart, mid = QzPoint2d_CurveMid, end = QzPoint2d_CurveEnd,
            centre = QzPoint2d_CurveCenter;
    // Middles are taken along the sweep, not as the mean of the two angles. Counter-clockwise from
    // 3 pi/2 to pi/2 the sweep is pi, so the middle is at 2 pi, which is (1, 0); the mean would
    // give (-1, 0). Clockwise from pi/18 to 35 pi/18 the sweep is only pi/9, and the middle is
    // again at angle 0.
    return {
        {"line",
         [] { return std::make_unique<QzLine2d>(P2(0, 0), P2(4, 0)); },
         {start, mid, end},
         {P2(0, 0), P2(2, 0), P2(4, 0)}},
        {"circle",
         [] { return std::make_unique<QzCircle2d>(1.0, 1.0, 2.0); },
         {centre},
         {P2(1, 1)}},
        {"counter-clockwise arc across angle 0",
         [] { return std::make_unique<QzArc2d>(P2(), 1.0, 3 * kPi / 2, kPi / 2, true); },
         {centre, start, mid, end},
         {P2(0, 0), P2(0, -1), P2(1, 0), P2(0, 1)}},
        {"counter-clockwise arc",
         [] { return std::make_unique<QzArc2d>(P2(), 1.0, 0.0, kPi / 2, true); },
         {centre, start, mid, end},
         {P2(0, 0), P2(1, 0), Polar(P2(), 1, kPi / 4), P2(0, 1)}},
        {"clockwise arc across angle 0",
         [] { return std::make_unique<QzArc2d>(P2(), 1.0, kPi / 18, 35 * kPi / 18, false); },
         {centre, start, mid, end},
         {P2(0, 0), Polar(P2(), 1, kPi / 18), P2(1, 0), Polar(P2(), 1, 35 * kPi / 18)}},
        {"ellipse",
         [] { return std::make_unique<QzEllipse2d>(P2(2, 1), 0.3, 2.0, 1.0); },
         {centre},
         {P2(2, 1)}},
        {"clockwise elliptical arc",
         [] {
             // The last two angles are start and sweep, unlike the circular arc, which takes start
             // and end. Clockwise from pi/2 by pi/2 ends at 0, hence the end (2, 0) and the middle
             // at pi/4.
             return std::make_unique<QzEllipticalArc2d>(P2(), 0.0, 2.0, 1.0, kPi / 2, kPi / 2,
                                                        false);
         },
         {centre, start, mid, end},
         {P2(0, 0), P2(0, 1), P2(2 * std::cos(kPi / 4), std::sin(kPi / 4)), P2(2, 0)}},
        {"counter-clockwise elliptical arc",
         [] { return std::make_unique<QzEllipticalArc2d>(P2(), 0.0, 2.0, 1.0, 0.0, kPi, true); },
         {centre, start, mid, end},
         {P2(0, 0), P2(2, 0), P2(0, 1), P2(-2, 0)}},
        {"free point", [] { return std::make_unique<QzPoint2d>(1.0, 2.0); }, {}, {}},
    };
}

TEST_F(Geom2dCurvesTest, KeyPointsHaveTheKindsOrderAndPositionsOfTheirCurve) {
    for (const KeyPointCase& c : KeyPointCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QzGeom2d> curve = c.make();
        int visited = 0;
        // Returning false lets the enumeration go on to the next child, which the later comparison
        // with points.size() depends on.
        auto count = [&](QzEntity*) {
            return ++visited, false;
        };
        // Nothing is made before the first use.
        EXPECT_FALSE(curve->EnumerateChildren(QzEntityType_Point2d, count, nullptr));
        // Enumerating does not create key points itself. They come into being with getKeyPoints or
        // getKeyPoint, so a caller that enumerates first sees none.
        EXPECT_EQ(visited, 0);

        const std::vector<QzPoint2d*> points = curve->getKeyPoints();
        // Must stop the test on a mismatch, because the loop below indexes kinds and positions by
        // the number of points.
        ASSERT_EQ(points.size(), c.kinds.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points[i]->getRefType(), c.kinds[i]);
            EXPECT_EQ(points[i]->getRefGeom2d(), curve.get());
            // A key point has no index of its own; its place under the curve is answered by the
            // curve's IndexOfChild.
            EXPECT_EQ(points[i]->Index(), -1);
            // Passing false asks for the position worked out from the curve, so it must agree with
            // what the curve answers for the same kind on the next line.
            EXPECT_TRUE(Near(points[i]->getPosition(false), c.positions[i]));
            EXPECT_TRUE(Near(curve->getPosition(c.kinds[i]), c.positions[i]));
        }
        // Made once: the same points come back.
        EXPECT_EQ(curve->getKeyPoints(), points);
        EXPECT_FALSE(curve->EnumerateChildren(QzEntityType_Entity, count, nullptr));
        // The general entity type matches each key point, and the count started from 0. The
        // constraint type that follows matches none and must leave the count alone.
        EXPECT_EQ(visited, static_cast<int>(points.size()));
        EXPECT_FALSE(curve->EnumerateChildren(QzEntityType_Constraint2d, count, nullptr));
        EXPECT_EQ(visited, static_cast<int>(points.size()));
    }
}

TEST_F(Geom2dCurvesTest, FullCurvesAndLinesAnswerEveryKind) {
    QzCircle2d circle(1.0, 1.0, 2.0);
    // A full circle answers as if it ran from angle 0 to 2 pi: start and end both at (1 + 2, 1),
    // the middle at pi. These answers exist although the only key point of a circle is its centre.
    EXPECT_TRUE(Near(circle.getPosition(QzPoint2d_CurveStart), P2(3, 1)));
    EXPECT_TRUE(Near(circle.getPosition(QzPoint2d_CurveEnd), P2(3, 1)));
    EXPECT_TRUE(Near(circle.getPosition(QzPoint2d_CurveMid), P2(-1, 1)));
    EXPECT_TRUE(Near(circle.getPosition(QzPoint2d_Simple), P2(3, 1)));
    QzLine2d line(P2(0, 0), P2(4, 0));
    // A line has no centre, so it answers with its middle; a kind that names no place on the curve
    // falls back to the start.
    EXPECT_TRUE(Near(line.getPosition(QzPoint2d_CurveCenter), P2(2, 0)));
    EXPECT_TRUE(Near(line.getPosition(QzPoint2d_Simple), P2(0, 0)));
    QzEllipse2d ellipse(P2(), 0.0, 2.0, 1.0);
    EXPECT_TRUE(Near(ellipse.getPosition(QzPoint2d_CurveMid), P2(-2, 0)));
    EXPECT_TRUE(Near(ellipse.getPosition(QzPoint2d_CurveEnd), P2(2, 0)));
}

TEST_F(Geom2dCurvesTest, MovingKeyPointsDrivesWhatTheyStandFor) {
    // Line: the ends follow, the middle cannot drive it.
    QzLine2d line(P2(0, 0), P2(4, 0));
    EXPECT_TRUE(line.getKeyPoint(QzPoint2d_CurveStart)->setPosition(P2(0, 2)));
    EXPECT_TRUE(Near(line.getStartPoint(), P2(0, 2)));
    // The line now runs from (0, 2) to (4, 2), which puts its middle at (2, 2) for the checks that
    // follow.
    EXPECT_TRUE(line.getKeyPoint(QzPoint2d_CurveEnd)->setPosition(P2(4, 2)));
    EXPECT_TRUE(Near(line.getEndPoint(), P2(4, 2)));
    QzPoint2d* middle = line.getKeyPoint(QzPoint2d_CurveMid);
    // The refusal concerns the curve only. The point still keeps (9, 9) as its own stored
    // position, which true returns, while false goes on answering from the line.
    EXPECT_FALSE(middle->setPosition(P2(9, 9)));
    EXPECT_TRUE(Near(middle->getPosition(true), P2(9, 9)));
    EXPECT_TRUE(Near(middle->getPosition(false), P2(2, 2)));
    EXPECT_TRUE(Near(line.getStartPoint(), P2(0, 2)));

    // Circle and ellipse: only the centre.
    QzCircle2d circle(0.0, 0.0, 1.0);
    EXPECT_TRUE(circle.getKeyPoint(QzPoint2d_CurveCenter)->setPosition(P2(3, 3)));
    EXPECT_TRUE(Near(circle.getCenter(), P2(3, 3)));
    // A hand-made point that refers to the circle with a kind the circle can answer but not be
    // driven by.
    QzPoint2d foreign(QzPoint2d_CurveStart, &circle);
    EXPECT_FALSE(circle.setPosition(foreign));
    QzEllipse2d ellipse(P2(), 0.0, 2.0, 1.0);
    EXPECT_TRUE(ellipse.getKeyPoint(QzPoint2d_CurveCenter)->setPosition(P2(-1, 1)));
    EXPECT_TRUE(Near(ellipse.getCenter(), P2(-1, 1)));
    EXPECT_FALSE(ellipse.setPosition(QzPoint2d(QzPoint2d_CurveMid, &ellipse)));

    // Arc: the ends turn about the centre and keep the radius; the middle is refused.
    QzArc2d arc(P2(), 2.0, 0.0, kPi / 2, true);
    // Only the direction from the centre counts: (-5, 0) lies at angle pi, so the start lands at
    // (-2, 0), on the radius of 2 and not under the given point.
    EXPECT_TRUE(arc.getKeyPoint(QzPoint2d_CurveStart)->setPosition(P2(-5, 0)));
    EXPECT_NEAR(arc.getStartAngle(), kPi, kTol);
    EXPECT_EQ(arc.getRadius(), 2.0);
    EXPECT_TRUE(Near(arc.getKeyPoint(QzPoint2d_CurveStart)->getPosition(false), P2(-2, 0)));
    EXPECT_TRUE(arc.getKeyPoint(QzPoint2d_CurveEnd)->setPosition(P2(0, -1)));
    EXPECT_NEAR(arc.getEndAngle(), 3 * kPi / 2, kTol);
    EXPECT_FALSE(arc.getKeyPoint(QzPoint2d_CurveMid)->setPosition(P2(1, 1)));
    // The refused middle must not have disturbed the angle set by the earlier move.
    EXPECT_NEAR(arc.getStartAngle(), kPi, kTol);
    EXPECT_TRUE(arc.getKeyPoint(QzPoint2d_CurveCenter)->setPosition(P2(1, 1)));
    EXPECT_TRUE(Near(arc.getCenter(), P2(1, 1)));

    // A free point is set; another point hands on its effective position.
    QzPoint2d free(1.0, 1.0);
    // The middle still stores (9, 9) from the refused move, yet (2, 2) is handed on: the position
    // taken is the one worked out from the line, not the stored one.
    EXPECT_TRUE(free.setPosition(*line.getKeyPoint(QzPoint2d_CurveMid)));
    EXPECT_TRUE(Near(free.getPosition(true), P2(2, 2)));
}

// Unequal radii, the major axis on either radius and both senses: a moved end key point of an
// elliptical arc lands where it was put.
TEST_F(Geom2dCurvesTest, EllipticalArcKeyPointsLandWhereTheyArePut) {
    struct Case {
        const char* name;
        double primary, secondary;
        bool counterClockwise;
    };
    const Case cases[] = {{"primary major, counter-clockwise", 3.0, 1.0, true},
                          {"primary major, clockwise", 3.0, 1.0, false},
                          {"secondary major, counter-clockwise", 1.0, 3.0, true},
                          {"secondary major, clockwise", 1.0, 3.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start 0.5 and sweep 1.0, on an axis turned by pi/6 so that a mix-up of parameter and
        // polar angle cannot go unnoticed.
        QzEllipticalArc2d arc(P2(1, 1), kPi / 6, c.primary, c.secondary, 0.5, 1.0,
                              c.counterClockwise);
        // Taken from the arc's own ellipse, because an end can land exactly on its target only if
        // the target lies on that ellipse.
        const P2 target = arc.Evaluate(4.0);
        EXPECT_TRUE(arc.getKeyPoint(QzPoint2d_CurveEnd)->setPosition(target));
        EXPECT_TRUE(Near(arc.getPosition(QzPoint2d_CurveEnd), target));
        // Moving the end changes the sweep alone: from 0.5 to 4.0 it becomes 3.5
        // counter-clockwise, or 2 pi - 3.5, about 2.783, clockwise.
        EXPECT_NEAR(arc.getStartAngle(), 0.5, kTol);

        const P2 newStart = arc.Evaluate(2.5);
        // Remembered before the start moves. The start shifts by 2.0, from 0.5 to 2.5, so with the
        // sweep kept the end goes from 4.0 to 6.0 in both senses.
        const P2 end = arc.getPosition(QzPoint2d_CurveEnd);
        EXPECT_TRUE(arc.getKeyPoint(QzPoint2d_CurveStart)->setPosition(newStart));
        EXPECT_TRUE(Near(arc.getPosition(QzPoint2d_CurveStart), newStart));
        EXPECT_NEAR(arc.getStartAngle(), 2.5, kTol);
        // Only the start moved: the sweep is kept, so the end moved with it.
        EXPECT_FALSE(Near(arc.getPosition(QzPoint2d_CurveEnd), end));

        EXPECT_TRUE(arc.getKeyPoint(QzPoint2d_CurveCenter)->setPosition(P2(0, 0)));
        EXPECT_TRUE(Near(arc.getCenter(), P2(0, 0)));
        EXPECT_FALSE(arc.getKeyPoint(QzPoint2d_CurveMid)->setPosition(P2(5, 5)));
        // Neither the move of the centre nor the refused middle may touch the start angle.
        EXPECT_NEAR(arc.getStartAngle(), 2.5, kTol);
    }
}

TEST_F(Geom2dCurvesTest, KeyPointsAnswerTheirCurvesSketchFlagsAndIndex) {
    QzLine2d line(P2(0, 0), P2(4, 0));
    QzCircle2d other(0.0, 0.0, 1.0);
    // Filled beforehand to show that a failed lookup clears the text instead of leaving the old
    // one.
    std::string text = "stale";
    // Before the key points exist, and for anything but a key point of this line: 0.
    EXPECT_EQ(line.IndexOfChild(other.getKeyPoint(QzPoint2d_CurveCenter), &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(line.IndexOfChild(nullptr, &text), 0);
    // A whole curve is no child either, not just a point that belongs to another curve.
    EXPECT_EQ(line.IndexOfChild(&other, &text), 0);
    QzPoint2d* middle = line.getKeyPoint(QzPoint2d_CurveMid);
    // Counting starts at 1 in the order start, middle, end, which leaves 0 free to mean "not a
    // child".
    EXPECT_EQ(line.IndexOfChild(middle, &text), 2);
    EXPECT_EQ(text, "point2d#2");
    // The text is optional; with a null pointer only the index is returned.
    EXPECT_EQ(line.IndexOfChild(line.getKeyPoint(QzPoint2d_CurveEnd), nullptr), 3);
    // Asked again now that the line has key points of its own: another curve's centre must still
    // not match.
    EXPECT_EQ(line.IndexOfChild(other.getKeyPoint(QzPoint2d_CurveCenter), &text), 0);
    EXPECT_EQ(text, "");

    // Construction and fixed come from the curve; the point's own flags stay false.
    line.setIsConstruction(true);
    // The point was obtained before the flag was set, so the answer has to be read from the curve
    // at the time of the call and cannot be a copy made earlier.
    EXPECT_TRUE(middle->getIsConstruction());
    EXPECT_FALSE(middle->getIsFixed());
    line.setIsFixed(true);
    EXPECT_TRUE(middle->getIsFixed());
    // Compared exactly, without a tolerance: the point must give the same result as evaluating the
    // plane at (2, 0).
    EXPECT_EQ(middle->get3dPosition(TiltedPlane()), TiltedPlane().Evaluate(P2(2, 0)));

    // Casts answer the kind only.
    EXPECT_EQ(QzGeom2d::AsPoint2d(middle), middle);
    EXPECT_EQ(QzGeom2d::AsPoint2d(&line), nullptr);
    EXPECT_EQ(QzGeom2d::AsCircle2d(&other), &other);
    QzArc2d arc(P2(), 1.0, 0.0, 1.0, true);
    // An arc has a centre and a radius too, but it does not pass for a circle. The elliptical arc
    // and the ellipse are kept apart in the same way.
    EXPECT_EQ(QzGeom2d::AsCircle2d(&arc), nullptr);
    EXPECT_EQ(QzGeom2d::AsArc2d(&arc), &arc);
    QzEllipticalArc2d ellipticalArc;
    EXPECT_EQ(QzGeom2d::AsEllipse2d(&ellipticalArc), nullptr);
    EXPECT_EQ(QzGeom2d::AsEllipticalArc2d(&ellipticalArc), &ellipticalArc);
    EXPECT_EQ(QzGeom2d::AsEllipticalArc2d(nullptr), nullptr);
    // IsKindOf also accepts the broader kinds an entity belongs to, while the sibling kind two
    // lines below is rejected.
    EXPECT_TRUE(arc.IsKindOf(QzEntityType_Geom2d));
    EXPECT_TRUE(arc.IsKindOf(QzEntityType_TransactionalEntity));
    EXPECT_FALSE(arc.IsKindOf(QzEntityType_Circle2d));
    EXPECT_TRUE(QzGeom2d::IsGeom2dType(QzEntityType_BSpline2d));
    EXPECT_FALSE(QzGeom2d::IsGeom2dType(QzEntityType_SketchBase));
}

// ---------------------------------------------------------------- 3D curves

struct RoundTripCase {
    const char* name;
    std::function<std::unique_ptr<QzGeom2d>()> make;
    // The values the curve made back from the 3D curve must have.
    std::function<void(const QzGeom2d&, const QzGeom2d&)> sameValues;
};

void SameLine(const QzGeom2d& a, const QzGeom2d& b) {
    // The cast is to a reference, so a curve of the wrong type throws std::bad_cast and fails the
    // test instead of being read as a line.
    const auto& x = dynamic_cast<const QzLine2d&>(a);
    const auto& y = dynamic_cast<const QzLine2d&>(b);
    EXPECT_TRUE(Near(x.getStartPoint(), y.getStartPoint()));
    EXPECT_TRUE(Near(x.getEndPoint(), y.getEndPoint()));
}

void SameCircle(const QzGeom2d& a, const QzGeom2d& b) {
    const auto& x = dynamic_cast<const QzCircle2d&>(a);
    const auto& y = dynamic_cast<const QzCircle2d&>(b);
    EXPECT_TRUE(Near(x.getCenter(), y.getCenter()));
    EXPECT_NEAR(x.getRadius(), y.getRadius(), kTol);
}

void SameArc(const QzGeom2d& a, const QzGeom2d& b) {
    const auto& x = dynamic_cast<const QzArc2d&>(a);
    const auto& y = dynamic_cast<const QzArc2d&>(b);
    EXPECT_TRUE(Near(x.getCenter(), y.getCenter()));
    EXPECT_NEAR(x.getRadius(), y.getRadius(), kTol);
    // Angles are compared as plain numbers. One that left near 0 and came back near 2 pi would
    // count as different, so the rows keep their start and end away from that seam.
    EXPECT_NEAR(x.getStartAngle(), y.getStartAngle(), 1e-9);
    EXPECT_NEAR(x.getEndAngle(), y.getEndAngle(), 1e-9);
    // Swapping the ends and the sense covers the same points, so the sense is compared as well: an
    // arc must come back running the way it went out.
    EXPECT_EQ(x.isCouterClockwise(), y.isCouterClockwise());
}

void SameEllipse(const QzGeom2d& a, const QzGeom2d& b) {
    // The cast goes to the type shared by the ellipse and the elliptical arc, which lets
    // SameEllipticalArc reuse these checks.
    const auto& x = dynamic_cast<const QzEllipseForm2d&>(a);
    const auto& y = dynamic_cast<const QzEllipseForm2d&>(b);
    EXPECT_TRUE(Near(x.getCenter(), y.getCenter()));
    // Swapping primary and secondary and turning the angle by pi/2 would draw the same ellipse,
    // but it would fail here: the axes must keep their roles.
    EXPECT_NEAR(x.getPrimiaryAxisAngle(), y.getPrimiaryAxisAngle(), 1e-9);
    EXPECT_NEAR(x.getPrimaryRadius(), y.getPrimaryRadius(), kTol);
    EXPECT_NEAR(x.getSecondaryRadius(), y.getSecondaryRadius(), kTol);
}

void SameEllipticalArc(const QzGeom2d& a, const QzGeom2d& b) {
    SameEllipse(a, b);
    const auto& x = dynamic_cast<const QzEllipticalArc2d&>(a);
    const auto& y = dynamic_cast<const QzEllipticalArc2d&>(b);
    EXPECT_NEAR(x.getStartAngle(), y.getStartAngle(), 1e-9);
    EXPECT_NEAR(x.getAngle(), y.getAngle(), 1e-9);
    EXPECT_EQ(x.isCouterClockwise(), y.isCouterClockwise());
}

void SameSpline(const QzGeom2d& a, const QzGeom2d& b) {
    const auto& x = dynamic_cast<const QzBSpline2d&>(a);
    const auto& y = dynamic_cast<const QzBSpline2d&>(b);
    EXPECT_EQ(x.getDegree(), y.getDegree());
    // The intervals have to agree first, since the loop below evaluates both splines at the same
    // t.
    EXPECT_NEAR(x.getInterval().Start(), y.getInterval().Start(), kTol);
    EXPECT_NEAR(x.getInterval().End(), y.getInterval().End(), kTol);
    // 0.125 is exact in binary, so the steps add up to 1.0 without rounding and the end is sampled
    // too: nine samples in all.
    for (double s = 0.0; s <= 1.0; s += 0.125) {
        const double t = x.getInterval().Start() + s * x.getInterval().Length();
        EXPECT_TRUE(Near(x.Evaluate(t), y.Evaluate(t), 1e-8));
    }
    EXPECT_TRUE(y.ModifiedFromInterpolating());
}

std::vector<RoundTripCase> RoundTripCases() {
    // Not on one line, so the spline really bends and the degree and the samples mean something in
    // the comparison.
    const std::vector<P2> wave{P2(0, 0), P2(1, 1), P2(2, 0.5), P2(3, 1.5), P2(4, 0)};
    return {
        {"line", [] { return std::make_unique<QzLine2d>(P2(1, 2), P2(-3, 0.5)); }, SameLine},
        {"circle", [] { return std::make_unique<QzCircle2d>(2.0, -1.0, 1.5); }, SameCircle},
        {"counter-clockwise arc",
         [] { return std::make_unique<QzArc2d>(P2(1, 1), 2.0, 0.5, 2.0, true); }, SameArc},
        {"counter-clockwise arc across angle 0",
         [] { return std::make_unique<QzArc2d>(P2(1, 1), 2.0, 3 * kPi / 2, kPi / 2, true); },
         SameArc},
        {"clockwise arc across angle 0",
         [] { return std::make_unique<QzArc2d>(P2(-1, 2), 1.0, kPi / 18, 35 * kPi / 18, false); },
         SameArc},
        {"clockwise arc", [] { return std::make_unique<QzArc2d>(P2(-1, 2), 1.0, 2.0, 0.5, false); },
         SameArc},
        {"ellipse away from the origin",
         [] { return std::make_unique<QzEllipse2d>(P2(3, -2), 0.4, 2.0, 1.0); }, SameEllipse},
        {"counter-clockwise elliptical arc",
         [] {
             return std::make_unique<QzEllipticalArc2d>(P2(1, 2), 0.4, 2.0, 1.0, 0.3, 2.0, true);
         },
         SameEllipticalArc},
        {"clockwise elliptical arc",
         [] {
             return std::make_unique<QzEllipticalArc2d>(P2(1, 2), 0.4, 2.0, 1.0, kPi / 2, kPi / 2,
                                                        false);
         },
         SameEllipticalArc},
        {"spline", [wave] { return std::make_unique<QzBSpline2d>(wave, 3, false, nullptr); },
         SameSpline},
    };
}

// Every key point of the curve lies on its 3D curve, and the 3D curve's ends are the images of
// the start and end key points.
void ExpectThroughKeyPoints(QzGeom2d& curve, const zRcbPlane& plane,
                            const zRcbTrimmedCurve& curve3d) {
    for (QzPoint2d* point : curve.getKeyPoints()) {
        const QzPoint2dType_e kind = point->getRefType();
        // A centre does not lie on its curve, so projecting it would prove nothing.
        if (kind == QzPoint2d_CurveCenter || kind == QzPoint2d_CurveFeature) {
            continue;
        }
        SCOPED_TRACE(point->GetRefTypeString());
        const P3 image = point->get3dPosition(plane);
        double t = 0.0;
        // Zero means that the projection succeeded and t may be used. A failed ASSERT leaves only
        // this helper; the calling test goes on with its next checks.
        ASSERT_EQ(curve3d.ProjectPoint(image, t), 0);
        // Projecting and evaluating again gives the nearest point of the curve, so the comparison
        // measures how far the key point is from it.
        EXPECT_TRUE(Near3(curve3d.Evaluate(t), image, 1e-8));
        // Lying on the curve is not enough for the ends: a 3D curve run backwards would pass the
        // check above but fail here.
        if (kind == QzPoint2d_CurveStart) {
            EXPECT_TRUE(Near3(curve3d.StartPoint(), image, 1e-8));
        }
        if (kind == QzPoint2d_CurveEnd) {
            EXPECT_TRUE(Near3(curve3d.EndPoint(), image, 1e-8));
        }
    }
}

TEST_F(Geom2dCurvesTest, ThreeDCurvesPassThroughTheKeyPointsAndComeBackAsTheSameCurves) {
    const zRcbPlane plane = TiltedPlane();
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QzGeom2d> curve = c.make();
        zRPtrWrapper<zRcbTrimmedCurve*> curve3d = curve->Get3DCurve(plane);
        ASSERT_TRUE(curve3d);
        ExpectThroughKeyPoints(*curve, plane, *curve3d);
        // MakeCurve2d returns a raw pointer, and the unique_ptr takes it over at once so that a
        // later failed assertion does not leak it.
        std::unique_ptr<QzGeom2d> back(QzGeom2d::MakeCurve2d(&plane, curve3d.Get()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetEntityType(), curve->GetEntityType());
        // The original goes first and the rebuilt curve second; SameSpline relies on that order,
        // as it puts one of its questions to the second only.
        c.sameValues(*curve, *back);
    }
    // A free point has no extent, so it gives an empty wrapper and not a degenerate curve.
    EXPECT_FALSE(QzPoint2d(1.0, 1.0).Get3DCurve(plane));
}

TEST_F(Geom2dCurvesTest, ClockwiseArcsRunOnTheReversedFrame) {
    const zRcbPlane plane = TiltedPlane();
    QzArc2d arc(P2(), 1.0, kPi / 18, 35 * kPi / 18, false);
    zRPtrWrapper<zRcbTrimmedCurve*> curve3d = arc.Get3DCurve(plane);
    ASSERT_TRUE(curve3d);
    // Seen from the reversed normal, an angle changes sign. The start pi/18 becomes -pi/18, or 35
    // pi/18 after adding 2 pi, and the sweep of 2 pi/18 leads to 37 pi/18. The end may pass 2 pi,
    // because the interval has to rise.
    EXPECT_NEAR(curve3d->Interval().Start(), 35 * kPi / 18, kTol);
    EXPECT_NEAR(curve3d->Interval().End(), 37 * kPi / 18, kTol);
    const auto* circle = dynamic_cast<const zRcbCircle*>(curve3d->Curve());
    ASSERT_NE(circle, nullptr);
    // Near3 compares points, so both directions are added to the origin first.
    EXPECT_TRUE(Near3(P3() + circle->Frame().DirZ(), P3() - plane.Direction()));

    QzEllipticalArc2d ellipticalArc(P2(), 0.0, 2.0, 1.0, kPi / 2, kPi / 2, false);
    curve3d = ellipticalArc.Get3DCurve(plane);
    ASSERT_TRUE(curve3d);
    // The same mirroring: the start pi/2 becomes -pi/2, or 3 pi/2, and the sweep pi/2 ends at 2
    // pi.
    EXPECT_NEAR(curve3d->Interval().Start(), 3 * kPi / 2, kTol);
    EXPECT_NEAR(curve3d->Interval().End(), 2 * kPi, kTol);

    // An ellipse away from the sketch origin keeps its major axis in 3D.
    QzEllipse2d ellipse(P2(5, -3), 0.7, 2.0, 1.0);
    curve3d = ellipse.Get3DCurve(plane);
    const auto* ellipse3d = dynamic_cast<const zRcbEllipse*>(curve3d->Curve());
    ASSERT_NE(ellipse3d, nullptr);
    // EvaluateDirection maps a direction, without the plane's origin. Seen from the sketch origin,
    // the centre (5, -3) lies at a quite different angle from 0.7, so letting the position into
    // the axis would show up here.
    const V3 major = plane.EvaluateDirection(std::cos(0.7), std::sin(0.7));
    EXPECT_TRUE(Near3(P3() + ellipse3d->Frame().DirX(), P3() + major));
    EXPECT_EQ(ellipse3d->FirstRadius(), 2.0);
}

TEST_F(Geom2dCurvesTest, MakeCurve2dTakesOnlyCurvesParallelToThePlane) {
    const zRcbPlane plane = TiltedPlane();
    const P3 centre = plane.Evaluate(1, 1);
    // A circle standing on the plane: no sketch curve.
    const zRcbCircle standing(zRcbFrame(centre, plane.DirY(), plane.Direction(), true), 1.0);
    // The frame is spanned by the plane's Y axis and its normal, so the circle's own normal lies
    // in the plane. The centre is on the plane, which must not be enough for the circle to be
    // taken.
    const zRcbTrimmedCurve standingCurve(standing, standing.Interval());
    EXPECT_EQ(QzGeom2d::MakeCurve2d(&plane, &standingCurve), nullptr);
    const zRcbEllipse standingEllipse(zRcbFrame(centre, plane.DirY(), plane.Direction(), true), 2.0,
                                      1.0);
    const zRcbTrimmedCurve standingEllipseCurve(standingEllipse, standingEllipse.Interval());
    EXPECT_EQ(QzGeom2d::MakeCurve2d(&plane, &standingEllipseCurve), nullptr);

    // One whose normal is opposite to the plane's is taken.
    const zRcbCircle opposite(zRcbFrame(centre, plane.DirX(), -plane.DirY(), true), 1.5);
    // The frame's Y axis is negated, which turns its normal over while the circle stays in the
    // plane. The whole interval is kept, so a full circle is expected, not an arc.
    const zRcbTrimmedCurve oppositeCurve(opposite, opposite.Interval());
    std::unique_ptr<QzGeom2d> made(QzGeom2d::MakeCurve2d(&plane, &oppositeCurve));
    auto* circle = dynamic_cast<QzCircle2d*>(made.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(Near(circle->getCenter(), P2(1, 1)));
    EXPECT_EQ(circle->getRadius(), 1.5);

    // Missing input and curves without a sketch form give nothing.
    EXPECT_EQ(QzGeom2d::MakeCurve2d(nullptr, &oppositeCurve), nullptr);
    EXPECT_EQ(QzGeom2d::MakeCurve2d(&plane, nullptr), nullptr);
    // Differs from the null case above: the pointer is valid, but the curve behind it was built
    // with nothing in it.
    const zRcbTrimmedCurve empty;
    EXPECT_EQ(QzGeom2d::MakeCurve2d(&plane, &empty), nullptr);
}

// ---------------------------------------------------------------- helpers

TEST_F(Geom2dCurvesTest, AngleAndDirectionHelpers) {
    // Measured counter-clockwise from the first vector to the second over a full turn, so it gives
    // 3 pi/2 and not the smaller angle pi/2. The length of the vectors does not matter, as the
    // next line shows.
    EXPECT_NEAR(AngleBetween2d(V2(1, 0), V2(0, -1)), 3 * kPi / 2, kTol);
    EXPECT_NEAR(AngleBetween2d(V2(1, 0), V2(0, 2)), kPi / 2, kTol);
    // A zero vector has no direction; the answer is defined as 0 instead of being left to the
    // arithmetic.
    EXPECT_EQ(AngleBetween2d(V2(0, 0), V2(1, 0)), 0.0);
    EXPECT_EQ(AngleBetween2d(V2(1, 0), V2(5e-8, 0)), 0.0);
    // The first point is the centre: from (1, 1) to (1, 0) the direction is (0, -1), at 3 pi/2.
    // When both points coincide, the answer is 0.
    EXPECT_NEAR(AngleOnArc2d(P2(1, 1), P2(1, 0)), 3 * kPi / 2, kTol);
    EXPECT_EQ(AngleOnArc2d(P2(1, 1), P2(1, 1)), 0.0);
    EXPECT_TRUE(Near(UnitVector2d(V2(3, 4)), V2(0.6, 0.8)));
    // A vector this short counts as zero and stays zero. Dividing by its length would blow it up
    // to (1, 0), a direction made out of rounding noise.
    EXPECT_TRUE(Near(UnitVector2d(V2(1e-9, 0)), V2(0, 0)));
    // Opposite directions count as parallel, whatever their lengths. A zero vector, two lines
    // below, is parallel to nothing.
    EXPECT_TRUE(IsParallelDir(V3(0, 0, 2), V3(0, 0, -5)));
    EXPECT_FALSE(IsParallelDir(V3(0, 0, 1), V3(0, 1, 1)));
    EXPECT_FALSE(IsParallelDir(V3(0, 0, 0), V3(0, 0, 1)));
}

}  // namespace
