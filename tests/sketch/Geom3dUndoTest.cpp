// 3D sketch geometry inside document transactions: frames, radii and spline points come back on
// undo and go again on redo, with the ellipse's derived axes and the spline's built curve
// following them; refused edits record nothing; drawing in a 3D sketch adds no constraint
// until the 3D constraint factory makes them.
#include "document/QzPart.h"
#include "entity/QzTransaction.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzSketchBase.h"

#include "support/DocumentImage.h"
#include "support/KernelSession.h"

#include "SketchUndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

using Geom3dUndoTest = SketchUndoTest<QzSketch3d, QzProfile3d>;

// The difference of the two vectors is measured, not the angle between them, so their lengths must
// agree as well: (2, 0, 0) would fail against (1, 0, 0). The expected values passed in are unit
// vectors for that reason.
bool SameDirection(const V3& a, const V3& b) {
    return (a - b).Length() < 1e-12;
}

const zRcbFrame kFlat(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), true);
// Its X axis is the global Y and its Y axis the global Z, so a curve moved here from kFlat changes
// its origin and both directions at once.
const zRcbFrame kStanding(P3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1), true);

TEST_F(Geom3dUndoTest, FrameRadiusAndFlagsComeBackOnUndo) {
    QzCircle3d* circle = Add(new QzCircle3d(kFlat, 2.0));
    // Four edits share one transaction, so a single Undo has to take them back together.
    InTransaction("Edit circle", [&] {
        circle->setRadius(5.0);
        circle->setFrame(kStanding);
        circle->setIsFixed(true);
        circle->set_cs_Status(static_cast<QzGeom3d_CS_Status>(2));
    });
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(circle->getRadius(), 2.0);
    EXPECT_EQ(circle->getFrame(), kFlat);
    EXPECT_FALSE(circle->getIsFixed());
    EXPECT_EQ(circle->get_cs_Status(), QzGeom3d_CS_Unknown);
    ASSERT_TRUE(part->Redo());
    EXPECT_EQ(circle->getRadius(), 5.0);
    EXPECT_EQ(circle->getFrame(), kStanding);
    EXPECT_TRUE(circle->getIsFixed());

    // A moved key point is undone through its curve.
    QzArc3d* arc = Add(new QzArc3d(kFlat, 1.0, 0.0, 1.0, true));
    QzPoint3d* start = arc->getKeyPoint(QzPoint2d_CurveStart);
    // On a circle of radius 1 about the origin of kFlat, (-1, 0, 0) lies at the angle pi. The drag
    // therefore becomes a new start angle of the arc, and undoing that angle puts the point back
    // at (1, 0, 0).
    InTransaction("Drag", [&] { EXPECT_TRUE(start->setPosition(P3(-1, 0, 0))); });
    EXPECT_NEAR(arc->getStartAngle(), std::numbers::pi, 1e-12);
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(arc->getStartAngle(), 0.0);
    EXPECT_EQ(start->getPosition(false), P3(1, 0, 0));
}

TEST_F(Geom3dUndoTest, EllipseAxesFollowUndoneFrameAngleAndRadii) {
    QzEllipse3d* ellipse = Add(new QzEllipse3d(kFlat, 0.0, 3.0, 1.0));
    InTransaction("Stand up", [&] { ellipse->setFrame(kStanding); });
    // The secondary radius 4 outgrows the primary 3, so the major axis turns to the direction
    // across the primary one: on kStanding from the global Y to the global Z. Separate
    // transactions let the two steps be undone one at a time.
    InTransaction("Swap", [&] { EXPECT_TRUE(ellipse->setSecondaryRadius(4.0)); });
    EXPECT_TRUE(SameDirection(ellipse->getMajorAxisDir(), V3(0, 0, 1)));

    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(ellipse->getMajorRadius(), 3.0);
    EXPECT_TRUE(SameDirection(ellipse->getMajorAxisDir(), V3(0, 1, 0)));
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(ellipse->getFrame(), kFlat);
    EXPECT_TRUE(SameDirection(ellipse->getMajorAxisDir(), V3(1, 0, 0)));
    EXPECT_EQ(ellipse->Evaluate(0), P3(3, 0, 0));

    ASSERT_TRUE(part->Redo());
    ASSERT_TRUE(part->Redo());
    EXPECT_EQ(ellipse->getMajorRadius(), 4.0);
    EXPECT_TRUE(SameDirection(ellipse->getMajorAxisDir(), V3(0, 0, 1)));
    // Parameter 0 is the end of the major axis: the origin (1, 2, 3) plus 4 along Z gives (1, 2,
    // 7).
    EXPECT_EQ(ellipse->Evaluate(0), P3(1, 2, 7));

    QzEllipticalArc3d* arc = Add(new QzEllipticalArc3d(kFlat, 0.0, 3.0, 1.0, 0.0, 1.0, true));
    InTransaction("Turn", [&] { arc->setPrimaryAxisAngle(std::numbers::pi / 2); });
    ASSERT_TRUE(part->Undo());
    EXPECT_TRUE(SameDirection(arc->getMajorAxisDir(), V3(1, 0, 0)));
}

