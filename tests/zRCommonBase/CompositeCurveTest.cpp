// Trimmed and composite curves: tags, copies, planarity of curve sets, chaining loose curves into
// composites, the composite parametrisation, expansion into pieces and the refused joins.
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using P = zRPoint3<double>;
using V = zRVector3<double>;

// The comparison is strict, so two points exactly the tolerance apart fail. The message prints
// both points because the distance alone would not show which coordinate is off.
void ExpectNear(const P& a, const P& b, double tolerance) {
    EXPECT_LT(a.DistanceTo(b), tolerance)
        << "(" << a.X() << ", " << a.Y() << ", " << a.Z() << ") vs (" << b.X() << ", " << b.Y()
        << ", " << b.Z() << ")";
}

// A unit square with one side drawn backwards, and a loose segment far away.
struct Sketch {
    // The four sides are unit length, so on the joined square each side takes one unit of the
    // parameter. The third one runs from (0, 1) to (1, 1), against the direction of a
    // counterclockwise walk.
    zRcbLineSegment bottom{P(0, 0, 0), P(1, 0, 0)};
    zRcbLineSegment right{P(1, 0, 0), P(1, 1, 0)};
    zRcbLineSegment topBackwards{P(0, 1, 0), P(1, 1, 0)};
    zRcbLineSegment left{P(0, 1, 0), P(0, 0, 0)};
    zRcbLineSegment loose{P(5, 5, 0), P(6, 5, 0)};
    // The order matters to the tests: the loose segment comes first, so it becomes chain 0 and the
    // square chain 1, and bottom comes before the other sides, so the square starts there. The
    // pointers refer to members, so the Sketch has to outlive the list and whatever chains keep
    // them.
    std::vector<const zRcbTrimmedCurve*> All() const {
        return {&loose, &bottom, &topBackwards, &left, &right};
    }
};

TEST(TrimmedCurves, TagsCopiesAndPoints) {
    // The upper half of a circle of radius 2: parameter 0 gives (2, 0, 0), pi / 2 gives (0, 2, 0)
    // and pi gives (-2, 0, 0).
    zRcbTrimmedCurve arc(zRcbCircle(zRcbFrame(), 2.0), zRcbInterval(0, M_PI));
    // The value has its top bit set, so as a signed 32-bit tag it is negative; the copy must carry
    // all 32 bits.
    arc.SetTag(static_cast<std::int32_t>(0x89abcdefu));
    const zRcbTrimmedCurve copy = arc;
    EXPECT_EQ(copy.Tag(), static_cast<std::int32_t>(0x89abcdefu));
    // Copying clones the underlying curve, so the two trimmed curves do not share one object.
    EXPECT_NE(copy.Curve(), arc.Curve());
    ExpectNear(copy.StartPoint(), P(2, 0, 0), 1e-12);
    ExpectNear(copy.MidPoint(), P(0, 2, 0), 1e-12);
    ExpectNear(copy.EndPoint(), P(-2, 0, 0), 1e-12);
    // Periodicity comes from the circle underneath, closure from the trimmed range: half a turn is
    // periodic but not closed, while the full turn further down is closed.
    EXPECT_TRUE(copy.IsPeriodic());
    EXPECT_FALSE(copy.IsClosed());
    double t = 0;
    // The foot on the whole circle would be at 3 pi / 2, outside the range. Both ends are then
    // equally far away, at sqrt(4 + 9), so either one is a correct answer.
    ASSERT_EQ(copy.ProjectPoint(P(0, -3, 0), t), 0);
    EXPECT_TRUE(t == 0.0 || t == M_PI);
    double length = 0;
    ASSERT_EQ(copy.GetLength(length), zRcbNoError);
    EXPECT_NEAR(length, 2 * M_PI, 1e-12);
    EXPECT_TRUE(zRcbTrimmedCurve(zRcbCircle(), zRcbInterval(0, 2 * M_PI)).IsClosed());
    // The cast gives the null a type so that the pointer constructor is chosen. A trimmed curve
    // without a curve is allowed: its box is empty and projecting onto it returns a nonzero
    // status.
    const zRcbTrimmedCurve none(static_cast<const zRcbCurve*>(nullptr), zRcbInterval());
    EXPECT_EQ(none.Curve(), nullptr);
    EXPECT_TRUE(none.GetBoundingBox().IsEmpty());
    EXPECT_NE(none.ProjectPoint(P(), t), 0);
    // Clockwise from (-2, 0, 0) to (2, 0, 0) passes through (0, 2, 0), the same half drawn the
    // other way. With the ends swapped, the clockwise arc passes through (0, -2, 0), the other
    // half of the same circle.
    EXPECT_TRUE(copy.CoincidentForms(zRcbArc(P(), P(-2, 0, 0), P(2, 0, 0), V(0, 0, -1))));
    EXPECT_FALSE(copy.CoincidentForms(zRcbArc(P(), P(2, 0, 0), P(-2, 0, 0), V(0, 0, -1))));
}

