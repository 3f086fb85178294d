// 3D B-splines: key points over defining and control points, splines without a curve, the
// degree rule, the curve following moved points (and keeping its curve when none can be made),
// trims across the seam, and the conversions of QzBSpline3dData.
#include "sketch/QzCurve3d.h"

#include "support/EngineObjectFixture.h"

#include "zRCommonBase/zRcbCompositeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using P3 = zRPoint3<double>;

// Builds QzBSpline3d objects from small point sets and checks what their key points, trim and
// curve report after each change. Defining points are interpolated into a curve, and the key
// points for control points and the end and middle positions are then read from that curve. Curve
// pointers are compared before and after a call to tell a kept curve from a rebuilt one. A
// narrowed trim serves the same purpose, because a rebuild sets it back to the full interval.
class Geom3dSplineTest : public vt::EngineObjectTest {};

// Some checks use the literal 4 as the offset of the first control-point key point, so changing
// the number of points here breaks them.
const std::vector<P3> kFour{P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(3, 1, 1)};

// Projects the point to a curve parameter and evaluates there; only a point on the curve comes
// back to itself. A spline without a curve evaluates to the origin, so check that a curve exists
// before relying on this.
bool PassesThrough(const QzCurve3d& curve, const P3& p) {
    return curve.Evaluate(curve.ProjectPoint(p)).DistanceTo(p) < 1e-8;
}

// Samples an ellipse with half axes 3 and 2 whose height waves twice per turn. The angle stops one
// step short of the full turn, so the first point is not repeated: Loop(8) ends at 315 degrees.
std::vector<P3> Loop(int count) {
    std::vector<P3> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        points.emplace_back(3 * std::cos(a), 2 * std::sin(a), 0.5 * std::sin(2 * a));
    }
    return points;
}

TEST_F(Geom3dSplineTest, KeyPointsAreTheDefiningPointsThenOnePerControlPoint) {
    QzBSpline3d spline(kFour, 3, false, nullptr);
    const std::vector<QzPoint3d*> points = spline.getKeyPoints();
    const std::vector<P3> controls = spline.getBCurve()->ControlPoints();
    // Must stop the test on failure, since the loops below index the list by these two sizes.
    ASSERT_EQ(points.size(), kFour.size() + controls.size());
    const QzPoint3dType_e defining[] = {QzPoint2d_CurveStart, QzPoint2d_CurveOn, QzPoint2d_CurveOn,
                                        QzPoint2d_CurveEnd};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]->getRefType(), defining[i]);
        EXPECT_EQ(points[i]->Index(), i);
        EXPECT_EQ(points[i]->getPosition(true), kFour[i]);
    }
    for (std::size_t j = 0; j < controls.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(points[4 + j]->getRefType(), QzPoint2d_CurveFeature);
        // Numbering starts again at 0 for control points, so an index identifies a key point only
        // together with its kind.
        EXPECT_EQ(points[4 + j]->Index(), static_cast<int>(j));
        EXPECT_EQ(points[4 + j]->getPosition(false), controls[j]);
    }
    // Any index, or only the given one.
    EXPECT_EQ(spline.getKeyPoint(QzPoint2d_CurveOn, -1), points[1]);
    // The index counts all defining points, not just those of the requested kind. Index 0 belongs
    // to the start point, so no CurveOn point matches it.
    EXPECT_EQ(spline.getKeyPoint(QzPoint2d_CurveOn, 0), nullptr);
    EXPECT_EQ(spline.getKeyPoint(QzPoint2d_CurveOn, 2), points[2]);
    EXPECT_EQ(spline.getKeyPoint(QzPoint2d_CurveFeature, 0), points[4]);
    // The ends and middle answer from the curve over its trim.
    const zRcbInterval trim = spline.getInterval();
    EXPECT_EQ(trim, spline.getBCurve()->Interval());
    EXPECT_EQ(spline.getPosition(QzPoint2d_CurveStart), kFour.front());
    EXPECT_EQ(spline.getPosition(QzPoint2d_CurveEnd), kFour.back());
    EXPECT_EQ(spline.getPosition(QzPoint2d_CurveMid), spline.Evaluate(trim.Middle()));
    // No key point has the centre kind, yet the request is answered with the first defining point.
    EXPECT_EQ(spline.getPosition(QzPoint2d_CurveCenter), kFour.front());
}

