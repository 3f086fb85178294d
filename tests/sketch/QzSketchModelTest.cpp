// The sketch model as the documents hold it: curve value rules, profiles inside transactions,
// the system axis lines a new profile gets, and 2D constraints added to a sketch.
#include "SketchPartFixture.h"

#include "document/QzPart.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK_session.h"
#include "support/SketchConstraints.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QzSketchModelTest : public SketchPartTest {};

// Negative radii lose their sign, and so does the sweep of an elliptical arc: -1.25 is read back
// as 1.25. Start and end angles keep theirs, as the arc's -0.5 and the elliptical arc's -0.2 show.
TEST_F(QzSketchModelTest, CurvesKeepAbsoluteRadiiAndArcAnglesAndOtherValuesAsGiven) {
    const zRPoint2<double> centre(1, 2);
    QzCircle2d circle(centre, -2.0);
    QzArc2d arc(centre, -1.5, 0.25, -0.5, false);
    QzEllipse2d ellipse(centre, 0.3, -4.0, -1.0);
    QzEllipticalArc2d ellipticalArc(centre, 0.3, -4.0, -1.0, -0.2, -1.25, true);
    EXPECT_EQ(circle.getRadius(), 2.0);
    EXPECT_EQ(circle.getCenter(), centre);
    EXPECT_EQ(arc.getRadius(), 1.5);
    EXPECT_EQ(arc.getStartAngle(), 0.25);
    EXPECT_EQ(arc.getEndAngle(), -0.5);
    EXPECT_FALSE(arc.isCouterClockwise());
    EXPECT_EQ(ellipse.getPrimaryRadius(), 4.0);
    EXPECT_EQ(ellipse.getSecondaryRadius(), 1.0);
    EXPECT_EQ(ellipticalArc.getPrimaryRadius(), 4.0);
    EXPECT_EQ(ellipticalArc.getSecondaryRadius(), 1.0);
    EXPECT_EQ(ellipticalArc.getStartAngle(), -0.2);
    EXPECT_EQ(ellipticalArc.getAngle(), 1.25);

    const zRcbFrame frame(zRPoint3<double>(0, 0, 3), zRVector3<double>(0, 0, 1), true);
    QzCircle3d circle3d(frame, -3.0);
    QzArc3d arc3d(frame, -1.0, 0.0, 1.0, true);
    QzEllipticalArc3d ellipticalArc3d(frame, 0.0, -2.0, -1.0, 0.5, -0.75, false);
    EXPECT_EQ(circle3d.getRadius(), 3.0);
    EXPECT_EQ(circle3d.getFrame(), frame);
    // An arc measures in its own plane, so its dimension plane is the plane of the frame it was
    // built from.
    EXPECT_EQ(arc3d.getDimPlane(), zRcbPlane(frame));
    EXPECT_EQ(ellipticalArc3d.getAngle(), 0.75);
    EXPECT_EQ(ellipticalArc3d.getPrimaryRadius(), 2.0);

    // Until a plane is set, a line derives one from its own ends: the origin is the midpoint (0.5,
    // 0, 0) and the first direction runs along the line. Once set, the given plane is returned and
    // the derived one no longer matters.
    QzLine3d line(zRPoint3<double>(0, 0, 0), zRPoint3<double>(1, 0, 0));
    EXPECT_FALSE(line.hasSetDimPlane());
    EXPECT_EQ(line.getDimPlane(), zRcbPlane(zRPoint3<double>(0.5, 0, 0), zRVector3<double>(1, 0, 0),
                                            zRVector3<double>(0, 1, 0)));
    const zRcbPlane dimPlane(zRPoint3<double>(0, 0, 1), zRVector3<double>(0, 1, 0));
    EXPECT_TRUE(line.setDimPlane(dimPlane));
    EXPECT_TRUE(line.hasSetDimPlane());
    EXPECT_EQ(line.getDimPlane(), dimPlane);
}

