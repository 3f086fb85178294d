// Elliptical arcs in a solved 2D sketch: constraints on their start, end and middle points and on
// the arc itself are satisfied by the arc as written back, in either sense; a conflict fails,
// writes nothing and names its constraints; a solve undoes and redoes whole.
#include "document/QzPart.h"
#include "entity/QzTransaction.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/Sketch2DSolver.h"

#include "SketchConflicts.h"
#include "SketchPartFixture.h"
#include "support/DocumentImage.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"
#include "support/SketchConstraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using V2 = zRVector2<double>;

double Distance(const P2& a, const P2& b) {
    return std::hypot(b.X() - a.X(), b.Y() - a.Y());
}

double Length(const V2& v) {
    return std::hypot(v.X(), v.Y());
}

// The ellipse parameter where an elliptical arc ends, in the arc's own sense.
double EndParameter(const QzEllipticalArc2d* arc) {
    return arc->getStartAngle() + (arc->isCouterClockwise() ? arc->getAngle() : -arc->getAngle());
}

class EllipticalArcSolveTest : public SketchPartTest {
protected:
    void SetUp() override {
        SketchPartTest::SetUp();
        FreshSketch();
    }

    // A new sketch of the part, with a profile, that Draw draws into.
    void FreshSketch() {
        sketch = NewSketch();
        profile = new QzProfile2d();
        EXPECT_TRUE(sketch->addProfile(profile));
    }

    template <class G>
    G* Draw(G* geometry) {
        EXPECT_TRUE(profile->addElement(geometry));
        geometry->setOwningSketch2d(sketch);
        return geometry;
    }
    QzPoint2d* FixedPoint(const P2& at) {
        QzPoint2d* point = Draw(new QzPoint2d(at.X(), at.Y()));
        point->setIsFixed(true);
        return point;
    }
    QzConstraint2d* Add(QzConstraint2dType_e type, const std::vector<QzGeom2d*>& geometries,
                        std::optional<QzConstraint2dParam> param = std::nullopt) {
        return vt::ExpectAddConstraint2d(sketch, type, geometries, param);
    }
    static QzPoint2d* Key(QzGeom2d* g, QzPoint2dType_e kind) { return g->getKeyPoint(kind); }
    static P2 At(const QzGeom2d* g, QzPoint2dType_e kind) { return g->getPosition(kind); }
    // A point held fixed where the arc's key point is drawn and joined to it.
    void HoldKeyPoint(QzEllipticalArc2d* arc, QzPoint2dType_e kind) {
        Add(QzConstraint2d_Coincident, {FixedPoint(At(arc, kind)), Key(arc, kind)});
    }

    vt::EngineHome home;  // holds the process log a failing solve writes to
    QzSketch2d* sketch = nullptr;
    QzProfile2d* profile = nullptr;
};

// An arc of the ellipse about (0.5, -0.2) with primary radius 3 at 0.2 rad and secondary 1.5,
// from parameter 0.3 over 2.0 rad.
QzEllipticalArc2d* DrawnArc(bool counterClockwise = true, bool primaryMajor = true) {
    return new QzEllipticalArc2d(P2(0.5, -0.2), 0.2, primaryMajor ? 3.0 : 1.5,
                                 primaryMajor ? 1.5 : 3.0, 0.3, 2.0, counterClockwise);
}

