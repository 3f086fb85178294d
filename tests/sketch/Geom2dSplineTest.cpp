// 2D B-splines: the degree rule, splines without a curve, trims across the seam, key points
// over defining and control points, the curve following moved points, rational data through
// MakeCurve2d and the knot-form conversions of QzBSpline2dData.
#include "sketch/QzGeom2d.h"

#include "support/EngineObjectFixture.h"

#include "zRCommonBase/zRcbCompositeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

class Geom2dSplineTest : public vt::EngineObjectTest {};

// Five points whose x equals their index, with ends that differ. The tests below lean on the
// count: key points 0 to 4 are the defining ones, and the first control point comes at place 5.
const std::vector<P2> kWave{P2(0, 0), P2(1, 1), P2(2, 0.5), P2(3, 1.5), P2(4, 0)};

// Spreads count points counter-clockwise over an ellipse with half axes 3 and 2. The first point
// is not repeated at the end: Loop(6) stops at 300 degrees, so joining the last point to the first
// is left to the spline's closed flag. A count of 0 gives an empty list.
std::vector<P2> Loop(int count) {
    std::vector<P2> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.emplace_back(3 * std::cos(a), 2 * std::sin(a));
    }
    return points;
}

// The parameter of the curve's point nearest p, and whether that point is p.
bool PassesThrough(const QzGeom2d& curve, const P2& p) {
    // Needs a spline that has a curve. Without one, ProjectPoint and Evaluate both answer zero, so
    // the origin, which is the first point of kWave, would pass for a point of the curve.
    return curve.Evaluate(curve.ProjectPoint(p)).DistanceTo(p) < 1e-8;
}

// Degree 3 with 7 control points over the knots 0, 1, 2, 3, 4 (ends 4 times).
zRBSplineData SevenControlPoints() {
    zRBSplineData data;
    data.degree = 3;
    data.vertexDimension = 3;
    for (int i = 0; i < 7; ++i) {
        // Gives (0,0,0), (1,1,0), (2,0,0) and so on up to (6,0,0), a zigzag in the plane z = 0.
        // Each control point can be told from its index alone, as the expectations below do with
        // P2(j, j % 2).
        data.vertexCoords.insert(data.vertexCoords.end(), {double(i), double(i % 2), 0.0});
    }
    data.knots = {0, 1, 2, 3, 4};
    // The multiplicities must add up to control points + degree + 1, here 4 + 1 + 1 + 1 + 4 = 11 =
    // 7 + 3 + 1. Ends repeated degree + 1 times make the curve start at the first control point,
    // (0,0), and finish at the last, (6,0).
    data.knotMultiplicities = {4, 1, 1, 1, 4};
    return data;
}

TEST_F(Geom2dSplineTest, DegreeRuleKeepsTwoToTen) {
    struct Case {
        int given;
        int stored;
    };
    // Values on both sides of each limit: 1 and 11 lie just outside, 2 and 10 just inside, and -4
    // stands for negative input. The constructor replaces a refused degree by 3 instead of
    // failing.
    for (const Case& c : {Case{1, 3}, Case{2, 2}, Case{10, 10}, Case{11, 3}, Case{-4, 3}}) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(QzBSpline2d(kWave, c.given, false, nullptr).getDegree(), c.stored);
    }
    QzBSpline2d spline(kWave, 3, false, nullptr);
    const P2 before = spline.Evaluate(0.3);
    // The setter has no fallback: a refused degree leaves the stored degree and the curve as they
    // were, which the point at 0.3 confirms.
    spline.setDegree(12);
    EXPECT_EQ(spline.getDegree(), 3);
    EXPECT_EQ(spline.Evaluate(0.3), before);
    // An accepted degree rebuilds the curve at once. The next lines read degree 2 from the curve
    // itself with no call in between, and the new curve must again run through the defining
    // points.
    spline.setDegree(2);
    EXPECT_EQ(spline.getDegree(), 2);
    EXPECT_EQ(spline.getBCurve()->Degree(), 2);
    for (const P2& p : kWave) {
        EXPECT_TRUE(PassesThrough(spline, p));
    }
}

