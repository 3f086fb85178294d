// The 3D sketch and its constraints: profiles with their axis lines, snapping, child indices,
// the constraint factory's sketch and part/assembly paths, the automatic constraints of each
// curve kind, and solving through the 3D solver (a table of small sketches, the flat rectangle
// with its hidden normal line, a conflicting set that changes nothing, a drag that re-solves one
// component; splines, arc middles and elliptical arc ends, SetD and mirrored conics, each solved
// and failing).
#include "assembly/QzAssembly.h"
#include "assembly/QzMateEntity.h"
#include "document/QzPart.h"
#include "entity/QzEntityLinks.h"
#include "entity/QzTransaction.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/Sketch3DSolver.h"

#include "support/DocumentImage.h"
#include "support/EngineHome.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeFactory.h"
#include "support/SketchConstraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <tuple>
#include <type_traits>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// The length comes from the two end points as they stand now, so it can be compared before and
// after a solve.
double Length(const QzLine3d* line) {
    return line->getStartPoint().DistanceTo(line->getEndPoint());
}

V3 Direction(const QzLine3d* line) {
    return line->getEndPoint() - line->getStartPoint();
}

// The vector must not have zero length, as the division would give values that are not numbers.
V3 Unit(const V3& v) {
    return v / v.Length();
}

// The half-turn about the z axis, the mirror of the symmetry tests.
P3 HalfTurn(const P3& p) {
    // For example (2, 1, 0) goes to (-2, -1, 0), and a point on the z axis stays where it is.
    return P3(-p.X(), -p.Y(), p.Z());
}

// The axis passes through the origin, so the turn has no shift in it and directions change by the
// same signs as points.
V3 HalfTurn(const V3& v) {
    return V3(-v.X(), -v.Y(), v.Z());
}

// The index chooses among key points of one kind: CurveOn counts the points the spline was drawn
// through, CurveFeature counts its control points.
QzPoint3d* SplineKey(QzBSpline3d* spline, QzPoint3dType_e kind, int index) {
    return spline->getKeyPoint(kind, index);
}

// The integer is the order of the derivative, and the doubles are the parameter, the length and
// the angle in degrees, in that order. SetD(1, 0.5, 2.0, 30.0) asks for a first derivative of
// length 2 at parameter 0.5, turned 30 degrees in the curve's dimension plane.
QzConstraint3dParam SetD(int order, double t, double length, double degrees) {
    QzConstraint3dParam param(QzConstraint3dParam::SetD);
    param.SetIValue(order, 0);
    param.SetDValue(t, 0);
    param.SetDValue(length, 1);
    param.SetDValue(degrees, 2);
    return param;
}

// Unit vectors along one line, either way.
void ExpectAlong(const V3& a, const V3& b) {
    // The cross product of two unit vectors has the sine of their angle as its length. It is zero
    // for the same and for the opposite direction, so a flipped axis passes.
    EXPECT_NEAR(Unit(a).Cross(Unit(b)).Length(), 0.0, 1e-8);
}

// The tests draw through these helpers into the current sketch and profile. Both are plain
// pointers into the tree that the part owns, so they are valid only as long as the part is.
class Sketch3dSolveTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
        sketch = new QzSketch3d();
        ASSERT_TRUE(part->addSketch(sketch));
        // The document has to be known before the profile is added, because the axis lines created
        // in that call take their length from the document's unit.
        sketch->SetOwnerDoc(part.get());
        profile = new QzProfile3d();
        ASSERT_TRUE(sketch->addProfile(profile));
    }
    void TearDown() override {
        // The part goes first, while the session is still running, since the entities in it may
        // hold on to things of the kernel.
        part.reset();
        EngineSessionTest::TearDown();
    }

    template <class G>
    G* Draw(G* geometry) {
        // A drawn geometry needs both steps: the profile lists it, and the sketch becomes its
        // owner, which the constraint factory checks. EXPECT is used because ASSERT returns from
        // the function and so works only in one without a result.
        EXPECT_TRUE(profile->addElement(geometry));
        EXPECT_TRUE(geometry->setOwner(sketch));
        return geometry;
    }
    QzLine3d* Line(const P3& s, const P3& e) { return Draw(new QzLine3d(s, e)); }
    // The result is the curve's own key point and not a copy, so a constraint on it binds the
    // curve. The same holds for the end and the centre.
    QzPoint3d* Start(QzCurve3d* c) { return c->getKeyPoint(QzPoint2d_CurveStart); }
    QzPoint3d* End(QzCurve3d* c) { return c->getKeyPoint(QzPoint2d_CurveEnd); }
    QzPoint3d* Centre(QzCurve3d* c) { return c->getKeyPoint(QzPoint2d_CurveCenter); }
    QzConstraint3d* Add(QzConstraint3dType_e type, const std::vector<QzGeom3d*>& geometries,
                        std::optional<QzConstraint3dParam> param = std::nullopt) {
        // A refused constraint comes back as null and is reported here under its kind. The test
        // then runs on, so callers that use the result get that null.
        QzConstraint3d* made = vt::AddConstraint3d(sketch, type, geometries, param);
        EXPECT_NE(made, nullptr) << QzConstraint3d::GetTypeString(type);
        return made;
    }
    // This counts on the three axis lines being the first elements of the profile, in the order X,
    // Y, Z. An index past the list makes at() throw.
    QzLine3d* Axis(int i) { return static_cast<QzLine3d*>(profile->getValidElements().at(i)); }
    // Two lines joined at a corner, the first starting on a fixed point at the origin.
    std::pair<QzLine3d*, QzLine3d*> CornerFromTheOrigin() {
        QzPoint3d* origin = Fixed(P3(0, 0, 0));
        QzLine3d* first = Line(P3(0, 0, 0), P3(1.1, 0.1, -0.1));
        // The second line starts at (1, 0.5, 0.2) while the first ends at (1.1, 0.1, -0.1). The
        // corner is open as drawn, so the first solve has real work to do.
        QzLine3d* second = Line(P3(1, 0.5, 0.2), P3(1.2, 1.4, 0.3));
        Add(QzConstraint3d_Coincident, {Start(first), origin});
        Add(QzConstraint3d_Coincident, {End(first), Start(second)});
        return {first, second};
    }
    // Whether the last solve's system held the constraint's main equation.
    bool Handed(const QzConstraint3d* constraint) const {
        for (const auto& component : sketch->Solver()->LastReport().components) {
            const auto& ids = component.constraints;
            // The binary search needs the ids of a component in ascending order, which is how the
            // report has to keep them.
            if (std::binary_search(ids.begin(), ids.end(), constraint->UUID())) {
                return true;
            }
        }
        return false;
    }
    QzPoint3d* Fixed(const P3& at) {
        QzPoint3d* point = Draw(new QzPoint3d(at.X(), at.Y(), at.Z()));
        // A fixed point gives the solver values it may read but not move, so it serves as an
        // anchor in the tests below.
        point->setIsFixed(true);
        return point;
    }
    // The next table row draws in a sketch of its own in the same part.
    void NewSketch() {
        // The steps and their order are those of SetUp. The earlier sketch stays in the part, but
        // the helpers no longer reach it once the two pointers have moved on.
        sketch = new QzSketch3d();
        ASSERT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        profile = new QzProfile3d();
        ASSERT_TRUE(sketch->addProfile(profile));
    }

    vt::EngineHome home;  // holds the process log the failures are written to
    std::unique_ptr<QzPart> part;
    QzSketch3d* sketch = nullptr;
    QzProfile3d* profile = nullptr;
};

TEST_F(Sketch3dSolveTest, EachProfileGetsItsOwnAxisLinesInTheDocumentsUnit) {
    struct Case {
        const QzUnit* unit;
        double half;
    };
    // The half length is again 50 document units: 0.05 for millimetres and 50 for metres.
    for (const Case& c : {Case{&QzUnit::MetricMM, 0.05}, Case{&QzUnit::MetricM, 50.0}}) {
        SCOPED_TRACE(c.half);
        QzPart document;
        document.SetLengthUnit(*c.unit);
        auto* sketch3d = new QzSketch3d();
        ASSERT_TRUE(document.addSketch(sketch3d));
        sketch3d->SetOwnerDoc(&document);
        auto* first = new QzProfile3d();
        auto* second = new QzProfile3d();
        ASSERT_TRUE(sketch3d->addProfile(first));
        EXPECT_FALSE(sketch3d->addProfile(first));
        ASSERT_TRUE(sketch3d->addProfile(second));
        for (QzProfile3d* p : {first, second}) {
            const auto axes = p->getValidElements();
            ASSERT_EQ(axes.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                auto* axis = static_cast<QzLine3d*>(axes[i]);
                P3 end(0, 0, 0);
                // The axis runs along coordinate i only. Its start is the negated end, so the
                // middle lies on the origin.
                end[i] = c.half;
                EXPECT_EQ(axis->getEndPoint(), end);
                EXPECT_EQ(axis->getStartPoint(), P3(-end.X(), -end.Y(), -end.Z()));
                EXPECT_TRUE(axis->getIsFixed() && axis->getIsConstruction() &&
                            axis->getIsSysDefined());
                EXPECT_EQ(axis->getOwner(), sketch3d);
            }
        }
        // The axes are separate objects for each profile, so removing one profile cannot take the
        // lines of the other with it.
        EXPECT_NE(first->getValidElements()[0], second->getValidElements()[0]);
        EXPECT_TRUE(sketch3d->removeProfile(second));
        EXPECT_FALSE(sketch3d->removeProfile(second));
        // After the removal the sketch no longer holds the profile, so it has to be deleted here.
        // The first one goes with the document.
        delete second;
    }
    // This looks at the sketch from SetUp, whose name is a set text followed by its own object id.
    EXPECT_EQ(sketch->Name(), "3d草图_" + std::to_string(sketch->getWeb3dObjId()));
}