// Each row draws a small sketch around an elliptical arc, constrains it and answers the
// residuals of what the constraints ask, read from the geometry as written back. None holds
// before the solve; every one holds within 1e-9 after it.
TEST_F(EllipticalArcSolveTest, ConstraintsOnTheArcAndItsKeyPointsHoldOnTheWrittenArc) {
    using Residuals = std::function<std::vector<double>()>;
    struct Case {
        const char* name;
        std::function<Residuals()> build;
    };
    const Case cases[] = {
        {"a level line joined to the arc's start and end",
         [&] {
             auto* arc = Draw(DrawnArc());
             const P2 s = At(arc, QzPoint2d_CurveStart), e = At(arc, QzPoint2d_CurveEnd);
             auto* line = Draw(new QzLine2d(P2(e.X() + 0.1, e.Y()), P2(s.X(), s.Y() - 0.2)));
             Add(QzConstraint2d_Coincident,
                 {Key(line, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)});
             Add(QzConstraint2d_Coincident,
                 {Key(line, QzPoint2d_CurveEnd), Key(arc, QzPoint2d_CurveStart)});
             Add(QzConstraint2d_Horizontal, {line});
             return [=] {
                 return std::vector<double>{
                     Distance(line->getStartPoint(), At(arc, QzPoint2d_CurveEnd)),
                     Distance(line->getEndPoint(), At(arc, QzPoint2d_CurveStart)),
                     line->getEndPoint().Y() - line->getStartPoint().Y()};
             };
         }},
        {"a clockwise arc closed by a line of length 2.5",
         [&] {
             auto* arc = Draw(DrawnArc(false));
             const P2 s = At(arc, QzPoint2d_CurveStart), e = At(arc, QzPoint2d_CurveEnd);
             auto* line = Draw(new QzLine2d(e, s));
             Add(QzConstraint2d_Coincident,
                 {Key(line, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)});
             Add(QzConstraint2d_Coincident,
                 {Key(line, QzPoint2d_CurveEnd), Key(arc, QzPoint2d_CurveStart)});
             Add(QzConstraint2d_Distance,
                 {Key(line, QzPoint2d_CurveStart), Key(line, QzPoint2d_CurveEnd)},
                 QzConstraint2dParam(2.5));
             return [=] {
                 return std::vector<double>{
                     Distance(line->getStartPoint(), At(arc, QzPoint2d_CurveEnd)),
                     Distance(line->getEndPoint(), At(arc, QzPoint2d_CurveStart)),
                     Distance(line->getStartPoint(), line->getEndPoint()) - 2.5};
             };
         }},
        {"a distance of 1.7 between the arc's ends",
         [&] {
             auto* arc = Draw(DrawnArc());
             Add(QzConstraint2d_Distance,
                 {Key(arc, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)},
                 QzConstraint2dParam(1.7));
             return [=] {
                 return std::vector<double>{
                     Distance(At(arc, QzPoint2d_CurveStart), At(arc, QzPoint2d_CurveEnd)) - 1.7};
             };
         }},
        {"the end dragged to a fixed point, the ellipse free",
         [&] {
             auto* arc = Draw(DrawnArc());
             HoldKeyPoint(arc, QzPoint2d_CurveStart);
             const P2 start = At(arc, QzPoint2d_CurveStart);
             const P2 target(-2.6, 1.9);
             Add(QzConstraint2d_Coincident, {FixedPoint(target), Key(arc, QzPoint2d_CurveEnd)});
             return [=] {
                 return std::vector<double>{Distance(At(arc, QzPoint2d_CurveEnd), target),
                                            Distance(At(arc, QzPoint2d_CurveStart), start)};
             };
         }},
        {"a line's start brought to the end of a fixed arc",
         [&] {
             auto* arc = Draw(DrawnArc(false));
             arc->setIsFixed(true);
             const P2 e = At(arc, QzPoint2d_CurveEnd), s = At(arc, QzPoint2d_CurveStart);
             auto* line = Draw(new QzLine2d(P2(e.X() + 0.4, e.Y() - 0.3), P2(4.0, 3.0)));
             Add(QzConstraint2d_Coincident,
                 {Key(line, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)});
             return [=] {
                 return std::vector<double>{Distance(line->getStartPoint(), e),
                                            Distance(At(arc, QzPoint2d_CurveEnd), e),
                                            Distance(At(arc, QzPoint2d_CurveStart), s)};
             };
         }},
        {"the end dragged along the ellipse the constraints hold",
         [&] {
             auto* arc = Draw(DrawnArc());
             // Centre, major radius and start leave the ellipse no freedom.
             HoldKeyPoint(arc, QzPoint2d_CurveCenter);
             HoldKeyPoint(arc, QzPoint2d_CurveStart);
             Add(QzConstraint2d_Radius, {arc}, QzConstraint2dParam(3.0));
             const P2 target = arc->Evaluate(2.9);
             Add(QzConstraint2d_Coincident, {FixedPoint(target), Key(arc, QzPoint2d_CurveEnd)});
             return [=] {
                 return std::vector<double>{Distance(At(arc, QzPoint2d_CurveEnd), target),
                                            arc->getPrimaryRadius() - 3.0,
                                            arc->getSecondaryRadius() - 1.5,
                                            arc->getPrimiaryAxisAngle() - 0.2,
                                            Distance(arc->getCenter(), P2(0.5, -0.2)),
                                            EndParameter(arc) - 2.9};
             };
         }},
        {"the middle held at a fixed point",
         [&] {
             auto* arc = Draw(DrawnArc());
             HoldKeyPoint(arc, QzPoint2d_CurveStart);
             HoldKeyPoint(arc, QzPoint2d_CurveEnd);
             const P2 target(0.2, 1.9);
             Add(QzConstraint2d_Coincident, {FixedPoint(target), Key(arc, QzPoint2d_CurveMid)});
             return [=] {
                 return std::vector<double>{Distance(At(arc, QzPoint2d_CurveMid), target)};
             };
         }},
        {"a clockwise arc whose primary radius is the minor one, its middle held",
         [&] {
             auto* arc = Draw(DrawnArc(false, false));
             HoldKeyPoint(arc, QzPoint2d_CurveCenter);
             const P2 target = At(arc, QzPoint2d_CurveMid) + V2(0.3, 0.4);
             Add(QzConstraint2d_Coincident, {FixedPoint(target), Key(arc, QzPoint2d_CurveMid)});
             return [=] {
                 return std::vector<double>{Distance(At(arc, QzPoint2d_CurveMid), target)};
             };
         }},
        {"the middle pulled out until the secondary radius is the major one",
         [&] {
             auto* arc = Draw(new QzEllipticalArc2d(P2(0.5, -0.2), 0.2, 3.0, 1.5, 0.0, 2.0, true));
             HoldKeyPoint(arc, QzPoint2d_CurveCenter);
             HoldKeyPoint(arc, QzPoint2d_CurveStart);
             const P2 target =
                 arc->getCenter() + arc->getMajorAxisDir() * 0.8 + arc->getMinorAxisDir() * 4.0;
             Add(QzConstraint2d_Coincident, {FixedPoint(target), Key(arc, QzPoint2d_CurveMid)});
             return [=] {
                 // The radii crossed: the arc's own parameter now turns the other way.
                 return std::vector<double>{Distance(At(arc, QzPoint2d_CurveMid), target),
                                            arc->getMajorRadius() - arc->getSecondaryRadius()};
             };
         }},
        {"a line tangent at the arc's end",
         [&] {
             auto* arc = Draw(DrawnArc());
             HoldKeyPoint(arc, QzPoint2d_CurveCenter);
             const P2 e = At(arc, QzPoint2d_CurveEnd);
             auto* line = Draw(new QzLine2d(P2(e.X() + 0.05, e.Y()), P2(e.X() - 1.0, e.Y() - 2.0)));
             Add(QzConstraint2d_Coincident,
                 {Key(line, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)});
             Add(QzConstraint2d_Tangent, {line, arc});
             return [=] {
                 // Tangent where the distance from the centre to the line is the ellipse's reach
                 // across it; through the arc's end, the line touches the ellipse there.
                 const V2 along = line->getEndPoint() - line->getStartPoint();
                 const V2 across(-along.Y() / Length(along), along.X() / Length(along));
                 const V2 u = arc->getMajorAxisDir(), v = arc->getMinorAxisDir();
                 const double reach = std::hypot(arc->getMajorRadius() * across.Dot(u),
                                                 arc->getMinorRadius() * across.Dot(v));
                 return std::vector<double>{
                     Distance(line->getStartPoint(), At(arc, QzPoint2d_CurveEnd)),
                     std::abs((arc->getCenter() - line->getStartPoint()).Dot(across)) - reach};
             };
         }},
        {"the ends level, the start fixed",
         [&] {
             auto* arc = Draw(DrawnArc());
             HoldKeyPoint(arc, QzPoint2d_CurveStart);
             const P2 start = At(arc, QzPoint2d_CurveStart);
             Add(QzConstraint2d_VerticalDistance,
                 {Key(arc, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)},
                 QzConstraint2dParam(0.0));
             return [=] {
                 return std::vector<double>{
                     At(arc, QzPoint2d_CurveEnd).Y() - At(arc, QzPoint2d_CurveStart).Y(),
                     Distance(At(arc, QzPoint2d_CurveStart), start)};
             };
         }},
        {"a major radius of 4 with both ends held",
         [&] {
             auto* arc = Draw(DrawnArc(false));
             HoldKeyPoint(arc, QzPoint2d_CurveStart);
             HoldKeyPoint(arc, QzPoint2d_CurveEnd);
             const P2 s = At(arc, QzPoint2d_CurveStart), e = At(arc, QzPoint2d_CurveEnd);
             Add(QzConstraint2d_Radius, {arc}, QzConstraint2dParam(4.0));
             return [=] {
                 return std::vector<double>{arc->getMajorRadius() - 4.0,
                                            Distance(At(arc, QzPoint2d_CurveStart), s),
                                            Distance(At(arc, QzPoint2d_CurveEnd), e)};
             };
         }},
        {"a point on the arc's ellipse and the arc's end on a circle",
         [&] {
             auto* arc = Draw(DrawnArc());
             auto* point = FixedPoint(P2(3.9, 1.4));
             auto* circle = Draw(new QzCircle2d(-3.0, 2.0, 1.0));
             circle->setIsFixed(true);
             Add(QzConstraint2d_Coincident, {point, arc});
             Add(QzConstraint2d_Coincident, {Key(arc, QzPoint2d_CurveEnd), circle});
             return [=] {
                 const P2 p = point->getPosition(false);
                 return std::vector<double>{
                     Distance(arc->Evaluate(arc->ProjectPoint(p)), p),
                     Distance(At(arc, QzPoint2d_CurveEnd), circle->getCenter()) - 1.0};
             };
         }},
    };
    auto largest = [](const std::vector<double>& values) {
        double most = 0.0;
        for (double v : values) {
            most = std::max(most, std::abs(v));
        }
        return most;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSketch();
        const Residuals residuals = c.build();
        EXPECT_GT(largest(residuals()), 1e-3) << "already satisfied as drawn";
        ASSERT_TRUE(sketch->SolveSketch());
        const std::vector<double> after = residuals();
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i], 0.0, 1e-9) << "residual " << i;
        }
    }
}

