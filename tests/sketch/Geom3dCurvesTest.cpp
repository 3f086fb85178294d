// 3D sketch curves: evaluation against closed forms on a tilted frame, key points with their
// kinds, order and positions, moves of key points and their refusals, dimension planes, the
// owner rule, the curves made from base-library curves and the base-library curves they give.
#include "sketch/QzCurve3d.h"

#include "sketch/QzSketchBase.h"
#include "support/EngineObjectFixture.h"

#include "zRCommonBase/zRcbCompositeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

constexpr double kPi = std::numbers::pi;
// The default tolerance of Near. Where a position comes out of a search or a spline, the tests
// pass a wider one, such as 1e-7 for projections.
constexpr double kTol = 1e-9;

class Geom3dCurvesTest : public vt::EngineObjectTest {};

::testing::AssertionResult Near(const P3& actual, const P3& expected, double tol = kTol) {
    // A coordinate that is NaN makes the distance NaN, and a comparison with NaN is false, so such
    // a result fails here instead of slipping through.
    if (actual.DistanceTo(expected) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ") is not ("
           << expected.X() << ", " << expected.Y() << ", " << expected.Z() << ")";
}

::testing::AssertionResult Near(const V3& actual, const V3& expected, double tol = kTol) {
    // Treats both vectors as points seen from the origin, so one comparison and one message serve
    // points and vectors alike.
    return Near(P3() + actual, P3() + expected, tol);
}

// A frame tilted against every global axis, away from the origin.
zRcbFrame TiltedFrame() {
    // The two vectors given are neither of unit length nor quite perpendicular: their dot product
    // is 0.15. Expected values must therefore be built from the frame's own DirX and DirY, as
    // InFrame does, and not from these numbers.
    return zRcbFrame(P3(1, -2, 3), V3(1, 1, 0.5), V3(-1, 1, 0.3), true);
}

// Returns an offset without the frame's origin. Add the origin to get a point; use it as it stands
// for derivatives and directions.
V3 InFrame(const zRcbFrame& f, double x, double y) {
    return f.DirX() * x + f.DirY() * y;
}

// ---------------------------------------------------------------- evaluation

struct EvaluationCase {
    const char* name;
    // A factory and not a curve, so that a test makes a fresh object for its case and one case
    // can't affect another.
    std::function<std::unique_ptr<QzCurve3d>()> make;
    std::function<P3(double)> point;
    std::function<V3(double)> first;
    std::function<V3(double)> second;
    std::function<double(double)> curvature;
    std::vector<double> parameters;
};

// The lambdas are called after this function has returned, so they hold the frame, the axes and
// the span by value. Captured by reference, those locals would be gone.
std::vector<EvaluationCase> EvaluationCases() {
    const zRcbFrame f = TiltedFrame();
    const P3 c = f.Origin();
    // Ellipse: primary 3 along pi/6 of the frame, secondary 2 across it.
    const double a = kPi / 6;
    // Unit vectors along the primary and the secondary axis, 30 degrees on from the frame's X and
    // Y. The expected points of the ellipses are sums of these two.
    const V3 m = InFrame(f, std::cos(a), std::sin(a));
    const V3 n = InFrame(f, -std::sin(a), std::cos(a));
    // The curvature of an ellipse with half axes R along parameter 0 and r across it. For R = 3
    // and r = 2 it gives 6 / 4^1.5 = 0.75 at t = 0, which is R / r^2. R must be the half axis the
    // parameter starts from, so the case with the longer secondary axis passes (2, 1).
    auto ellipseCurvature = [](double R, double r) {
        return [=](double t) {
            const double s = R * R * std::sin(t) * std::sin(t) + r * r * std::cos(t) * std::cos(t);
            return R * r / std::pow(s, 1.5);
        };
    };
    // Covers all four quadrants and avoids the axes, where a swapped sine or a wrong sign could go
    // unnoticed.
    const std::vector<double> angles{0.3, 1.7, 3.0, 4.4, 6.0};
    // The line case runs from (1,2,3) to (4,6,15), a step of (3,4,12) with length 13. A line's
    // parameter is the distance from its start, so 13.0 is the end and 20.0 lies beyond it.
    const V3 lineDir = V3(3, 4, 12) / 13.0;
    // An interpolation reproduces data taken from a line: the spline is that line, run at the
    // even speed of its parameter range [0, span].
    const std::vector<P3> onLine{P3(0, 0, 0), P3(1, 2, 2), P3(2, 4, 4), P3(3, 6, 6)};
    // Read from a spline of its own, because the expected values need the range before the case
    // has made its curve. The point formula then gives (0,0,0) at t = 0 and (3,6,6) at t = span.
    const double span = QzBSpline3d(onLine, 3, false, nullptr).getFullInterval().End();
    // Some rows fix a rule. A radius of -5 counts as 5. The clockwise arc from 1.0 to 0.2 uses the
    // circle's own formulas, so its direction doesn't change what a parameter means, and angles
    // outside the arc are answered as well. A line of no length gives zero derivatives and not a
    // division by zero.
    return {
        {"line",
         [] { return std::make_unique<QzLine3d>(P3(1, 2, 3), P3(4, 6, 15)); },
         [=](double t) { return P3(1, 2, 3) + lineDir * t; },
         [=](double) { return lineDir; },
         [](double) { return V3(); },
         [](double) { return 0.0; },
         {0.0, 1.5, 13.0, 20.0}},
        {"zero-length line",
         [] { return std::make_unique<QzLine3d>(P3(2, 2, 2), P3(2, 2, 2)); },
         [](double) { return P3(2, 2, 2); },
         [](double) { return V3(); },
         [](double) { return V3(); },
         [](double) { return 0.0; },
         {0.0, 1.0}},
        {"circle of radius -5", [=] { return std::make_unique<QzCircle3d>(f, -5.0); },
         [=](double t) { return c + InFrame(f, 5 * std::cos(t), 5 * std::sin(t)); },
         [=](double t) { return InFrame(f, -5 * std::sin(t), 5 * std::cos(t)); },
         [=](double t) { return InFrame(f, -5 * std::cos(t), -5 * std::sin(t)); },
         [](double) { return 0.2; }, angles},
        {"clockwise arc", [=] { return std::make_unique<QzArc3d>(f, 5.0, 1.0, 0.2, false); },
         [=](double t) { return c + InFrame(f, 5 * std::cos(t), 5 * std::sin(t)); },
         [=](double t) { return InFrame(f, -5 * std::sin(t), 5 * std::cos(t)); },
         [=](double t) { return InFrame(f, -5 * std::cos(t), -5 * std::sin(t)); },
         [](double) { return 0.2; }, angles},
        {"ellipse with the primary axis major",
         [=] { return std::make_unique<QzEllipse3d>(f, a, 3.0, 2.0); },
         [=](double t) { return c + m * (3 * std::cos(t)) + n * (2 * std::sin(t)); },
         [=](double t) { return m * (-3 * std::sin(t)) + n * (2 * std::cos(t)); },
         [=](double t) { return m * (-3 * std::cos(t)) + n * (-2 * std::sin(t)); },
         ellipseCurvature(3, 2), angles},
        // The secondary axis is the longer: the parameter runs from it.
        {"ellipse with the secondary axis major",
         [=] { return std::make_unique<QzEllipse3d>(f, a, 1.0, 2.0); },
         [=](double t) { return c + n * (2 * std::cos(t)) + m * std::sin(t); },
         [=](double t) { return n * (-2 * std::sin(t)) + m * std::cos(t); },
         [=](double t) { return n * (-2 * std::cos(t)) + m * (-std::sin(t)); },
         ellipseCurvature(2, 1), angles},
        {"elliptical arc",
         [=] { return std::make_unique<QzEllipticalArc3d>(f, a, 3.0, 2.0, 0.0, 6.2, true); },
         [=](double t) { return c + m * (3 * std::cos(t)) + n * (2 * std::sin(t)); },
         [=](double t) { return m * (-3 * std::sin(t)) + n * (2 * std::cos(t)); },
         [=](double t) { return m * (-3 * std::cos(t)) + n * (-2 * std::sin(t)); },
         ellipseCurvature(3, 2), angles},
        {"spline through evenly spaced points on a line",
         [=] { return std::make_unique<QzBSpline3d>(onLine, 3, false, nullptr); },
         [=](double t) { return P3(3, 6, 6) + (P3(3, 6, 6) - P3()) * (t / span - 1); },
         [=](double) { return V3(3, 6, 6) / span; },
         [](double) { return V3(); },
         [](double) { return 0.0; },
         {0.0, 0.3 * span, 0.5 * span, span}},
    };
}

TEST_F(Geom3dCurvesTest, EvaluationMatchesClosedForms) {
    for (const EvaluationCase& c : EvaluationCases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QzCurve3d> curve = c.make();
        // Points are compared after a projection and not parameters, since different parameters
        // can name one point: angles a full turn apart do, and so does any parameter of the line
        // of no length.
        for (double t : c.parameters) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(Near(curve->Evaluate(t), c.point(t)));
            EXPECT_TRUE(Near(curve->Derivatives(t, 1), c.first(t)));
            EXPECT_TRUE(Near(curve->Derivatives(t, 2), c.second(t)));
            EXPECT_NEAR(curve->Curvature(t), c.curvature(t), 1e-9);
            // The projection of a point of the curve lands back on it.
            EXPECT_TRUE(Near(curve->Evaluate(curve->ProjectPoint(c.point(t))), c.point(t), 1e-7));
        }
    }
    // A circle of no radius has infinite curvature, not an error.
    EXPECT_TRUE(std::isinf(QzCircle3d(TiltedFrame(), 0.0).Curvature(1.0)));
}