TEST_F(Geom3dUndoTest, SplineCurveFollowsUndonePoints) {
    const std::vector<P3> first{P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(3, 1, 1)};
    // One point more than `first`, so undo has to restore the length of the list as well as its
    // coordinates.
    const std::vector<P3> second{P3(0, 0, 0), P3(1, -2, 1), P3(2, 3, 0), P3(4, 1, 2), P3(5, 0, 0)};
    QzBSpline3d* spline = Add(new QzBSpline3d(first, 3, false, nullptr));
    // Tests the built curve and not the stored list: a point is projected to a parameter, the
    // curve is evaluated there, and the gap is measured. The 1e-8 leaves room for the numeric
    // projection.
    auto passesThroughAll = [&](const std::vector<P3>& points) {
        for (const P3& p : points) {
            if (spline->Evaluate(spline->ProjectPoint(p)).DistanceTo(p) > 1e-8) {
                return false;
            }
        }
        return true;
    };
    InTransaction("New points", [&] { spline->setPoints(second, true); });
    ASSERT_TRUE(passesThroughAll(second));
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(spline->getPoints(), first);
    EXPECT_TRUE(passesThroughAll(first));
    // A curve left over from the other point list would show here as two different intervals.
    EXPECT_EQ(spline->getFullInterval(), spline->getBCurve()->Interval());
    ASSERT_TRUE(part->Redo());
    EXPECT_TRUE(passesThroughAll(second));

    // A dragged defining point comes back with its curve.
    QzPoint3d* end = spline->getKeyPoint(QzPoint2d_CurveEnd);
    // Dragging the end key point rewrites the last defining point, (5, 0, 0) to (6, 2, 2), so undo
    // must restore the list, the curve and the key point's position.
    InTransaction("Drag", [&] { EXPECT_TRUE(end->setPosition(P3(6, 2, 2))); });
    EXPECT_EQ(end->getPosition(false), P3(6, 2, 2));
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(spline->getPoints(), second);
    EXPECT_TRUE(passesThroughAll(second));
    EXPECT_EQ(end->getPosition(false), P3(5, 0, 0));
}

TEST_F(Geom3dUndoTest, RefusedEditsRecordNothing) {
    QzEllipse3d* ellipse = Add(new QzEllipse3d(kFlat, 0.0, 3.0, 1.0));
    QzEllipticalArc3d* ellipticalArc =
        Add(new QzEllipticalArc3d(kFlat, 0.0, 3.0, 1.0, 0.0, 1.0, true));
    QzBSpline3d* spline = Add(
        new QzBSpline3d({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(3, 1, 1)}, 3, false, nullptr));
    QzCircle3d* circle = Add(new QzCircle3d(kFlat, 1.0));
    QzArc3d* arc = Add(new QzArc3d(kFlat, 1.0, 0.0, 1.0, true));
    QzLine3d* line = Add(new QzLine3d(P3(0, 0, 0), P3(1, 0, 0)));
    QzPoint3d* control = spline->getKeyPoint(QzPoint2d_CurveFeature);
    ASSERT_NE(control, nullptr);
    // Made by hand instead of asked from the circle, to give setPosition a kind of point it
    // refuses for a circle.
    const QzPoint3d circleStart(QzPoint2d_CurveStart, circle);
    const QzPoint3d* arcMiddle = arc->getKeyPoint(QzPoint2d_CurveMid);
    const QzPoint3d* ellipticalArcMiddle = ellipticalArc->getKeyPoint(QzPoint2d_CurveMid);
    const QzPoint3d* lineMiddle = line->getKeyPoint(QzPoint2d_CurveMid);
    QzSketch3d other;
    // Opened by hand because the transaction has to be looked at while it is still open, before
    // EndTransaction below.
    part->BeginTransaction("Refused");
    // The refusals cover a zero and a vanishing radius, an interval running backwards, key points
    // that cannot be placed through their curve, and a second owner. setDegree returns nothing
    // that is checked, so the unchanged document is the evidence for 12 and for 3, the degree the
    // spline already has.
    EXPECT_DOCUMENT_UNCHANGED(*part, {
        EXPECT_FALSE(ellipse->setPrimaryRadius(0.0));
        EXPECT_FALSE(ellipticalArc->setSecondaryRadius(1e-17));
        EXPECT_FALSE(spline->setInterval(0.8, 0.2));
        spline->setDegree(12);
        spline->setDegree(3);
        EXPECT_FALSE(spline->setPosition(*control));
        EXPECT_FALSE(circle->setPosition(circleStart));
        EXPECT_FALSE(arc->setPosition(*arcMiddle));
        EXPECT_FALSE(ellipticalArc->setPosition(*ellipticalArcMiddle));
        EXPECT_FALSE(line->setPosition(*lineMiddle));
        EXPECT_FALSE(line->setOwner(&other));
    });
    ASSERT_NE(part->OpenTransaction(), nullptr);
    EXPECT_TRUE(part->OpenTransaction()->Empty());
    part->EndTransaction();
    EXPECT_EQ(line->getOwningSketch3d(), sketch);
}