TEST_F(Geom2dSplineTest, TwoPointsGiveNoCurveAndZeroAnswers) {
    // Two points are accepted but build no curve, so getBCurve() is null. The numeric and point
    // queries then answer zero, which a caller cannot tell from a real zero; the null curve is
    // what marks the state. Even the end position is (0,0), though the second defining point is
    // (2,3), since it is read from the curve.
    QzBSpline2d spline({P2(1, 1), P2(2, 3)}, 3, false, nullptr);
    EXPECT_EQ(spline.getBCurve(), nullptr);
    EXPECT_EQ(spline.Evaluate(0.5), P2(0, 0));
    EXPECT_EQ(spline.getPosition(QzPoint2d_CurveEnd), P2(0, 0));
    EXPECT_EQ(spline.Curvature(0.5), 0.0);
    EXPECT_EQ(spline.ProjectPoint(P2(1, 1)), 0.0);
    EXPECT_FALSE(spline.Get3DCurve(zRcbPlane()));
    zRBSplineData data;
    EXPECT_FALSE(spline.GetBSpline2dData(data));
    EXPECT_FALSE(spline.isPeriodic());
    EXPECT_FALSE(spline.isReallyClosed());
    // The two defining points are its key points.
    ASSERT_EQ(spline.getKeyPoints().size(), 2u);
    EXPECT_EQ(spline.getKeyPoints()[1]->getRefType(), QzPoint2d_CurveEnd);

    // Data that makes no curve is refused and changes nothing.
    zRBSplineData broken = SevenControlPoints();
    // Two multiplicities no longer pair with the five knots, so no full knot list can be formed
    // from them. The refusal must also leave the modified flag unset, or the spline would claim to
    // hold data it does not have.
    broken.knotMultiplicities = {1, 1};
    EXPECT_FALSE(spline.SetBSpline2dData(broken));
    EXPECT_FALSE(spline.ModifiedFromInterpolating());
    EXPECT_EQ(spline.getBCurve(), nullptr);
}

TEST_F(Geom2dSplineTest, KeyPointsCoverDefiningThenControlPoints) {
    const zRBSplineData data = SevenControlPoints();
    // With data passed in, the curve is built from that data and not by interpolation. The wave
    // remains as the list of defining points, so the two disagree: the wave ends at (4,0), the
    // curve at (6,0).
    QzBSpline2d spline(kWave, 3, false, &data);
    EXPECT_TRUE(spline.ModifiedFromInterpolating());
    const std::vector<QzPoint2d*> points = spline.getKeyPoints();
    ASSERT_EQ(points.size(), 12u);
    const QzPoint2dType_e defining[] = {QzPoint2d_CurveStart, QzPoint2d_CurveOn, QzPoint2d_CurveOn,
                                        QzPoint2d_CurveOn, QzPoint2d_CurveEnd};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]->getRefType(), defining[i]);
        // Indices restart with the control points: place 5 + j in the list holds control index j.
        // The kind is therefore needed beside the index to identify a key point.
        EXPECT_EQ(points[i]->Index(), i);
        // Passing true reads the position stored in the key point, which is the defining point
        // given. Passing false asks the curve, so the end point below answers (6,0) while its
        // stored position stays (4,0).
        EXPECT_EQ(points[i]->getPosition(true), kWave[i]);
    }
    for (int j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        QzPoint2d* control = points[5 + j];
        EXPECT_EQ(control->getRefType(), QzPoint2d_CurveFeature);
        EXPECT_EQ(control->Index(), j);
        EXPECT_EQ(control->getPosition(false), P2(j, j % 2));
    }
    // The ends answer from the curve over its interval, the data's knot range.
    EXPECT_EQ(points[0]->getPosition(false), P2(0, 0));
    EXPECT_EQ(points[4]->getPosition(false), P2(6, 0));
    EXPECT_EQ(spline.getInterval(), zRcbInterval(0, 4));
    EXPECT_EQ(spline.getFullInterval(), zRcbInterval(0, 4));

    // The control polygon cannot be dragged through its key points.
    EXPECT_FALSE(points[7]->setPosition(P2(9, 9)));
    // Place 7 is control index 2, since five defining points come first, and it must still be at
    // (2,0) after the refused move.
    EXPECT_EQ(spline.getBCurve()->ControlPoints()[2], P3(2, 0, 0));
    // A spline that holds data keeps it when a defining point moves.
    EXPECT_TRUE(points[2]->setPosition(P2(2, 5)));
    EXPECT_EQ(spline.getPoints()[2], P2(2, 5));
    EXPECT_EQ(spline.getBCurve()->ControlPoints().size(), 7u);
    EXPECT_EQ(spline.getBCurve()->ControlPoints()[2], P3(2, 0, 0));
}