TEST(TrimmedCurves, PlanarSets) {
    const Sketch sketch;
    zRcbPlane plane;
    ASSERT_TRUE(zRcbTrimmedCurve::IsPlanarSet(sketch.All(), plane));
    // The normal may come out as +Z or -Z, hence the absolute value.
    EXPECT_NEAR(std::abs(plane.Direction().Z()), 1.0, 1e-12);
    EXPECT_NEAR(plane.SignedDistance(P(3, 3, 0)), 0.0, 1e-12);
    const zRcbLineSegment lifted(P(0, 0, 0), P(0, 0, 1));
    EXPECT_FALSE(zRcbTrimmedCurve::IsPlanarSet({&sketch.bottom, &sketch.right, &lifted}, plane));
    // Curves along one line leave the plane open.
    const zRcbLineSegment further(P(2, 0, 0), P(3, 0, 0));
    EXPECT_FALSE(zRcbTrimmedCurve::IsPlanarSet({&sketch.bottom, &further}, plane));
    // A tilted arc alone determines its plane.
    const zRcbArc arc(P(0, 0, 0), P(1, 0, 1), P(-1, 0, -1), V(1, 1, -1));
    ASSERT_TRUE(zRcbTrimmedCurve::IsPlanarSet({&arc}, plane));
    EXPECT_NEAR(std::abs(plane.Direction().Dot(zRUnitVector3<double>(1, 1, -1))), 1.0, 1e-9);
}

TEST(CompositeCurves, CreateChainsLooseCurves) {
    const Sketch sketch;
    // The loose segment is 4 or more units from the square in both x and y, far beyond the
    // tolerance, so two chains are expected.
    auto chains = zRcbCompositeCurve::Create(sketch.All(), 1e-8, false);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0]->PieceCount(), 1);
    EXPECT_FALSE(chains[0]->IsClosed());
    const zRcbCompositeCurve& square = *chains[1];
    EXPECT_TRUE(square.IsClosed());
    EXPECT_EQ(square.GetType(), 7);
    std::vector<const zRcbTrimmedCurve*> curves;
    std::vector<bool> reversed;
    square.TrimmedCurves(curves, reversed);
    // The chain keeps the caller's curves, in chain order, the backwards side reversed.
    const std::vector<const zRcbTrimmedCurve*> expected{&sketch.bottom, &sketch.right,
                                                        &sketch.topBackwards, &sketch.left};
    EXPECT_EQ(curves, expected);
    EXPECT_EQ(reversed, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(square.TrimmedCurves2(), expected);
    EXPECT_DOUBLE_EQ(square.Interval().End(), 4.0);
    // At 2.25 the walk is a quarter of the way along the reversed top side, which starts at (1,
    // 1), so the point is (0.75, 1) and the tangent is the negative of the segment's own
    // direction.
    const struct {
        double t;
        P point;
        V tangent;
    } stations[] = {{0.5, P(0.5, 0, 0), V(1, 0, 0)},
                    {1.5, P(1, 0.5, 0), V(0, 1, 0)},
                    {2.25, P(0.75, 1, 0), V(-1, 0, 0)},
                    {3.5, P(0, 0.5, 0), V(0, -1, 0)}};
    for (const auto& s : stations) {
        SCOPED_TRACE(s.t);
        ExpectNear(square.Evaluate(s.t), s.point, 1e-12);
        EXPECT_LT((square.Tangent(s.t) - s.tangent).Length(), 1e-12);
        double t = 0;
        ASSERT_EQ(square.ProjectPoint(s.point + V(0.01, 0.01, 0.3) * 0.0, t), 0);
        EXPECT_NEAR(t, s.t, 1e-9);
    }
    double length = 0;
    ASSERT_EQ(square.GetLength(square.Interval(), length), zRcbNoError);
    EXPECT_DOUBLE_EQ(length, 4.0);
    const zRBox3<double> box = square.GetBoundingBox();
    ExpectNear(box.Min(), P(0, 0, 0), 1e-12);
    ExpectNear(box.Max(), P(1, 1, 0), 1e-12);
    zRcbPlane plane;
    EXPECT_TRUE(square.GetPlane(plane));
    std::vector<double> parameters;
    std::vector<P> points;
    // Straight pieces need no splitting for distance or angle, so the result is the four corners
    // plus the starting corner again at the end.
    ASSERT_TRUE(square.Tessellate(square.Interval(), 0.01, 6.0, 1, parameters, points));
    EXPECT_EQ(points.size(), 5u);
    ExpectNear(points.back(), P(0, 0, 0), 1e-12);
}