TEST_F(Sketch3dSolveTest, SnappingSkipsOwnCurvesTiesGoFirstAndTheToleranceIsStrict) {
    QzLine3d* near = Line(P3(1, 1, 1), P3(2, 1, 1));
    QzLine3d* twin = Line(P3(1, 1, 1), P3(1, 2, 1));
    QzPoint3d* probe = Draw(new QzPoint3d(1, 1, 1.5));
    double d = 0.0;
    // Both lines start at (1, 1, 1), which is 0.5 from the probe, and the tie goes to the line
    // drawn first. The distance handed back is squared: 0.5 times 0.5 is 0.25.
    EXPECT_EQ(sketch->FindClosestKeyPoint(probe, d, nullptr), Start(near));
    EXPECT_DOUBLE_EQ(d, 0.25);
    // Excluding a curve also excludes its key points, so the equally near start of the other line
    // is found.
    std::set<QzGeom3d*> excluded{near};
    EXPECT_EQ(sketch->FindClosestKeyPoint(probe, d, &excluded), Start(twin));
    // A key point does not find itself or another key point of its own curve, although its own
    // distance is zero.
    EXPECT_EQ(sketch->FindClosestKeyPoint(Start(near), d, nullptr), Start(twin));
    EXPECT_EQ(sketch->FindClosestKeyPoint(nullptr, d, nullptr), nullptr);
    // Without a probe the distance is still written, to the largest double, so a caller that
    // compares it with a tolerance finds nothing near.
    EXPECT_EQ(d, std::numeric_limits<double>::max());

    // The origin snaps to the X axis line's middle key point, the first of the three met.
    QzPoint3d* origin = Draw(new QzPoint3d(0, 0, 0));
    EXPECT_EQ(sketch->FindClosestKeyPoint(origin, d, nullptr),
              Axis(0)->getKeyPoint(QzPoint2d_CurveMid));
    const std::size_t before = sketch->getValidConstraints().size();
    QzPoint3d* edge = Draw(new QzPoint3d(3, 3, 3.5));
    Line(P3(3, 3, 3), P3(4, 4, 4));
    // The start of the line is 0.5 away and the tolerance is 0.5. The tolerance is a plain length:
    // the squared distance 0.25 set against 0.5 would have snapped. Because the comparison is
    // strict, the point stays free.
    EXPECT_EQ(sketch->AutoCoincidentKeyPoint(edge, 0.5, nullptr), nullptr);
    EXPECT_EQ(sketch->getValidConstraints().size(), before);  // exactly at the tolerance
    sketch->AutoCoincidentKeyPoint(origin, 1e-4, nullptr);
    // The middles of three axis lines lie at the origin, yet only one constraint is added.
    ASSERT_EQ(sketch->getValidConstraints().size(), before + 1);
    const QzConstraint3d* snap = sketch->getValidConstraints().back();
    EXPECT_EQ(snap->Type(), QzConstraint3d_Coincident);
    EXPECT_EQ(snap->getOwner(), sketch);
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_EQ(origin->getPosition(false), P3(0, 0, 0));
}

TEST_F(Sketch3dSolveTest, ChildIndicesCountAcrossProfilesAndTheBoxSkipsAxesAndPoints) {
    Draw(new QzPoint3d(5, 5, 5));
    // The three axis lines and a point at (5, 5, 5) are in the sketch at this moment, and still
    // the box is empty.
    EXPECT_TRUE(sketch->GetBoundingBox().IsEmpty());
    Line(P3(0, 0, 0), P3(1, 0, 0));
    QzLine3d* second = Line(P3(0, 0, 0), P3(0, 2, 3));
    std::string text;
    // The count starts at 1 and runs over lines only: the axes are 1 to 3, the first line is 4 and
    // this one is 5. The point drawn before them takes no number.
    EXPECT_EQ(sketch->IndexOfChild(second, &text), 5);
    EXPECT_EQ(text, "line3d#5");
    auto* later = new QzProfile3d();
    ASSERT_TRUE(sketch->addProfile(later));
    EXPECT_EQ(sketch->IndexOfChild(second, nullptr), 5);
    EXPECT_EQ(sketch->IndexOfChild(later->getValidElements()[0], nullptr), 6);
    QzConstraint3d* c = Add(QzConstraint3d_Perpendicular, {second, Axis(0)});
    EXPECT_EQ(sketch->IndexOfChild(c, &text), 1);
    EXPECT_EQ(text, "constraint3d#1");
    // Zero means that there is no such child, which is possible because real indices start at 1.
    // The text is emptied too, so the one from the previous call does not linger.
    EXPECT_EQ(sketch->IndexOfChild(nullptr, &text), 0);
    EXPECT_EQ(text, "");
    const zRBox3<double> box = sketch->GetBoundingBox();
    ASSERT_FALSE(box.IsEmpty());
    // The two lines alone give (1, 2, 3). The point at (5, 5, 5) would have enlarged the box.
    EXPECT_EQ(box.Max(), P3(1, 2, 3));
}

TEST_F(Sketch3dSolveTest, RemovedConstraintInATransactionIsHiddenAndUndoShowsIt) {
    QzLine3d* a = Line(P3(0, 0, 0), P3(1, 0, 0));
    QzConstraint3d* c = Add(QzConstraint3d_Parallel, {a, Axis(1)});
    part->BeginTransaction("remove");
    // Inside a transaction the constraint is only hidden and not destroyed, which is why the same
    // pointer can be compared after the Undo.
    EXPECT_TRUE(sketch->removeConstraint(c, true));
    part->EndTransaction();
    EXPECT_TRUE(sketch->getValidConstraints().empty());
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(sketch->getValidConstraints(), (std::vector<QzConstraint3d*>{c}));
    EXPECT_EQ(c->getOwner(), sketch);
    // Outside a transaction it is taken out and loses its owner.
    EXPECT_TRUE(sketch->removeConstraint(c, false));
    EXPECT_FALSE(sketch->removeConstraint(c, false));
    EXPECT_EQ(c->getOwner(), nullptr);
    // With no owner left the constraint belongs to the caller.
    delete c;
}

TEST_F(Sketch3dSolveTest, SketchWithoutTakenConstraintsSolvesWithoutTheSolveCall) {
    EXPECT_TRUE(sketch->SolveSketch());
    // The solver exists after the first solve even when there was nothing to hand to it, so its
    // report can be read without a further check.
    ASSERT_NE(sketch->Solver(), nullptr);
    EXPECT_TRUE(sketch->Solver()->LastReport().components.empty());
    // A rational spline is not among the solver's parameters: the only constraint is refused.
    zRBSplineData rational;
    // Degree 2 with two end knots of multiplicity 3 gives six knots, which fits three poles: 3 + 2
    // + 1. The nine coordinates are those poles as x, y, z, and the unequal middle weight 0.7
    // makes the curve rational.
    rational.degree = 2;
    rational.knots = {0.0, 1.0};
    rational.knotMultiplicities = {3, 3};
    rational.vertexCoords = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    rational.weights = {1.0, 0.7, 1.0};
    auto* spline = Draw(new QzBSpline3d({P3(0, 0, 0), P3(2, 0, 0)}, 2, false, &rational));
    QzPoint3d* p = Draw(new QzPoint3d(0.5, 0.8, 0));
    // The factory accepts this constraint. It is the solver that does not take it, so the sketch
    // holds one constraint and the solve still succeeds without a single component.
    Add(QzConstraint3d_Coincident, {p, Start(spline)});
    vt::LogCursor log;
    EXPECT_TRUE(sketch->SolveSketch());
    EXPECT_TRUE(sketch->Solver()->LastReport().components.empty());
    EXPECT_TRUE(log.Saw("solveMates: tryNo = 1"));
}

TEST_F(Sketch3dSolveTest, SketchFactoryRulesOrderingAndMeasuredValues) {
    QzPoint3d* p = Draw(new QzPoint3d(0, 0, 0));
    QzPoint3d* q = Draw(new QzPoint3d(1, 2, -4));
    QzLine3d* line = Line(P3(0, 0, 0), P3(3, 4, 0));
    QzLine3d* other = Line(P3(0, 1, 0), P3(0, 1, 5));
    auto* circle = Draw(new QzCircle3d(zRcbFrame(), 2.5));
    auto* arc = Draw(new QzArc3d(zRcbFrame(), 1.0, 0.0, 2.0, true));
    auto* arc2 = Draw(new QzArc3d(zRcbFrame(), 1.5, 0.0, 2.0, true));
    auto* ellipse = Draw(new QzEllipse3d(zRcbFrame(), 0.0, 1.0, 3.0));
    auto* spline =
        Draw(new QzBSpline3d({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1)}, 2, false, nullptr));
    QzSketch3d foreign;
    QzArc3d foreignArc(zRcbFrame(), 1.0, 0.0, 2.0, true);
    // The arc lies on the stack and only has the other sketch as its owner, which is what makes it
    // foreign to the sketch under test.
    ASSERT_TRUE(foreignArc.setOwner(&foreign));

    struct Case {
        const char* name;
        QzConstraint3dType_e type;
        std::vector<QzGeom3d*> geometries;
        std::vector<QzGeom3d*> stored;  // empty: refused
    };
    // The stored order is set by type and not by the caller: {circle, line} is kept as {line,
    // circle}. Two geometries of the same type keep the order given. A foreign geometry is dropped
    // from a Radius, which still has its one curve, but a Symmetric with a foreign third is
    // refused.
    const Case cases[] = {
        {"two lines coincident", QzConstraint3d_Coincident, {other, line}, {other, line}},
        {"line and circle concentric", QzConstraint3d_Concentric, {circle, line}, {line, circle}},
        {"point on B-spline", QzConstraint3d_Coincident, {spline, p}, {}},
        {"line and point coincident", QzConstraint3d_Coincident, {line, p}, {p, line}},
        {"tangent lines", QzConstraint3d_Tangent, {line, other}, {}},
        {"line tangent to spline", QzConstraint3d_Tangent, {spline, line}, {line, spline}},
        {"parallel to a conic normal", QzConstraint3d_Parallel, {circle, line}, {line, circle}},
        {"symmetric arcs", QzConstraint3d_Symmetric, {line, arc, arc2}, {line, arc, arc2}},
        {"symmetric arc and circle", QzConstraint3d_Symmetric, {line, arc, circle}, {}},
        {"symmetric about a point", QzConstraint3d_Symmetric, {p, line, q}, {}},
        {"symmetric with a foreign third", QzConstraint3d_Symmetric, {line, arc, &foreignArc}, {}},
        {"equal circle and arc", QzConstraint3d_Equal, {arc, circle}, {circle, arc}},
        {"equal line and circle", QzConstraint3d_Equal, {line, circle}, {}},
        {"pattern", QzConstraint3d_Pattern, {line, other}, {}},
        {"kinematic pair", QzConstraint3d_KinematicPair, {line, other}, {}},
        {"same line twice", QzConstraint3d_Parallel, {line, line}, {}},
        {"foreign first", QzConstraint3d_Radius, {&foreignArc, arc}, {arc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constraints are made but never added to the sketch. Hence no row can be a duplicate
        // of another, the result has no owner, and the test itself has to delete it.
        std::unique_ptr<QzConstraint3d> made(vt::MakeConstraint3d(sketch, c.type, c.geometries));
        if (c.stored.empty()) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ValidGeometries(), c.stored);
        EXPECT_EQ(made->getOwner(), nullptr);
    }

    struct Measured {
        const char* name;
        std::vector<QzGeom3d*> geometries;
        std::optional<QzConstraint3dParam> param;
        QzConstraint3dType_e type;
        std::vector<QzGeom3d*> stored;
        std::vector<int> ints;
        double value;
    };
    QzConstraint3dParam mode3;
    mode3.SetIValue(3, 0);
    // Distance is asked for in each row, but the geometry decides the kind. A circle or an ellipse
    // gives a Radius, for the ellipse the larger radius 3. A line of (3, 4, 0) is replaced by its
    // two end points at distance 5. Between (0, 0, 0) and (1, 2, -4) the distance is the root of 1
    // + 4 + 16, and mode 3 takes the z difference alone, 4.
    const Measured measured[] = {
        {"one circle", {circle}, std::nullopt, QzConstraint3d_Radius, {circle}, {0}, 2.5},
        {"one ellipse", {ellipse}, std::nullopt, QzConstraint3d_Radius, {ellipse}, {0}, 3.0},
        {"one line",
         {line},
         std::nullopt,
         QzConstraint3d_Distance,
         {Start(line), End(line)},
         {0},
         5.0},
        {"two points", {q, p}, std::nullopt, QzConstraint3d_Distance, {q, p}, {}, std::sqrt(21.0)},
        {"mode 3", {p, q}, mode3, QzConstraint3d_Distance, {p, q}, {3}, 4.0},
        {"given", {p, q}, QzConstraint3dParam(7.0), QzConstraint3d_Distance, {p, q}, {0}, 7.0},
    };
    for (const Measured& m : measured) {
        SCOPED_TRACE(m.name);
        std::unique_ptr<QzConstraint3d> made(
            vt::MakeConstraint3d(sketch, QzConstraint3d_Distance, m.geometries, m.param));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Type(), m.type);
        EXPECT_EQ(made->ValidGeometries(), m.stored);
        EXPECT_EQ(made->Params().IntValues(), m.ints);
        EXPECT_DOUBLE_EQ(made->Params().DoubleValues().at(0), m.value);
    }
    // A Distance takes no third geometry, and a spline alone offers no length to measure.
    EXPECT_EQ(vt::MakeConstraint3d(sketch, QzConstraint3d_Distance, {p, q, line}), nullptr);
    EXPECT_EQ(vt::MakeConstraint3d(sketch, QzConstraint3d_Distance, {spline}), nullptr);

    // Angles: measured only between lines that meet, sector 1 or 2; a value given is taken.
    QzLine3d* up = Line(P3(0, 0, 0), P3(0, 0, 2));
    std::unique_ptr<QzConstraint3d> right(
        vt::MakeConstraint3d(sketch, QzConstraint3d_Angle, {line, up}));
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->Params().DoubleValues().at(0), 90.0, 1e-9);
    // The lines meet at the origin under 90 degrees, where the angle and its supplement are equal.
    // Either sector is therefore a right answer.
    EXPECT_TRUE(right->getAngleSector() == 1 || right->getAngleSector() == 2);
    EXPECT_EQ(vt::MakeConstraint3d(sketch, QzConstraint3d_Angle, {line, circle}), nullptr);
    // An angle between a line and a circle cannot be measured, so it needs a given value. With 30
    // degrees given, the same pair that was refused above is accepted.
    std::unique_ptr<QzConstraint3d> given(vt::MakeConstraint3d(
        sketch, QzConstraint3d_Angle, {line, circle}, QzConstraint3dParam(30.0)));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->getAngleSector(), 1);

    // Once the sketch holds one, the same ordered pair is a duplicate (Radius compares its curve
    // only); a foreign owner is refused.
    ASSERT_NE(Add(QzConstraint3d_Coincident, {line, other}), nullptr);
    EXPECT_EQ(vt::AddConstraint3d(sketch, QzConstraint3d_Coincident, {line, other}), nullptr);
    ASSERT_NE(Add(QzConstraint3d_Radius, {circle}), nullptr);
    EXPECT_EQ(
        vt::AddConstraint3d(sketch, QzConstraint3d_Radius, {circle}, QzConstraint3dParam(9.0)),
        nullptr);
    // A plain pointer is used because addConstraint takes it by reference, deletes the refused
    // constraint and sets the pointer to null.
    QzConstraint3d* stray = vt::MakeConstraint3d(sketch, QzConstraint3d_Parallel, {line, up});
    ASSERT_TRUE(stray->setOwner(&foreign));
    vt::LogCursor log;
    EXPECT_FALSE(sketch->addConstraint(stray, true));
    EXPECT_EQ(stray, nullptr);
    EXPECT_TRUE(log.Saw("The constraint to be added, has a different owning sketch!"));
}