TEST_F(Geom2dSplineTest, TheCurveFollowsItsMovedDefiningPoints) {
    QzBSpline2d spline(kWave, 3, false, nullptr);
    // Both pointers are taken before any move and used throughout, so the rebuilds must update
    // these key points in place and not replace them.
    QzPoint2d* start = spline.getKeyPoint(QzPoint2d_CurveStart);
    QzPoint2d* on = spline.getKeyPoints()[2];
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->setPosition(P2(-1, -1)));
    EXPECT_TRUE(on->setPosition(P2(2, 3)));
    EXPECT_EQ(spline.getPoints()[0], P2(-1, -1));
    EXPECT_EQ(spline.getPoints()[2], P2(2, 3));
    // The curve runs through its key points again.
    EXPECT_EQ(start->getPosition(false), P2(-1, -1));
    for (const P2& p : spline.getPoints()) {
        EXPECT_TRUE(PassesThrough(spline, p));
    }
    // The full interval has to be renewed with the curve, as a rebuild after moved points may
    // change the parameter range.
    EXPECT_EQ(spline.getFullInterval(), spline.getBCurve()->Interval());
    // The control-point key points sit on the rebuilt curve's control points.
    const std::vector<QzPoint2d*>& keyPoints = spline.getKeyPoints();
    const std::vector<zRPoint3<double>>& rebuilt = spline.getBCurve()->ControlPoints();
    ASSERT_EQ(keyPoints.size(), 5 + rebuilt.size());
    for (std::size_t j = 0; j < rebuilt.size(); ++j) {
        EXPECT_EQ(keyPoints[5 + j]->getPosition(false), P2(rebuilt[j].X(), rebuilt[j].Y()));
    }

    // New points of the same number move the key points; another number fits them to it.
    std::vector<P2> moved = kWave;
    // Starts again from kWave, so besides moving the end to (5,1) this also takes back the two
    // moves made above.
    moved[4] = P2(5, 1);
    EXPECT_TRUE(spline.setPoints(moved, true));
    // A copy of the list, kept so that its pointers can be compared after the number of points
    // changes.
    const std::vector<QzPoint2d*> kept = spline.getKeyPoints();
    EXPECT_EQ(kept[2], on);
    EXPECT_EQ(kept[4]->getPosition(false), P2(5, 1));
    EXPECT_EQ(kept[1]->getPosition(false), moved[1]);
    const std::vector<zRPoint3<double>>& controls = spline.getBCurve()->ControlPoints();
    EXPECT_EQ(kept[6]->getPosition(false), P2(controls[1].X(), controls[1].Y()));
    moved.push_back(P2(6, 2));
    EXPECT_TRUE(spline.setPoints(moved, true));
    // Interpolating six points gives six control points, so there are 6 + 6 = 12 key points. The
    // defining ones now fill places 0 to 5 and the control points places 6 to 11.
    EXPECT_EQ(spline.getKeyPoints().size(), 2 * moved.size());
    EXPECT_EQ(spline.getKeyPoints()[5]->getRefType(), QzPoint2d_CurveEnd);
    // Those whose kind and index remain stay; the old end's place holds a point on the curve.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(spline.getKeyPoints()[i], kept[i]) << i;
    }
    // One more defining point shifts the control points by one place: the object at 5 + j moves to
    // 6 + j and keeps its index j. A sixth one with index 5 is added at place 11.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(spline.getKeyPoints()[6 + j], kept[5 + j]) << j;
    }
    EXPECT_EQ(spline.getKeyPoints()[4]->getRefType(), QzPoint2d_CurveOn);
    EXPECT_EQ(spline.getKeyPoints()[11]->Index(), 5);

    // Without a rebuild only the points change.
    const P2 before = spline.Evaluate(0.5);
    moved[3] = P2(3, -4);
    EXPECT_TRUE(spline.setPoints(moved, false));
    EXPECT_EQ(spline.Evaluate(0.5), before);
}