TEST_F(Geom3dUndoTest, DrawingAddsTheAutomaticConstraintsAndUndoTakesThemAway) {
    QzLine3d* line = Add(new QzLine3d(P3(0, 0, 0), P3(1, 0, 0)));
    QzCircle3d* circle = Add(new QzCircle3d(kFlat, 1.0));
    // Not flagged as closed, but its first and last points are the same, and both lie at the
    // origin where the line, the circle's centre and the point also meet.
    QzBSpline3d* spline = Add(
        new QzBSpline3d({P3(0, 0, 0), P3(1, 1, 0), P3(0, 2, 0), P3(0, 0, 0)}, 3, false, nullptr));
    auto* point = Add(new QzPoint3d(0.0, 0.0, 0.0));
    // The snapping asks for the key points, which are made on first use.
    for (QzCurve3d* curve : std::vector<QzCurve3d*>{line, circle, spline}) {
        EXPECT_FALSE(curve->getKeyPoints().empty());
    }
    InTransaction("Draw", [&] {
        line->AutoConstraintOnSketching(1e-4);
        circle->AutoConstraintOnSketching(1e-4);
        spline->AutoConstraintOnSketching(1e-4);
        point->AutoConstraintOnSketching(1e-4);
    });
    // Every snap at the origin; the line's length, the circle's radius, the spline's closure.
    std::vector<QzConstraint3dType_e> kinds;
    for (const QzConstraint3d* constraint : sketch->getValidConstraints()) {
        kinds.push_back(constraint->Type());
        EXPECT_EQ(constraint->getOwner(), sketch);
    }
    // Compared in order, so the list depends on the sequence of the four AutoConstraintOnSketching
    // calls above.
    const std::vector<QzConstraint3dType_e> expected{
        QzConstraint3d_Coincident, QzConstraint3d_Distance,   QzConstraint3d_Coincident,
        QzConstraint3d_Radius,     QzConstraint3d_Coincident, QzConstraint3d_Coincident,
        QzConstraint3d_Coincident, QzConstraint3d_Coincident};
    EXPECT_EQ(kinds, expected);
    std::vector<QzEntity*> constraints;
    // The comma expression stores the constraint and hands back false, with which the enumeration
    // must go on for the count to match. Starting from the line, it is expected to reach as many
    // constraints as the sketch lists.
    line->EnumerateChildren(
        QzEntityType_Constraint3d, [&](QzEntity* e) { return constraints.push_back(e), false; },
        nullptr);
    EXPECT_EQ(constraints.size(), kinds.size());
    ASSERT_TRUE(part->Undo());
    EXPECT_TRUE(sketch->getValidConstraints().empty());

    // Outside a 3D sketch nothing is tried at all.
    QzLine3d loose(P3(0, 0, 0), P3(1, 0, 0));
    loose.AutoConstraintOnSketching(1e-4);
    // Start, end and middle: the key points are there although no constraint was attempted.
    EXPECT_EQ(loose.getKeyPoints().size(), 3u);
}

}  // namespace