// ---------------------------------------------------------------- key points

struct KeyPointCase {
    const char* name;
    std::function<std::unique_ptr<QzCurve3d>()> make;
    // Expected in exactly this order, which is also the order of getKeyPoints and of the child
    // numbers. An empty list means that the object has no key points, as for the point.
    std::vector<QzPoint3dType_e> kinds;
    // Takes the curve because some expected positions are read from it at a known parameter; the
    // others ignore the argument.
    std::function<std::vector<P3>(QzCurve3d&)> positions;
};

std::vector<KeyPointCase> KeyPointCases() {
    const zRcbFrame f = TiltedFrame();
    // Makes a function that gives the curve's point at parameter t. The curve doesn't exist yet
    // when the table is filled, so the evaluation has to wait until the test passes it in.
    auto on = [](double t) {
        return [t](QzCurve3d& curve) {
            return curve.Evaluate(t);
        };
    };
    // Joins single position functions into one that returns their results in the same order, so
    // each row can list its positions beside its kinds.
    auto at = [](std::vector<std::function<P3(QzCurve3d&)>> where) {
        return [where](QzCurve3d& curve) {
            std::vector<P3> out;
            for (const auto& w : where) {
                out.push_back(w(curve));
            }
            return out;
        };
    };
    auto origin = [f](QzCurve3d&) {
        return f.Origin();
    };
    // The last angles of the two arcs mean different things. The arc takes an end angle: 0.5 to
    // 2.0 has its middle at 1.25. The elliptical arc takes a sweep from its start: clockwise from
    // 1.0 by 0.6 ends at 0.4, with its middle at 0.7.
    return {
        {"line",
         [] { return std::make_unique<QzLine3d>(P3(0, 0, 0), P3(2, 4, 4)); },
         {QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd},
         [](QzCurve3d&) {
             return std::vector<P3>{P3(0, 0, 0), P3(1, 2, 2), P3(2, 4, 4)};
         }},
        {"circle",
         [=] { return std::make_unique<QzCircle3d>(f, 2.0); },
         {QzPoint2d_CurveCenter},
         at({origin})},
        {"ellipse",
         [=] { return std::make_unique<QzEllipse3d>(f, 0.4, 2.0, 1.0); },
         {QzPoint2d_CurveCenter},
         at({origin})},
        {"arc",
         [=] { return std::make_unique<QzArc3d>(f, 2.0, 0.5, 2.0, true); },
         {QzPoint2d_CurveCenter, QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd},
         at({origin, on(0.5), on(1.25), on(2.0)})},
        {"clockwise elliptical arc",
         [=] { return std::make_unique<QzEllipticalArc3d>(f, 0.4, 2.0, 1.0, 1.0, 0.6, false); },
         {QzPoint2d_CurveCenter, QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd},
         at({origin, on(1.0), on(0.7), on(0.4)})},
        {"point", [] { return std::make_unique<QzPoint3d>(1.0, 2.0, 3.0); }, {}, at({})},
    };
}