TEST_F(Geom2dSplineTest, TrimsAcrossTheSeamOnlyOnClosedSplines) {
    QzBSpline2d open(kWave, 3, false, nullptr);
    const zRcbInterval full = open.getFullInterval();
    EXPECT_FALSE(open.setInterval(0.8, 0.2));
    EXPECT_EQ(open.getInterval(), full);

    QzBSpline2d closed(Loop(6), 3, true, nullptr);
    ASSERT_NE(closed.getBCurve(), nullptr);
    EXPECT_TRUE(closed.isReallyClosed());
    EXPECT_TRUE(closed.isPeriodic());
    const zRcbInterval whole = closed.getFullInterval();
    // The trim starts at 80 percent of the range and ends at 20 percent, so start lies after end.
    // It runs over the seam and covers the remaining 40 percent.
    const double a = whole.Start() + 0.8 * whole.Length();
    const double b = whole.Start() + 0.2 * whole.Length();
    ASSERT_TRUE(closed.setInterval(a, b));
    EXPECT_FALSE(closed.isReallyClosed());

    const zRcbPlane plane(P3(0, 0, 1), V3(1, 0, 0), V3(0, 0.6, 0.8));
    zRPtrWrapper<zRcbTrimmedCurve*> curve3d = closed.Get3DCurve(plane);
    ASSERT_TRUE(curve3d);
    const auto* composite = dynamic_cast<const zRcbCompositeCurve*>(curve3d->Curve());
    ASSERT_NE(composite, nullptr);
    // An interval can't run backwards, so the trim becomes two pieces in running order: from a to
    // the end of the range, then from its start to b.
    ASSERT_EQ(composite->PieceCount(), 2);
    const std::vector<const zRcbTrimmedCurve*> pieces = composite->TrimmedCurves2();
    EXPECT_NEAR(pieces[0]->Interval().Start(), a, 1e-12);
    EXPECT_NEAR(pieces[0]->Interval().End(), whole.End(), 1e-12);
    EXPECT_NEAR(pieces[1]->Interval().Start(), whole.Start(), 1e-12);
    EXPECT_NEAR(pieces[1]->Interval().End(), b, 1e-12);
    EXPECT_LT(curve3d->StartPoint().DistanceTo(plane.Evaluate(closed.Evaluate(a))), 1e-9);
    EXPECT_LT(curve3d->EndPoint().DistanceTo(plane.Evaluate(closed.Evaluate(b))), 1e-9);

    // A reversed trim of a closed spline whose curve does not close gives nothing.
    const zRBSplineData openData = SevenControlPoints();
    QzBSpline2d notClosing(Loop(6), 3, true, &openData);
    // The closed flag alone decides whether a reversed trim is accepted. Whether the curve really
    // joins is found out in Get3DCurve: this data runs from (0,0) to (6,0), so two pieces would
    // leave a gap.
    ASSERT_TRUE(notClosing.setInterval(3.0, 1.0));
    EXPECT_FALSE(notClosing.Get3DCurve(plane));
    ASSERT_TRUE(notClosing.setInterval(1.0, 3.0));
    EXPECT_TRUE(notClosing.Get3DCurve(plane));
}

TEST_F(Geom2dSplineTest, RationalCurvesKeepTheirWeightsThroughMakeCurve2d) {
    // A quarter of the unit circle about the plane's origin, as a rational quadratic.
    const zRcbPlane plane(P3(1, 2, 3), V3(0, 1, 1), V3(1, 0, 0));
    zRBSplineData data;
    data.degree = 2;
    data.vertexDimension = 3;
    for (const P2& uv : {P2(1, 0), P2(1, 1), P2(0, 1)}) {
        const P3 p = plane.Evaluate(uv);
        data.vertexCoords.insert(data.vertexCoords.end(), {p.X(), p.Y(), p.Z()});
    }
    // The middle weight is the cosine of half the 90 degree arc. At t = 0.5 both coordinates are
    // (0.25 + 0.5 * 0.7071) / (0.5 + 0.5 * 0.7071) = 0.7071, a point at distance 1. With equal
    // weights they would be 0.75 and the distance 1.06.
    data.weights = {1.0, std::sqrt(0.5), 1.0};
    data.knots = {0, 1};
    data.knotMultiplicities = {3, 3};
    zRPtrWrapper<zRcbBCurve*> bcurve = zRcbBCurve::MakeBCurve(data);
    ASSERT_TRUE(bcurve);
    const zRcbTrimmedCurve trimmed(*bcurve, bcurve->Interval());

    std::unique_ptr<QzGeom2d> made(QzGeom2d::MakeCurve2d(&plane, &trimmed));
    auto* spline = dynamic_cast<QzBSpline2d*>(made.get());
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->ModifiedFromInterpolating());
    // A spline made from a curve holds that curve's data, and its defining points are just the two
    // ends.
    EXPECT_EQ(spline->getPoints(), (std::vector<P2>{P2(1, 0), P2(0, 1)}));
    EXPECT_FALSE(spline->isClosed());
    zRBSplineData back;
    ASSERT_TRUE(spline->GetBSpline2dData(back));
    ASSERT_EQ(back.weights.size(), 3u);
    EXPECT_NEAR(back.weights[1], std::sqrt(0.5), 1e-15);
    // A step of 0.125 is exact in binary, so the sum reaches exactly 1.0 and the end of the arc is
    // tested too.
    for (double t = 0.0; t <= 1.0; t += 0.125) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(spline->Evaluate(t).AsVector().Length(), 1.0, 1e-12);
    }
    EXPECT_NEAR(spline->Curvature(0.5), 1.0, 1e-9);
}

