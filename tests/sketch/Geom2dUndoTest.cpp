// 2D sketch geometry inside document transactions: changed values come back on undo and go
// again on redo, with the ellipse's cached axes and the spline's built curve following them;
// refused edits record nothing; a geometry keeps to one sketch and its key points follow it.
#include "document/QzPart.h"
#include "entity/QzTransaction.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "support/SketchConstraints.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"

#include "SketchUndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using V2 = zRVector2<double>;

using Geom2dUndoTest = SketchUndoTest<QzSketch2d, QzProfile2d>;

// Both vectors must have unit length, as their difference is measured and not the angle between
// them. Opposite directions count as different: their difference has length 2.
bool SameDirection(const V2& a, const V2& b) {
    return (a - b).Length() < 1e-12;
}

TEST_F(Geom2dUndoTest, RadiusAndFlagsComeBackOnUndo) {
    QzCircle2d* circle = Add(new QzCircle2d(1.0, 1.0, 2.0));
    // The four edits share one transaction, so a single Undo takes all of them back and a single
    // Redo restores them. The circle was added before it and therefore outlives the undo.
    InTransaction("Edit circle", [&] {
        circle->setRadius(5.0);
        circle->setCenter(3.0, 4.0);
        circle->setIsConstruction(true);
        circle->set_cs_Status(static_cast<QzGeom2d_CS_Status>(1));
    });
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(circle->getRadius(), 2.0);
    EXPECT_EQ(circle->getCenter(), P2(1, 1));
    EXPECT_FALSE(circle->getIsConstruction());
    EXPECT_EQ(circle->get_cs_Status(), QzGeom2d_CS_Unknown);
    ASSERT_TRUE(part->Redo());
    EXPECT_EQ(circle->getRadius(), 5.0);
    EXPECT_EQ(circle->getCenter(), P2(3, 4));
    EXPECT_TRUE(circle->getIsConstruction());

    // A moved key point is undone through its curve.
    QzArc2d* arc = Add(new QzArc2d(P2(), 1.0, 0.0, 1.0, true));
    // The key point has no angle of its own. Moving it to (-1,0) writes a start angle of pi into
    // the arc, and after the undo it reads (1,0) again from the restored angle 0.
    QzPoint2d* start = arc->getKeyPoint(QzPoint2d_CurveStart);
    InTransaction("Drag", [&] { EXPECT_TRUE(start->setPosition(P2(-1, 0))); });
    EXPECT_NEAR(arc->getStartAngle(), std::numbers::pi, 1e-12);
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(arc->getStartAngle(), 0.0);
    EXPECT_EQ(start->getPosition(false), P2(1, 0));
}

TEST_F(Geom2dUndoTest, EllipseAxesFollowUndoneAngleAndRadii) {
    QzEllipse2d* ellipse = Add(new QzEllipse2d(P2(), 0.0, 3.0, 1.0));
    // Two transactions, so that each change can be undone alone. The first turns the primary axis
    // to 60 degrees; the second raises the secondary radius from 1 to 4, above the primary 3,
    // which makes the turned axis the minor one.
    InTransaction("Turn", [&] { ellipse->setPrimaryAxisAngle(std::numbers::pi / 3); });
    InTransaction("Swap", [&] { EXPECT_TRUE(ellipse->setSecondaryRadius(4.0)); });
    const V2 turned(std::cos(std::numbers::pi / 3), std::sin(std::numbers::pi / 3));
    EXPECT_TRUE(SameDirection(ellipse->getMinorAxisDir(), turned));

    // Takes back just the radius: the angle stays at 60 degrees, but the turned axis has to become
    // the major one again. Cached directions that were not renewed on undo would still show the
    // swap.
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(ellipse->getSecondaryRadius(), 1.0);
    EXPECT_EQ(ellipse->getMajorRadius(), 3.0);
    EXPECT_TRUE(SameDirection(ellipse->getMajorAxisDir(), turned));
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(ellipse->getPrimiaryAxisAngle(), 0.0);
    EXPECT_TRUE(SameDirection(ellipse->getMajorAxisDir(), V2(1, 0)));
    EXPECT_EQ(ellipse->Evaluate(0), P2(3, 0));

    // Both steps are needed, turn first and then swap, to reach the state before the undos.
    ASSERT_TRUE(part->Redo());
    ASSERT_TRUE(part->Redo());
    EXPECT_EQ(ellipse->getMajorRadius(), 4.0);
    EXPECT_TRUE(SameDirection(ellipse->getMinorAxisDir(), turned));
    const std::unique_ptr<zRcbTrimmedCurve> curve3d(ellipse->Get3DCurve(zRcbPlane()).Release());
    const auto* ellipse3d = dynamic_cast<const zRcbEllipse*>(curve3d->Curve());
    ASSERT_NE(ellipse3d, nullptr);
    // The major axis is now the secondary one, a quarter turn on from the turned direction:
    // (-0.866, 0.5) * 4 = (-3.46, 2). Parameter 0 of the 3D ellipse must lie there.
    EXPECT_LT(ellipse3d->Evaluate(0).DistanceTo(zRPoint3<double>(0, 0, 0) +
                                                zRVector3<double>(-turned.Y(), turned.X(), 0) * 4),
              1e-12);
}