TEST_F(QzSketchModelTest, KindsAndTextsOfPointsAndConstraints) {
    const char* pointKinds[] = {"Simple",   "CurveOn",     "CurveStart",  "CurveMid",
                                "CurveEnd", "CurveCenter", "CurveFeature"};
    // Point kinds start at 0, so the kind is the index itself, unlike the constraint kinds below,
    // which start at 1. An unknown point text falls back to Simple, which is also kind 0, so the
    // caller cannot tell the two cases apart.
    for (int kind = 0; kind < 7; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_STREQ(QzPointKindText(kind), pointKinds[kind]);
        EXPECT_EQ(QzPoint2d::GetRefTypeFromString(pointKinds[kind]), kind);
        EXPECT_EQ(QzPoint3d::GetRefTypeFromString(pointKinds[kind]), kind);
    }
    EXPECT_STREQ(QzPointKindText(7), "");
    EXPECT_EQ(QzPoint2d::GetRefTypeFromString("curveon"), QzPoint2d_Simple);

    const char* constraintKinds[] = {
        "Coincident",      "Concentric",       "Tangent",         "Parallel",   "Perpendicular",
        "Horizontal",      "Vertical",         "Angle",           "Radius",     "Distance",
        "HorizonDistance", "VerticalDistance", "CurveProperties", "GeometrySet"};
    for (int kind = 1; kind <= 14; ++kind) {
        SCOPED_TRACE(kind);
        const auto type = static_cast<QzConstraint2dType_e>(kind);
        EXPECT_STREQ(QzConstraint2d::GetTypeString(type), constraintKinds[kind - 1]);
        EXPECT_EQ(QzConstraint2d::GetTypeFromString(constraintKinds[kind - 1]), type);
    }
    EXPECT_STREQ(QzConstraint2d::GetTypeString(QzConstraint2d_None), "");
    // "Symmetric" is a kind of the 3D constraints only, so the 2D lookup does not know it.
    EXPECT_EQ(QzConstraint2d::GetTypeFromString("Symmetric"), QzConstraint2d_None);

    QzPoint2d point(zRPoint2<double>(1, 1));
    EXPECT_EQ(point.Kind(), QzPoint2d_Simple);
    // A point that stands alone belongs to no curve, which shows as index -1 together with a null
    // curve.
    EXPECT_EQ(point.Index(), -1);
    EXPECT_EQ(point.RefCurve(), nullptr);
    EXPECT_STREQ(point.GetRefTypeString(), "Simple");
    EXPECT_TRUE(point.IsKindOf(QzEntityType_Geom2d));
    EXPECT_FALSE(QzArc2d(point.getPosition(true), 1, 0, 1, true).IsKindOf(QzEntityType_Circle2d));
}

TEST_F(QzSketchModelTest, NewProfilesGetSystemAxisLinesScaledToTheDocumentUnit) {
    struct Case {
        const char* unit;
        double halfLength;
    };
    // Both rows come to 50 document units: 50 times 0.001 is 0.05 for millimetres, and 50 times 1
    // is 50 for metres.
    const Case cases[] = {{"mm", 0.05}, {"m", 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        QzUnit unit;
        ASSERT_TRUE(QzUnit::GetPredefinedUnit(c.unit, unit));
        // The unit has to be set before the profile is added, because the axis lines are created
        // and sized in that call. The second round uses the same part with another unit and a
        // sketch of its own.
        part->SetLengthUnit(unit);
        QzSketch2d* sketch = NewSketch();
        auto* profile = new QzProfile2d();
        ASSERT_TRUE(sketch->addProfile(profile));
        // Adding the same profile twice is refused, and the two elements counted next show that
        // the refusal added no second pair of axes.
        EXPECT_FALSE(sketch->addProfile(profile));
        const auto axes = profile->getValidElements();
        ASSERT_EQ(axes.size(), 2u);
        const auto* x = dynamic_cast<const QzLine2d*>(axes[0]);
        const auto* y = dynamic_cast<const QzLine2d*>(axes[1]);
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(x->getStartPoint(), zRPoint2<double>(-c.halfLength, 0));
        EXPECT_EQ(x->getEndPoint(), zRPoint2<double>(c.halfLength, 0));
        EXPECT_EQ(y->getStartPoint(), zRPoint2<double>(0, -c.halfLength));
        EXPECT_EQ(y->getEndPoint(), zRPoint2<double>(0, c.halfLength));
        for (const QzGeom2d* axis : axes) {
            EXPECT_TRUE(axis->getIsSysDefined());
            EXPECT_TRUE(axis->getIsConstruction());
            EXPECT_TRUE(axis->getIsFixed());
            EXPECT_EQ(axis->getOwningSketch2d(), sketch);
            EXPECT_EQ(axis->OwnerDoc(), part.get());
        }
        EXPECT_EQ(profile->OwnerDoc(), part.get());

        // A profile that already holds a system-defined element gets no further axes.
        auto* second = new QzProfile2d();
        auto* line = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 1));
        // The flag has to be set before the profile goes into the sketch, since addProfile decides
        // at that moment whether axes are needed. The profile then holds just this one line.
        line->setIsSysDefined(true);
        ASSERT_TRUE(second->addElement(line));
        ASSERT_TRUE(sketch->addProfile(second));
        EXPECT_EQ(second->getValidElements().size(), 1u);
        EXPECT_EQ(sketch->getValidProfiles().size(), 2u);
    }

    // Without a document the half length is 0.05; a 3D profile gets X, Y and Z.
    QzSketch3d loose;
    auto* profile3d = new QzProfile3d();
    ASSERT_TRUE(loose.addProfile(profile3d));
    const auto axes3d = profile3d->getValidElements();
    ASSERT_EQ(axes3d.size(), 3u);
    // The axes are created in the order X, Y, Z, so index 2 is the Z line.
    const auto* z = dynamic_cast<const QzLine3d*>(axes3d[2]);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getEndPoint(), zRPoint3<double>(0, 0, 0.05));
    EXPECT_EQ(z->getOwner(), &loose);
    EXPECT_TRUE(z->getIsSysDefined());
}