// Turned round between two solves (its start where its end was, clockwise), an arc keeps its
// new sense, and the middle the constraint holds is the middle of the arc as it now runs.
TEST_F(EllipticalArcSolveTest, AnArcTurnedRoundIsSolvedInItsNewSense) {
    QzEllipticalArc2d* arc = Draw(DrawnArc());
    HoldKeyPoint(arc, QzPoint2d_CurveCenter);
    QzPoint2d* target = FixedPoint(At(arc, QzPoint2d_CurveMid) + V2(-0.2, 0.3));
    Add(QzConstraint2d_Coincident, {target, Key(arc, QzPoint2d_CurveMid)});
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Distance(At(arc, QzPoint2d_CurveMid), target->getPosition(false)), 0.0, 1e-9);

    const P2 middle = At(arc, QzPoint2d_CurveMid);
    arc->setStartAngle(EndParameter(arc));
    arc->setCounterClockwise(false);
    ASSERT_NEAR(Distance(At(arc, QzPoint2d_CurveMid), middle), 0.0, 1e-12);
    target->setPosition(middle + V2(0.25, 0.1));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_FALSE(arc->isCouterClockwise());
    EXPECT_NEAR(Distance(At(arc, QzPoint2d_CurveMid), target->getPosition(false)), 0.0, 1e-9);
}