TEST_F(Geom3dSplineTest, TwoPointsGiveNoCurveAndZeroAnswers) {
    QzBSpline3d spline({P3(1, 1, 1), P3(2, 3, 4)}, 3, false, nullptr);
    EXPECT_EQ(spline.getBCurve(), nullptr);
    // The start is zero although the first defining point is (1, 1, 1), which shows that these
    // positions come from the curve and not from the stored points.
    for (QzPoint3dType_e kind : {QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd}) {
        EXPECT_EQ(spline.getPosition(kind), P3(0, 0, 0));
    }
    EXPECT_EQ(spline.Evaluate(0.5), P3(0, 0, 0));
    EXPECT_EQ(spline.Derivatives(0.5, 1), zRVector3<double>());
    EXPECT_EQ(spline.Curvature(0.5), 0.0);
    EXPECT_EQ(spline.ProjectPoint(P3(1, 1, 1)), 0.0);
    EXPECT_FALSE(spline.Get3DCurve());
    EXPECT_EQ(spline.getDimPlane(), zRcbPlane());
    zRBSplineData data;
    EXPECT_FALSE(spline.GetBSpline3dData(data));
    EXPECT_FALSE(spline.isPeriodic());
    EXPECT_FALSE(spline.isReallyClosed());
    // The two defining points remain as key points, with none added for control points.
    ASSERT_EQ(spline.getKeyPoints().size(), 2u);
    EXPECT_EQ(spline.getKeyPoints()[1]->getRefType(), QzPoint2d_CurveEnd);

    // Data that makes no curve is refused and changes nothing.
    zRBSplineData broken;
    broken.degree = 3;
    // Two vertices are too few for degree 3, which needs at least four, and two knots in total
    // fall short as well.
    broken.vertexCoords = {0, 0, 0, 1, 1, 1};
    broken.knots = {0, 1};
    broken.knotMultiplicities = {1, 1};
    EXPECT_FALSE(spline.SetBSpline3dData(broken));
    EXPECT_FALSE(spline.ModifiedFromInterpolating());
    EXPECT_EQ(spline.getBCurve(), nullptr);
}

TEST_F(Geom3dSplineTest, DegreeRuleKeepsTwoToTen) {
    struct Case {
        int given;
        int stored;
    };
    // Twelve points leave room for degree 10, which needs at least eleven control points. Both
    // values just outside the range, 1 and 11, end up as 3.
    for (const Case& c : {Case{1, 3}, Case{2, 2}, Case{10, 10}, Case{11, 3}}) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(QzBSpline3d(Loop(12), c.given, false, nullptr).getDegree(), c.stored);
    }
    QzBSpline3d spline(kFour, 3, false, nullptr);
    // Narrowing the trim first makes an unwanted rebuild visible, as that would reset it.
    ASSERT_TRUE(spline.setInterval(0.2, 0.5));
    const zRcbBCurve* built = spline.getBCurve();
    // Each value leaves the degree at 3, so there is nothing to rebuild: the same curve object and
    // the trim survive.
    for (int degree : {11, 1, 3}) {
        spline.setDegree(degree);
        EXPECT_EQ(spline.getDegree(), 3);
        EXPECT_EQ(spline.getBCurve(), built);
        EXPECT_EQ(spline.getInterval(), zRcbInterval(0.2, 0.5));
    }
    // A real change of degree builds a new curve through the same points and drops the 0.2 to 0.5
    // trim.
    spline.setDegree(2);
    EXPECT_EQ(spline.getBCurve()->Degree(), 2);
    EXPECT_EQ(spline.getInterval(), spline.getFullInterval());
    for (const P3& p : kFour) {
        EXPECT_TRUE(PassesThrough(spline, p));
    }
}