TEST_F(QzSketchModelTest, ProfileElementsRemovedInsideATransactionStayListedUntilUndone) {
    QzSketch2d* sketch = NewSketch();
    auto* profile = new QzProfile2d();
    ASSERT_TRUE(sketch->addProfile(profile));
    auto* line = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
    auto* circle = new QzCircle2d(zRPoint2<double>(0, 0), 1);
    // Drawing and deleting are put in separate transactions, so that the single Undo further down
    // takes back the deletion and leaves the curves in place.
    part->BeginTransaction("Curves");
    ASSERT_TRUE(profile->addElement(line));
    EXPECT_FALSE(profile->addElement(line));
    ASSERT_TRUE(profile->addElement(circle));
    part->EndTransaction();

    part->BeginTransaction("Delete line");
    EXPECT_TRUE(profile->removeElement(line, true));
    // The element stays in the list so that Undo can bring it back. It is only marked, which is
    // why hasElement still finds it while the valid elements no longer include it.
    EXPECT_TRUE(profile->hasElement(line));
    EXPECT_EQ(profile->getValidElements().size(), 3u);  // two axes and the circle
    part->EndTransaction();
    ASSERT_TRUE(part->Undo());
    // Two axes, the line and the circle are valid again.
    EXPECT_EQ(profile->getValidElements().size(), 4u);

    int visited = 0;
    profile->EnumerateChildren(
        QzEntityType_Line2d, [&](QzEntity*) { return ++visited, false; }, nullptr);
    EXPECT_EQ(visited, 4);  // no filtering by kind

    // Outside a transaction the element is only taken out.
    EXPECT_TRUE(profile->removeElement(circle, false));
    EXPECT_FALSE(profile->hasElement(circle));
    // Taking an element out does not destroy it. Nothing else holds the circle from here on, so
    // the test has to delete it.
    EXPECT_TRUE(QzModeler::IsLiveEntity(circle, circle->UUID()));
    delete circle;

    // An element destroyed elsewhere is dropped by the walk.
    const std::int64_t lineId = line->UUID();
    delete line;
    // The deleted line is already skipped before the walk has run, so only the two axes are valid
    // both times.
    EXPECT_EQ(profile->getValidElements().size(), 2u);
    EXPECT_TRUE(profile->WalkthroughUpdateSubs());
    EXPECT_FALSE(QzModeler::IsLiveEntity(line, lineId));
    EXPECT_EQ(profile->getValidElements().size(), 2u);
}