// Of a full ellipse the primary axis keeps its role through a solve: an ellipse whose primary
// radius is the minor one keeps its radii and axis angle when only its centre moves.
TEST_F(EllipticalArcSolveTest, ASolvedEllipseKeepsItsPrimaryAxis) {
    QzEllipse2d* ellipse = Draw(new QzEllipse2d(P2(0, 0), 0.2, 1.5, 3.0));
    Add(QzConstraint2d_Concentric, {FixedPoint(P2(1.0, 2.0)), ellipse});
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Distance(ellipse->getCenter(), P2(1.0, 2.0)), 0.0, 1e-12);
    EXPECT_NEAR(ellipse->getPrimaryRadius(), 1.5, 1e-12);
    EXPECT_NEAR(ellipse->getSecondaryRadius(), 3.0, 1e-12);
    EXPECT_NEAR(ellipse->getPrimiaryAxisAngle(), 0.2, 1e-12);
}

// The arc's ends held within 1 of its centre lie within 2 of each other (its Radius sets only
// the primary radius, so the free secondary one would let any chord through): a distance of 5
// between them fails, changes nothing and is named with the two distances to the centre.
TEST_F(EllipticalArcSolveTest, AnImpossibleChordFailsChangesNothingAndIsNamed) {
    QzEllipticalArc2d* arc = Draw(DrawnArc());
    HoldKeyPoint(arc, QzPoint2d_CurveCenter);
    QzConstraint2d* toStart = Add(QzConstraint2d_Distance,
                                  {Key(arc, QzPoint2d_CurveCenter), Key(arc, QzPoint2d_CurveStart)},
                                  QzConstraint2dParam(1.0));
    QzConstraint2d* toEnd = Add(QzConstraint2d_Distance,
                                {Key(arc, QzPoint2d_CurveCenter), Key(arc, QzPoint2d_CurveEnd)},
                                QzConstraint2dParam(1.0));
    QzConstraint2d* chord =
        Add(QzConstraint2d_Distance, {Key(arc, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)},
            QzConstraint2dParam(5.0));
    part->BeginTransaction("solve");
    vt::LogCursor log;
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->SolveSketch()));
    part->EndTransaction();
    const std::string line = vt::ExpectConflictsNamed(*sketch, {toStart, toEnd, chord});
    EXPECT_TRUE(log.Saw(line)) << line;
}