TEST_F(Geom3dSplineTest, CurveFollowsMovedDefiningPointsUnlessItCameFromData) {
    QzBSpline3d spline(kFour, 3, false, nullptr);
    QzPoint3d* on = spline.getKeyPoint(QzPoint2d_CurveOn, 2);
    const P3 moved(2, -2, 3);
    // Moving the key point writes through to the spline's own point list and interpolates again,
    // while the other points stay on the curve.
    ASSERT_TRUE(on->setPosition(moved));
    EXPECT_EQ(spline.getPoints()[2], moved);
    EXPECT_TRUE(PassesThrough(spline, moved));
    EXPECT_TRUE(PassesThrough(spline, kFour[1]));
    // The control-point key points follow the new curve.
    const std::vector<P3> controls = spline.getBCurve()->ControlPoints();
    EXPECT_EQ(spline.getKeyPoint(QzPoint2d_CurveFeature, 1)->getPosition(false), controls[1]);

    // Points the base library cannot interpolate (a point on its neighbour) leave the curve and
    // its intervals as they were.
    const zRcbBCurve* before = spline.getBCurve();
    ASSERT_TRUE(spline.setInterval(0.1, 0.4));
    // The call still returns true: success means the points were taken, not that a new curve was
    // made.
    EXPECT_TRUE(spline.setPoints({P3(0, 0, 0), P3(0, 0, 0), P3(1, 1, 1), P3(2, 0, 0)}, true));
    EXPECT_EQ(spline.getBCurve(), before);
    EXPECT_EQ(spline.getInterval(), zRcbInterval(0.1, 0.4));
    // As do two points: too few to interpolate.
    EXPECT_TRUE(spline.setPoints({P3(0, 0, 0), P3(5, 5, 5)}, true));
    EXPECT_EQ(spline.getBCurve(), before);
    // A different number of points fits the key points to it.
    EXPECT_EQ(spline.getKeyPoints().size(), 2u + before->ControlPoints().size());

    // A spline from data keeps its curve when a defining point moves.
    zRBSplineData data;
    // The data comes from a loop quite unlike kFour, so the curve it gives does not depend on the
    // four defining points passed beside it.
    ASSERT_TRUE(QzBSpline3d(Loop(8), 3, false, nullptr).GetBSpline3dData(data));
    QzBSpline3d fromData(kFour, 3, false, &data);
    ASSERT_TRUE(fromData.ModifiedFromInterpolating());
    const zRcbBCurve* kept = fromData.getBCurve();
    // The move is accepted and stored, but a curve taken from data is not replaced by an
    // interpolated one.
    ASSERT_TRUE(fromData.getKeyPoint(QzPoint2d_CurveOn, 1)->setPosition(moved));
    EXPECT_EQ(fromData.getPoints()[1], moved);
    EXPECT_EQ(fromData.getBCurve(), kept);
}

TEST_F(Geom3dSplineTest, SetPointsMovesKeyPointsWhileTheirNumberFits) {
    QzBSpline3d spline(kFour, 3, false, nullptr);
    const std::vector<QzPoint3d*> before = spline.getKeyPoints();
    std::vector<P3> shifted = kFour;
    for (P3& p : shifted) {
        p = p + zRVector3<double>(0, 0, 2);
    }
    EXPECT_TRUE(spline.setPoints(shifted, true));
    // Compares pointers: the same key point objects are reused, so callers holding them see the
    // new positions.
    EXPECT_EQ(spline.getKeyPoints(), before);
    EXPECT_EQ(before[3]->getPosition(true), shifted[3]);
    EXPECT_EQ(before[4]->getPosition(false), spline.getBCurve()->ControlPoints()[0]);
}