TEST_F(Geom2dSplineTest, KnotFormsConvertBothWays) {
    std::vector<double> unique;
    std::vector<int> multiplicities;
    ASSERT_TRUE(QzBSpline2dData::ToUniqueKnots({0, 0, 0, 0.5, 1, 1, 1}, unique, multiplicities));
    EXPECT_EQ(unique, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(multiplicities, (std::vector<int>{3, 1, 3}));
    // The old content shows that the conversion replaces the output list and doesn't append to it.
    std::vector<double> knots{42};
    ASSERT_TRUE(QzBSpline2dData::ToMultipleKnots(unique, multiplicities, knots));
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    EXPECT_FALSE(QzBSpline2dData::ToMultipleKnots({0, 0.5, 1}, {3, 3}, knots));
    EXPECT_TRUE(knots.empty());
    // A multiplicity of zero or less adds no copies and is no error: 2, 0 and -1 leave just two
    // zeros.
    ASSERT_TRUE(QzBSpline2dData::ToMultipleKnots({0, 0.5, 1}, {2, 0, -1}, knots));
    EXPECT_EQ(knots, (std::vector<double>{0, 0}));

    // Knots closer than the length accuracy form one run; an empty list is refused.
    ASSERT_TRUE(QzBSpline2dData::ToUniqueKnots({0, 1e-12, 1}, unique, multiplicities));
    // A run is represented by its first value, so 0 and 1e-12 become 0 with multiplicity 2.
    EXPECT_EQ(unique, (std::vector<double>{0, 1}));
    EXPECT_EQ(multiplicities, (std::vector<int>{2, 1}));
    EXPECT_FALSE(QzBSpline2dData::ToUniqueKnots({}, unique, multiplicities));
    EXPECT_TRUE(unique.empty());
    EXPECT_TRUE(multiplicities.empty());

    // The record keeps x and y with the flat knots, and gives back (x, y, 0) triples.
    zRBSplineData data = SevenControlPoints();
    data.weights.assign(7, 2.0);
    // The record has one closed flag. A periodic input sets it, and converting back gives closed
    // and not periodic, so this distinction doesn't survive the round trip.
    data.periodic = true;
    const QzBSpline2dData record = QzBSpline2dData::FromZrBSplineData(data);
    EXPECT_EQ(record.degree, 3);
    EXPECT_TRUE(record.closed);
    ASSERT_EQ(record.controlPoints.size(), 14u);
    // Entries 2 and 3 are the x and y of control point 1, which is (1,1); z is dropped, leaving 7
    // * 2 = 14 numbers.
    EXPECT_EQ(record.controlPoints[2], 1.0);
    EXPECT_EQ(record.controlPoints[3], 1.0);
    EXPECT_EQ(record.knots.size(), 11u);
    EXPECT_EQ(record.weights, data.weights);
    const zRBSplineData again = QzBSpline2dData::ToZrBSplineData(record);
    EXPECT_EQ(again.vertexDimension, 3);
    EXPECT_EQ(again.vertexCoords, data.vertexCoords);
    EXPECT_EQ(again.knots, data.knots);
    EXPECT_EQ(again.knotMultiplicities, data.knotMultiplicities);
    EXPECT_TRUE(again.closed);
    EXPECT_FALSE(again.periodic);
    EXPECT_EQ(QzBSpline2dData().degree, 2);
}

}  // namespace