TEST(CompositeCurves, IntersectPieceByPiece) {
    const Sketch sketch;
    auto chains = zRcbCompositeCurve::Create(sketch.All(), 1e-8, false);
    ASSERT_EQ(chains.size(), 2u);
    const zRcbCompositeCurve& square = *chains[1];
    // A diagonal line through the square's corners (0, 0) and (1, 1) and a circle crossing two
    // sides.
    const zRcbLine diagonal(P(-1, -1, 0), V(1, 1, 0));
    std::vector<zRcbCurveIntersection> meetings;
    // Each corner belongs to two pieces, and (0, 0) is also both ends of the parameter range, yet
    // a corner must be reported once. The line meets them at sqrt(2) and 2 sqrt(2), both within 0
    // to 5.
    ASSERT_TRUE(
        zRcbCurve::Intersect(square, square.Interval(), diagonal, zRcbInterval(0, 5), meetings));
    ASSERT_EQ(meetings.size(), 2u);
    for (const auto& m : meetings)
        ExpectNear(square.Evaluate(m.parameter1), m.point, 1e-6);
    const zRcbCircle circle(zRcbFrame(P(1, 0, 0), V(1, 0, 0), V(0, 1, 0), true), 0.5);
    // The circle is now the first curve, so the meetings follow its angle: pi / 2 on the right
    // side, then pi on the bottom. The size check also shows that the results of the previous call
    // are replaced, not appended to.
    ASSERT_TRUE(
        zRcbCurve::Intersect(circle, circle.Interval(), square, square.Interval(), meetings));
    ASSERT_EQ(meetings.size(), 2u);
    ExpectNear(meetings[0].point, P(1, 0.5, 0), 1e-6);
    EXPECT_NEAR(meetings[0].parameter2, 1.5, 1e-6);
    ExpectNear(meetings[1].point, P(0.5, 0, 0), 1e-6);
    EXPECT_NEAR(meetings[1].parameter2, 0.5, 1e-6);
}

TEST(CompositeCurves, AnOpenPathGivenOutOfOrderIsOneChain) {
    const zRcbLineSegment a(P(1, 0, 0), P(2, 0, 0)), b(P(0, 0, 0), P(1, 0, 0)),
        c(P(2, 0, 0), P(3, 1, 0));
    // The path runs b, a, c. After a and c are joined, b has to attach at the front, so growing
    // the chain only at its end would not be enough with either flag.
    for (bool ordered : {false, true}) {
        auto chains = zRcbCompositeCurve::Create({&a, &c, &b}, 1e-8, ordered);
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_EQ(chains[0]->TrimmedCurves2(), (std::vector<const zRcbTrimmedCurve*>{&b, &a, &c}));
    }
    auto chains = zRcbCompositeCurve::Create({&a, &b, &c}, 1e-8, true);
    ASSERT_EQ(chains.size(), 1u);
    ExpectNear(chains[0]->StartPoint(), P(0, 0, 0), 1e-12);
    ExpectNear(chains[0]->EndPoint(), P(3, 1, 0), 1e-12);
    // The tolerance is a squared distance: a gap of 1e-3 joins at 1e-6, not at 1e-8.
    const zRcbLineSegment gap(P(3.001, 1, 0), P(4, 1, 0));
    EXPECT_EQ(zRcbCompositeCurve::Create({&c, &gap}, 1e-8, true).size(), 2u);
    // The squared gap is 0.001 * 0.001 = 1e-6; the tolerance is set slightly above it so that
    // rounding in 3.001 - 3 cannot decide the result.
    EXPECT_EQ(zRcbCompositeCurve::Create({&c, &gap}, 1.1e-6, true).size(), 1u);
}