TEST_F(Geom3dSplineTest, ClosedSplineTrimmedAcrossItsSeamJoinsBothPieces) {
    QzBSpline3d spline(Loop(8), 3, true, nullptr);
    ASSERT_NE(spline.getBCurve(), nullptr);
    const zRcbInterval full = spline.getFullInterval();
    // With the start at 80% and the end at 20%, the trim runs from 0.8 to the seam and on from 0
    // to 0.2, covering 0.4 of the full length.
    const double a = full.Start() + 0.8 * full.Length();
    const double b = full.Start() + 0.2 * full.Length();
    ASSERT_TRUE(spline.setInterval(a, b));
    EXPECT_FALSE(spline.isReallyClosed());
    // Release hands over ownership, so the unique_ptr must delete the trimmed curve.
    const std::unique_ptr<zRcbTrimmedCurve> joined(spline.Get3DCurve().Release());
    ASSERT_NE(joined, nullptr);
    ASSERT_NE(dynamic_cast<const zRcbCompositeCurve*>(joined->Curve()), nullptr);
    EXPECT_LT(joined->StartPoint().DistanceTo(spline.Evaluate(a)), 1e-9);
    EXPECT_LT(joined->EndPoint().DistanceTo(spline.Evaluate(b)), 1e-9);
    // Both pieces cover 0.2 of the length, so the middle of the joined curve falls on the seam.
    EXPECT_LT(joined->MidPoint().DistanceTo(spline.Evaluate(full.Start())), 1e-6);

    // An open spline refuses a reversed trim.
    QzBSpline3d open(kFour, 3, false, nullptr);
    EXPECT_FALSE(open.setInterval(0.8, 0.2));
    EXPECT_EQ(open.getInterval(), open.getFullInterval());
    // Closedness depends on the trim too: the same spline answered false while trimmed and is
    // closed again over its full interval.
    ASSERT_TRUE(spline.setInterval(full));
    EXPECT_TRUE(spline.isReallyClosed());
}

TEST_F(Geom3dSplineTest, DataRecordKeepsThreeCoordinatesAndRepeatedKnots) {
    zRBSplineData data;
    data.degree = 2;
    data.periodic = true;
    data.vertexDimension = 4;
    // Three vertices of four values each; the trailing 9 of each is dropped in the record.
    data.vertexCoords = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9};
    data.weights = {1, 0.5, 1};
    data.knots = {0, 1};
    // Multiplicity 3 writes each knot out three times, giving six knots, which is three control
    // points plus degree 2 plus 1.
    data.knotMultiplicities = {3, 3};
    const QzBSpline3dData record = QzBSpline3dData::FromZrBSplineData(data);
    EXPECT_EQ(record.degree, 2);
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(record.controlPoints, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(record.weights, data.weights);
    EXPECT_EQ(record.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));

    const zRBSplineData back = QzBSpline3dData::ToZrBSplineData(record);
    EXPECT_EQ(back.degree, 2);
    // The round trip is not exact: periodic input sets the record's closed flag, which comes back
    // as closed and not periodic.
    EXPECT_TRUE(back.closed);
    EXPECT_FALSE(back.periodic);
    EXPECT_EQ(back.vertexDimension, 3);
    EXPECT_EQ(back.vertexCoords, record.controlPoints);
    EXPECT_EQ(back.weights, data.weights);
    // Equal neighbouring knots are folded back into distinct values with their multiplicities.
    EXPECT_EQ(back.knots, data.knots);
    EXPECT_EQ(back.knotMultiplicities, data.knotMultiplicities);
    EXPECT_TRUE(zRcbBCurve::MakeBCurve(back));

    // A record's defaults, and data of one value per point, which holds no coordinates.
    EXPECT_EQ(QzBSpline3dData().degree, 3);
    data.vertexDimension = 1;
    EXPECT_TRUE(QzBSpline3dData::FromZrBSplineData(data).controlPoints.empty());
}

}  // namespace