// The kernel allocates the array of faces, and the caller has to give it back with PK_MEMORY_free.
// The first tag is copied out before that. For a body without faces the result is 0.
PK_FACE_t FirstFace(PK_BODY_t body) {
    PK_FACE_t* faces = nullptr;
    int count = 0;
    EXPECT_EQ(PK_BODY_ask_faces(body, &count, &faces), 0);
    const PK_FACE_t face = count > 0 ? faces[0] : 0;
    PK_MEMORY_free(faces);
    return face;
}

TEST_F(Sketch3dSolveTest, PartAndAssemblyConstraintsNeedLiveMateEntitiesOnly) {
    const PK_BODY_t body = vt::MakeBlock(1, 1, 1);
    QzAssembly assembly;
    auto* face = new QzMateEntity(nullptr, QzEntityRef_cvFace, FirstFace(body));
    auto* entityMate = new QzMateEntity(nullptr, static_cast<QzEntity*>(sketch));
    // Pattern and KinematicPair are refused within a sketch but allowed here. With true as the
    // last argument the factory only checks: it answers true and leaves the pointer null.
    for (QzConstraint3dType_e type :
         {QzConstraint3d_Pattern, QzConstraint3d_KinematicPair, QzConstraint3d_Tangent}) {
        QzConstraint3d* checked = nullptr;
        EXPECT_TRUE(QzConstraint3d::TryMakeConstraint3d(&assembly, type, {face, entityMate},
                                                        nullptr, checked, true));
        EXPECT_EQ(checked, nullptr);
    }
    QzConstraint3d* mate =
        vt::MakeConstraint3d(&assembly, QzConstraint3d_KinematicPair, {face, entityMate});
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(mate->ValidGeometries(), (std::vector<QzGeom3d*>{face, entityMate}));
    // The mate entity had no owner, so the new constraint has taken it over and will delete it
    // along with itself.
    EXPECT_EQ(face->getOwner(), mate);
    ASSERT_TRUE(mate->setOwner(&assembly));
    EXPECT_TRUE(mate->IsValid());
    QzMotionParam::Expressions motion{{QzMotionParam::Rz, "2*t"}};
    mate->setMotionParams(QzMotionParam(motion));
    EXPECT_EQ(mate->getMotionParams().GetExpressions(), motion);

    // A dead geometry refuses the constraint; a face the kernel deleted leaves it invalid.
    EXPECT_EQ(vt::MakeConstraint3d(&assembly, QzConstraint3d_Tangent, {face, nullptr}), nullptr);
    PK_BODY_t doomed = body;
    // Deleting the body takes its face with it. The mate entity still holds the old tag, and the
    // mate has to notice by asking whether that face is still alive.
    ASSERT_EQ(PK_ENTITY_delete(1, &doomed), 0);
    EXPECT_FALSE(mate->IsValid());

    // Deleting the mate deletes the mate entities made for it, not a sketch or a document's own.
    QzPart document;
    QzMateEntity* proxy = new QzMateEntity(nullptr, static_cast<QzEntity*>(sketch));
    // Put into the document first, the proxy already has an owner when the constraint is made, so
    // it is not taken over. The one made next has none and will be.
    ASSERT_TRUE(document.addMateConnector(proxy, true));
    auto* own = new QzMateEntity(nullptr, static_cast<QzEntity*>(sketch));
    QzLine3d* curve = Line(P3(0, 0, 0), P3(1, 0, 0));
    QzConstraint3d* second =
        vt::MakeConstraint3d(&assembly, QzConstraint3d_Distance, {proxy, own, curve});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(proxy->getOwner(), &document);
    // The id is read before the deletion, because afterwards the address alone cannot tell a dead
    // entity from a new one at the same place.
    const std::int64_t ownId = own->UUID();
    delete second;
    delete mate;
    // Only the ownerless mate entity died with its constraint. The proxy belongs to the document
    // and the curve to the sketch, and both live on.
    EXPECT_FALSE(QzModeler::ValidEntity(own, ownId, true));
    EXPECT_TRUE(QzModeler::ValidEntity(proxy));
    EXPECT_TRUE(QzModeler::ValidEntity(curve));
}