TEST_F(Geom3dCurvesTest, KeyPointsComeInTheKindsOrderAtTheirPositions) {
    for (const KeyPointCase& c : KeyPointCases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QzCurve3d> curve = c.make();
        // None is made until asked for.
        int enumerated = 0;
        // This walk has to come before getKeyPoints, which creates the points. The callback
        // returns false to let the walk go on, so the counter would see every key point there was.
        curve->EnumerateChildren(
            QzEntityType_Point3d, [&](QzEntity*) { return ++enumerated, false; }, nullptr);
        EXPECT_EQ(enumerated, 0);

        const std::vector<QzPoint3d*> points = curve->getKeyPoints();
        const std::vector<P3> positions = c.positions(*curve);
        // Stops the test on a wrong count, because the loop uses the same index for the points,
        // the kinds and the positions.
        ASSERT_EQ(points.size(), c.kinds.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points[i]->getRefType(), c.kinds[i]);
            EXPECT_EQ(points[i]->getRefGeom3d(), curve.get());
            // These kinds occur once per curve and need no index, so it is -1. Spline key points,
            // which share kinds, count from 0.
            EXPECT_EQ(points[i]->Index(), -1);
            EXPECT_TRUE(Near(points[i]->getPosition(false), positions[i]));
            EXPECT_TRUE(Near(points[i]->Evaluate(0.0), positions[i]));
            EXPECT_TRUE(Near(curve->getPosition(c.kinds[i]), positions[i]));
            std::string text;
            // Child numbers start at 1, which leaves 0 free to mean that the object is no child.
            EXPECT_EQ(curve->IndexOfChild(points[i], &text), static_cast<int>(i) + 1);
            EXPECT_EQ(text, "point3d#" + std::to_string(i + 1));
            EXPECT_EQ(curve->getKeyPoint(c.kinds[i], -1), points[i]);
        }
        // The counter is still 0 from the first walk. Asking for the base type must reach the key
        // points too, each of them once.
        curve->EnumerateChildren(
            QzEntityType_Entity, [&](QzEntity*) { return ++enumerated, false; }, nullptr);
        EXPECT_EQ(enumerated, static_cast<int>(points.size()));
        // Filled beforehand to show that the text is cleared for an object that is no child and
        // isn't left as it was.
        std::string text = "stale";
        EXPECT_EQ(curve->IndexOfChild(curve.get(), &text), 0);
        EXPECT_EQ(text, "");
    }
}

TEST_F(Geom3dCurvesTest, KeyPointOfAnEndFollowsTheCurveWhileItsStoredPositionStays) {
    QzLine3d line(P3(1, 1, 1), P3(3, 1, 1));
    QzPoint3d* end = line.getKeyPoint(QzPoint2d_CurveEnd);
    EXPECT_EQ(end->getPosition(false), P3(3, 1, 1));
    // The stored position was never written and is still the origin, while the position read from
    // the curve is (3,1,1). Code that needs the real place of a key point has to pass false.
    EXPECT_EQ(end->getPosition(true), P3(0, 0, 0));
    EXPECT_EQ(*end->Get3DPoint(true), P3(0, 0, 0));
    // Position queries are more lenient than key point queries. A line answers the centre kind
    // with its middle, (1 + 3) / 2 = 2 in x, and the simple kind with its start, yet it has no key
    // point of the centre kind.
    EXPECT_EQ(line.getPosition(QzPoint2d_CurveCenter), P3(2, 1, 1));
    EXPECT_EQ(line.getPosition(QzPoint2d_Simple), P3(1, 1, 1));
    EXPECT_EQ(line.getKeyPoint(QzPoint2d_CurveCenter), nullptr);
    EXPECT_FALSE(end->Get3DCurve());
    EXPECT_FALSE(line.Get3DPoint(false));

    // Moving the start key point moves the line's start and keeps the value in the point.
    QzPoint3d* start = line.getKeyPoint(QzPoint2d_CurveStart);
    // If the start's stored position, like the end's, is still the origin, the target equals it
    // while the line starts at (1,1,1). Such a move must not be skipped as no change.
    EXPECT_TRUE(start->setPosition(P3(0, 0, 0)));
    EXPECT_EQ(line.getStartPoint(), P3(0, 0, 0));
    EXPECT_EQ(start->getPosition(true), P3(0, 0, 0));
    EXPECT_TRUE(line.isGeometryChanged());
}

// ---------------------------------------------------------------- setPosition

struct MoveCase {
    const char* name;
    std::function<std::unique_ptr<QzCurve3d>()> make;
    QzPoint3dType_e kind;
    // Chooses the defining or control point of a spline, counted from 0; -1 stands for no index.
    int index;
    P3 target;
    // The expected return value of setPosition. When false, the curve must also keep its shape.
    bool handled;
    // With a handled kind: whether the curve now has the kind's point at the target.
    bool landsOnTarget;
};