TEST(CompositeCurves, AddCurveAndExpand) {
    zRcbCompositeCurve path(zRcbGeoAccuracy::LengthAccuracySquared);
    const zRcbLineSegment first(P(0, 0, 0), P(2, 0, 0));
    // The frame's first axis points down from the centre (2, 1), so the arc starts at (2, 0),
    // where the first segment ends, and reaches (3, 1) a quarter turn later.
    const zRcbArc bend(zRcbCircle(zRcbFrame(P(2, 1, 0), V(0, -1, 0), V(1, 0, 0), true), 1.0), 0,
                       M_PI / 2);
    const zRcbLineSegment backwards(P(5, 1, 0), P(3, 1, 0));
    const zRcbLineSegment away(P(9, 9, 9), P(10, 9, 9));
    // It starts as true so that the false seen after the first call proves that AddCurve wrote it.
    bool reversed = true;
    EXPECT_TRUE(path.AddCurve(&first, &reversed, false));
    EXPECT_FALSE(reversed);
    EXPECT_TRUE(path.AddCurve(&bend, nullptr, false));
    // This segment touches the path's end only with its own end point. The last argument decides
    // whether it may be turned round; a refusal leaves the path as it was, so the same curve can
    // be offered again.
    EXPECT_FALSE(path.AddCurve(&backwards, &reversed, false));
    EXPECT_TRUE(path.AddCurve(&backwards, &reversed, true));
    EXPECT_TRUE(reversed);
    EXPECT_FALSE(path.AddCurve(&away, nullptr, true));
    EXPECT_FALSE(path.AddCurve(nullptr, nullptr, true));
    EXPECT_EQ(path.PieceCount(), 3);
    // Each piece adds the length of its own range: 2 for the segment, pi / 2 for the bend and 2
    // for the reversed segment.
    EXPECT_NEAR(path.Interval().End(), 2 + M_PI / 2 + 2, 1e-12);
    ExpectNear(path.EndPoint(), P(5, 1, 0), 1e-12);
    // The pieces are the composite's own copies.
    EXPECT_NE(path.TrimmedCurves2()[0], &first);
    // Expanding a stretch across the bend gives the part of each piece, on its own curve.
    auto pieces = path.GetExpandedCurves(zRcbInterval(1.0, 2 + M_PI / 2 + 0.5));
    ASSERT_EQ(pieces.size(), 3u);
    ExpectNear(pieces[0]->StartPoint(), P(1, 0, 0), 1e-12);
    ExpectNear(pieces[1]->StartPoint(), P(2, 0, 0), 1e-12);
    ExpectNear(pieces[1]->EndPoint(), P(3, 1, 0), 1e-12);
    // The reversed piece keeps its curve's direction: its part runs from 4.5 back towards 5.
    EXPECT_NEAR(pieces[2]->Interval().Length(), 0.5, 1e-12);
    // The segment runs from x = 5 to x = 3, so the half unit next to the bend is its last stretch,
    // from x = 3.5 to x = 3.
    ExpectNear(pieces[2]->EndPoint(), P(3, 1, 0), 1e-12);
    // Copies and transforms keep the pieces.
    std::unique_ptr<zRcbGeometry> moved(path.TransformedCopy(zRXform::TranslateXform(V(0, 0, 1))));
    // The cast is to a reference, so a copy of another type throws and fails the test.
    const auto& movedPath = dynamic_cast<const zRcbCompositeCurve&>(*moved);
    ExpectNear(movedPath.EndPoint(), P(5, 1, 1), 1e-12);
    ExpectNear(path.EndPoint(), P(5, 1, 0), 1e-12);
}

TEST(CompositeCurves, HarnessSegmentsChainSmoothly) {
    // Cubic Hermite pieces refitted by arc length and scaled, joined into one path.
    const std::vector<P> points{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    const std::vector<V> derivatives{{1, 0, 0}, {2.0 / 3, 2.0 / 3, 0}, {0, 2, 0}};
    zRcbCompositeCurve path(zRcbGeoAccuracy::LengthAccuracySquared);
    // Piece i runs from point i - 1 to point i. Both pieces use the same derivative at the middle
    // point, which keeps the tangent continuous over the join.
    for (int i = 1; i < 3; ++i) {
        zRPtrWrapper<zRcbBCurve*> piece =
            zRcbBCurve::s_MakeBcurveByInterpolatingPointsAndEndDerivatives(
                {points[i - 1], points[i]}, 3, derivatives[i - 1], derivatives[i], false);
        ASSERT_TRUE(piece);
        ASSERT_EQ(piece->ReparameterizeByArcLength(), zRcbNoError);
        double length = 0;
        ASSERT_EQ(piece->GetLength(length), zRcbNoError);
        // After the refit the speed is nearly constant; scaling the knots by the length turns it
        // into about 1, so parameter and arc length agree. The checks after the loop depend on
        // this.
        piece->ScaleKnots(length);
        // Both the trimmed curve and the B-curve go away at the end of this pass, which is fine
        // because the path holds its own copies.
        const zRcbTrimmedCurve trimmed(piece.Get(), piece->Interval());
        ASSERT_TRUE(path.AddCurve(&trimmed, nullptr, true));
    }
    ExpectNear(path.StartPoint(), points.front(), 1e-9);
    ExpectNear(path.EndPoint(), points.back(), 1e-9);
    double total = 0;
    ASSERT_EQ(path.GetLength(path.Interval(), total), zRcbNoError);
    EXPECT_NEAR(total, path.Interval().Length(), 1e-5);
    // Sampling runs across the join as well, so a piece left with a different speed would show up.
    // The loose tolerance allows for the refit being approximate.
    for (double t = 0.05; t < path.Interval().End(); t += 0.1)
        EXPECT_NEAR(path.Derivative1(t).Length(), 1.0, 1e-3);
}

}  // namespace