TEST_F(Sketch3dSolveTest, EachCurveKindAddsItsAutomaticConstraints) {
    struct Case {
        const char* name;
        std::function<QzCurve3d*()> draw;
        std::vector<QzConstraint3dType_e> made;
    };
    // The first four kinds have a key point at the origin and are tied to it by a single
    // Coincident, however many other points lie there by then. A size constraint follows: Distance
    // for a line, Radius for the conics. The last arc has nothing within reach and gets its Radius
    // only.
    const Case cases[] = {
        {"point at the origin",
         [&] { return Draw(new QzPoint3d(0, 0, 0)); },
         {QzConstraint3d_Coincident}},
        {"line from the origin",
         [&] { return Line(P3(0, 0, 0), P3(1, 1, 1)); },
         {QzConstraint3d_Coincident, QzConstraint3d_Distance}},
        {"circle about the origin",
         [&] { return Draw(new QzCircle3d(zRcbFrame(), 0.5)); },
         {QzConstraint3d_Coincident, QzConstraint3d_Radius}},
        {"ellipse about the origin",
         [&] { return Draw(new QzEllipse3d(zRcbFrame(), 0.0, 0.5, 0.25)); },
         {QzConstraint3d_Coincident, QzConstraint3d_Radius}},
        {"arc away from everything",
         [&] {
             return Draw(new QzArc3d(zRcbFrame(P3(9, 9, 9), V3(0, 0, 1), true), 0.5, 0, 1, true));
         },
         {QzConstraint3d_Radius}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows draw into the same sketch one after another. The number of constraints is noted
        // first, so that only the ones added by this curve are compared, in the order they were
        // made.
        const std::size_t before = sketch->getValidConstraints().size();
        QzCurve3d* curve = c.draw();
        curve->AutoConstraintOnSketching(1e-4);
        const auto all = sketch->getValidConstraints();
        std::vector<QzConstraint3dType_e> made;
        for (std::size_t i = before; i < all.size(); ++i) {
            made.push_back(all[i]->Type());
        }
        EXPECT_EQ(made, c.made);
    }
    // The automatic constraints of the five curves must also hold together, so the sketch is
    // solved once with the lot.
    EXPECT_TRUE(sketch->SolveSketch());
}

TEST_F(Sketch3dSolveTest, SmallSketchesOfEachTypeSolveAndFixedGeometryStays) {
    QzLine3d* a = Line(P3(0.1, 0.2, 0.3), P3(2, 0.5, 1));
    QzLine3d* b = Line(P3(0, 1, 0), P3(0.3, 2, 1.5));
    QzLine3d* fixed = Line(P3(5, 5, 5), P3(6, 5, 5));
    fixed->setIsFixed(true);
    auto* circle = Draw(new QzCircle3d(zRcbFrame(P3(4, 0, 0), V3(0.2, 0.1, 1), true), 1.2));
    auto* arc =
        Draw(new QzArc3d(zRcbFrame(P3(-3, 0, 1), V3(0, 1, 0.2), true), 1.0, 0.2, 1.7, true));
    QzPoint3d* p = Draw(new QzPoint3d(4.5, 0.3, 0.7));
    QzPoint3d* q = Draw(new QzPoint3d(1, 1, 1));
    QzPoint3d* r = Draw(new QzPoint3d(2, 3, 2));
    QzLine3d* mirror = Line(P3(0, 0, -1), P3(0, 0, 1));
    mirror->setIsFixed(true);
    QzLine3d* c = Line(P3(1, 0, 0), P3(2, 0.3, 0.1));
    QzLine3d* d = Line(P3(-1, 0.2, 0), P3(-2.1, -0.1, 0.3));
    // This parameter has mode 3, which holds only the difference in z, here at 0.75. The other two
    // coordinates of q and r stay free.
    QzConstraint3dParam dz;
    dz.SetIValue(3, 0);
    dz.SetDValue(0.75, 0);
    Add(QzConstraint3d_Perpendicular, {a, b});
    Add(QzConstraint3d_Parallel, {fixed, c});
    Add(QzConstraint3d_Radius, {circle}, QzConstraint3dParam(2.0));
    Add(QzConstraint3d_Coincident, {p, circle});
    Add(QzConstraint3d_Parallel, {circle, fixed});
    Add(QzConstraint3d_Concentric, {arc, q});
    Add(QzConstraint3d_Distance, {q, r}, dz);
    Add(QzConstraint3d_Symmetric, {mirror, c, d});
    Add(QzConstraint3d_Equal, {a, b});
    Add(QzConstraint3d_Angle, {fixed, b}, QzConstraint3dParam(60.0));
    // The fixed line and an axis line are noted before the solve and later compared exactly and
    // not within a tolerance, because fixed values must not be written at all.
    const P3 fixedStart = fixed->getStartPoint();
    const P3 axisEnd = Axis(2)->getEndPoint();
    ASSERT_TRUE(sketch->SolveSketch());

    EXPECT_NEAR(Direction(a).Dot(Direction(b)), 0.0, 1e-8);
    EXPECT_NEAR(Length(a), Length(b), 1e-8);
    EXPECT_NEAR(Direction(c).Cross(Direction(fixed)).Length(), 0.0, 1e-8);
    EXPECT_NEAR(circle->getRadius(), 2.0, 1e-9);
    const zRcbFrame frame = circle->getFrame();
    const V3 toP = p->getPosition(false) - frame.Origin();
    // Lying on the circle takes two conditions: the point is one radius, 2.0, from the centre, and
    // its offset is at right angles to the normal.
    EXPECT_NEAR(toP.Length(), 2.0, 1e-8);
    EXPECT_NEAR(toP.Dot(V3(frame.DirZ())), 0.0, 1e-8);
    // For a circle, Parallel speaks of the normal, which therefore has to run along the fixed
    // line, that is along x, in either sense.
    EXPECT_NEAR(V3(frame.DirZ()).Cross(V3(1, 0, 0)).Length(), 0.0, 1e-8);
    EXPECT_NEAR(arc->getFrame().Origin().DistanceTo(q->getPosition(false)), 0.0, 1e-8);
    // The check takes the absolute value, so either of the two points may be the higher one.
    EXPECT_NEAR(std::abs(r->getPosition(false).Z() - q->getPosition(false).Z()), 0.75, 1e-9);
    // The half-turn about the z axis takes (x, y, z) to (-x, -y, z).
    for (auto [one, two] : {std::pair{c->getStartPoint(), d->getStartPoint()},
                            std::pair{c->getEndPoint(), d->getEndPoint()}}) {
        EXPECT_NEAR(one.X(), -two.X(), 1e-8);
        EXPECT_NEAR(one.Y(), -two.Y(), 1e-8);
        EXPECT_NEAR(one.Z(), two.Z(), 1e-8);
    }
    // The angle is taken between the directions as drawn, start to end, so 60 degrees means a
    // cosine of 0.5 and not of -0.5.
    const double cosine = Direction(fixed).Dot(Direction(b)) / (Length(fixed) * Length(b));
    EXPECT_NEAR(std::acos(cosine) * 180.0 / std::numbers::pi, 60.0, 1e-7);
    EXPECT_EQ(fixed->getStartPoint(), fixedStart);
    EXPECT_EQ(Axis(2)->getEndPoint(), axisEnd);
}

TEST_F(Sketch3dSolveTest, TurnedConicsKeepTheirKeyPointsWhereTheSolveLeftThem) {
    QzLine3d* along = Line(P3(0, 0, 5), P3(1, 0, 5));
    along->setIsFixed(true);
    auto* arc = Draw(new QzArc3d(zRcbFrame(P3(0, 0, 0), V3(0, 0.3, 1), true), 1.0, 0.3, 2.0, true));
    auto* ellipse =
        Draw(new QzEllipse3d(zRcbFrame(P3(3, 0, 0), V3(0.2, 0, 1), true), 0.4, 2.0, 1.0));
    QzPoint3d* onArc = Draw(new QzPoint3d(0.2, 1.3, 0.4));
    QzPoint3d* onEllipse = Draw(new QzPoint3d(3.5, 2.5, 0.3));
    // The arc's normal starts near z and has to turn by about a right angle to reach x. The start
    // angle is measured within the frame, so the frame written back has to fit the angles, or the
    // start would land elsewhere on the circle.
    Add(QzConstraint3d_Parallel, {arc, along});
    Add(QzConstraint3d_Coincident, {onArc, Start(arc)});
    Add(QzConstraint3d_Perpendicular, {ellipse, along});
    Add(QzConstraint3d_Radius, {ellipse}, QzConstraint3dParam(3.0));
    Add(QzConstraint3d_Coincident, {onEllipse, ellipse});
    ASSERT_TRUE(sketch->SolveSketch());

    // The arc turned to face along x; its start key point is where the solve put the point.
    EXPECT_NEAR(V3(arc->getFrame().DirZ()).Cross(V3(1, 0, 0)).Length(), 0.0, 1e-8);
    EXPECT_NEAR(arc->getPosition(QzPoint2d_CurveStart).DistanceTo(onArc->getPosition(false)), 0.0,
                1e-8);
    // The end was not constrained to anything, but it still has to lie one radius from the centre
    // after the turn.
    EXPECT_NEAR(arc->getPosition(QzPoint2d_CurveEnd).DistanceTo(arc->getFrame().Origin()),
                arc->getRadius(), 1e-8);
    // The ellipse turned across x with its new major radius; the point lies on it.
    EXPECT_NEAR(V3(ellipse->getFrame().DirZ()).Dot(V3(1, 0, 0)), 0.0, 1e-8);
    EXPECT_NEAR(ellipse->getMajorRadius(), 3.0, 1e-9);
    const P3 p = onEllipse->getPosition(false);
    // The point is projected to a parameter and the curve evaluated there. A result equal to the
    // point means that it lies on the ellipse.
    EXPECT_NEAR(ellipse->Evaluate(ellipse->ProjectPoint(p)).DistanceTo(p), 0.0, 1e-7);
}

TEST_F(Sketch3dSolveTest, RectangleWithItsHiddenNormalLineStaysFlatWhenACornerIsDragged) {
    const std::array<P3, 4> corners{P3(0, 0, 0), P3(2, 0, 0), P3(2, 1, 0), P3(0, 1, 0)};
    std::array<QzLine3d*, 4> sides{};
    for (int i = 0; i < 4; ++i) {
        // The remainder closes the loop: the fourth side runs from corner 3 back to corner 0.
        sides[i] = Line(corners[i], corners[(i + 1) % 4]);
    }
    QzLine3d* normal = Line(corners[0], P3(0, 0, 1));
    normal->setIsConstruction(true);
    ASSERT_TRUE(QzConstraint3d::AddCoincidentForEndPointsOfLoop(
        sketch, {sides[0], sides[1], sides[2], sides[3]}, {false, false, false, false}, true));
    // Three right angles are enough in a plane, where the fourth follows. In space they do not
    // keep the four sides flat, and that is the task of the normal line.
    for (int i = 0; i < 3; ++i) {
        Add(QzConstraint3d_Perpendicular, {sides[i], sides[i + 1]});
    }
    // No value is given in these three, so the lengths as drawn are measured and held: 2 and 1 for
    // the sides and 1 for the normal.
    Add(QzConstraint3d_Distance, {Start(sides[0]), End(sides[0])});
    Add(QzConstraint3d_Distance, {Start(sides[1]), End(sides[1])});
    Add(QzConstraint3d_Distance, {Start(normal), End(normal)});
    Add(QzConstraint3d_Coincident, {Start(sides[0]), Start(normal)});
    for (QzLine3d* side : sides) {
        // Four sides at right angles to one line lie in parallel planes, and since they are joined
        // at the corners it is a single plane.
        Add(QzConstraint3d_Perpendicular, {normal, side});
    }
    ASSERT_TRUE(sketch->SolveSketch());

    sides[1]->setEndPoint(P3(2.2, 1.1, 0.6));  // the third corner pulled out of the plane
    part->BeginTransaction("drag");
    ASSERT_TRUE(sketch->SolveSketch());
    part->EndTransaction();
    // Nothing is fixed, so the rectangle may have turned in space. Flatness is therefore measured
    // against the normal line as it is now and not against z.
    const V3 n = Direction(normal);
    for (QzLine3d* side : sides) {
        EXPECT_NEAR(n.Dot(Direction(side)), 0.0, 1e-8);
    }
    EXPECT_NEAR(Length(sides[0]), 2.0, 1e-8);
    EXPECT_NEAR(Length(sides[1]), 1.0, 1e-8);
    EXPECT_NEAR(Length(normal), 1.0, 1e-8);
    for (int i = 0; i < 4; ++i) {
        // The drag moved only the end of one side and left the start of the next where it was, so
        // the corner was open until the solve joined it again.
        EXPECT_NEAR(sides[i]->getEndPoint().DistanceTo(sides[(i + 1) % 4]->getStartPoint()), 0.0,
                    1e-8);
    }
}

TEST_F(Sketch3dSolveTest, ConflictingSetFailsQuicklyChangesNothingAndIsNamed) {
    QzLine3d* ab = Line(P3(0, 0, 0), P3(1, 0, 0));
    QzLine3d* bc = Line(P3(1, 0, 0), P3(0.5, 0.8, 0.3));
    QzLine3d* ca = Line(P3(0.5, 0.8, 0.3), P3(0, 0, 0));
    ASSERT_TRUE(QzConstraint3d::AddCoincidentForEndPointsOfLoop(sketch, {ab, bc, ca},
                                                                {false, false, false}, true));
    QzConstraint3d* one =
        Add(QzConstraint3d_Distance, {Start(ab), End(ab)}, QzConstraint3dParam(1.0));
    QzConstraint3d* two =
        Add(QzConstraint3d_Distance, {Start(bc), End(bc)}, QzConstraint3dParam(1.0));
    // Sides of 1, 1 and 3 cannot close a triangle, because 1 + 1 is less than 3. Any two of the
    // three distances can be met, which is why the conflict has to name them all.
    QzConstraint3d* three =
        Add(QzConstraint3d_Distance, {Start(ca), End(ca)}, QzConstraint3dParam(3.0));
    part->BeginTransaction("solve");
    vt::LogCursor log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->SolveSketch()));
    // The limit makes sure that the solver gives up on a set without a solution instead of
    // iterating on.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    part->EndTransaction();
    std::vector<QzConstraint3d*> named = sketch->Solver()->ConflictingConstraints();
    std::vector<QzConstraint3d*> expected{one, two, three};
    // Both lists are sorted by address, so the order in which the solver names the constraints
    // does not matter.
    std::sort(named.begin(), named.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
    // The loop made constraints 1 to 3, so the distances are 4 to 6. The coincidences are not part
    // of what is named.
    EXPECT_TRUE(log.Saw("Conflicting constraints: constraint3d#4 constraint3d#5 constraint3d#6"));
}