std::vector<MoveCase> MoveCases() {
    const zRcbFrame f = TiltedFrame();
    const P3 c = f.Origin();
    // Lies at distance 2, the radius of the arc. Moving an end changes the angle and not the
    // radius, so the end can only land on a target at that distance.
    const P3 onPlusY = c + InFrame(f, 0, 2);
    // A point of the ellipse at parameter 1, whose polar angle differs from 1.
    const P3 onEllipse = c + InFrame(f, 3 * std::cos(1.0), std::sin(1.0));
    auto line = [] {
        return std::make_unique<QzLine3d>(P3(0, 0, 0), P3(1, 0, 0));
    };
    auto circle = [f] {
        return std::make_unique<QzCircle3d>(f, 2.0);
    };
    auto arc = [f] {
        return std::make_unique<QzArc3d>(f, 2.0, 0.0, 1.0, true);
    };
    auto ellipse = [f] {
        return std::make_unique<QzEllipse3d>(f, 0.0, 3.0, 1.0);
    };
    // Takes the direction and returns a factory, so that both directions share the other values:
    // start at parameter 3.0 and sweep 1.0.
    auto ellipticalArc = [f](bool ccw) {
        return [f, ccw] {
            return std::make_unique<QzEllipticalArc3d>(f, 0.0, 3.0, 1.0, 3.0, 1.0, ccw);
        };
    };
    auto spline = [] {
        return std::make_unique<QzBSpline3d>(
            std::vector<P3>{P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(3, 1, 1)}, 3, false, nullptr);
    };
    const P3 away(5, 5, 5);
    // The spline has four defining points, so indices 0 to 3 are valid, and 4 and -1 must be
    // refused. Middles and control points are refused as well, since they follow from the curve
    // and don't define it. The far point (5,5,5) is used as a target where no landing on the
    // circle or the ellipse is asked for.
    return {
        {"line start", line, QzPoint2d_CurveStart, -1, away, true, true},
        {"line end", line, QzPoint2d_CurveEnd, -1, away, true, true},
        {"line middle", line, QzPoint2d_CurveMid, -1, away, false, false},
        {"circle centre", circle, QzPoint2d_CurveCenter, -1, away, true, true},
        {"circle start", circle, QzPoint2d_CurveStart, -1, away, false, false},
        {"arc start", arc, QzPoint2d_CurveStart, -1, onPlusY, true, true},
        {"arc end", arc, QzPoint2d_CurveEnd, -1, c + InFrame(f, -2, 0), true, true},
        {"arc centre", arc, QzPoint2d_CurveCenter, -1, away, true, true},
        {"arc middle", arc, QzPoint2d_CurveMid, -1, away, false, false},
        {"ellipse centre", ellipse, QzPoint2d_CurveCenter, -1, away, true, true},
        {"ellipse end", ellipse, QzPoint2d_CurveEnd, -1, away, false, false},
        {"elliptical arc start", ellipticalArc(true), QzPoint2d_CurveStart, -1, onEllipse, true,
         true},
        {"elliptical arc end", ellipticalArc(true), QzPoint2d_CurveEnd, -1, onEllipse, true, true},
        {"clockwise elliptical arc end", ellipticalArc(false), QzPoint2d_CurveEnd, -1, onEllipse,
         true, true},
        {"elliptical arc centre", ellipticalArc(true), QzPoint2d_CurveCenter, -1, away, true, true},
        {"elliptical arc middle", ellipticalArc(true), QzPoint2d_CurveMid, -1, away, false, false},
        {"spline defining point", spline, QzPoint2d_CurveOn, 1, P3(1, 3, 2), true, false},
        {"spline end", spline, QzPoint2d_CurveEnd, 3, P3(4, 0, 0), true, true},
        {"spline control point", spline, QzPoint2d_CurveFeature, 0, away, false, false},
        {"spline point beyond the defining ones", spline, QzPoint2d_CurveOn, 4, away, false, false},
        {"spline point without index", spline, QzPoint2d_CurveOn, -1, away, false, false},
        {"point", [] { return std::make_unique<QzPoint3d>(1.0, 1.0, 1.0); }, QzPoint2d_Simple, -1,
         away, true, true},
    };
}

TEST_F(Geom3dCurvesTest, KeyPointMovesTheCurveOnlyForTheKindsItHandles) {
    for (const MoveCase& c : MoveCases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QzCurve3d> curve = c.make();
        // Taken before the move, as the reference for refused kinds. It may be null for the point,
        // which gives no curve, but that case is a handled one and so never reads it.
        std::unique_ptr<zRcbTrimmedCurve> before(curve->Get3DCurve().Release());
        // Built by hand because some refused kinds, such as the start of a circle, are not among
        // the curve's own key points. The index has to be set before the move, as the spline picks
        // its point by it.
        QzPoint3d keyPoint(c.kind, curve.get());
        keyPoint.SetIndex(c.index);
        EXPECT_EQ(keyPoint.setPosition(c.target), c.handled);
        if (!c.handled) {
            std::unique_ptr<zRcbTrimmedCurve> after(curve->Get3DCurve().Release());
            // Start, middle and end of the old range. Both curves are evaluated at the same
            // parameter, so a changed direction or start would show as well as a changed place.
            for (double s : {0.0, 0.5, 1.0}) {
                const double t = before->Interval().Start() + s * before->Interval().Length();
                EXPECT_TRUE(Near(after->Evaluate(t), before->Evaluate(t)));
            }
            continue;
        }
        if (c.landsOnTarget) {
            EXPECT_TRUE(Near(keyPoint.getPosition(false), c.target, 1e-8));
        }
    }
}

TEST_F(Geom3dCurvesTest, ArcAnglesFromKeyPointsAndTheArcsMiddle) {
    const zRcbFrame f = TiltedFrame();
    QzArc3d arc(f, 2.0, 0.0, 1.0, true);
    QzPoint3d* start = arc.getKeyPoint(QzPoint2d_CurveStart);
    // The target is 7 away from the centre of an arc of radius 2. Just its direction counts, so
    // the start angle becomes pi / 2.
    ASSERT_TRUE(start->setPosition(f.Origin() + InFrame(f, 0, 7)));
    EXPECT_NEAR(arc.getStartAngle(), kPi / 2, 1e-12);
    ASSERT_TRUE(start->setPosition(f.Origin() + InFrame(f, -3, 0)));
    EXPECT_NEAR(arc.getStartAngle(), kPi, 1e-12);
    // Straight down gives 3 pi / 2 and not -pi / 2: angles are counted from 0 up through a full
    // turn. A point on the centre has no direction, and the answer is then 0.
    EXPECT_NEAR(AngleOnArc3d(f.Origin(), f.Origin() + InFrame(f, 0, -1), f), 3 * kPi / 2, 1e-12);
    EXPECT_EQ(AngleOnArc3d(f.Origin(), f.Origin(), f), 0.0);

    // From 3 pi / 2 to pi / 2: the middle lies at 0 counter-clockwise and at pi clockwise.
    QzArc3d across(f, 1.0, 3 * kPi / 2, kPi / 2, true);
    // The end, pi / 2, is smaller than the start, so counter-clockwise it counts as 5 pi / 2 and
    // the middle is 2 pi, the same point as 0. The plain mean of the two angles is pi, which is
    // right for the clockwise arc alone.
    EXPECT_TRUE(Near(across.getPosition(QzPoint2d_CurveMid), across.Evaluate(0.0)));
    across.setCounterClockwise(false);
    EXPECT_TRUE(Near(across.getPosition(QzPoint2d_CurveMid), across.Evaluate(kPi)));
}