TEST_F(QzSketchModelTest, SketchRefusesForeignAndDuplicateConstraints) {
    QzSketch2d* sketch = NewSketch();
    auto* profile = new QzProfile2d();
    ASSERT_TRUE(sketch->addProfile(profile));
    auto* p = new QzPoint2d(zRPoint2<double>(0, 0));
    auto* q = new QzPoint2d(zRPoint2<double>(1, 0));
    auto* line = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 1));
    // The owning sketch is assigned here after adding, and the constraints made below are built on
    // geometries that carry it.
    for (QzGeom2d* geometry : std::vector<QzGeom2d*>{p, q, line}) {
        ASSERT_TRUE(profile->addElement(geometry));
        geometry->setOwningSketch2d(sketch);
    }

    auto* coincident = vt::MakeConstraint2d(sketch, QzConstraint2d_Coincident, {p, q});
    ASSERT_TRUE(sketch->addConstraint(coincident, true));
    EXPECT_EQ(coincident->getOwningSketch2d(), sketch);
    EXPECT_EQ(coincident->OwnerDoc(), part.get());
    EXPECT_EQ(coincident->getAngleSector(), 1);

    struct Case {
        QzConstraint2dType_e kind;
        std::vector<QzGeom2d*> geometries;
        bool added;
    };
    // The rows depend on their order: an accepted constraint stays in the sketch and is what the
    // next row duplicates. The first Distance, for example, makes the one with q and p swapped a
    // duplicate.
    const Case cases[] = {
        {QzConstraint2d_Coincident, {q, p}, false},  // the same two points in the other order
        {QzConstraint2d_Distance, {p, q}, true},
        {QzConstraint2d_Distance, {q, p}, false},  // another value between them is still the same
        {QzConstraint2d_Horizontal, {line}, true},
        {QzConstraint2d_Horizontal, {line}, false},
        {QzConstraint2d_Coincident, {line, p}, true},   // stored as (point, line)
        {QzConstraint2d_Coincident, {p, line}, false},  // ordered by type: point before line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QzConstraint2d::GetTypeString(c.kind));
        auto* constraint =
            vt::MakeConstraint2d(sketch, c.kind, c.geometries, QzConstraint2dParam(2.0));
        if (c.added) {
            EXPECT_TRUE(sketch->addConstraint(constraint, true));
        } else {
            // The pointer is passed by reference. With true as the second argument a refused
            // constraint is deleted and the pointer set to null, which the check after the
            // branches relies on.
            EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->addConstraint(constraint, true)));
        }
        EXPECT_EQ(constraint != nullptr, c.added);
    }
    // The first Coincident and the three accepted rows.
    EXPECT_EQ(sketch->getValidConstraints().size(), 4u);

    // A constraint of another sketch is refused and, when asked, deleted.
    QzSketch2d* other = NewSketch();
    auto* otherProfile = new QzProfile2d();
    ASSERT_TRUE(other->addProfile(otherProfile));
    auto* otherLine = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(0, 1));
    ASSERT_TRUE(otherProfile->addElement(otherLine));
    otherLine->setOwningSketch2d(other);
    auto* foreign = vt::MakeConstraint2d(other, QzConstraint2d_Vertical, {otherLine});
    ASSERT_TRUE(other->addConstraint(foreign, true));
    // A second pointer is passed so that a change made to it by the call can be seen against
    // foreign. With false the refused constraint stays alive and still belongs to the other
    // sketch, from which it is then removed.
    QzConstraint2d* kept = foreign;
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->addConstraint(kept, false)));
    EXPECT_EQ(kept, foreign);
    EXPECT_TRUE(other->removeConstraint(foreign, true));

    // A geometry walks to its sketch's constraints.
    std::vector<QzEntity*> constraints;
    // Four are found although p takes no part in the Horizontal of the line: the walk gives what
    // the sketch holds, not only the constraints on this point. They come in the order in which
    // they were added.
    p->EnumerateChildren(
        QzEntityType_Constraint2d,
        [&](QzEntity* child) {
            constraints.push_back(child);
            return false;
        },
        nullptr);
    EXPECT_EQ(constraints.size(), 4u);
    EXPECT_EQ(constraints.front(), coincident);

    // Removing inside a transaction keeps the constraint listed but not valid.
    part->BeginTransaction("Delete constraint");
    EXPECT_TRUE(sketch->removeConstraint(coincident, true));
    EXPECT_EQ(sketch->getValidConstraints().size(), 3u);
    // Only the constraint was removed. Its two points are untouched and still count as valid.
    EXPECT_EQ(coincident->ValidGeometries().size(), 2u);
    part->EndTransaction();
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(sketch->getValidConstraints().size(), 4u);

    // Undone geometries drop out of a constraint's valid geometries.
    q->SetUndone(true);
    EXPECT_EQ(coincident->ValidGeometries(), (std::vector<QzGeom2d*>{p}));
    q->SetUndone(false);
}

}  // namespace