TEST_F(Sketch3dSolveTest, DraggingOneOfManyRectanglesResolvesAndWritesOnlyThatOne) {
    std::vector<std::array<QzLine3d*, 4>> rectangles;
    for (int i = 0; i < 100; ++i) {
        // The rectangles are 10 apart and share no geometry or constraint, so the solver sees 100
        // separate components.
        const double x = 10.0 * i;
        std::array<QzLine3d*, 4> r{
            Line(P3(x, 0, 0), P3(x + 2, 0, 0)), Line(P3(x + 2, 0, 0), P3(x + 2, 1, 0)),
            Line(P3(x + 2, 1, 0), P3(x, 1, 0)), Line(P3(x, 1, 0), P3(x, 0, 0))};
        ASSERT_TRUE(QzConstraint3d::AddCoincidentForEndPointsOfLoop(
            sketch, {r[0], r[1], r[2], r[3]}, {false, false, false, false}, true));
        for (int k = 0; k < 3; ++k) {
            Add(QzConstraint3d_Perpendicular, {r[k], r[k + 1]});
        }
        rectangles.push_back(r);
    }
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_EQ(sketch->Solver()->LastReport().componentsIterated, 100);

    std::array<QzLine3d*, 4>& dragged = rectangles[7];
    // Rectangle 7 begins at x = 70, so the corner at (72, 1, 0) is pulled to (75, 3, 0.5), which
    // breaks its right angles and leaves the others as solved.
    dragged[1]->setEndPoint(P3(75, 3, 0.5));
    part->BeginTransaction("drag");
    ASSERT_TRUE(sketch->SolveSketch());
    const auto& report = sketch->Solver()->LastReport();
    EXPECT_EQ(report.componentsIterated, 1);
    EXPECT_EQ(report.componentsSkipped, 99);
    EXPECT_NEAR(Direction(dragged[1]).Dot(Direction(dragged[2])), 0.0, 1e-8);
    // Rectangle 3 begins at x = 30, and its third side starts at (32, 1, 0). Exact equality shows
    // that a skipped component is not written again, not even with nearly the same values.
    EXPECT_EQ(rectangles[3][2]->getStartPoint(), P3(32, 1, 0));
    // The transaction is examined while still open. It must hold something, or the loop over its
    // entries would prove nothing, and what it holds must concern the four dragged lines only.
    const QzTransaction* transaction = part->OpenTransaction();
    ASSERT_NE(transaction, nullptr);
    EXPECT_FALSE(transaction->Empty());
    for (const QzTransactionEntry* entry : transaction->Entries()) {
        EXPECT_NE(std::find(dragged.begin(), dragged.end(), entry->Entity()), dragged.end());
    }
    part->EndTransaction();
}