TEST_F(Geom3dCurvesTest, ClockwiseArcsRunOnTheFrameWithYReversed) {
    const zRcbFrame f = TiltedFrame();
    const QzArc3d arc(f, 2.0, kPi / 2, 0.0, false);
    const std::unique_ptr<zRcbTrimmedCurve> curve(arc.Get3DCurve().Release());
    const auto* circle = dynamic_cast<const zRcbCircle*>(curve->Curve());
    ASSERT_NE(circle, nullptr);
    // Reversing Y turns an angle t into -t. The start pi / 2 becomes -pi / 2, taken as 3 pi / 2,
    // and the end 0 becomes 2 pi. The interval thus increases although the arc runs clockwise in
    // the original frame.
    EXPECT_NEAR(curve->Interval().Start(), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(curve->Interval().End(), 2 * kPi, 1e-12);
    EXPECT_TRUE(Near(circle->Frame().DirX(), f.DirX()));
    EXPECT_TRUE(Near(circle->Frame().DirY(), -f.DirY()));
    // Start and end would be exchanged if the frame were reversed without the interval, or the
    // interval without the frame; the middle guards against taking the other part of the circle.
    EXPECT_TRUE(Near(curve->StartPoint(), arc.getPosition(QzPoint2d_CurveStart)));
    EXPECT_TRUE(Near(curve->MidPoint(), arc.getPosition(QzPoint2d_CurveMid)));
    EXPECT_TRUE(Near(curve->EndPoint(), arc.getPosition(QzPoint2d_CurveEnd)));

    // The clockwise elliptical arc likewise runs between its key points, and a key point put on
    // its end makes the end land there.
    QzEllipticalArc3d ellipticalArc(f, 0.3, 3.0, 1.0, 1.0, 2.5, false);
    const std::unique_ptr<zRcbTrimmedCurve> elliptical(ellipticalArc.Get3DCurve().Release());
    EXPECT_TRUE(Near(elliptical->StartPoint(), ellipticalArc.getPosition(QzPoint2d_CurveStart)));
    EXPECT_TRUE(Near(elliptical->MidPoint(), ellipticalArc.getPosition(QzPoint2d_CurveMid)));
    EXPECT_TRUE(Near(elliptical->EndPoint(), ellipticalArc.getPosition(QzPoint2d_CurveEnd)));
    const P3 target = ellipticalArc.Evaluate(5.5);
    ASSERT_TRUE(ellipticalArc.getKeyPoint(QzPoint2d_CurveEnd)->setPosition(target));
    // The sweep is stored as a positive amount, also for clockwise arcs. From 1.0 down to 5.5 it
    // is 1.0 - 5.5 = -4.5, and a full turn more makes it 1.783. The start stays where it was.
    EXPECT_NEAR(ellipticalArc.getAngle(), 1.0 - 5.5 + 2 * kPi, 1e-9);
    EXPECT_TRUE(Near(ellipticalArc.getPosition(QzPoint2d_CurveEnd), target));
}

TEST_F(Geom3dCurvesTest, EllipseAxesKeepThePrimaryAngleAndTheSwapThroughNewFrames) {
    const zRcbFrame f = TiltedFrame();
    // The secondary radius is the longer, so the major axis is the frame's Y although the primary
    // axis lies along X.
    QzEllipse3d ellipse(f, 0.0, 1.0, 2.0);
    EXPECT_EQ(ellipse.getMajorRadius(), 2.0);
    EXPECT_EQ(ellipse.getMinorRadius(), 1.0);
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), f.DirY()));
    EXPECT_TRUE(Near(ellipse.getMinorAxisDir(), f.DirX()));

    const zRcbFrame turned(P3(4, 0, 0), V3(0, 1, 0), V3(0, 0, 1), true);
    // A new frame keeps the primary angle and the radii, so the directions must be worked out
    // again from the new axes with the same swap.
    ellipse.setFrame(turned);
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), turned.DirY()));
    // The primary axis now lies along the frame's Y. The secondary one, a quarter turn further,
    // points along -X, and being the longer it is the major axis.
    ellipse.setPrimaryAxisAngle(kPi / 2);
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), -turned.DirX()));
    QzPoint3d* centre = ellipse.getKeyPoint(QzPoint2d_CurveCenter);
    // Moving the centre replaces the frame's origin alone; the directions stay. Parameter 0 is
    // then 2 away from the new centre, along the major axis.
    ASSERT_TRUE(centre->setPosition(P3(0, 0, 9)));
    EXPECT_EQ(ellipse.getFrame().Origin(), P3(0, 0, 9));
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), -turned.DirX()));
    EXPECT_TRUE(Near(ellipse.Evaluate(0.0), P3(0, 0, 9) - turned.DirX() * 2.0));

    // Equal radii: the primary axis is the major one.
    const QzEllipse3d round(f, 0.0, 1.5, 1.5);
    EXPECT_TRUE(Near(round.getMajorAxisDir(), f.DirX()));

    // Radii below the double epsilon are refused.
    EXPECT_FALSE(ellipse.setPrimaryRadius(0.0));
    EXPECT_FALSE(ellipse.setSecondaryRadius(-1.0));
    // A refused radius leaves both values unchanged, so primary 1 and secondary 2 still hold for
    // the next step.
    EXPECT_EQ(ellipse.getPrimaryRadius(), 1.0);
    EXPECT_EQ(ellipse.getSecondaryRadius(), 2.0);
    // The primary radius 3 now exceeds the secondary 2. The roles swap back, and the major axis
    // becomes the primary one, along the frame's Y.
    EXPECT_TRUE(ellipse.setPrimaryRadius(3.0));
    EXPECT_TRUE(Near(ellipse.getMajorAxisDir(), turned.DirY()));

    // The elliptical arc keeps its angles within a turn.
    QzEllipticalArc3d arc(f, 0.0, 2.0, 1.0, 0.0, 1.0, true);
    arc.setStartAngle(-kPi / 2);
    // Whole turns are taken off: 5 pi less 4 pi leaves pi. The start given as -pi / 2 is likewise
    // raised to 3 pi / 2.
    arc.setAngle(5 * kPi);
    EXPECT_NEAR(arc.getStartAngle(), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(arc.getAngle(), kPi, 1e-12);
}