TEST_F(Geom2dUndoTest, SplineCurveFollowsUndonePoints) {
    const std::vector<P2> first{P2(0, 0), P2(1, 1), P2(2, 0), P2(3, 1)};
    const std::vector<P2> second{P2(0, 0), P2(1, -2), P2(2, 3), P2(4, 1), P2(5, 0)};
    // The two lists differ in length, so undo and redo have to change the number of control points
    // as well as their places.
    QzBSpline2d* spline = Add(new QzBSpline2d(first, 3, false, nullptr));
    auto passesThroughAll = [&](const std::vector<P2>& points) {
        for (const P2& p : points) {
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
    // Four control points show that the curve belongs to the four restored points and isn't left
    // over from the five-point list.
    EXPECT_EQ(spline->getBCurve()->ControlPoints().size(), first.size());
    EXPECT_EQ(spline->getFullInterval(), spline->getBCurve()->Interval());
    ASSERT_TRUE(part->Redo());
    EXPECT_EQ(spline->getPoints(), second);
    EXPECT_TRUE(passesThroughAll(second));

    // A dragged defining point and a changed degree come back with their curve.
    QzPoint2d* end = spline->getKeyPoint(QzPoint2d_CurveEnd);
    InTransaction("Drag", [&] { EXPECT_TRUE(end->setPosition(P2(6, 2))); });
    InTransaction("Degree", [&] { spline->setDegree(2); });
    EXPECT_EQ(end->getPosition(false), P2(6, 2));
    // Takes back the degree alone, so the curve is cubic again while the end stays dragged. The
    // next Undo returns the end from (6,2) to (5,0).
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(spline->getBCurve()->Degree(), 3);
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(spline->getPoints(), second);
    EXPECT_TRUE(passesThroughAll(second));
    EXPECT_EQ(end->getPosition(false), P2(5, 0));
}

TEST_F(Geom2dUndoTest, KeyPointsMadeBeforeTheirCurveJoinedAreUndoneWithIt) {
    auto* spline = new QzBSpline2d({P2(0, 0), P2(1, 1), P2(2, 0), P2(3, 1)}, 3, false, nullptr);
    // Asking for the key points creates them while the spline is still in no sketch. They must
    // nevertheless take part in transactions once the spline has joined, or the undo below would
    // leave this one at (1,4).
    QzPoint2d* on = spline->getKeyPoints()[1];
    Add(spline);
    InTransaction("Drag", [&] { EXPECT_TRUE(on->setPosition(P2(1, 4))); });
    EXPECT_EQ(on->getPosition(false), P2(1, 4));
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(on->getPosition(false), P2(1, 1));
    // The same position is held in three ways, by the key point, by the list of defining points
    // and by the curve, and the undo has to bring all three back together.
    EXPECT_EQ(spline->getPoints()[1], P2(1, 1));
    EXPECT_LT(spline->Evaluate(spline->ProjectPoint(P2(1, 1))).DistanceTo(P2(1, 1)), 1e-8);
}

TEST_F(Geom2dUndoTest, RefusedEditsRecordNothing) {
    QzEllipse2d* ellipse = Add(new QzEllipse2d(P2(), 0.0, 3.0, 1.0));
    QzEllipticalArc2d* ellipticalArc = Add(new QzEllipticalArc2d(P2(), 0.0, 3.0, 1.0, 0, 1, true));
    QzBSpline2d* spline =
        Add(new QzBSpline2d({P2(0, 0), P2(1, 1), P2(2, 0), P2(3, 1)}, 3, false, nullptr));
    QzCircle2d* circle = Add(new QzCircle2d(0.0, 0.0, 1.0));
    QzArc2d* arc = Add(new QzArc2d(P2(), 1.0, 0.0, 1.0, true));
    QzLine2d* line = Add(new QzLine2d(P2(0, 0), P2(1, 0)));
    QzPoint2d* control = spline->getKeyPoint(QzPoint2d_CurveFeature);
    ASSERT_NE(control, nullptr);
    // Built by hand on the circle, since the test needs a start point to offer and the circle has
    // to refuse a move of that kind.
    const QzPoint2d circleStart(QzPoint2d_CurveStart, circle);
    const QzPoint2d* arcMiddle = arc->getKeyPoint(QzPoint2d_CurveMid);
    const QzPoint2d* ellipticalArcMiddle = ellipticalArc->getKeyPoint(QzPoint2d_CurveMid);
    const QzPoint2d* lineMiddle = line->getKeyPoint(QzPoint2d_CurveMid);
    QzSketch2d other;
    // Opened by hand and not through InTransaction, so that it is still open when its record is
    // examined further down.
    part->BeginTransaction("Refused");
    // The edits are refused for different reasons: radii of zero or less, a reversed trim on an
    // open spline, a degree above ten, key points of kinds that cannot be moved, and a second
    // sketch for a line that has one. setDegree returns nothing, so its refusal shows only in the
    // unchanged degree.
    EXPECT_DOCUMENT_UNCHANGED(*part, {
        EXPECT_FALSE(ellipse->setPrimaryRadius(0.0));
        EXPECT_FALSE(ellipse->setSecondaryRadius(-1.0));
        EXPECT_FALSE(spline->setInterval(0.8, 0.2));
        spline->setDegree(12);
        EXPECT_FALSE(spline->setPosition(*control));
        EXPECT_FALSE(circle->setPosition(circleStart));
        EXPECT_FALSE(arc->setPosition(*arcMiddle));
        EXPECT_FALSE(ellipticalArc->setPosition(*ellipticalArcMiddle));
        EXPECT_FALSE(line->setPosition(*lineMiddle));
        EXPECT_FALSE(line->setOwningSketch2d(&other));
    });
    ASSERT_NE(part->OpenTransaction(), nullptr);
    // An unchanged document is not enough. An edit that wrote the old value back would look the
    // same but leave an entry in the transaction, and with it an undo step that does nothing.
    EXPECT_TRUE(part->OpenTransaction()->Empty());
    part->EndTransaction();
    EXPECT_EQ(ellipse->getPrimaryRadius(), 3.0);
    EXPECT_EQ(ellipse->getSecondaryRadius(), 1.0);
    EXPECT_EQ(spline->getDegree(), 3);
    EXPECT_EQ(spline->getInterval(), spline->getFullInterval());
    EXPECT_EQ(line->getOwningSketch2d(), sketch);
}

TEST_F(Geom2dUndoTest, GeometryKeepsToOneSketchAndItsKeyPointsFollow) {
    QzLine2d* line = Add(new QzLine2d(P2(0, 0), P2(1, 0)));
    QzSketch2d other;
    // A geometry that has a sketch must be detached with null before it can join another. Setting
    // the sketch it already has is accepted.
    EXPECT_FALSE(line->setOwningSketch2d(&other));
    EXPECT_EQ(line->getOwningSketch2d(), sketch);
    EXPECT_TRUE(line->setOwningSketch2d(sketch));
    QzPoint2d* start = line->getKeyPoint(QzPoint2d_CurveStart);
    EXPECT_EQ(start->getOwningSketch2d(), sketch);

    // The walk of type 25 hands on the sketch's constraints.
    auto* constraint = vt::MakeConstraint2d(sketch, QzConstraint2d_Horizontal, {line});
    ASSERT_TRUE(sketch->addConstraint(constraint, true));
    std::vector<QzEntity*> visited;
    line->EnumerateChildren(
        QzEntityType_Constraint2d, [&](QzEntity* e) { return visited.push_back(e), false; },
        nullptr);
    // Comparing the whole list also shows that the constraint is handed on once and that no key
    // point of the line slips into a walk for constraints.
    EXPECT_EQ(visited, (std::vector<QzEntity*>{constraint}));

    // Detaching the line detaches its key points; a free point keeps its own sketch.
    EXPECT_TRUE(line->setOwningSketch2d(nullptr));
    EXPECT_EQ(start->getOwningSketch2d(), nullptr);
    EXPECT_TRUE(start->setOwningSketch2d(&other));
    // The sketch was set on the key point but arrives at the line, because a key point answers and
    // sets ownership through its curve.
    EXPECT_EQ(line->getOwningSketch2d(), &other);
    QzPoint2d free(1.0, 2.0);
    EXPECT_TRUE(free.setOwningSketch2d(sketch));
    EXPECT_EQ(free.getOwningSketch2d(), sketch);
    EXPECT_FALSE(free.setOwningSketch2d(&other));

    // Drawing adds the automatic constraints: the point far from every key point gets none, the
    // circle's centre snaps to the line's start and the circle gets its Radius.
    free.AutoConstraintOnSketching(1e-4);
    // The one constraint is the horizontal one added above, so the free point at (1,2) has brought
    // none.
    EXPECT_EQ(sketch->getValidConstraints().size(), 1u);
    QzCircle2d* circle = Add(new QzCircle2d(0.0, 0.0, 1.0));
    circle->AutoConstraintOnSketching(1e-4);
    // Two more for the circle, one from snapping its centre and one for its radius: 1 + 2 = 3.
    EXPECT_EQ(sketch->getValidConstraints().size(), 3u);
}

}  // namespace