// Splines held by their poles and written back through their points, an arc's middle, an
// elliptical arc's ends, SetD in the curve's dimension plane and mirrored conic normals: each
// row draws a small sketch, solves it and checks what was written.
TEST_F(Sketch3dSolveTest, SplinesArcKeyPointsSetDAndMirroredConicsSolveAndWriteBack) {
    const std::vector<P3> drawn{P3(0, 0, 0), P3(1, 1, 0.5), P3(2, 0.3, 1), P3(3, 0, 0)};
    // Drawing and checking are split because the solve lies between them. The check is returned as
    // a closure that copies the pointers it needs, as the locals of the drawing are gone when it
    // runs.
    struct Case {
        const char* name;
        std::function<std::function<void()>()> draw;  // draws and constrains; answers the check
    };
    const Case cases[] = {
        {"spline start held, end lifted",
         [&] {
             auto* spline = Draw(new QzBSpline3d(drawn, 3, false, nullptr));
             QzPoint3d* anchor = Fixed(P3(0.2, -0.1, 0.3));
             Add(QzConstraint3d_Coincident, {anchor, Start(spline)});
             // The value 2.0 comes with the constructor and the mode 3 with SetIValue, so the ends
             // are held 2 apart in z. With the start at 0.3 the end may settle at 2.3 or at -1.7.
             QzConstraint3dParam dz(2.0);
             dz.SetIValue(3, 0);
             Add(QzConstraint3d_Distance, {Start(spline), End(spline)}, dz);
             return std::function<void()>([=, this] {
                 const std::vector<P3> points = spline->getPoints();
                 ASSERT_EQ(points.size(), 4u);
                 EXPECT_NEAR(points.front().DistanceTo(P3(0.2, -0.1, 0.3)), 0.0, 1e-9);
                 EXPECT_NEAR(std::abs(points.back().Z() - points.front().Z()), 2.0, 1e-8);
                 // The key point must follow the spline's own first point exactly, while the end
                 // of the evaluated curve only has to agree within rounding.
                 EXPECT_EQ(Start(spline)->getPosition(false), points.front());
                 EXPECT_NEAR(spline->getPosition(QzPoint2d_CurveEnd).DistanceTo(points.back()), 0.0,
                             1e-8);
             });
         }},
        {"spline defining point on a fixed point",
         [&] {
             auto* spline = Draw(new QzBSpline3d(drawn, 3, false, nullptr));
             QzPoint3d* target = Fixed(P3(1.2, 1.5, 0.9));
             // Index 1 is the second point the spline was drawn through, so (1, 1, 0.5) has to
             // move to the target.
             Add(QzConstraint3d_Coincident, {target, SplineKey(spline, QzPoint2d_CurveOn, 1)});
             return std::function<void()>([=, this] {
                 EXPECT_NEAR(spline->getPoints().at(1).DistanceTo(P3(1.2, 1.5, 0.9)), 0.0, 1e-8);
                 // The stored point alone proves little, since the solver works on the poles. This
                 // asks whether the curve itself passes through the target.
                 EXPECT_NEAR(spline->Evaluate(spline->ProjectPoint(P3(1.2, 1.5, 0.9)))
                                 .DistanceTo(P3(1.2, 1.5, 0.9)),
                             0.0, 1e-7);
             });
         }},
        {"spline control point pulled",
         [&] {
             auto* spline = Draw(new QzBSpline3d(drawn, 3, false, nullptr));
             QzPoint3d* control = SplineKey(spline, QzPoint2d_CurveFeature, 2);
             QzPoint3d* anchor = Fixed(drawn.front());
             Add(QzConstraint3d_Coincident, {anchor, Start(spline)});
             // The height asked for is 0.5 more than the control point has now. The constraint
             // cannot hold as drawn, and the solve has to move a pole.
             QzConstraint3dParam dz(std::abs(control->getPosition(false).Z()) + 0.5);
             dz.SetIValue(3, 0);
             Add(QzConstraint3d_Distance, {anchor, control}, dz);
             return std::function<void()>([=, this] {
                 const std::vector<P3> points = spline->getPoints();
                 EXPECT_EQ(points.front(), drawn.front());
                 // Only a control point was pulled, yet the inner points of the spline must have
                 // moved too, because they are written back from the changed poles.
                 EXPECT_GT(points[1].DistanceTo(drawn[1]) + points[2].DistanceTo(drawn[2]), 1e-3);
             });
         }},
        {"periodic spline moved by a defining point",
         [&] {
             auto* spline = Draw(new QzBSpline3d(
                 {P3(0, 0, 0), P3(2, 0, 0.5), P3(2, 2, 1), P3(0, 2, 0.5)}, 3, true, nullptr));
             EXPECT_TRUE(spline->isPeriodic());
             QzPoint3d* target = Fixed(P3(2.5, -0.5, 0.7));
             Add(QzConstraint3d_Coincident, {target, SplineKey(spline, QzPoint2d_CurveOn, 1)});
             return std::function<void()>([=, this] {
                 EXPECT_NEAR(spline->getPoints().at(1).DistanceTo(P3(2.5, -0.5, 0.7)), 0.0, 1e-8);
                 // The closed spline must neither gain a repeated end point nor lose its
                 // periodicity when it is written back.
                 EXPECT_EQ(spline->getPoints().size(), 4u);
                 EXPECT_TRUE(spline->isPeriodic());
             });
         }},
        {"arc middle on a fixed point",
         [&] {
             auto* arc = Draw(new QzArc3d(zRcbFrame(), 2.0, 0.0, 2.0, true));
             // The target lies at z = 0.4 while the arc is drawn flat, so its plane has to tilt.
             // With the centre held at the origin the radius becomes the root of 0.09 + 8.41 +
             // 0.16, about 2.94, instead of 2.
             const P3 target(0.3, 2.9, 0.4);
             Add(QzConstraint3d_Coincident, {Fixed(target), arc->getKeyPoint(QzPoint2d_CurveMid)});
             Add(QzConstraint3d_Coincident, {Fixed(P3(0, 0, 0)), Centre(arc)});
             return std::function<void()>([=, this] {
                 const P3 middle = arc->getPosition(QzPoint2d_CurveMid);
                 EXPECT_NEAR(middle.DistanceTo(target), 0.0, 1e-8);
                 EXPECT_NEAR(arc->getRadius(), P3(0, 0, 0).DistanceTo(target), 1e-9);
                 // A middle has equal distances to both ends. Without this check any point of the
                 // arc lying on the target would pass.
                 EXPECT_NEAR(middle.DistanceTo(arc->getPosition(QzPoint2d_CurveStart)),
                             middle.DistanceTo(arc->getPosition(QzPoint2d_CurveEnd)), 1e-8);
             });
         }},
        {"elliptical arc ends on fixed points, either sense",
         [&] {
             const P3 s(1.9, 0.4, 0.1), e(-0.6, 1.1, -0.1);
             const P3 centres[] = {P3(0, 0, 0), P3(0, 0, 5)};
             std::vector<QzEllipticalArc3d*> arcs;
             for (bool counterClockwise : {true, false}) {
                 // The number of arcs drawn so far picks the centre: the counter-clockwise one
                 // gets the origin and the clockwise one a place 5 higher.
                 const P3 c = centres[arcs.size()];
                 auto* arc = Draw(new QzEllipticalArc3d(zRcbFrame(c, V3(0, 0, 1), true), 0.0, 2.0,
                                                        1.0, counterClockwise ? 0.2 : 5.9, 2.0,
                                                        counterClockwise));
                 Add(QzConstraint3d_Coincident, {Fixed(c), Centre(arc)});
                 // Subtracting the origin turns the target into an offset, so both arcs get the
                 // same targets relative to their own centre.
                 Add(QzConstraint3d_Coincident, {Fixed(c + (s - P3(0, 0, 0))), Start(arc)});
                 Add(QzConstraint3d_Coincident, {Fixed(c + (e - P3(0, 0, 0))), End(arc)});
                 arcs.push_back(arc);
             }
             return std::function<void()>([=] {
                 for (std::size_t i = 0; i < arcs.size(); ++i) {
                     const V3 shift = centres[i] - P3(0, 0, 0);
                     EXPECT_NEAR(arcs[i]->getPosition(QzPoint2d_CurveStart).DistanceTo(s + shift),
                                 0.0, 1e-8);
                     EXPECT_NEAR(arcs[i]->getPosition(QzPoint2d_CurveEnd).DistanceTo(e + shift),
                                 0.0, 1e-8);
                     EXPECT_NEAR(arcs[i]->getFrame().Origin().DistanceTo(centres[i]), 0.0, 1e-9);
                 }
             });
         }},
        {"elliptical arc middle on a fixed point or at a distance, either sense",
         [&] {
             // Short arcs, whose middles must stay on the drawn side: the short way round.
             struct Drawn {
                 QzEllipticalArc3d* arc;
                 QzPoint3d* other;
                 double distance;  // 0 for a Coincident
             };
             std::vector<Drawn> arcs;
             double z = 0.0;
             for (bool counterClockwise : {true, false}) {
                 for (bool coincident : {true, false}) {
                     // The height grows by 3 with each arc, which gives the four arcs centres at
                     // 3, 6, 9 and 12 and keeps them apart.
                     const P3 c(0, 0, z += 3.0);
                     auto* arc = Draw(new QzEllipticalArc3d(zRcbFrame(c, V3(0, 0, 1), true), 0.0,
                                                            2.0, 1.0, counterClockwise ? 0.3 : 1.2,
                                                            0.9, counterClockwise));
                     QzPoint3d* middle = arc->getKeyPoint(QzPoint2d_CurveMid);
                     Add(QzConstraint3d_Coincident, {Fixed(c), Centre(arc)});
                     Add(QzConstraint3d_Coincident,
                         {Fixed(Start(arc)->getPosition(false)), Start(arc)});
                     const P3 at = middle->getPosition(false);
                     QzPoint3d* other = Fixed(at + V3(0.15, 0.1, 0.05));
                     // The distance is measured from the centre, and the middle must come to lie
                     // 0.3 further out than drawn. In this case the other point is moved from
                     // beside the middle to the centre before the constraint is added.
                     const double distance = coincident ? 0.0 : at.DistanceTo(c) + 0.3;
                     if (coincident) {
                         Add(QzConstraint3d_Coincident, {other, middle});
                     } else {
                         other->setPosition(c);
                         Add(QzConstraint3d_Distance, {other, middle},
                             QzConstraint3dParam(distance));
                     }
                     arcs.push_back({arc, other, distance});
                 }
             }
             return std::function<void()>([=] {
                 for (const Drawn& d : arcs) {
                     const P3 middle = d.arc->getPosition(QzPoint2d_CurveMid);
                     EXPECT_NEAR(middle.DistanceTo(d.other->getPosition(false)), d.distance, 1e-8);
                     // The arcs are drawn with a sweep of 0.9. A solution going the long way round
                     // would have its middle on the far side of the ellipse, so the sweep has to
                     // stay below half a turn.
                     EXPECT_LT(d.arc->getAngle(), std::numbers::pi);
                 }
             });
         }},
        {"SetD of a line in its dimension plane",
         [&] {
             QzLine3d* line = Line(P3(0, 0, 0), P3(1, 0.2, 0.1));
             // The plane is read before the solve, because a line without a set plane derives it
             // from its own ends and would give another one afterwards.
             const zRcbPlane plane = line->getDimPlane();
             Add(QzConstraint3d_CurveProperties, {line}, SetD(1, 0.5, 2.0, 30.0));
             // A line's first derivative is its end minus its start. Length 2 at 30 degrees is
             // 1.732 along the plane's first direction and 1 along the second.
             const V3 expected = V3(plane.DirX()) * (2.0 * std::cos(std::numbers::pi / 6)) +
                                 V3(plane.DirY()) * (2.0 * std::sin(std::numbers::pi / 6));
             return std::function<void()>(
                 [=] { EXPECT_NEAR((Direction(line) - expected).Length(), 0.0, 1e-8); });
         }},
        {"symmetric circles pair their normals",
         [&] {
             QzLine3d* mirror = Line(P3(0, 0, -1), P3(0, 0, 1));
             mirror->setIsFixed(true);
             auto* a = Draw(new QzCircle3d(zRcbFrame(P3(2, 0, 0), V3(1, 0, 0.2), true), 1.0));
             a->setIsFixed(true);
             // One drawn near the mirrored sense, one near the opposite: each keeps its own.
             auto* near =
                 Draw(new QzCircle3d(zRcbFrame(P3(-1.8, 0.3, 0.1), V3(-0.9, 0.2, 0.4), true), 1.4));
             auto* far =
                 Draw(new QzCircle3d(zRcbFrame(P3(-2.2, -0.1, 0), V3(0.8, 0.1, -0.3), true), 0.7));
             Add(QzConstraint3d_Symmetric, {mirror, a, near});
             // The second pair gets its own fixed circle with the same frame, so that both
             // mirrored circles have the same target and differ only in the side they start from.
             auto* twin = Draw(new QzCircle3d(a->getFrame(), 1.0));
             twin->setIsFixed(true);
             Add(QzConstraint3d_Symmetric, {mirror, twin, far});
             return std::function<void()>([=, this] {
                 // The normal (1, 0, 0.2) is mirrored to (-1, 0, 0.2) and scaled to unit length.
                 // The near circle must have exactly this normal and the far one its negative,
                 // which is why one check subtracts and the other adds.
                 const V3 image = Unit(HalfTurn(V3(1, 0, 0.2)));
                 EXPECT_NEAR((V3(near->getFrame().DirZ()) - image).Length(), 0.0, 1e-8);
                 EXPECT_NEAR((V3(far->getFrame().DirZ()) + image).Length(), 0.0, 1e-8);
                 for (QzCircle3d* c : {near, far}) {
                     EXPECT_NEAR(c->getFrame().Origin().DistanceTo(P3(-2, 0, 0)), 0.0, 1e-8);
                     // The radius is taken from the fixed circle as well: 1.4 and 0.7 both become
                     // 1.
                     EXPECT_NEAR(c->getRadius(), 1.0, 1e-9);
                 }
             });
         }},
        {"symmetric ellipses pair normals and major axes",
         [&] {
             QzLine3d* mirror = Line(P3(0, 0, -1), P3(0, 0, 1));
             mirror->setIsFixed(true);
             auto* a =
                 Draw(new QzEllipse3d(zRcbFrame(P3(3, 1, 0), V3(0.3, 0, 1), true), 0.4, 2.0, 1.0));
             a->setIsFixed(true);
             auto* b = Draw(new QzEllipse3d(zRcbFrame(P3(-2.5, -1.2, 0.2), V3(-0.2, 0.3, 1), true),
                                            1.0, 1.5, 0.6));
             Add(QzConstraint3d_Symmetric, {mirror, a, b});
             return std::function<void()>([=, this] {
                 EXPECT_NEAR(b->getFrame().Origin().DistanceTo(HalfTurn(a->getFrame().Origin())),
                             0.0, 1e-8);
                 ExpectAlong(V3(b->getFrame().DirZ()), HalfTurn(V3(a->getFrame().DirZ())));
                 // The normal alone would leave the ellipse free to turn in its own plane. Its
                 // major axis has to match the mirrored one too, though either sense of it
                 // describes the same curve.
                 ExpectAlong(V3(b->getMajorAxisDir()), HalfTurn(V3(a->getMajorAxisDir())));
                 EXPECT_NEAR(b->getMajorRadius(), 2.0, 1e-9);
                 EXPECT_NEAR(b->getMinorRadius(), 1.0, 1e-9);
             });
         }},
        {"symmetric half arcs take the mirrored plane",
         [&] {
             QzLine3d* mirror = Line(P3(0, 0, -1), P3(0, 0, 1));
             mirror->setIsFixed(true);
             // Start, centre and end in one line: only the normal pairing settles the plane.
             auto* a = Draw(new QzArc3d(zRcbFrame(P3(2, 1, 0), V3(0, 0.6, 0.8), true), 1.0, 0.0,
                                        std::numbers::pi, true));
             a->setIsFixed(true);
             auto* b = Draw(new QzArc3d(zRcbFrame(P3(-2, -1, 0), V3(0.3, -0.5, 0.8), true), 1.0,
                                        0.0, std::numbers::pi, true));
             Add(QzConstraint3d_Symmetric, {mirror, a, b});
             return std::function<void()>([=, this] {
                 // Here the sense counts as well: (0, 0.6, 0.8) has to become (0, -0.6, 0.8) and
                 // not its negative.
                 EXPECT_NEAR((V3(b->getFrame().DirZ()) - Unit(HalfTurn(V3(0, 0.6, 0.8)))).Length(),
                             0.0, 1e-8);
                 for (QzPoint3dType_e kind :
                      {QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd}) {
                     // The key points are compared kind by kind, so an arc that lies on the right
                     // half circle but runs the other way would fail at its ends.
                     EXPECT_NEAR(b->getPosition(kind).DistanceTo(HalfTurn(a->getPosition(kind))),
                                 0.0, 1e-8);
                 }
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSketch();
        // The drawing is done before the transaction opens, so the transaction covers only what
        // the solve writes.
        const std::function<void()> check = c.draw();
        part->BeginTransaction("solve");
        ASSERT_TRUE(sketch->SolveSketch());
        part->EndTransaction();
        // A constraint the solver does not take would leave the report empty while the solve still
        // succeeds. This makes sure that the row was really solved.
        EXPECT_FALSE(sketch->Solver()->LastReport().components.empty());
        check();
    }
}

// The same kinds in sets that cannot hold: each is taken (the solve fails rather than skipping
// it), fails and changes nothing.
TEST_F(Sketch3dSolveTest, ConflictsThroughTheNewKeyPointsAndKindsChangeNothing) {
    const std::vector<P3> drawn{P3(0, 0, 0), P3(1, 1, 0.5), P3(2, 0.3, 1), P3(3, 0, 0)};
    // A key point on one fixed point and at a distance from another it cannot have.
    auto pinnedTwice = [&](QzPoint3d* key) {
        Add(QzConstraint3d_Coincident, {Fixed(P3(0.5, 0.5, 0.5)), key});
        // The first point holds the key at (0.5, 0.5, 0.5), which is 1 away from the second. The
        // asked distance of 3 can therefore never be met.
        Add(QzConstraint3d_Distance, {Fixed(P3(0.5, 0.5, 1.5)), key}, QzConstraint3dParam(3.0));
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"spline start",
         [&] {
             pinnedTwice(Start(Draw(new QzBSpline3d(drawn, 3, false, nullptr))));
         }},
        {"spline control point",
         [&] {
             auto* spline = Draw(new QzBSpline3d(drawn, 3, false, nullptr));
             pinnedTwice(SplineKey(spline, QzPoint2d_CurveFeature, 1));
         }},
        {"arc middle",
         [&] {
             auto* arc = Draw(new QzArc3d(zRcbFrame(), 1.0, 0.0, 2.0, true));
             pinnedTwice(arc->getKeyPoint(QzPoint2d_CurveMid));
         }},
        {"elliptical arc end",
         [&] {
             auto* arc = Draw(new QzEllipticalArc3d(zRcbFrame(), 0.0, 2.0, 1.0, 0.2, 2.0, true));
             pinnedTwice(End(arc));
         }},
        {"elliptical arc middle, clockwise",
         [&] {
             auto* arc = Draw(new QzEllipticalArc3d(zRcbFrame(), 0.0, 2.0, 1.0, 2.0, 1.5, false));
             pinnedTwice(arc->getKeyPoint(QzPoint2d_CurveMid));
         }},
        {"SetD of a fixed line",
         [&] {
             QzLine3d* line = Line(P3(0, 0, 0), P3(1, 0, 0));
             line->setIsFixed(true);
             // The fixed line has length 1 and lies along its own plane's first direction, while
             // length 2 at 30 degrees is asked for. The solver has nothing it could move.
             Add(QzConstraint3d_CurveProperties, {line}, SetD(1, 0.5, 2.0, 30.0));
         }},
        {"mirrored normal against a parallel",
         [&] {
             QzLine3d* mirror = Line(P3(0, 0, -1), P3(0, 0, 1));
             mirror->setIsFixed(true);
             auto* a = Draw(new QzCircle3d(zRcbFrame(P3(2, 0, 0), V3(1, 0, 0), true), 1.0));
             a->setIsFixed(true);
             auto* b = Draw(new QzCircle3d(zRcbFrame(P3(-2, 0, 0), V3(0, 1, 0), true), 1.0));
             QzLine3d* across = Line(P3(5, 5, 5), P3(5, 6, 5));
             across->setIsFixed(true);
             // The mirror wants the normal of b along x, since (1, 0, 0) goes to (-1, 0, 0), and
             // the parallel wants it along y. Each of the two could be met without the other.
             Add(QzConstraint3d_Symmetric, {mirror, a, b});
             Add(QzConstraint3d_Parallel, {b, across});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSketch();
        c.draw();
        part->BeginTransaction("solve");
        EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->SolveSketch()));
        part->EndTransaction();
        // A failure must also come with its causes, so the list of conflicting constraints may not
        // be empty.
        EXPECT_FALSE(sketch->Solver()->ConflictingConstraints().empty());
    }
}

// Splines from B-spline data: a rational one is refused as in 2D (its constraint is not taken),
// a polynomial one is solved by its poles and keeps its data, its points on its curve.
TEST_F(Sketch3dSolveTest, SplinesFromDataAreRefusedWhenRationalAndOtherwiseSolvedAsData) {
    zRBSplineData data;
    data.degree = 2;
    data.knots = {0.0, 1.0};
    data.knotMultiplicities = {3, 3};
    data.vertexCoords = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    // These points lie on the polynomial curve of the data: at its middle the poles give 0.25, 0.5
    // and 0.25 of themselves, which is (1, 0.5, 0).
    const std::vector<P3> points{P3(0, 0, 0), P3(1, 0.5, 0), P3(2, 0, 0)};
    // The weights go into a copy, so that data itself stays polynomial for the second spline.
    zRBSplineData rational = data;
    rational.weights = {1.0, 0.7, 1.0};
    auto* weighted = Draw(new QzBSpline3d(points, 2, false, &rational));
    ASSERT_TRUE(weighted->getBCurve() != nullptr && weighted->getBCurve()->IsRational());
    Add(QzConstraint3d_Coincident, {Fixed(P3(0.3, 0.2, 0.1)), Start(weighted)});
    // The fixed point is well away from the spline's start. If the constraint had been taken, the
    // solve would have moved the spline, so an unchanged document shows that it was left out.
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_TRUE(sketch->SolveSketch()));
    EXPECT_TRUE(sketch->Solver()->LastReport().components.empty());

    auto* taken = Draw(new QzBSpline3d(points, 2, false, &data));
    // A spline built from data counts as modified from an interpolating one. The flag is checked
    // again after the solve, because a write-back that interpolated the points would replace the
    // given curve.
    ASSERT_TRUE(taken->ModifiedFromInterpolating());
    QzPoint3d* free = Draw(new QzPoint3d(0.4, -0.3, 0.2));
    Add(QzConstraint3d_Coincident, {free, End(taken)});
    Add(QzConstraint3d_Coincident, {Fixed(P3(0, 0, 0)), Start(taken)});
    // The knots are copied before the solve. They and the degree must come out unchanged, since
    // only the poles are up for solving.
    const std::vector<double> knots = taken->getBCurve()->FlatKnots();
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_FALSE(sketch->Solver()->LastReport().components.empty());
    EXPECT_NEAR(free->getPosition(false).DistanceTo(taken->getPosition(QzPoint2d_CurveEnd)), 0.0,
                1e-8);
    EXPECT_NEAR(taken->getPosition(QzPoint2d_CurveStart).DistanceTo(P3(0, 0, 0)), 0.0, 1e-9);
    EXPECT_EQ(taken->getBCurve()->FlatKnots(), knots);
    EXPECT_EQ(taken->getBCurve()->Degree(), 2);
    EXPECT_TRUE(taken->ModifiedFromInterpolating());
    for (const P3& p : taken->getPoints()) {
        // The points may have moved with the poles, so they are tested against the new curve and
        // not against their old places.
        EXPECT_NEAR(taken->Evaluate(taken->ProjectPoint(p)).DistanceTo(p), 0.0, 1e-8);
    }
}

// Every drawn value of the sketch's curves and points, in drawing order.
std::vector<double> DrawnValues(const QzProfile3d* profile) {
    std::vector<double> values;
    auto append = [&values](const P3& p) {
        values.insert(values.end(), {p.X(), p.Y(), p.Z()});
    };
    // Lines give six values, splines three for each of their points and single points three. A
    // curve of another kind adds nothing here, so a test that draws one would not have it
    // compared.
    for (QzGeom3d* g : profile->getValidElements()) {
        if (auto* line = dynamic_cast<QzLine3d*>(g)) {
            append(line->getStartPoint());
            append(line->getEndPoint());
        } else if (auto* spline = dynamic_cast<QzBSpline3d*>(g)) {
            for (const P3& p : spline->getPoints()) {
                append(p);
            }
        } else if (auto* point = dynamic_cast<QzPoint3d*>(g)) {
            append(point->getPosition(false));
        }
    }
    return values;
}

// A new solver handed the constraints the factory accepts, as the sketch hands them, solves
// the drawing as it stands to the values a kept solve found.
void ExpectAFreshSolveFinds(const std::vector<double>& kept, const QzSketch3d& sketch,
                            const QzProfile3d& profile) {
    QzAsmSolver::Sketch3DSolver fresh;
    for (QzConstraint3d* constraint : sketch.getValidConstraints()) {
        // The sketch may list a constraint whose geometries no longer fit it. Handing that over
        // would give the fresh solver another system than the kept one had.
        if (constraint->IsValid()) {
            fresh.addConstraintToSolver(constraint);
        }
    }
    // The drawing is changed in place, so the caller has to read the kept values and undo the kept
    // solve first. What this solve writes stays and is the starting point of the next step.
    ASSERT_TRUE(fresh.Solve());
    const std::vector<double> solvedAfresh = DrawnValues(&profile);
    // The sizes must agree before the loop indexes both lists by the same number.
    ASSERT_EQ(kept.size(), solvedAfresh.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_NEAR(kept[i], solvedAfresh[i], 1e-9) << "value " << i;
    }
}

// The mode goes into the integer and the value into the double. AxisDistance(3, 0.2), for example,
// holds two points 0.2 apart in z.
QzConstraint3dParam AxisDistance(int mode, double value) {
    QzConstraint3dParam param;
    param.SetIValue(mode, 0);
    param.SetDValue(value, 0);
    return param;
}

// A solver kept from solve to solve follows each edit: each row draws two chains of lines (one
// ending in a spline) fixed at their first points, solves, edits and solves again with the kept
// solver; the result is then undone and solved by a fresh solver, which must find the same points.
TEST_F(Sketch3dSolveTest, KeptSolverFollowsEditsAndMatchesAFreshSolve) {
    // The rows reach the fixture's helpers through the test itself.
    using Self = std::remove_reference_t<decltype(*this)>;
    // The entities a row may edit are kept together here. They belong to the sketch drawn for that
    // row and are filled in anew for the next one.
    struct World {
        QzLine3d* first = nullptr;
        QzLine3d* second = nullptr;
        QzLine3d* other = nullptr;
        QzBSpline3d* spline = nullptr;
        QzConstraint3d* dy = nullptr;
        QzConstraint3d* dz = nullptr;
    };
    struct Case {
        const char* name;
        std::function<void(Self&, World&)> edit;
        // Components the kept solve iterates; -1 where a fixed value moved, which the core
        // answers by solving every component again. A failed solve leaves no records to reuse.
        int iterated;
    };
    // The two chains are separate components, so an edit in the first leaves the other to be
    // skipped and one is iterated. A distance between the chains joins them into one. Two are
    // iterated where a failed solve left no records, and where an Undo changed one chain and the
    // edit the other.
    const std::vector<Case> cases{
        {"a corner dragged", [](Self&, World& w) { w.second->setEndPoint(P3(1.6, 2.0, 0.9)); }, 1},
        {"a distance changed", [](Self&, World& w) { w.dy->SetParams(AxisDistance(2, 0.8)); }, 1},
        {"a constraint removed",
         [](Self& t, World& w) {
             ASSERT_TRUE(t.sketch->removeConstraint(w.dz, true));
             w.second->setEndPoint(P3(1.4, 1.6, 0.9));
         },
         1},
        {"a constraint added across the chains",
         [](Self& t, World& w) {
             t.Add(QzConstraint3d_Distance, {t.End(w.other), t.End(w.second)},
                   QzConstraint3dParam(3.0));
         },
         1},
        {"the spline drawn with more points",
         [](Self&, World& w) {
             std::vector<P3> points = w.spline->getPoints();
             // One more point also means more poles, so the kept solver has to take in a spline
             // with a different number of unknowns than before.
             points.push_back(points.back() + V3(0.5, 0.4, 0.3));
             ASSERT_TRUE(w.spline->setPoints(points, true));
             w.second->setEndPoint(P3(1.5, 1.4, 0.5));
         },
         1},
        {"a line fixed where it was dragged",
         [](Self&, World& w) {
             // The new end is 6.5 - 5 = 1.5 from the anchor, just the length the line is held to,
             // so fixing it there contradicts nothing.
             w.other->setEndPoint(P3(6.5, 0, 0));
             w.other->setIsFixed(true);
         },
         -1},
        {"a failed solve, then its conflict removed",
         [](Self& t, World& w) {
             // The first line is held at 1, 0.5 and 0.2 along the axes, which makes it about 1.14
             // long. A distance of 7 between the same ends must fail.
             QzConstraint3d* conflict =
                 t.Add(QzConstraint3d_Distance, {t.Start(w.first), t.End(w.first)},
                       QzConstraint3dParam(7.0));
             w.second->setEndPoint(P3(1.6, 2.0, 0.9));
             EXPECT_DOCUMENT_UNCHANGED(*t.part, EXPECT_FALSE(t.sketch->SolveSketch()));
             ASSERT_TRUE(t.sketch->removeConstraint(conflict, true));
         },
         2},
        {"a solved drag undone",
         [](Self& t, World& w) {
             t.part->BeginTransaction("drag");
             w.second->setEndPoint(P3(1.6, 2.0, 0.9));
             ASSERT_TRUE(t.sketch->SolveSketch());
             t.part->EndTransaction();
             // The Undo puts the old values back behind the solver's back, so its records of the
             // first chain no longer fit the drawing. The edit after it then disturbs the second
             // chain.
             ASSERT_TRUE(t.part->Undo());
             w.other->setEndPoint(P3(5.5, 0.5, 0.5));
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSketch();
        World w;
        std::tie(w.first, w.second) = CornerFromTheOrigin();
        w.spline = Draw(
            new QzBSpline3d({P3(1.3, 1.5, 0.6), P3(2, 2, 1), P3(3, 1.5, 1.2)}, 2, false, nullptr));
        Add(QzConstraint3d_Coincident, {End(w.second), Start(w.spline)});
        // Three distances between the same two points are no duplicates, because their modes
        // differ. Together they settle where the first line ends relative to its start.
        Add(QzConstraint3d_Distance, {Start(w.first), End(w.first)}, AxisDistance(1, 1.0));
        Add(QzConstraint3d_Distance, {Start(w.first), End(w.first)}, AxisDistance(2, 0.5));
        Add(QzConstraint3d_Distance, {Start(w.first), End(w.first)}, AxisDistance(3, 0.2));
        Add(QzConstraint3d_Distance, {Start(w.second), End(w.second)}, AxisDistance(1, 0.3));
        w.dy = Add(QzConstraint3d_Distance, {Start(w.second), End(w.second)}, AxisDistance(2, 1.0));
        w.dz = Add(QzConstraint3d_Distance, {Start(w.second), End(w.second)}, AxisDistance(3, 0.4));
        QzPoint3d* anchor = Fixed(P3(5, 0, 0));
        w.other = Line(P3(5, 0, 0), P3(6, 1, 1));
        Add(QzConstraint3d_Coincident, {Start(w.other), anchor});
        // Only the length is held here. The line can still point anywhere, so the result depends
        // on where it was drawn, and both solvers have to start from the same drawing.
        Add(QzConstraint3d_Distance, {Start(w.other), End(w.other)}, QzConstraint3dParam(1.5));
        // This solve fills the records that the second one may reuse.
        ASSERT_TRUE(sketch->SolveSketch());

        c.edit(*this, w);
        // An ASSERT inside the edit returns from the edit alone, so the row has to be left here.
        if (HasFailure()) {
            continue;
        }
        part->BeginTransaction("kept solve");
        ASSERT_TRUE(sketch->SolveSketch());
        part->EndTransaction();
        if (c.iterated >= 0) {
            EXPECT_EQ(sketch->Solver()->LastReport().componentsIterated, c.iterated);
        }
        // The values are read before the Undo, which then puts the drawing back to what the kept
        // solver started from.
        const std::vector<double> kept = DrawnValues(profile);
        ASSERT_TRUE(part->Undo());
        ExpectAFreshSolveFinds(kept, *sketch, *profile);
    }
}

// The sketch keeps its list of valid constraints and the solver its reading of each constraint
// while no entity link moves: every change either moves the links (and the next solve reads
// again) or is read on the kept path. Each row draws two lines joined at a corner, the second
// one's length held by the watched Distance, and takes steps; after each the kept solve takes
// the watched constraint exactly when the factory accepts it, and finds the points a fresh
// solver finds from the same drawing.
TEST_F(Sketch3dSolveTest, KeptPathFollowsEveryChangeItReadsAndMatchesAFreshSolve) {
    using Self = std::remove_reference_t<decltype(*this)>;
    struct World {
        QzLine3d* first = nullptr;
        QzLine3d* second = nullptr;
        QzConstraint3d* watched = nullptr;
    };
    // movesLinks says whether the change must show in the link counter, and taken whether the
    // watched constraint still belongs in the system afterwards.
    struct Step {
        std::function<void(Self&, World&)> change;
        bool movesLinks;
        bool taken;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The rows capture this closure by reference, so it has to stay alive while the cases run.
    auto inTransaction = [](Self& t, const std::function<void()>& change) {
        t.part->BeginTransaction("change");
        change();
        t.part->EndTransaction();
    };
    // Deleting, removing and changing an owner move the links, and so does undoing a deletion or a
    // removal. New parameter values, dragged ends and the fixed flag do not, so the kept path has
    // to read those afresh for each solve.
    const std::vector<Case> cases{
        {"the second line deleted in a transaction, then undone",
         {{[&](Self& t, World& w) {
               inTransaction(t, [&] { ASSERT_TRUE(t.profile->removeElement(w.second, true)); });
           },
           true, false},
          {[](Self& t, World&) { ASSERT_TRUE(t.part->Undo()); }, true, true}}},
        {"the distance's value edited, then undone",
         {{[&](Self& t, World& w) {
               inTransaction(t, [&] { w.watched->SetParams(QzConstraint3dParam(1.5)); });
           },
           false, true},
          {[](Self& t, World&) { ASSERT_TRUE(t.part->Undo()); }, false, true}}},
        {"the first line dragged, fixed where the solve left it, then the second dragged",
         {{[](Self&, World& w) { w.first->setEndPoint(P3(0.9, 0.6, 0.3)); }, false, true},
          {[](Self&, World& w) { w.first->setIsFixed(true); }, false, true},
          {[](Self&, World& w) { w.second->setEndPoint(P3(0.2, 0.9, -0.3)); }, false, true}}},
        {"the second line given up by the sketch, then taken back",
         {{[](Self&, World& w) { ASSERT_TRUE(w.second->setOwner(nullptr)); }, true, false},
          {[](Self& t, World& w) { ASSERT_TRUE(w.second->setOwner(t.sketch)); }, true, true}}},
        {"the distance removed in a transaction, then undone",
         {{[&](Self& t, World& w) {
               inTransaction(t, [&] { ASSERT_TRUE(t.sketch->removeConstraint(w.watched, true)); });
           },
           true, false},
          {[](Self& t, World&) { ASSERT_TRUE(t.part->Undo()); }, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSketch();
        World w;
        std::tie(w.first, w.second) = CornerFromTheOrigin();
        Add(QzConstraint3d_Distance, {Start(w.first), End(w.first)}, QzConstraint3dParam(1.0));
        w.watched = Add(QzConstraint3d_Distance, {Start(w.second), End(w.second)},
                        QzConstraint3dParam(1.2));
        ASSERT_TRUE(sketch->SolveSketch());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            const std::uint64_t links = QzEntityLinks::Epoch();
            step.change(*this, w);
            // The change may contain an ASSERT, which leaves only the closure. This passes the
            // stop on to the test.
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(QzEntityLinks::Epoch() != links, step.movesLinks);
            // The order matters: a removed constraint is not a valid entity, and only a valid one
            // is asked whether its geometries still fit.
            EXPECT_EQ(QzModeler::ValidEntity(w.watched) && w.watched->IsValid(), step.taken);

            part->BeginTransaction("kept solve");
            ASSERT_TRUE(sketch->SolveSketch());
            part->EndTransaction();
            // The report shows what the solver really worked with, so a constraint that was
            // wrongly kept or forgotten is found even if the points happen to agree.
            EXPECT_EQ(Handed(w.watched), step.taken);
            const std::vector<double> kept = DrawnValues(profile);
            // This takes back the kept solve only. The transaction of the change is then the
            // latest one again, and it is what the Undo in a row's second step reverts.
            ASSERT_TRUE(part->Undo());
            ExpectAFreshSolveFinds(kept, *sketch, *profile);
        }
    }
}

// A kept system that has shed more constraints than it holds is begun anew: the conflicts of
// the next failed solve are still named from the constraints of that solve.
TEST_F(Sketch3dSolveTest, KeptSolverBegunAnewAfterManyRemovalsStillNamesItsConflicts) {
    QzPoint3d* origin = Fixed(P3(0, 0, 0));
    QzLine3d* line = Line(P3(0, 0, 0), P3(1, 0.2, 0.1));
    Add(QzConstraint3d_Coincident, {Start(line), origin});
    // Each round adds a distance, solves with it and removes it again, from 1.00 up to 1.69. Only
    // the coincidence is left, so the 70 removed constraints far outnumber what the system holds.
    for (int i = 0; i < 70; ++i) {
        QzConstraint3d* distance = Add(QzConstraint3d_Distance, {Start(line), End(line)},
                                       QzConstraint3dParam(1.0 + 0.01 * i));
        ASSERT_TRUE(sketch->SolveSketch());
        ASSERT_TRUE(sketch->removeConstraint(distance, true));
    }
    ASSERT_TRUE(sketch->SolveSketch());
    // The line starts on the origin, so this holds its length at 1, while the second distance asks
    // for 2 along one axis. No line is shorter than its extent along an axis, so the two exclude
    // each other.
    QzConstraint3d* one =
        Add(QzConstraint3d_Distance, {origin, End(line)}, QzConstraint3dParam(1.0));
    QzConstraint3d* two =
        Add(QzConstraint3d_Distance, {Start(line), End(line)}, AxisDistance(1, 2.0));
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->SolveSketch()));
    std::vector<QzConstraint3d*> named = sketch->Solver()->ConflictingConstraints();
    std::sort(named.begin(), named.end());
    std::vector<QzConstraint3d*> expected{one, two};
    std::sort(expected.begin(), expected.end());
    // Just these two are named: neither the coincidence nor one of the 70 removed distances may
    // turn up.
    EXPECT_EQ(named, expected);
    ASSERT_TRUE(sketch->removeConstraint(two, true));
    ASSERT_TRUE(sketch->SolveSketch());
    // With the second distance gone the set can be met again, and the failed solve must not keep
    // the solver from finding the length of 1.
    EXPECT_NEAR(Length(line), 1.0, 1e-9);
}

}  // namespace