// ---------------------------------------------------------------- dimension planes

TEST_F(Geom3dCurvesTest, DimensionPlanesFollowEachKindsRule) {
    QzLine3d vertical(P3(0, 0, 0), P3(0, 0, 5));
    EXPECT_FALSE(vertical.hasSetDimPlane());
    // With no plane set, a line makes one from itself: the origin is its middle, X runs along it,
    // and Y is perpendicular to it. This line is parallel to the global Z axis, so a Y direction
    // found by a cross product with that axis would vanish.
    const zRcbPlane fallback = vertical.getDimPlane();
    EXPECT_EQ(fallback.Origin(), P3(0, 0, 2.5));
    EXPECT_TRUE(Near(fallback.DirX(), V3(0, 0, 1)));
    EXPECT_TRUE(Near(fallback.DirY(), V3(1, 0, 0)));

    // A set plane wins; setting again keeps only the second.
    const zRcbPlane first(P3(0, 0, 1), V3(0, 1, 0));
    const zRcbPlane second(P3(1, 2, 3), V3(1, 1, 0));
    EXPECT_TRUE(vertical.setDimPlane(first));
    EXPECT_TRUE(vertical.setDimPlane(second));
    EXPECT_TRUE(vertical.hasSetDimPlane());
    EXPECT_EQ(vertical.getDimPlane(), second);

    // A key point takes its curve's plane through itself.
    const zRcbPlane atEnd = vertical.getKeyPoint(QzPoint2d_CurveEnd)->getDimPlane();
    // Only the origin differs from the curve's plane, (1,2,3) there and the line's end (0,0,5)
    // here.
    EXPECT_EQ(atEnd.Origin(), P3(0, 0, 5));
    EXPECT_TRUE(Near(atEnd.DirX(), second.DirX()));
    EXPECT_TRUE(Near(atEnd.DirY(), second.DirY()));
    // A free point keeps a set plane's directions through itself.
    QzPoint3d free(7, 8, 9);
    // Before a plane is set, a free point answers the default plane, which doesn't pass through
    // it. Once one is set, its origin is replaced by the point.
    EXPECT_EQ(free.getDimPlane(), zRcbPlane());
    EXPECT_TRUE(free.setDimPlane(second));
    EXPECT_EQ(free.getDimPlane().Origin(), P3(7, 8, 9));
    EXPECT_TRUE(Near(free.getDimPlane().DirY(), second.DirY()));

    // A line of no length falls back to the default plane; conics always answer their frame.
    EXPECT_EQ(QzLine3d(P3(1, 1, 1), P3(1, 1, 1)).getDimPlane(), zRcbPlane());
    QzCircle3d circle(TiltedFrame(), 1.0);
    // A conic's dimension plane comes from its frame, so a plane set here doesn't show in
    // getDimPlane.
    circle.setDimPlane(second);
    EXPECT_EQ(circle.getDimPlane(), zRcbPlane(TiltedFrame()));

    // A spline falls back to the plane through its start, middle and end.
    const QzBSpline3d spline({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 3, false,
                             nullptr);
    const zRcbPlane splinePlane = spline.getDimPlane();
    EXPECT_EQ(splinePlane.Origin(), P3(0, 0, 0));
    // The spline lies in z = 0, so the normal is along Z. Either sign is accepted, as just the
    // plane matters here and not the side it faces.
    EXPECT_NEAR(std::abs(splinePlane.Direction().Z()), 1.0, 1e-12);
}

// ---------------------------------------------------------------- owner, flags, kinds

TEST_F(Geom3dCurvesTest, OwnerIsReplacedOnlyFromOrToNothingAndKeyPointsAnswerFromTheirCurve) {
    // Declared before the line, so they are destroyed after it and the line's owner pointer stays
    // valid for as long as the line lives.
    QzSketch3d a;
    QzSketch3d b;
    QzLine3d line(P3(0, 0, 0), P3(1, 0, 0));
    EXPECT_EQ(line.getOwningSketch3d(), nullptr);
    EXPECT_TRUE(line.setOwner(&a));
    // Ownership can't pass straight from one owner to another: the line must first be set to null,
    // as is done below.
    EXPECT_FALSE(line.setOwner(&b));
    EXPECT_EQ(line.getOwner(), &a);
    EXPECT_EQ(line.getOwningSketch3d(), &a);
    EXPECT_TRUE(line.setOwner(nullptr));
    EXPECT_EQ(line.getOwner(), nullptr);

    QzPoint3d* start = line.getKeyPoint(QzPoint2d_CurveStart);
    // The owner is set through the key point and ends up in the line. That is why the attempt with
    // the first sketch is refused two steps later: the line already belongs to the second.
    EXPECT_TRUE(start->setOwner(&b));
    EXPECT_EQ(line.getOwner(), &b);
    EXPECT_EQ(start->getOwningSketch3d(), &b);
    EXPECT_FALSE(start->setOwner(&a));

    // A key point is fixed and construction when its curve is, whatever its own flags say.
    EXPECT_FALSE(start->getIsFixed());
    // Set after the key point was made, so its answers have to be read from the line at the time
    // of the call and can't be copies.
    line.setIsFixed(true);
    line.setIsConstruction(true);
    EXPECT_TRUE(start->getIsFixed());
    EXPECT_TRUE(start->getIsConstruction());
    EXPECT_FALSE(start->getIsSysDefined());

    // An owner that is not a 3D sketch is an owner, but no owning sketch.
    QzLine3d loose(P3(0, 0, 0), P3(1, 0, 0));
    EXPECT_TRUE(loose.setOwner(&line));
    EXPECT_EQ(loose.getOwningSketch3d(), nullptr);
}

TEST_F(Geom3dCurvesTest, KindTestsAndCastsAnswerByTypeCode) {
    const zRcbFrame f = TiltedFrame();
    QzPoint3d point(0, 0, 0);
    QzLine3d line(P3(0, 0, 0), P3(1, 0, 0));
    QzCircle3d circle(f, 1.0);
    QzArc3d arc(f, 1.0, 0.0, 1.0, true);
    QzEllipse3d ellipse(f, 0.0, 2.0, 1.0);
    QzEllipticalArc3d ellipticalArc(f, 0.0, 2.0, 1.0, 0.0, 1.0, true);
    // Has no points and therefore no curve, which is enough here, since kind tests and casts
    // depend on the type code.
    QzBSpline3d spline;
    QzCurve3d* curves[] = {&point, &line, &circle, &arc, &ellipse, &ellipticalArc, &spline};
    for (QzCurve3d* curve : curves) {
        SCOPED_TRACE(curve->GetEntityType());
        // Each curve must match its own type and the general ones above it. A 3D sketch is an
        // entity as well but no curve, so that code must not match.
        for (QzEntityType_e type :
             {QzEntityType_Entity, QzEntityType_TransactionalEntity, QzEntityType_Geom3d,
              QzEntityType_Curve3d, curve->GetEntityType()}) {
            EXPECT_TRUE(curve->IsKindOf(type));
        }
        EXPECT_FALSE(curve->IsKindOf(QzEntityType_Sketch3d));
        EXPECT_TRUE(QzCurve3d::IsCurve3dType(curve->GetEntityType()));
        EXPECT_EQ(QzCurve3d::AsCurve3d(curve), curve);
        // A cast succeeds for exactly one of the listed objects. An arc is not returned as a
        // circle, nor an elliptical arc as an ellipse, so callers have to test for each kind they
        // handle.
        EXPECT_EQ(QzCurve3d::AsPoint3d(curve) != nullptr, curve == &point);
        EXPECT_EQ(QzCurve3d::AsCircle3d(curve) != nullptr, curve == &circle);
        EXPECT_EQ(QzCurve3d::AsArc3d(curve) != nullptr, curve == &arc);
        EXPECT_EQ(QzCurve3d::AsEllipse3d(curve) != nullptr, curve == &ellipse);
        EXPECT_EQ(QzCurve3d::AsEllipticalArc3d(curve) != nullptr, curve == &ellipticalArc);
        EXPECT_FALSE(curve->Get3DSurface());
    }
    EXPECT_FALSE(QzCurve3d::IsCurve3dType(QzEntityType_Geom3d));
    EXPECT_FALSE(QzCurve3d::IsCurve3dType(QzEntityType_MateEntity));
    EXPECT_EQ(QzCurve3d::AsCurve3d(nullptr), nullptr);
    QzSketch3d sketch;
    // An entity that is no curve gives null just as a null pointer does, so one null check after
    // the cast covers both.
    EXPECT_EQ(QzCurve3d::AsCurve3d(&sketch), nullptr);
    EXPECT_TRUE(QzCircle3d(f, -2.0).getRadius() == 2.0);
    // Circles take the absolute value of a negative radius, in the constructor and in the setter
    // alike. Ellipses differ: their setters refuse such a value and report it.
    circle.setRadius(-3.0);
    EXPECT_EQ(circle.getRadius(), 3.0);
}

// ---------------------------------------------------------------- MakeCurve3d

// A curve of a kind the sketch has no form for.
class UnknownKindCurve : public zRcbCurve {
public:
    explicit UnknownKindCurve(int kind) : kind_(kind) {}
    int GetType() const override { return kind_; }
    UnknownKindCurve* Clone() const override { return new UnknownKindCurve(*this); }
    void Transform(const zRXform&) override {}
    zRcbInterval Interval() const override { return {}; }
    void EvaluateDerivatives(double, int order, std::vector<zRVector3<double>>& d) const override {
        // Index 0 is the point and index k the k-th derivative, so order + 1 entries are filled.
        // They are zero, as the test needs the curve just for its kind.
        d.assign(order + 1, V3());
    }

private:
    int kind_;
};

// The made curve's own base-library curve runs through the same points as the source.
::testing::AssertionResult GivesBackTheSamePoints(const QzCurve3d& made,
                                                  const zRcbTrimmedCurve& source) {
    const std::unique_ptr<zRcbTrimmedCurve> back(made.Get3DCurve().Release());
    // Checked before use, so that a made curve without a base curve is reported as a failure and
    // not dereferenced.
    if (!back) {
        return ::testing::AssertionFailure() << "no curve";
    }
    // Fractions of each curve's own range are compared and not equal parameters. The ranges can
    // differ: a sketch ellipse counts from its longer axis, so the ellipse with radii 1 and 3
    // comes back with shifted parameters.
    for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const P3 expected =
            source.Evaluate(source.Interval().Start() + s * source.Interval().Length());
        const P3 actual = back->Evaluate(back->Interval().Start() + s * back->Interval().Length());
        if (actual.DistanceTo(expected) > 1e-7) {
            return ::testing::AssertionFailure() << "differs at " << s;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Geom3dCurvesTest, CurvesMadeFromBaseCurvesTakeTheirKindAndPoints) {
    const zRcbFrame f = TiltedFrame();
    const zRcbCircle circle(f, 2.0);
    const zRcbEllipse ellipse(f, 3.0, 1.0);
    // The longer radius is the second one, so parameter 0 lies on the short axis, unlike in the
    // sketch's form.
    const zRcbEllipse upright(f, 1.0, 3.0);
    struct Case {
        const char* name;
        zRcbTrimmedCurve source;
        QzEntityType_e kind;
    };
    // On a radius of 2, leaving out 2.5e-8 of angle opens a gap of 5e-8 and leaving out 1e-7 opens
    // one of 2e-7; the limit for a closed curve lies between them. The checks below pick rows 4
    // and 5 by number, so a new row belongs at the end.
    const Case cases[] = {
        {"segment", zRcbLineSegment(P3(1, 2, 3), P3(4, 0, 1)), QzEntityType_Line3d},
        {"full circle", zRcbTrimmedCurve(circle, 0.0, 2 * kPi), QzEntityType_Circle3d},
        // Ends 5e-8 apart are one point; 2e-7 apart they make an arc.
        {"circle open by 5e-8", zRcbTrimmedCurve(circle, 0.0, 2 * kPi - 2.5e-8),
         QzEntityType_Circle3d},
        {"circle open by 2e-7", zRcbTrimmedCurve(circle, 0.0, 2 * kPi - 1e-7), QzEntityType_Arc3d},
        {"arc", zRcbTrimmedCurve(circle, 1.0, 2.5), QzEntityType_Arc3d},
        {"full ellipse", zRcbTrimmedCurve(ellipse, 0.0, 2 * kPi), QzEntityType_Ellipse3d},
        {"elliptical arc", zRcbTrimmedCurve(ellipse, 0.5, 4.0), QzEntityType_EllipticalArc3d},
        {"elliptical arc whose second radius is the longer", zRcbTrimmedCurve(upright, 0.5, 4.0),
         QzEntityType_EllipticalArc3d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QzCurve3d> made(QzCurve3d::MakeCurve3d(&c.source));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetEntityType(), c.kind);
        EXPECT_EQ(made->getOwner(), nullptr);
        // The circle open by 5e-8 comes back as a full one. Its end is then off by that gap, which
        // stays within the 1e-7 allowed by the comparison.
        EXPECT_TRUE(GivesBackTheSamePoints(*made, c.source));
    }
    const std::unique_ptr<QzCurve3d> fullEllipse(QzCurve3d::MakeCurve3d(&cases[5].source));
    const auto* e = QzCurve3d::AsEllipse3d(fullEllipse.get());
    ASSERT_NE(e, nullptr);
    // The values are compared exactly, since radii, frame and angles are to be taken over from the
    // source and not worked out again from points.
    EXPECT_EQ(e->getPrimaryRadius(), 3.0);
    EXPECT_EQ(e->getSecondaryRadius(), 1.0);
    EXPECT_EQ(e->getPrimiaryAxisAngle(), 0.0);
    EXPECT_EQ(e->getFrame(), f);
    const std::unique_ptr<QzCurve3d> arc(QzCurve3d::MakeCurve3d(&cases[4].source));
    EXPECT_EQ(QzCurve3d::AsArc3d(arc.get())->getStartAngle(), 1.0);
    EXPECT_EQ(QzCurve3d::AsArc3d(arc.get())->getEndAngle(), 2.5);

    // Kinds without a sketch form, and missing input, give nothing.
    for (int kind : {4, 5}) {
        SCOPED_TRACE(kind);
        const zRcbTrimmedCurve unknown(UnknownKindCurve(kind), 0.0, 1.0);
        EXPECT_EQ(QzCurve3d::MakeCurve3d(&unknown), nullptr);
    }
    EXPECT_EQ(QzCurve3d::MakeCurve3d(nullptr), nullptr);
    const zRcbTrimmedCurve empty;
    EXPECT_EQ(QzCurve3d::MakeCurve3d(&empty), nullptr);
}

TEST_F(Geom3dCurvesTest, SplineMadeFromABCurveHoldsItsDataAndTrim) {
    const zRPtrWrapper<zRcbBCurve*> bcurve = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
        {P3(0, 0, 0), P3(1, 2, 0), P3(2, 1, 1), P3(4, 3, 2), P3(5, 0, 0)}, 3, false);
    ASSERT_TRUE(bcurve);
    const zRcbInterval range = bcurve->Interval();
    // Cuts off a part at both ends, so that the trimmed curve's ends and range can't be confused
    // with those of the whole B-curve.
    const zRcbTrimmedCurve trimmed(*bcurve, range.Start() + 0.2 * range.Length(),
                                   range.Start() + 0.9 * range.Length());
    const std::unique_ptr<QzCurve3d> made(QzCurve3d::MakeCurve3d(&trimmed));
    auto* spline = dynamic_cast<QzBSpline3d*>(made.get());
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->ModifiedFromInterpolating());
    // The defining points are the two ends of the trim, not the five points the source was
    // interpolated through. The modified flag tells that the shape comes from the data and that
    // these two points don't determine it.
    EXPECT_EQ(spline->getPoints(), (std::vector<P3>{trimmed.StartPoint(), trimmed.EndPoint()}));
    EXPECT_FALSE(spline->isClosed());
    EXPECT_EQ(spline->getInterval(), trimmed.Interval());
    zRBSplineData expected;
    zRBSplineData actual;
    ASSERT_TRUE(bcurve->GetBSplineData(expected));
    ASSERT_TRUE(spline->GetBSpline3dData(actual));
    // Compared exactly and over the whole curve: the spline copies the untrimmed data and keeps
    // the trim separately as its interval. The last check then shows that its base curve covers
    // just the trimmed part.
    EXPECT_EQ(actual.vertexCoords, expected.vertexCoords);
    EXPECT_EQ(actual.knots, expected.knots);
    EXPECT_EQ(actual.knotMultiplicities, expected.knotMultiplicities);
    EXPECT_TRUE(GivesBackTheSamePoints(*spline, trimmed));
}

}  // namespace