// The geometry of the document's image: every entity but the constraints (whose solver ids stay
// once given), without the undo lists.
vt::Image GeometryOf(const QzPart& part) {
    const std::string constraint = "type " + std::to_string(QzEntityType_Constraint2d) + ",";
    const vt::DocumentImage image = vt::TakeDocumentImage(part);
    vt::Image geometry;
    std::copy_if(image.entries.begin(), image.entries.end(), std::back_inserter(geometry.entries),
                 [&](const vt::ImageEntry& entry) {
                     return entry.name.starts_with("entity ") &&
                            !entry.text.starts_with(constraint);
                 });
    return geometry;
}

// A solve is one undoable step: undone, every entity is as drawn; redone, as solved; solved
// again unchanged, it iterates and writes nothing.
TEST_F(EllipticalArcSolveTest, ASolveUndoesAndRedoesWholeAndASecondOneWritesNothing) {
    QzEllipticalArc2d* arc = Draw(DrawnArc(false));
    const P2 s = At(arc, QzPoint2d_CurveStart), e = At(arc, QzPoint2d_CurveEnd);
    QzLine2d* line = Draw(new QzLine2d(P2(e.X(), e.Y() + 0.3), s));
    Add(QzConstraint2d_Coincident, {Key(line, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)});
    Add(QzConstraint2d_Coincident, {Key(line, QzPoint2d_CurveEnd), Key(arc, QzPoint2d_CurveStart)});
    Add(QzConstraint2d_Distance, {Key(arc, QzPoint2d_CurveStart), Key(arc, QzPoint2d_CurveEnd)},
        QzConstraint2dParam(2.0));
    const auto drawn = GeometryOf(*part);
    part->BeginTransaction("solve");
    ASSERT_TRUE(sketch->SolveSketch());
    part->EndTransaction();
    const auto solved = GeometryOf(*part);
    ASSERT_FALSE(solved == drawn);
    EXPECT_NEAR(Distance(line->getStartPoint(), At(arc, QzPoint2d_CurveEnd)), 0.0, 1e-9);

    ASSERT_TRUE(part->Undo());
    EXPECT_TRUE(vt::SameImage(drawn, GeometryOf(*part), "the undone solve"));
    ASSERT_TRUE(part->Redo());
    EXPECT_TRUE(vt::SameImage(solved, GeometryOf(*part), "the redone solve"));

    part->BeginTransaction("again");
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_TRUE(sketch->SolveSketch()));
    part->EndTransaction();
    // The arc read back is the arc it wrote: nothing is iterated.
    EXPECT_EQ(sketch->Solver()->LastReport().componentsIterated, 0);

    // The kept solver follows an undo: solved from the drawn values, the arc is solved again.
    ASSERT_TRUE(part->Undo());
    ASSERT_TRUE(part->Undo());
    EXPECT_TRUE(vt::SameImage(drawn, GeometryOf(*part), "the undone solve"));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Distance(line->getStartPoint(), At(arc, QzPoint2d_CurveEnd)), 0.0, 1e-9);
    EXPECT_NEAR(Distance(At(arc, QzPoint2d_CurveStart), At(arc, QzPoint2d_CurveEnd)), 2.0, 1e-9);
}

}  // namespace
