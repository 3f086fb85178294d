// The 2D constraint factory's rules and measured values, key-point snapping, and solving
// sketches through the solver: satisfied constraints, fixed geometry kept, cs status, a failing
// solve that changes nothing and names its conflicting constraints, and a drag re-solving one
// component.
#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "entity/QzTransaction.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/Sketch2DSolver.h"

#include "SketchConflicts.h"
#include "support/DocumentImage.h"
#include "support/EngineHome.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/SketchConstraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

using P2 = zRPoint2<double>;

// Exercises the 2D constraint factory, key-point snapping and the sketch solver on one sketch in a
// part built afresh for each test. Draw puts geometry into the sketch's profile, Add makes a
// constraint on it, and SolveSketch moves the geometry; the tests then measure the model itself
// and do not rely on the solver's own verdict. The sketch keeps its solver between solves, so
// later tests edit, remove, undo and solve again. Table-driven tests call TearDown and SetUp
// between cases, which replaces the part, sketch and profile, so no geometry pointer may be
// carried from one case to the next.
class SketchSolveTest : public vt::EngineSessionTest {
protected:
    // The sketch must be in the part and the profile in the sketch before anything is drawn. The
    // profile already holds the axis lines at this point, which is why tests that index its
    // elements find the axes ahead of the drawn curves.
    void SetUp() override {
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
        sketch = new QzSketch2d();
        ASSERT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        profile = new QzProfile2d();
        ASSERT_TRUE(sketch->addProfile(profile));
    }
    // The part goes before the engine session that it was created on. The table-driven tests also
    // call this directly, so it has to leave the fixture ready for another SetUp.
    void TearDown() override {
        part.reset();
        EngineSessionTest::TearDown();
    }

    // Answers the pointer with its own type, so a test can draw and keep a QzLine2d in one
    // expression. Setting the owning sketch matters as much as adding the element: the factory
    // refuses or skips geometry that belongs to another sketch.
    template <class G>
    G* Draw(G* geometry) {
        EXPECT_TRUE(profile->addElement(geometry));
        geometry->setOwningSketch2d(sketch);
        return geometry;
    }
    // Key points belong to their curve and follow it. A constraint on Start(line) therefore acts
    // on the line's own end, and solving it moves the line.
    QzPoint2d* Start(QzGeom2d* g) { return g->getKeyPoint(QzPoint2d_CurveStart); }
    QzPoint2d* End(QzGeom2d* g) { return g->getKeyPoint(QzPoint2d_CurveEnd); }
    static QzPoint2d* Mid(QzGeom2d* g) { return g->getKeyPoint(QzPoint2d_CurveMid); }
    // Worked out from the two ends and not from the middle key point, so that a test can check one
    // against the other. A line from (0, 0) to (2, 1) gives (1, 0.5).
    static P2 Halfway(const QzLine2d* line) {
        const P2 s = line->getStartPoint();
        const P2 e = line->getEndPoint();
        return P2((s.X() + e.X()) / 2, (s.Y() + e.Y()) / 2);
    }
    // Whether the last solve's system held the constraint.
    bool Handed(const QzConstraint2d* constraint) const {
        // Reads the report of the latest solve, so the sketch must have been solved at least once.
        // Constraints are matched by UUID because the report lists ids and not pointers.
        for (const auto& component : sketch->Solver()->LastReport().components) {
            const auto& ids = component.constraints;
            if (std::find(ids.begin(), ids.end(), constraint->UUID()) != ids.end()) {
                return true;
            }
        }
        return false;
    }
    // Without a param the factory measures the dimension from the geometry as it stands, so such a
    // constraint is already satisfied when it is added. Pass a param to make the solver move
    // something.
    QzConstraint2d* Add(QzConstraint2dType_e type, const std::vector<QzGeom2d*>& geometries,
                        std::optional<QzConstraint2dParam> param = std::nullopt) {
        return vt::ExpectAddConstraint2d(sketch, type, geometries, param);
    }
    static double Length(const QzLine2d* line) {
        const P2 s = line->getStartPoint();
        const P2 e = line->getEndPoint();
        return std::hypot(e.X() - s.X(), e.Y() - s.Y());
    }

    vt::EngineHome home;  // holds the process log the failure is written to
    std::unique_ptr<QzPart> part;
    QzSketch2d* sketch = nullptr;
    QzProfile2d* profile = nullptr;
};

TEST_F(SketchSolveTest, FactoryMeasuresDimensionsGivenNoValue) {
    QzPoint2d* origin = Draw(new QzPoint2d(0, 0));
    QzPoint2d* far = Draw(new QzPoint2d(3, 4));
    struct Case {
        QzConstraint2dType_e type;
        double value;
    };
    // The points are (0, 0) and (3, 4), so the three dimensions are 5, 3 and 4. They are given
    // with the far point first: the order is kept in the constraint, and the measured values are
    // positive.
    for (const Case& c :
         {Case{QzConstraint2d_Distance, 5.0}, Case{QzConstraint2d_HorizonDistance, 3.0},
          Case{QzConstraint2d_VerticalDistance, 4.0}}) {
        // A made constraint is not yet in the sketch, so the test owns it and frees it through the
        // unique_ptr. Add is the helper that puts one into the sketch.
        std::unique_ptr<QzConstraint2d> made(vt::MakeConstraint2d(sketch, c.type, {far, origin}));
        ASSERT_NE(made, nullptr);
        EXPECT_DOUBLE_EQ(made->Params().DoubleValues().at(0), c.value);
        EXPECT_EQ(made->ValidGeometries(), (std::vector<QzGeom2d*>{far, origin}));
    }
    // A key point is measured at its curve's current end.
    QzLine2d* line = Draw(new QzLine2d(P2(1, 1), P2(6, 13)));
    std::unique_ptr<QzConstraint2d> toEnd(
        vt::MakeConstraint2d(sketch, QzConstraint2d_Distance, {origin, End(line)}));
    ASSERT_NE(toEnd, nullptr);
    // The line ends at (6, 13), so its distance from the origin is the root of 36 + 169 = 205,
    // about 14.32.
    EXPECT_DOUBLE_EQ(toEnd->Params().DoubleValues().at(0), std::hypot(6.0, 13.0));

    // The larger radius is passed second. The measured radius is 5 and not 2, so a Radius on an
    // ellipse means its major radius, whichever way the two were given.
    QzEllipse2d* ellipse = Draw(new QzEllipse2d(P2(0, 0), 0.0, 2.0, 5.0));
    std::unique_ptr<QzConstraint2d> radius(
        vt::MakeConstraint2d(sketch, QzConstraint2d_Radius, {ellipse}));
    ASSERT_NE(radius, nullptr);
    EXPECT_DOUBLE_EQ(radius->Params().DoubleValues().at(0), 5.0);

    // Parallel lines do not meet: no angle is measured, but a given one is taken.
    QzLine2d* a = Draw(new QzLine2d(P2(0, 0), P2(1, 0)));
    QzLine2d* b = Draw(new QzLine2d(P2(0, 1), P2(1, 1)));
    EXPECT_EQ(vt::MakeConstraint2d(sketch, QzConstraint2d_Angle, {a, b}), nullptr);
    std::unique_ptr<QzConstraint2d> given(
        vt::MakeConstraint2d(sketch, QzConstraint2d_Angle, {a, b}, QzConstraint2dParam(45.0)));
    // The given 45 is stored unchanged although the lines are parallel, and the sector defaults to
    // 1.
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->Params().DoubleValues().at(0), 45.0);
    EXPECT_EQ(given->getAngleSector(), 1);
    // Runs along +y from the start of a, which runs along +x, so the two meet at the origin and
    // the measured angle is 90 degrees.
    QzLine2d* up = Draw(new QzLine2d(P2(0, 0), P2(0, 1)));
    std::unique_ptr<QzConstraint2d> measured(
        vt::MakeConstraint2d(sketch, QzConstraint2d_Angle, {a, up}));
    ASSERT_NE(measured, nullptr);
    EXPECT_NEAR(measured->Params().DoubleValues().at(0), 90.0, 1e-9);
    EXPECT_EQ(measured->Params().IntValues().size(), 2u);
}

TEST_F(SketchSolveTest, FactoryRefusesUnsuitableAndForeignGeometryAndOrdersByType) {
    QzPoint2d* p = Draw(new QzPoint2d(0, 0));
    QzLine2d* line = Draw(new QzLine2d(P2(0, 0), P2(1, 1)));
    QzLine2d* other = Draw(new QzLine2d(P2(0, 1), P2(2, 1)));
    QzCircle2d* circle = Draw(new QzCircle2d(0, 0, 1));
    QzBSpline2d* spline = Draw(new QzBSpline2d({P2(0, 0), P2(1, 1), P2(2, 0)}, 2, false, nullptr));
    // Declared before the geometry that refers to it, so it is destroyed after that geometry when
    // the test ends.
    QzSketch2d foreignSketch;
    QzPoint2d foreignPoint(1, 1);
    foreignPoint.setOwningSketch2d(&foreignSketch);
    QzCircle2d foreignCircle(0, 0, 2);
    foreignCircle.setOwningSketch2d(&foreignSketch);

    struct Case {
        const char* name;
        QzConstraint2dType_e type;
        std::vector<QzGeom2d*> geometries;
        std::vector<QzGeom2d*> stored;  // empty: refused
    };
    // A case passes when the made constraint holds exactly the stored list, or when nothing is
    // made and the list is empty. Foreign geometry has two outcomes: it makes a Coincident fail,
    // while a Radius passes over the foreign circle and keeps the sketch's own.
    const Case cases[] = {
        {"point on line, given reversed", QzConstraint2d_Coincident, {line, p}, {p, line}},
        {"horizontal of a point", QzConstraint2d_Horizontal, {p, line}, {}},
        {"point on spline", QzConstraint2d_Coincident, {p, spline}, {}},
        {"tangent lines", QzConstraint2d_Tangent, {line, other}, {}},
        {"line tangent to circle", QzConstraint2d_Tangent, {circle, line}, {line, circle}},
        {"parallel line and circle", QzConstraint2d_Parallel, {line, circle}, {}},
        {"same geometry twice", QzConstraint2d_Parallel, {line, line}, {}},
        {"same point twice", QzConstraint2d_Distance, {p, p}, {}},
        {"foreign point", QzConstraint2d_Coincident, {p, &foreignPoint}, {}},
        {"radius of foreign then own circle",
         QzConstraint2d_Radius,
         {&foreignCircle, circle},
         {circle}},
        {"concentric point and circle", QzConstraint2d_Concentric, {circle, p}, {p, circle}},
        {"unknown type", static_cast<QzConstraint2dType_e>(15), {p, line}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QzConstraint2d> made(vt::MakeConstraint2d(sketch, c.type, c.geometries));
        // Compares being made with being expected, so the check fails both for a constraint
        // wrongly refused and for one wrongly made.
        ASSERT_EQ(made != nullptr, !c.stored.empty());
        if (made) {
            EXPECT_EQ(made->ValidGeometries(), c.stored);
        }
    }

    // A geometry set takes only this sketch's points.
    QzConstraint2dParam rigid(QzConstraint2dParam::RigidSet);
    rigid.SetDValue(0.0, 0);
    rigid.SetDValue(0.0, 1);
    // One foreign point refuses the whole set; it is not dropped as the foreign circle of a Radius
    // is.
    EXPECT_EQ(vt::MakeConstraint2d(sketch, QzConstraint2d_GeometrySet,
                                   {p, Start(line), &foreignPoint}, rigid),
              nullptr);
    // Asks the rule directly, without the factory, and must get the same answer.
    EXPECT_FALSE(QzConstraint2d::ValidForGeometrySet({p, &foreignPoint}, &rigid, sketch));
    // A line's start key point counts as a point of this sketch, so a set may mix drawn points and
    // curve ends.
    std::unique_ptr<QzConstraint2d> set(
        vt::MakeConstraint2d(sketch, QzConstraint2d_GeometrySet, {p, Start(line)}, rigid));
    EXPECT_NE(set, nullptr);

    // SetK keeps its first curve only.
    QzConstraint2dParam setK(QzConstraint2dParam::SetK);
    setK.SetDValue(0.5, 0);
    setK.SetDValue(1.0, 1);
    std::unique_ptr<QzConstraint2d> curvature(
        vt::MakeConstraint2d(sketch, QzConstraint2d_CurveProperties, {circle, line}, setK));
    ASSERT_NE(curvature, nullptr);
    EXPECT_EQ(curvature->ValidGeometries(), (std::vector<QzGeom2d*>{circle}));
}

// Every pair of geometry kinds against each type of two geometries, and each kind alone for the
// types of one: what the factory takes, stored with the lower type code first (two of one kind
// as given).
TEST_F(SketchSolveTest, FactoryTakesExactlyTheGeometryKindsOfEachType) {
    // Left unscoped because the values serve as array indexes and as plain ints. Their order
    // matters: the pair loops take the smaller value as the kind stored first, so it has to agree
    // with the order in which the factory sorts geometries.
    enum Kind {
        Point,
        Line,
        Circle,
        Ellipse,
        Arc,
        EllArc,
        Spline,
        KindCount
    };
    // Two of each kind; the lines meet, so that an Angle can be measured between them.
    std::array<std::array<QzGeom2d*, 2>, KindCount> g{};
    // The second of each kind is shifted by d = 1. The lines run from the origin to (1, 0.5) and
    // (1, 2.5), so they cross there and are not parallel; otherwise the Angle case would be
    // refused for lack of a measurable value.
    for (int i = 0; i < 2; ++i) {
        const double d = i;
        g[Point][i] = Draw(new QzPoint2d(d, 5));
        g[Line][i] = Draw(new QzLine2d(P2(0, 0), P2(1, 2 * d + 0.5)));
        g[Circle][i] = Draw(new QzCircle2d(10, d, 1));
        g[Ellipse][i] = Draw(new QzEllipse2d(P2(20, d), 0.0, 2.0, 1.0));
        g[Arc][i] = Draw(new QzArc2d(P2(30, d), 1.0, 0.0, 1.5, true));
        g[EllArc][i] = Draw(new QzEllipticalArc2d(P2(40, d), 0.0, 2.0, 1.0, 0.0, 2.0, true));
        g[Spline][i] =
            Draw(new QzBSpline2d({P2(50, d), P2(51, d + 1), P2(52, d)}, 2, false, nullptr));
    }
    using Kinds = std::vector<Kind>;
    const Kinds points{Point};
    const Kinds conics{Circle, Ellipse, Arc, EllArc};
    // Takes a by value, so the shared kind lists are not changed when two of them are joined.
    auto with = [](Kinds a, const Kinds& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto in = [](const Kinds& set, int k) {
        return std::find(set.begin(), set.end(), k) != set.end();
    };
    // The rule gives the expected answer independently of the factory. The predicate is called
    // with a no greater than b, so it needs to describe each mixed pair in one order only.
    struct PairRule {
        QzConstraint2dType_e type;
        std::function<bool(int, int)> takes;  // lower kind first
    };
    const PairRule pairs[] = {
        {QzConstraint2d_Coincident,
         [&](int a, int b) {
             // A point may coincide with a point, a line or a conic, but not with a spline. Two
             // curves cannot be made coincident.
             return a == Point && in(with({Point, Line}, conics), b);
         }},
        {QzConstraint2d_Concentric,
         [&](int a, int b) {
             // Points stand for centres here, so point with conic, conic with conic and point with
             // point are all taken.
             return in(with(points, conics), a) && in(with(points, conics), b);
         }},
        {QzConstraint2d_Tangent,
         [&](int a, int b) {
             // Two lines are left out, since tangency between them has no meaning; a line with a
             // conic and two conics are taken.
             return in(with({Line}, conics), a) && in(with({Line}, conics), b) &&
                    !(a == Line && b == Line);
         }},
        {QzConstraint2d_Parallel,
         [](int a, int b) {
             return a == Line && b == Line;
         }},
        {QzConstraint2d_Perpendicular,
         [](int a, int b) {
             return a == Line && b == Line;
         }},
        {QzConstraint2d_Angle,
         [](int a, int b) {
             return a == Line && b == Line;
         }},
        {QzConstraint2d_Distance,
         [](int a, int b) {
             return a == Point && b == Point;
         }},
        {QzConstraint2d_HorizonDistance,
         [](int a, int b) {
             return a == Point && b == Point;
         }},
        {QzConstraint2d_VerticalDistance,
         [](int a, int b) {
             return a == Point && b == Point;
         }},
    };
    // With b starting at a, the 7 kinds give 28 unordered pairs. Each is tried against the 9
    // types, so 252 combinations are checked, refusals included.
    for (const PairRule& rule : pairs) {
        for (int a = 0; a < KindCount; ++a) {
            for (int b = a; b < KindCount; ++b) {
                SCOPED_TRACE(std::string(QzConstraint2d::GetTypeString(rule.type)) + " " +
                             std::to_string(a) + " " + std::to_string(b));
                // The two slots differ, so a pair of one kind still means two separate objects.
                // The same object given twice would be refused for another reason.
                QzGeom2d* low = g[a][0];
                QzGeom2d* high = g[b][1];
                // Given the other way round, the factory orders them.
                std::unique_ptr<QzConstraint2d> made(
                    vt::MakeConstraint2d(sketch, rule.type, {high, low}));
                ASSERT_EQ(made != nullptr, rule.takes(a, b));
                if (made) {
                    // Two of a kind have equal rank, so the order they were given in, high then
                    // low, is kept. Different kinds come back sorted, although they were given
                    // reversed.
                    const std::vector<QzGeom2d*> stored = a == b
                                                              ? std::vector<QzGeom2d*>{high, low}
                                                              : std::vector<QzGeom2d*>{low, high};
                    EXPECT_EQ(made->ValidGeometries(), stored);
                }
            }
        }
    }
    struct SingleRule {
        QzConstraint2dType_e type;
        Kinds takes;
    };
    const SingleRule singles[] = {{QzConstraint2d_Horizontal, {Line}},
                                  {QzConstraint2d_Vertical, {Line}},
                                  {QzConstraint2d_Radius, conics}};
    // Each kind is tried alone: Horizontal and Vertical take only a line, and Radius only the four
    // conics. The key-point form of these constraints is not used here.
    for (const SingleRule& rule : singles) {
        for (int a = 0; a < KindCount; ++a) {
            SCOPED_TRACE(std::string(QzConstraint2d::GetTypeString(rule.type)) + " " +
                         std::to_string(a));
            std::unique_ptr<QzConstraint2d> made(
                vt::MakeConstraint2d(sketch, rule.type, {g[a][0]}));
            EXPECT_EQ(made != nullptr, in(rule.takes, a));
        }
    }
}

// The curve-property kinds and the geometry-set kinds: what each takes and what it keeps.
TEST_F(SketchSolveTest, FactoryTakesCurvePropertyAndGeometrySetKindsAsTheirParametersSay) {
    QzPoint2d* p = Draw(new QzPoint2d(0, 0));
    QzPoint2d* q = Draw(new QzPoint2d(1, 0));
    QzLine2d* line = Draw(new QzLine2d(P2(0, 0), P2(1, 1)));
    QzCircle2d* circle = Draw(new QzCircle2d(0, 0, 1));
    QzBSpline2d* spline = Draw(new QzBSpline2d({P2(0, 0), P2(1, 1), P2(2, 0)}, 2, false, nullptr));
    // Writes the ints and the doubles to consecutive indexes from 0. A list that is too short
    // leaves values unset, which is how the case without its values is made.
    auto param = [](QzConstraint2dParam::ParamType kind, std::vector<int> ints,
                    std::vector<double> doubles) {
        QzConstraint2dParam made(kind);
        for (std::size_t i = 0; i < ints.size(); ++i) {
            made.SetIValue(ints[i], static_cast<int>(i));
        }
        for (std::size_t i = 0; i < doubles.size(); ++i) {
            made.SetDValue(doubles[i], static_cast<int>(i));
        }
        return made;
    };
    using Param = QzConstraint2dParam;
    struct Case {
        const char* name;
        QzConstraint2dType_e type;
        std::vector<QzGeom2d*> geometries;
        Param param;
        std::vector<QzGeom2d*> stored;  // empty: refused
    };
    // EqualK takes one curve or two, since two places on one curve can be compared, while EqualN
    // insists on two curves. SetK keeps only its first curve. The last cases of each group cross
    // the kinds: a set kind on a curve property, and a curve-property kind on a set, are both
    // refused.
    const Case cases[] = {
        {"equal curvature of two curves",
         QzConstraint2d_CurveProperties,
         {spline, circle},
         param(Param::EqualK, {}, {0.5, 0.1}),
         {spline, circle}},
        {"equal curvature along one curve",
         QzConstraint2d_CurveProperties,
         {spline},
         param(Param::EqualK, {}, {0.2, 0.8}),
         {spline}},
        {"equal derivative",
         QzConstraint2d_CurveProperties,
         {line, circle},
         param(Param::EqualD, {1}, {0.5, 0.1}),
         {line, circle}},
        {"set curvature drops the second curve",
         QzConstraint2d_CurveProperties,
         {circle, line},
         param(Param::SetK, {}, {0.5, 1.0}),
         {circle}},
        {"set derivative",
         QzConstraint2d_CurveProperties,
         {spline},
         param(Param::SetD, {1}, {0.5, 2.0, 30.0}),
         {spline}},
        {"equal normals need two curves",
         QzConstraint2d_CurveProperties,
         {circle},
         param(Param::EqualN, {}, {0.5, 0.1}),
         {}},
        {"equal normals",
         QzConstraint2d_CurveProperties,
         {circle, line},
         param(Param::EqualN, {}, {0.5, 0.1}),
         {circle, line}},
        {"curvature of a point",
         QzConstraint2d_CurveProperties,
         {p, circle},
         param(Param::SetK, {}, {0.5, 1.0}),
         {}},
        {"curvature without its values",
         QzConstraint2d_CurveProperties,
         {circle},
         param(Param::SetK, {}, {0.5}),
         {}},
        {"a set kind on a curve property",
         QzConstraint2d_CurveProperties,
         {circle},
         param(Param::RigidSet, {}, {0, 0}),
         {}},
        {"rigid set",
         QzConstraint2d_GeometrySet,
         {p, q, Start(line)},
         param(Param::RigidSet, {}, {0, 0}),
         {p, q, Start(line)}},
        {"scalable set of one point",
         QzConstraint2d_GeometrySet,
         {q},
         param(Param::ScalableSet, {}, {1, 0}),
         {q}},
        {"uniformly scalable set",
         QzConstraint2d_GeometrySet,
         {q, p},
         param(Param::UniScalableSet, {}, {1, 0}),
         {q, p}},
        {"bi-axially scalable set",
         QzConstraint2d_GeometrySet,
         {p, q},
         param(Param::BiScalableSet, {}, {0, 0}),
         {p, q}},
        {"set of a line",
         QzConstraint2d_GeometrySet,
         {p, line},
         param(Param::RigidSet, {}, {0, 0}),
         {}},
        {"set with a curve-property kind",
         QzConstraint2d_GeometrySet,
         {p, q},
         param(Param::EqualK, {}, {0, 0}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QzConstraint2d> made(
            vt::MakeConstraint2d(sketch, c.type, c.geometries, c.param));
        ASSERT_EQ(made != nullptr, !c.stored.empty());
        if (made) {
            EXPECT_EQ(made->ValidGeometries(), c.stored);
            // The param is stored as given, also where a curve was dropped from the list.
            EXPECT_EQ(made->Params(), c.param);
        }
    }
}

TEST_F(SketchSolveTest, SnappingIsStrictAndTiesGoToTheFirstKeyPointMet) {
    QzLine2d* first = Draw(new QzLine2d(P2(1, 0), P2(2, 0)));
    QzLine2d* second = Draw(new QzLine2d(P2(1, 0), P2(1, 5)));
    // Lies exactly on the starts of both lines, so both are at squared distance 0 and only the
    // order of drawing can decide.
    QzPoint2d probe(1, 0);
    double squared = 0.0;
    EXPECT_EQ(sketch->FindClosestKeyPoint(&probe, squared, nullptr), Start(first));
    EXPECT_EQ(squared, 0.0);
    // With the first line excluded, all of its key points drop out, and the tie goes to the next
    // line's start.
    std::set<QzGeom2d*> excluded{first};
    EXPECT_EQ(sketch->FindClosestKeyPoint(&probe, squared, &excluded), Start(second));

    const std::size_t before = sketch->getValidConstraints().size();
    // Starts exactly 1e-4 above the end of first at (2, 0). The comparison is strict, so a gap
    // equal to the tolerance does not snap.
    QzLine2d* atLimit = Draw(new QzLine2d(P2(2, 1e-4), P2(3, 3)));
    atLimit->AutoConstraintOnSketching(1e-4);
    // Only its own Distance: 1e-4 away does not snap.
    EXPECT_EQ(sketch->getValidConstraints().size(), before + 1);
    // Starts 0.9e-4 below the end of first, which snaps, and 1.9e-4 from the start of atLimit,
    // which does not. It therefore gets one Coincident and not two.
    QzLine2d* within = Draw(new QzLine2d(P2(2, -0.9e-4), P2(4, 4)));
    within->AutoConstraintOnSketching(1e-4);
    const auto constraints = sketch->getValidConstraints();
    // The three are the Distance of atLimit, then the Coincident and the Distance of within. The
    // joins come before the line's own dimension, and the indexes below depend on that order.
    ASSERT_EQ(constraints.size(), before + 3);
    EXPECT_EQ(constraints[before + 1]->Type(), QzConstraint2d_Coincident);
    EXPECT_TRUE(constraints[before + 1]->ContainsGeometry(End(first)));
    EXPECT_TRUE(constraints[before + 1]->ContainsGeometry(Start(within)));
    EXPECT_EQ(constraints[before + 2]->Type(), QzConstraint2d_Distance);
}

// The constraints each kind of curve gets when drawn: its key points snap to the key points of
// other curves strictly within the tolerance, never to its own; lines add their Distance,
// circles, ellipses and arcs their Radius, and a spline ending where it starts joins its ends.
TEST_F(SketchSolveTest, DrawnCurvesOfEachKindGetTheirAutomaticConstraints) {
    // Half of the 1e-4 tolerance passed below, so a curve drawn this far from a key point must
    // snap to it.
    constexpr double kNear = 5e-5;
    using Types = std::vector<QzConstraint2dType_e>;
    struct Case {
        const char* name;
        std::function<QzGeom2d*()> draw;
        Types expected;
    };
    // Each curve is drawn beside the line from (0, 0) to (1, 0). Those meant to show something
    // else lie well away from it, at (10, 10) and (20, 20). The small arc has a radius of 3e-5, so
    // its own centre and ends are within the tolerance of each other and still must not be joined.
    // The closed spline is the exception: its two ends are joined to each other.
    const Case cases[] = {
        {"point by the line's end",
         [] { return new QzPoint2d(1 + kNear, 0); },
         {QzConstraint2d_Coincident}},
        {"line from the line's end",
         [] { return new QzLine2d(P2(1, kNear), P2(3, 3)); },
         {QzConstraint2d_Coincident, QzConstraint2d_Distance}},
        {"circle about the line's start",
         [] { return new QzCircle2d(0, kNear, 0.5); },
         {QzConstraint2d_Coincident, QzConstraint2d_Radius}},
        {"ellipse about the line's end",
         [] { return new QzEllipse2d(P2(1, -kNear), 0.0, 2.0, 1.0); },
         {QzConstraint2d_Coincident, QzConstraint2d_Radius}},
        {"arc about the line's start",
         [] { return new QzArc2d(P2(kNear, 0), 3.0, 1.0, 2.0, true); },
         {QzConstraint2d_Coincident, QzConstraint2d_Radius}},
        {"elliptical arc about the line's end",
         [] { return new QzEllipticalArc2d(P2(1, kNear), 0.0, 2.0, 1.0, 1.0, 2.0, true); },
         {QzConstraint2d_Coincident, QzConstraint2d_Radius}},
        {"spline from the line's end",
         [] {
             return new QzBSpline2d({P2(1, kNear), P2(2, 1), P2(3, 0)}, 2, false, nullptr);
         },
         {QzConstraint2d_Coincident}},
        {"spline ending where it starts",
         [] {
             return new QzBSpline2d({P2(10, 10), P2(11, 11), P2(12, 10), P2(10, 10)}, 3, true,
                                    nullptr);
         },
         {QzConstraint2d_Coincident}},
        {"arc too small for its own points to be apart",
         [] { return new QzArc2d(P2(20, 20), 3e-5, 0.0, 2.0, true); },
         {QzConstraint2d_Radius}},
        {"line a whole tolerance from the line's end",
         [] { return new QzLine2d(P2(1, 1e-4), P2(3, 3)); },
         {QzConstraint2d_Distance}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again with an empty sketch, so that the curves of earlier cases offer no key
        // points to snap to.
        TearDown();
        SetUp();
        Draw(new QzLine2d(P2(0, 0), P2(1, 0)));
        const std::size_t before = sketch->getValidConstraints().size();
        QzGeom2d* drawn = Draw(c.draw());
        drawn->AutoConstraintOnSketching(1e-4);
        const auto constraints = sketch->getValidConstraints();
        Types made;
        // Looks only at constraints added since the count was taken, and in the order they were
        // made, so the expected lists fix the order as well: the join first, then the dimension.
        for (std::size_t i = before; i < constraints.size(); ++i) {
            made.push_back(constraints[i]->Type());
        }
        EXPECT_EQ(made, c.expected);
    }
}

TEST_F(SketchSolveTest, ChildIndexAndBoundingBoxSkipTheAxisLines) {
    // The sketch already holds its axis lines here, yet the box is empty: they do not count
    // towards the extent.
    EXPECT_TRUE(sketch->GetBoundingBox().IsEmpty());
    Draw(new QzLine2d(P2(0, 0), P2(1, 0)));
    Draw(new QzCircle2d(0, 0, 1));
    // Goes into a second profile, and so is added by hand, because Draw adds to the fixture's
    // profile only.
    QzCircle2d* secondCircle = new QzCircle2d(5, 0, 1);
    auto* secondProfile = new QzProfile2d();
    ASSERT_TRUE(sketch->addProfile(secondProfile));
    ASSERT_TRUE(secondProfile->addElement(secondCircle));
    secondCircle->setOwningSketch2d(sketch);
    std::string text;
    // The index counts children of the same type across profiles, starting from 1. The line is not
    // counted, and the circle in the first profile is number 1, so this one is number 2.
    EXPECT_EQ(sketch->IndexOfChild(secondCircle, &text), 2);
    EXPECT_EQ(text, QzEntityParser::TypeStr(QzEntityType_Circle2d) + "#2");
    const zRBox3<double> box = sketch->GetBoundingBox();
    ASSERT_FALSE(box.IsEmpty());
    // The circles have radius 1 about x = 0 and x = 5, so the box runs from -1 to 6.
    EXPECT_NEAR(box.Max().X(), 6.0, 1e-9);
    EXPECT_NEAR(box.Min().X(), -1.0, 1e-9);
}

// A rectangle drawn off square, its corners joined (one doubly, as a snapped corner is), two
// sides dimensioned and one corner fixed to the origin key point.
TEST_F(SketchSolveTest, DimensionedRectangleSolvesAndLeavesTheAxesWhereTheyWere) {
    QzLine2d* bottom = Draw(new QzLine2d(P2(0.001, 0.002), P2(3.1, -0.2)));
    QzLine2d* right = Draw(new QzLine2d(P2(3.1, -0.2), P2(3.0, 2.2)));
    QzLine2d* top = Draw(new QzLine2d(P2(3.0, 2.2), P2(0.1, 1.9)));
    QzLine2d* left = Draw(new QzLine2d(P2(0.1, 1.9), P2(0.001, 0.002)));
    // The sides are listed head to tail round the loop, and each corner gets one Coincident
    // between the end of a side and the start of the next. Four sides therefore give the four
    // constraints counted below.
    ASSERT_TRUE(QzConstraint2d::AddCoincidentForEndPointsOfLoop(
        sketch, {bottom, right, top, left}, {false, false, false, false}, true));
    EXPECT_EQ(sketch->getValidConstraints().size(), 4u);
    // The same corner joined again, the other way round, is the same constraint.
    EXPECT_EQ(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident, {Start(bottom), End(left)}),
              nullptr);
    // The axes come first in the profile, ahead of the four sides, so indexes 0 and 1 are the two
    // axis lines.
    const auto axes = profile->getValidElements();
    auto* xAxis = static_cast<QzLine2d*>(axes[0]);
    QzPoint2d* origin = xAxis->getKeyPoint(QzPoint2d_CurveMid);
    ASSERT_NE(origin, nullptr);
    Add(QzConstraint2d_Horizontal, {bottom});
    Add(QzConstraint2d_Horizontal, {top});
    Add(QzConstraint2d_Vertical, {left});
    Add(QzConstraint2d_Vertical, {right});
    Add(QzConstraint2d_Distance, {Start(bottom), End(bottom)}, QzConstraint2dParam(3.0));
    Add(QzConstraint2d_Distance, {Start(left), End(left)}, QzConstraint2dParam(2.0));
    // A corner on both axes has to lie where they cross, so these two constraints pin the
    // rectangle to the origin. The numbers then balance: four lines have 16 coordinates, and the
    // joins remove 8, the horizontals and verticals 4, the lengths 2 and these two the last 2.
    Add(QzConstraint2d_Coincident, {Start(bottom), xAxis});
    Add(QzConstraint2d_Coincident, {Start(bottom), axes[1]});
    const P2 axisStart = xAxis->getStartPoint();

    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Length(bottom), 3.0, 1e-9);
    EXPECT_NEAR(Length(left), 2.0, 1e-9);
    EXPECT_NEAR(bottom->getStartPoint().X(), 0.0, 1e-9);
    EXPECT_NEAR(bottom->getStartPoint().Y(), 0.0, 1e-9);
    EXPECT_NEAR(bottom->getEndPoint().Y(), 0.0, 1e-9);
    EXPECT_NEAR(top->getStartPoint().X(), right->getEndPoint().X(), 1e-9);
    EXPECT_NEAR(std::abs(right->getEndPoint().X() - right->getStartPoint().X()), 0.0, 1e-9);
    // Compared exactly, not within a tolerance: the axes are fixed, so the solver must not write
    // even a rounding change to them.
    EXPECT_EQ(xAxis->getStartPoint(), axisStart);
    EXPECT_EQ(origin->getPosition(false), P2(0, 0));
    // The constraints leave the sides no freedom, and each reports status 1. A line with freedom
    // left reports QzGeom2d_CS_Unknown, as the kept-solver test shows.
    for (QzLine2d* side : {bottom, right, top, left}) {
        EXPECT_EQ(side->get_cs_Status(), 1);
    }
    // After a solve, the id that each constraint carries for the solver is its own UUID.
    for (const QzConstraint2d* c : sketch->getValidConstraints()) {
        EXPECT_EQ(c->CVId(), static_cast<std::uint64_t>(c->UUID()));
    }
}

TEST_F(SketchSolveTest, ConstraintsOfEachKindAreSatisfiedAfterTheSolve) {
    QzLine2d* a = Draw(new QzLine2d(P2(0, 0), P2(2, 0.3)));
    QzLine2d* b = Draw(new QzLine2d(P2(0, 1), P2(1.5, 1.4)));
    QzCircle2d* circle = Draw(new QzCircle2d(5, 5, 1.2));
    QzArc2d* arc = Draw(new QzArc2d(P2(9, 0), 1.0, 0.0, 1.5, true));
    QzPoint2d* p = Draw(new QzPoint2d(4.5, 6.5));
    // The constraints form a chain: the point lies on the circle, the arc's centre is at the
    // point, and the line a is tangent to the circle while perpendicular to b. The solver has to
    // satisfy them together, and the checks below measure each one separately.
    Add(QzConstraint2d_Perpendicular, {a, b});
    Add(QzConstraint2d_Radius, {circle}, QzConstraint2dParam(2.0));
    Add(QzConstraint2d_Coincident, {p, circle});
    Add(QzConstraint2d_Tangent, {a, circle});
    Add(QzConstraint2d_Concentric, {arc, p});
    ASSERT_TRUE(sketch->SolveSketch());
    const auto da = a->getEndPoint() - a->getStartPoint();
    const auto db = b->getEndPoint() - b->getStartPoint();
    // The dot product of the directions is zero when the lines are perpendicular. It is not
    // divided by the lengths, so the tolerance applies to the product.
    EXPECT_NEAR(da.X() * db.X() + da.Y() * db.Y(), 0.0, 1e-8);
    EXPECT_NEAR(circle->getRadius(), 2.0, 1e-9);
    const P2 c = circle->getCenter();
    const P2 q = p->getPosition(false);
    // The radius was given as 2, so the point has to be 2 from the centre, wherever the circle has
    // moved to.
    EXPECT_NEAR(std::hypot(q.X() - c.X(), q.Y() - c.Y()), 2.0, 1e-8);
    EXPECT_NEAR(arc->getCenter().X(), q.X(), 1e-8);
    EXPECT_NEAR(arc->getCenter().Y(), q.Y(), 1e-8);
    // The circle's distance to a's carrier line is its radius.
    const P2 s = a->getStartPoint();
    // The cross product divided by the length of a is the centre's distance from the infinite line
    // through a. The tangent point may therefore lie beyond the ends of a.
    const double cross = da.X() * (c.Y() - s.Y()) - da.Y() * (c.X() - s.X());
    EXPECT_NEAR(std::abs(cross) / std::hypot(da.X(), da.Y()), 2.0, 1e-8);
}

// Small sketches, one constraint each (and each pair of kinds that the meaning depends on): the
// solve satisfies the constraint, measured on the model afterwards, and the fixed geometry of
// the sketch stays where it was.
TEST_F(SketchSolveTest, EachTypeAndGeometryCombinationIsSatisfiedAfterTheSolve) {
    auto dist = [](P2 a, P2 b) {
        return std::hypot(b.X() - a.X(), b.Y() - a.Y());
    };
    auto direction = [](const QzLine2d* l) {
        return l->getEndPoint() - l->getStartPoint();
    };
    auto cross = [](auto a, auto b) {
        return a.X() * b.Y() - a.Y() * b.X();
    };
    // Divides by the length, so it must not be given a line whose ends have come together.
    auto unit = [](auto v) {
        const double n = std::hypot(v.X(), v.Y());
        return zRVector2<double>(v.X() / n, v.Y() / n);
    };
    // Distance from a point to the carrier line of l.
    auto toLine = [&](P2 p, const QzLine2d* l) {
        // The cross product with a unit direction is the perpendicular distance, and the absolute
        // value drops the side. For the x axis and a point (5, 3) it gives 3.
        return std::abs(cross(unit(direction(l)), p - l->getStartPoint()));
    };
    // The implicit value of an ellipse at p: zero on the curve.
    auto onEllipse = [](P2 p, const QzEllipseForm2d* e) {
        const auto u = e->getMajorAxisDir();
        const auto v = e->getMinorAxisDir();
        const auto d = p - e->getCenter();
        const double a = (d.X() * u.X() + d.Y() * u.Y()) / e->getMajorRadius();
        const double b = (d.X() * v.X() + d.Y() * v.Y()) / e->getMinorRadius();
        return a * a + b * b - 1.0;
    };
    auto param = [](QzConstraint2dParam::ParamType kind, std::vector<int> ints,
                    std::vector<double> doubles) {
        QzConstraint2dParam made(kind);
        for (std::size_t i = 0; i < ints.size(); ++i) {
            made.SetIValue(ints[i], static_cast<int>(i));
        }
        for (std::size_t i = 0; i < doubles.size(); ++i) {
            made.SetDValue(doubles[i], static_cast<int>(i));
        }
        return made;
    };
    using Param = QzConstraint2dParam;
    struct Case {
        const char* name;
        // Draws the sketch, adds its constraint and answers the residual to check.
        std::function<std::function<double()>()> build;
    };
    const Case cases[] = {
        {"coincident points",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(1, 0.5));
             Add(QzConstraint2d_Coincident, {a, b});
             return [=] {
                 return dist(a->getPosition(false), b->getPosition(false));
             };
         }},
        {"point on the carrier of a line",
         [&] {
             auto* a = Draw(new QzPoint2d(5, 3));
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(1, 0.2)));
             Add(QzConstraint2d_Coincident, {a, l});
             return [=] {
                 // The point starts at x = 5, far beyond the line's end at x = 1. Being on the
                 // line means being on its carrier, not between its ends.
                 return toLine(a->getPosition(false), l);
             };
         }},
        {"point on a circle",
         [&] {
             auto* a = Draw(new QzPoint2d(3, 0.2));
             auto* c = Draw(new QzCircle2d(0, 0, 1));
             Add(QzConstraint2d_Coincident, {a, c});
             return [=] {
                 // Uses the radius as it is after the solve, because the circle may grow as well
                 // as move to meet the point.
                 return std::abs(dist(a->getPosition(false), c->getCenter()) - c->getRadius());
             };
         }},
        {"point on an arc's circle",
         [&] {
             // The arc covers only angles 0 to 1, and the point starts on the opposite side. It
             // has to reach the arc's full circle, not the drawn piece of it.
             auto* a = Draw(new QzPoint2d(-2, 0.5));
             auto* c = Draw(new QzArc2d(P2(0, 0), 1.0, 0.0, 1.0, true));
             Add(QzConstraint2d_Coincident, {a, c});
             return [=] {
                 return std::abs(dist(a->getPosition(false), c->getCenter()) - c->getRadius());
             };
         }},
        {"point on an ellipse",
         [&] {
             auto* a = Draw(new QzPoint2d(3, 1));
             auto* e = Draw(new QzEllipse2d(P2(0, 0), 0.3, 2.0, 1.0));
             Add(QzConstraint2d_Coincident, {a, e});
             return [=] {
                 return std::abs(onEllipse(a->getPosition(false), e));
             };
         }},
        {"point on an elliptical arc's ellipse",
         [&] {
             auto* a = Draw(new QzPoint2d(0.5, 2));
             auto* e = Draw(new QzEllipticalArc2d(P2(0, 0), 0.0, 2.0, 1.0, 0.0, 2.0, true));
             Add(QzConstraint2d_Coincident, {a, e});
             return [=] {
                 return std::abs(onEllipse(a->getPosition(false), e));
             };
         }},
        {"concentric point and circle",
         [&] {
             auto* a = Draw(new QzPoint2d(1, 1));
             auto* c = Draw(new QzCircle2d(0, 0, 1));
             Add(QzConstraint2d_Concentric, {c, a});
             return [=] {
                 return dist(a->getPosition(false), c->getCenter());
             };
         }},
        {"concentric circle and ellipse",
         [&] {
             auto* c = Draw(new QzCircle2d(0, 0, 1));
             auto* e = Draw(new QzEllipse2d(P2(1, 2), 0.0, 2.0, 1.0));
             Add(QzConstraint2d_Concentric, {c, e});
             return [=] {
                 return dist(c->getCenter(), e->getCenter());
             };
         }},
        {"concentric arc and elliptical arc",
         [&] {
             auto* c = Draw(new QzArc2d(P2(0, 0), 1.0, 0.0, 1.0, true));
             auto* e = Draw(new QzEllipticalArc2d(P2(-1, 2), 0.0, 2.0, 1.0, 0.0, 2.0, true));
             Add(QzConstraint2d_Concentric, {c, e});
             return [=] {
                 return dist(c->getCenter(), e->getCenter());
             };
         }},
        {"line tangent to a circle",
         [&] {
             auto* l = Draw(new QzLine2d(P2(-2, 1.3), P2(2, 1.1)));
             auto* c = Draw(new QzCircle2d(0, 0, 1));
             Add(QzConstraint2d_Tangent, {l, c});
             return [=] {
                 // The line starts about 1.2 above the centre of a circle of radius 1, so a small
                 // change is enough to make it touch.
                 return std::abs(toLine(c->getCenter(), l) - c->getRadius());
             };
         }},
        {"line tangent to an arc",
         [&] {
             auto* l = Draw(new QzLine2d(P2(-2, 1.3), P2(2, 1.1)));
             auto* c = Draw(new QzArc2d(P2(0, 0), 1.0, 0.5, 2.5, true));
             Add(QzConstraint2d_Tangent, {l, c});
             return [=] {
                 return std::abs(toLine(c->getCenter(), l) - c->getRadius());
             };
         }},
        {"circles tangent outside",
         [&] {
             auto* a = Draw(new QzCircle2d(0, 0, 1));
             // The centres start about 2.5 apart with radii that add up to 2, so the circles are
             // apart and the residual asks for contact from outside: centre distance equal to the
             // sum.
             auto* b = Draw(new QzCircle2d(2.5, 0.2, 1));
             Add(QzConstraint2d_Tangent, {a, b});
             return [=] {
                 return std::abs(dist(a->getCenter(), b->getCenter()) -
                                 (a->getRadius() + b->getRadius()));
             };
         }},
        {"circle tangent inside an arc",
         [&] {
             // The small circle starts inside the arc's circle, with centres 0.2 apart and radii 1
             // and 3. Here the residual asks for the difference of the radii, so a solve that
             // ended with outside contact would fail the case.
             auto* a = Draw(new QzCircle2d(0.2, 0, 1));
             auto* b = Draw(new QzArc2d(P2(0, 0), 3.0, 0.0, 3.0, true));
             Add(QzConstraint2d_Tangent, {a, b});
             return [=] {
                 return std::abs(dist(a->getCenter(), b->getCenter()) -
                                 (b->getRadius() - a->getRadius()));
             };
         }},
        {"line tangent to an ellipse",
         [&] {
             auto* l = Draw(new QzLine2d(P2(-3, 1.4), P2(3, 1.2)));
             auto* e = Draw(new QzEllipse2d(P2(0, 0), 0.0, 2.0, 1.0));
             Add(QzConstraint2d_Tangent, {l, e});
             return [=] {
                 const auto d = unit(direction(l));
                 const zRVector2<double> n(-d.Y(), d.X());
                 const auto u = e->getMajorAxisDir();
                 const auto v = e->getMinorAxisDir();
                 // The reach is how far the ellipse extends from its centre along the line's
                 // normal. The line is tangent when its distance from the centre equals that. For
                 // radii 2 and 1 and a horizontal line the normal is (0, 1), so the reach is 1.
                 const double reach =
                     std::hypot(e->getMajorRadius() * (n.X() * u.X() + n.Y() * u.Y()),
                                e->getMinorRadius() * (n.X() * v.X() + n.Y() * v.Y()));
                 return std::abs(toLine(e->getCenter(), l) - reach);
             };
         }},
        {"parallel lines",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(2, 0.3)));
             auto* b = Draw(new QzLine2d(P2(0, 1), P2(1.5, 1.9)));
             Add(QzConstraint2d_Parallel, {a, b});
             return [=] {
                 // The cross product of unit directions is the sine of the angle between the
                 // lines, so parallel and opposite directions both give 0.
                 return std::abs(cross(unit(direction(a)), unit(direction(b))));
             };
         }},
        {"perpendicular lines",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(2, 0.3)));
             auto* b = Draw(new QzLine2d(P2(0, 1), P2(1.5, 1.9)));
             Add(QzConstraint2d_Perpendicular, {a, b});
             return [=] {
                 const auto da = unit(direction(a));
                 const auto db = unit(direction(b));
                 return std::abs(da.X() * db.X() + da.Y() * db.Y());
             };
         }},
        {"horizontal line",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(2, 0.3)));
             Add(QzConstraint2d_Horizontal, {a});
             return [=] {
                 return std::abs(direction(a).Y());
             };
         }},
        {"vertical line",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(0.2, 2)));
             Add(QzConstraint2d_Vertical, {a});
             return [=] {
                 return std::abs(direction(a).X());
             };
         }},
        {"angle of 45 degrees",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(2, 0)));
             auto* b = Draw(new QzLine2d(P2(0, 0), P2(1, 2)));
             // The lines start about 63.4 degrees apart, so the given 45 forces a turn. The
             // residual compares radians, hence pi / 4.
             Add(QzConstraint2d_Angle, {a, b}, QzConstraint2dParam(45.0));
             return [=] {
                 const auto da = unit(direction(a));
                 const auto db = unit(direction(b));
                 return std::abs(std::acos(da.X() * db.X() + da.Y() * db.Y()) -
                                 std::numbers::pi / 4);
             };
         }},
        {"radius of an arc",
         [&] {
             auto* c = Draw(new QzArc2d(P2(0, 0), 1.0, 0.0, 1.0, true));
             Add(QzConstraint2d_Radius, {c}, QzConstraint2dParam(2.5));
             return [=] {
                 return std::abs(c->getRadius() - 2.5);
             };
         }},
        {"major radius of an ellipse",
         [&] {
             // The radii are 1 and 2, so the major radius is the second one and has to grow from 2
             // to 3.
             auto* e = Draw(new QzEllipse2d(P2(0, 0), 0.0, 1.0, 2.0));
             Add(QzConstraint2d_Radius, {e}, QzConstraint2dParam(3.0));
             return [=] {
                 return std::abs(e->getMajorRadius() - 3.0);
             };
         }},
        {"distance between points",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(1, 1));
             Add(QzConstraint2d_Distance, {a, b}, QzConstraint2dParam(2.5));
             return [=] {
                 return std::abs(dist(a->getPosition(false), b->getPosition(false)) - 2.5);
             };
         }},
        // The middle of a free line stays halfway between its ends, where its key point is.
        {"a free line's middle on a fixed point",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(2, 1)));
             auto* p = Draw(new QzPoint2d(3, -1));
             // With the point fixed, the line has to move. The residual adds the halfway point of
             // the ends to the middle key point, so it catches a key point that moved without its
             // line.
             p->setIsFixed(true);
             Add(QzConstraint2d_Coincident, {p, Mid(l)});
             return [=] {
                 return dist(Halfway(l), P2(3, -1)) + dist(Mid(l)->getPosition(false), P2(3, -1));
             };
         }},
        {"a free line's middle on another line",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(2, 1)));
             auto* carrier = Draw(new QzLine2d(P2(0, 3), P2(2, 3.5)));
             // The carrier line is free too, so either line may move; only the distance between
             // the middle and the carrier is checked.
             Add(QzConstraint2d_Coincident, {Mid(l), carrier});
             return [=] {
                 return toLine(Halfway(l), carrier);
             };
         }},
        {"symmetric ends: two free lines' middles joined",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(2, 1)));
             auto* b = Draw(new QzLine2d(P2(4, -1), P2(3, 3)));
             Add(QzConstraint2d_Coincident, {Mid(a), Mid(b)});
             return [=] {
                 const P2 centre = Halfway(a);
                 const P2 s = b->getStartPoint();
                 const P2 e = b->getEndPoint();
                 // Reflecting the start of b through the centre of a has to give the end of b. The
                 // last term checks that the two middle key points also agree with each other.
                 return dist(centre, Halfway(b)) +
                        dist(P2(2 * centre.X() - s.X(), 2 * centre.Y() - s.Y()), e) +
                        dist(Mid(a)->getPosition(false), Mid(b)->getPosition(false));
             };
         }},
        {"distance from a free line's middle",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(2, 1)));
             auto* p = Draw(new QzPoint2d(1, 4));
             // The middle starts at (1, 0.5) and the point at (1, 4), 3.5 apart, so the solve has
             // to bring them 1 closer.
             Add(QzConstraint2d_Distance, {Mid(l), p}, QzConstraint2dParam(2.5));
             return [=] {
                 return std::abs(dist(Halfway(l), p->getPosition(false)) - 2.5);
             };
         }},
        {"horizontal distance from a free line's middle",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(2, 1)));
             auto* p = Draw(new QzPoint2d(1, 4));
             // The middle and the point both start at x = 1, so the gap has to open from 0. The
             // residual takes the absolute difference, which leaves the solver free to choose the
             // side.
             Add(QzConstraint2d_HorizonDistance, {Mid(l), p}, QzConstraint2dParam(1.5));
             return [=] {
                 return std::abs(std::abs(p->getPosition(false).X() - Halfway(l).X()) - 1.5);
             };
         }},
        {"vertical distance from a free line's middle",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(2, 1)));
             auto* p = Draw(new QzPoint2d(1, 4));
             // The vertical gap starts at 3.5 and has to shrink to 0.5.
             Add(QzConstraint2d_VerticalDistance, {Mid(l), p}, QzConstraint2dParam(0.5));
             return [=] {
                 return std::abs(std::abs(p->getPosition(false).Y() - Halfway(l).Y()) - 0.5);
             };
         }},
        {"horizontal distance of a line's ends",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(1, 1)));
             // Both points belong to one line, so the constraint changes the line itself: its
             // width has to grow from 1 to 1.5.
             Add(QzConstraint2d_HorizonDistance, {Start(l), End(l)}, QzConstraint2dParam(1.5));
             return [=] {
                 return std::abs(std::abs(direction(l).X()) - 1.5);
             };
         }},
        {"vertical distance of a line's ends",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(1, 1)));
             Add(QzConstraint2d_VerticalDistance, {Start(l), End(l)}, QzConstraint2dParam(0.7));
             return [=] {
                 return std::abs(std::abs(direction(l).Y()) - 0.7);
             };
         }},
        {"curvature set on a circle",
         [&] {
             auto* c = Draw(new QzCircle2d(0, 0, 1));
             // The second double is the curvature. A circle's radius is one over its curvature, so
             // 0.5 gives radius 2.
             Add(QzConstraint2d_CurveProperties, {c}, param(Param::SetK, {}, {0.0, 0.5}));
             return [=] {
                 return std::abs(c->getRadius() - 2.0);
             };
         }},
        {"equal curvature of two circles",
         [&] {
             auto* a = Draw(new QzCircle2d(0, 0, 1));
             auto* b = Draw(new QzCircle2d(5, 0, 2));
             // A circle has the same curvature everywhere, so the different places given for the
             // two circles do not matter, and equal curvature means equal radii.
             Add(QzConstraint2d_CurveProperties, {a, b}, param(Param::EqualK, {}, {0.3, 1.0}));
             return [=] {
                 return std::abs(a->getRadius() - b->getRadius());
             };
         }},
        {"first derivative set on a line",
         [&] {
             auto* l = Draw(new QzLine2d(P2(0, 0), P2(1, 0.2)));
             // The int 1 picks the first derivative, and the last two doubles are its length and
             // its direction in degrees. A line's first derivative is its end minus its start, so
             // length 2 at 90 degrees puts the end at the start plus (0, 2).
             Add(QzConstraint2d_CurveProperties, {l}, param(Param::SetD, {1}, {0.5, 2.0, 90.0}));
             return [=] {
                 return dist(l->getEndPoint(), l->getStartPoint() + zRVector2<double>(0, 2));
             };
         }},
        {"equal first derivatives of two lines",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(1, 0.2)));
             auto* b = Draw(new QzLine2d(P2(0, 3), P2(2, 4)));
             Add(QzConstraint2d_CurveProperties, {a, b}, param(Param::EqualD, {1}, {0.5, 0.5}));
             return [=] {
                 // Equal derivatives ask for the same end minus start, so the lines have to agree
                 // in length and in direction.
                 const auto d = direction(a) - direction(b);
                 return std::hypot(d.X(), d.Y());
             };
         }},
        {"equal normals of two lines",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(1, 0.2)));
             auto* b = Draw(new QzLine2d(P2(0, 3), P2(2, 4)));
             Add(QzConstraint2d_CurveProperties, {a, b}, param(Param::EqualN, {}, {0.5, 0.5}));
             return [=] {
                 // Unlike equal derivatives, equal normals leave the lengths free, so only the
                 // angle between the lines is checked, and opposite directions also pass.
                 return std::abs(cross(unit(direction(a)), unit(direction(b))));
             };
         }},
        {"rigid set anchored at its doubles",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(3, 0));
             auto* c = Draw(new QzPoint2d(0, 4));
             // The doubles are where the first point has to go. The points start as a 3-4-5
             // triangle, so the three distances show that the shape was carried to (1, 1)
             // unchanged. A turn would not be noticed, since only distances are compared.
             Add(QzConstraint2d_GeometrySet, {a, b, c}, param(Param::RigidSet, {}, {1.0, 1.0}));
             return [=] {
                 const P2 pa = a->getPosition(false);
                 return dist(pa, P2(1, 1)) + std::abs(dist(pa, b->getPosition(false)) - 3.0) +
                        std::abs(dist(pa, c->getPosition(false)) - 4.0) +
                        std::abs(dist(b->getPosition(false), c->getPosition(false)) - 5.0);
             };
         }},
        {"bi-axially scalable set",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(3, 0));
             auto* c = Draw(new QzPoint2d(3, 4));
             Add(QzConstraint2d_GeometrySet, {a, b, c},
                 param(Param::BiScalableSet, {}, {-1.0, 2.0}));
             return [=] {
                 // The first point moves to the anchor; the others keep their places relative
                 // to it up to one scale along u and one along v.
                 const P2 pa = a->getPosition(false);
                 const auto ab = b->getPosition(false) - pa;
                 const auto ac = c->getPosition(false) - pa;
                 // The offsets from the first point start as (3, 0) and (3, 4). Separate scales
                 // along the two axes keep the first offset's y at 0 and both x values equal,
                 // whatever the scales turn out to be.
                 return dist(pa, P2(-1, 2)) + std::abs(ab.Y()) + std::abs(ac.X() - ab.X());
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a sketch of its own, or the constraints of earlier cases would be solved
        // with it.
        TearDown();
        SetUp();
        // Belongs to no constraint of any case and is marked fixed, so an exact match afterwards
        // shows that the solve left it alone.
        QzPoint2d* fixed = Draw(new QzPoint2d(-7, -7));
        fixed->setIsFixed(true);
        const std::function<double()> residual = c.build();
        ASSERT_TRUE(sketch->SolveSketch());
        EXPECT_LT(residual(), 1e-7);
        EXPECT_EQ(fixed->getPosition(false), P2(-7, -7));
        // Solved again by the kept solver, it stays satisfied.
        ASSERT_TRUE(sketch->SolveSketch());
        EXPECT_LT(residual(), 1e-7);
    }
}

// The sides are asked to be 1, 1 and 3. Two sides of 1 span at most 2, so no triangle exists and
// the solve has to fail.
TEST_F(SketchSolveTest, ImpossibleTriangleFailsQuicklyChangesNothingAndNamesItsSides) {
    QzLine2d* ab = Draw(new QzLine2d(P2(0, 0), P2(1, 0)));
    QzLine2d* bc = Draw(new QzLine2d(P2(1, 0), P2(0.5, 0.8)));
    QzLine2d* ca = Draw(new QzLine2d(P2(0.5, 0.8), P2(0, 0)));
    // Makes the first three constraints of the sketch, one for each corner, so the three lengths
    // added next are numbers 4 to 6. The exact text checked below relies on this order.
    ASSERT_TRUE(QzConstraint2d::AddCoincidentForEndPointsOfLoop(sketch, {ab, bc, ca},
                                                                {false, false, false}, true));
    QzConstraint2d* one =
        Add(QzConstraint2d_Distance, {Start(ab), End(ab)}, QzConstraint2dParam(1.0));
    QzConstraint2d* two =
        Add(QzConstraint2d_Distance, {Start(bc), End(bc)}, QzConstraint2dParam(1.0));
    QzConstraint2d* three =
        Add(QzConstraint2d_Distance, {Start(ca), End(ca)}, QzConstraint2dParam(3.0));
    // The failing solve runs inside an open transaction, so that the check also covers a document
    // in the middle of an edit.
    part->BeginTransaction("solve");
    // Set just before the solve, so that the conflict line has to come from this solve.
    vt::LogCursor log;
    const auto started = std::chrono::steady_clock::now();
    // The solver may move its own copies while it iterates, but a failed solve must not write any
    // of them back to the document.
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(sketch->SolveSketch()));
    // Gives up within 2 seconds: an unsolvable sketch must not iterate on while the user waits.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    part->EndTransaction();
    ASSERT_NE(sketch->Solver(), nullptr);
    // The solver and the log name the three lengths, by their addresses in the sketch.
    const std::string line = vt::ExpectConflictsNamed(*sketch, {one, two, three});
    // Only the lengths are named, not the corner joins, although the joins take part in the
    // contradiction.
    EXPECT_EQ(line, "Conflicting constraints: constraint2d#4 constraint2d#5 constraint2d#6");
    EXPECT_TRUE(log.Saw(line)) << line;
}

TEST_F(SketchSolveTest, DraggingOneOfManyRectanglesResolvesAndWritesOnlyThatOne) {
    std::vector<std::array<QzLine2d*, 4>> rectangles;
    for (int i = 0; i < 100; ++i) {
        // The rectangles stand 10 apart and are 2 wide, and share no point or constraint. Each is
        // therefore a component that the solver can treat separately.
        const double x = 10.0 * i;
        std::array<QzLine2d*, 4> r{Draw(new QzLine2d(P2(x, 0), P2(x + 2, 0))),
                                   Draw(new QzLine2d(P2(x + 2, 0), P2(x + 2, 1))),
                                   Draw(new QzLine2d(P2(x + 2, 1), P2(x, 1))),
                                   Draw(new QzLine2d(P2(x, 1), P2(x, 0)))};
        ASSERT_TRUE(QzConstraint2d::AddCoincidentForEndPointsOfLoop(
            sketch, {r[0], r[1], r[2], r[3]}, {false, false, false, false}, true));
        Add(QzConstraint2d_Horizontal, {r[0]});
        Add(QzConstraint2d_Horizontal, {r[2]});
        Add(QzConstraint2d_Vertical, {r[1]});
        Add(QzConstraint2d_Vertical, {r[3]});
        rectangles.push_back(r);
    }
    ASSERT_TRUE(sketch->SolveSketch());
    // On the first solve nothing is known yet, so every component is worked through even though
    // the rectangles were drawn to fit their constraints.
    EXPECT_EQ(sketch->Solver()->LastReport().componentsIterated, 100);

    // Rectangle 7 spans x from 70 to 72. The upper end of its right side moves from (72, 1) to
    // (75, 3), which breaks the join with the top and the vertical. The reference stays valid
    // because the vector no longer grows.
    std::array<QzLine2d*, 4>& dragged = rectangles[7];
    dragged[1]->setEndPoint(P2(75, 3));  // the corner point moved by the user
    // Opened after the drag, so the entries examined below are the solver's writes and not the
    // move of the corner itself.
    part->BeginTransaction("drag");
    ASSERT_TRUE(sketch->SolveSketch());
    const auto& report = sketch->Solver()->LastReport();
    // One component was touched, so one is iterated and the other 99 are skipped; together they
    // are the 100 of the first solve.
    EXPECT_EQ(report.componentsIterated, 1);
    EXPECT_EQ(report.componentsSkipped, 99);
    // The top has followed the dragged corner and is level again.
    EXPECT_NEAR(dragged[2]->getStartPoint().Y(), dragged[1]->getEndPoint().Y(), 1e-9);
    EXPECT_NEAR(dragged[2]->getEndPoint().Y(), dragged[2]->getStartPoint().Y(), 1e-9);
    // Rectangle 3 starts at x = 30, so the start of its top is still exactly (32, 1).
    EXPECT_EQ(rectangles[3][2]->getStartPoint(), P2(32, 1));
    // The solve's writes went to the dragged rectangle's lines alone.
    const QzTransaction* transaction = part->OpenTransaction();
    ASSERT_NE(transaction, nullptr);
    // Without this check the loop below would also pass for a solve that wrote nothing.
    EXPECT_FALSE(transaction->Empty());
    for (const QzTransactionEntry* entry : transaction->Entries()) {
        EXPECT_NE(std::find(dragged.begin(), dragged.end(), entry->Entity()), dragged.end());
    }
    part->EndTransaction();
}

// The sketch keeps its solver from one solve to the next: edits between the solves, removals,
// a failed solve and an undone one are all followed.
TEST_F(SketchSolveTest, KeptSolverFollowsEditsRemovalsAndFailuresBetweenSolves) {
    QzPoint2d* anchor = Draw(new QzPoint2d(0, 0));
    anchor->setIsFixed(true);
    QzLine2d* line = Draw(new QzLine2d(P2(0.01, 0.02), P2(2, 0.3)));
    Add(QzConstraint2d_Coincident, {anchor, Start(line)});
    QzConstraint2d* level = Add(QzConstraint2d_Horizontal, {line});
    QzConstraint2d* length =
        Add(QzConstraint2d_Distance, {Start(line), End(line)}, QzConstraint2dParam(2.0));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(line->getEndPoint().X(), 2.0, 1e-9);
    // The line's four coordinates are used up: the join to the fixed anchor takes two, the
    // horizontal one and the length one. That gives status 1.
    EXPECT_EQ(line->get_cs_Status(), 1);

    // A second line joined to the first one's end twice over: through the end and through a
    // point joined to both, as snapping joins a corner.
    QzLine2d* other = Draw(new QzLine2d(P2(2.1, 0.1), P2(2.5, 1.5)));
    QzPoint2d* corner = Draw(new QzPoint2d(2.05, 0.05));
    // The direct join says nothing that the two joins through the corner do not already say. The
    // solver has to accept the surplus equations as consistent and not report a conflict.
    QzConstraint2d* direct = Add(QzConstraint2d_Coincident, {End(line), Start(other)});
    Add(QzConstraint2d_Coincident, {corner, End(line)});
    Add(QzConstraint2d_Coincident, {corner, Start(other)});
    // Changes the value on the existing constraint object. No constraint is added or removed for
    // it, so the kept solver has to notice the new value itself.
    length->SetParams(QzConstraint2dParam(3.0));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(line->getEndPoint().X(), 3.0, 1e-9);
    // Joined points have to end up with identical coordinates, so this comparison and the next are
    // exact.
    EXPECT_EQ(other->getStartPoint(), line->getEndPoint());
    EXPECT_EQ(corner->getPosition(false), line->getEndPoint());

    // The direct join gone, the corner alone keeps the lines together; the horizontal gone,
    // the line turns about the anchor and has freedom left.
    ASSERT_TRUE(sketch->removeConstraint(direct, true));
    ASSERT_TRUE(sketch->removeConstraint(level, true));
    // Moves the second line's start away by hand. The corner still joins it to the first line's
    // end, so the next solve has to bring them back together.
    other->setStartPoint(P2(2.5, 1.0));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Length(line), 3.0, 1e-9);
    // With the horizontal gone, the line can swing up towards the moved start. A solver that still
    // held the removed constraint would keep the end at y = 0.
    EXPECT_GT(line->getEndPoint().Y(), 0.1);
    EXPECT_NEAR(other->getStartPoint().X(), line->getEndPoint().X(), 1e-9);
    EXPECT_NEAR(other->getStartPoint().Y(), line->getEndPoint().Y(), 1e-9);
    EXPECT_EQ(line->get_cs_Status(), QzGeom2d_CS_Unknown);

    // A length the anchor and the other line cannot give fails and writes nothing; put back,
    // the next solve succeeds.
    QzConstraint2d* tooLong =
        Add(QzConstraint2d_Distance, {anchor, Start(other)}, QzConstraint2dParam(10.0));
    QzConstraint2d* tooShort =
        Add(QzConstraint2d_Distance, {anchor, End(line)}, QzConstraint2dParam(1.0));
    const P2 end = line->getEndPoint();
    EXPECT_FALSE(sketch->SolveSketch());
    // Exact, because a failed solve must not write even a small change.
    EXPECT_EQ(line->getEndPoint(), end);
    // Taking both lengths out again leaves the system as it was before the failure. The solve that
    // follows shows that the failure left nothing behind in the kept solver.
    ASSERT_TRUE(sketch->removeConstraint(tooLong, true));
    ASSERT_TRUE(sketch->removeConstraint(tooShort, true));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Length(line), 3.0, 1e-9);

    // A solve inside a transaction that is then undone: the values come back, and the next
    // solve starts from them.
    part->BeginTransaction("stretch");
    // Both the new length and the solver's writes fall inside the transaction, so one undo takes
    // back the two together.
    length->SetParams(QzConstraint2dParam(4.0));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Length(line), 4.0, 1e-9);
    part->EndTransaction();
    ASSERT_TRUE(part->Undo());
    // Read before the next solve, so the length of 3 comes from the undo itself. The solve after
    // it then has to work with the restored value and not with the 4 it last saw.
    EXPECT_NEAR(Length(line), 3.0, 1e-9);
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_NEAR(Length(line), 3.0, 1e-9);
    EXPECT_EQ(other->getStartPoint(), line->getEndPoint());
}

// Key points of arcs and splines are views of their curves: the arc's middle stays on the arc
// between its ends, a spline's start, defining and control points move the spline.
TEST_F(SketchSolveTest, ArcMiddlesAndSplinePointsAreSolvedThroughTheirCurves) {
    QzArc2d* arc = Draw(new QzArc2d(P2(0, 0), 2.0, 0.0, 2.0, true));
    QzPoint2d* target = Draw(new QzPoint2d(0.3, 2.9));
    target->setIsFixed(true);
    // The arc's middle is not free: it follows from centre, radius and end angles. With the centre
    // held at the origin by the constraint below, the radius has to grow from 2 to the target's
    // distance, the root of 0.09 + 8.41, about 2.915.
    Add(QzConstraint2d_Coincident, {target, arc->getKeyPoint(QzPoint2d_CurveMid)});
    QzPoint2d* centre = Draw(new QzPoint2d(0, 0));
    centre->setIsFixed(true);
    Add(QzConstraint2d_Coincident, {centre, arc->getKeyPoint(QzPoint2d_CurveCenter)});

    QzBSpline2d* spline =
        Draw(new QzBSpline2d({P2(5, 0), P2(6, 1.2), P2(7.1, 0.8), P2(8, 0.1)}, 3, false, nullptr));
    QzPoint2d* anchor = Draw(new QzPoint2d(5.2, -0.3));
    anchor->setIsFixed(true);
    Add(QzConstraint2d_Coincident, {anchor, Start(spline)});
    // The spline's start is tied to the anchor at (5.2, -0.3). A horizontal distance of 4 and a
    // vertical distance of 0 then put its end at (9.2, -0.3).
    Add(QzConstraint2d_HorizonDistance, {Start(spline), End(spline)}, QzConstraint2dParam(4.0));
    Add(QzConstraint2d_VerticalDistance, {Start(spline), End(spline)}, QzConstraint2dParam(0.0));
    ASSERT_TRUE(sketch->SolveSketch());

    // The middle of the arc is where the target is, the arc still about the origin.
    const P2 middle = arc->getPosition(QzPoint2d_CurveMid);
    EXPECT_NEAR(arc->getRadius(), std::hypot(0.3, 2.9), 1e-9);
    EXPECT_NEAR(middle.X(), target->getPosition(false).X(), 1e-8);
    EXPECT_NEAR(middle.Y(), target->getPosition(false).Y(), 1e-8);
    const P2 s = arc->getPosition(QzPoint2d_CurveStart);
    const P2 e = arc->getPosition(QzPoint2d_CurveEnd);
    // The middle has to be equally far from both ends, which shows that it was moved by changing
    // the arc and not as a separate point.
    EXPECT_NEAR(std::hypot(middle.X() - s.X(), middle.Y() - s.Y()),
                std::hypot(middle.X() - e.X(), middle.Y() - e.Y()), 1e-8);

    // The spline starts at the anchor and ends 4 to its right; it still runs through its
    // points, which its key points follow.
    const std::vector<P2> points = spline->getPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points.front().X(), 5.2, 1e-9);
    EXPECT_NEAR(points.front().Y(), -0.3, 1e-9);
    EXPECT_NEAR(points.back().X(), 9.2, 1e-8);
    EXPECT_NEAR(points.back().Y(), -0.3, 1e-8);
    // The key point and the defining point are the same place read in two ways, so they have to
    // match exactly.
    EXPECT_EQ(Start(spline)->getPosition(false), points.front());
    // Reads the end from the curve itself, as a check that the interpolated spline passes through
    // its last point.
    EXPECT_NEAR(spline->getPosition(QzPoint2d_CurveEnd).X(), 9.2, 1e-8);

    // Once its new interpolation is taken in, solved again unchanged, nothing is iterated; a
    // control point dragged through a Distance
    // to a fixed point moves the spline, and the spline's start stays at the anchor.
    ASSERT_TRUE(sketch->SolveSketch());
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_EQ(sketch->Solver()->LastReport().componentsIterated, 0);
    QzPoint2d* control = nullptr;
    // Control points have no accessor of their own here, so the one wanted is found by its
    // reference type and its index.
    for (QzPoint2d* key : spline->getKeyPoints()) {
        if (key->getRefType() == QzPoint2d_CurveFeature && key->Index() == 2) {
            control = key;
        }
    }
    ASSERT_NE(control, nullptr);
    const P2 before = control->getPosition(false);
    // Asks for the present vertical gap to the anchor, which is at y = -0.3, plus 0.5. The
    // constraint is therefore never satisfied at the start, and the spline has to change shape.
    Add(QzConstraint2d_VerticalDistance, {anchor, control},
        QzConstraint2dParam(std::abs(before.Y() + 0.3) + 0.5));
    ASSERT_TRUE(sketch->SolveSketch());
    // The start stays tied to the anchor, while the point after it differs from the copy taken
    // before the drag: the spline was reshaped, not shifted as a whole.
    EXPECT_NEAR(spline->getPoints().front().X(), 5.2, 1e-8);
    EXPECT_NE(spline->getPoints()[1], points[1]);
}

// A line whose middle is held: fixed, its middle is a fixed point the other geometry comes to;
// freed again, the line moves so that its middle is where the constraint wants it.
TEST_F(SketchSolveTest, AConstrainedLineMiddleFollowsTheLineBeingFixedAndFreed) {
    QzLine2d* line = Draw(new QzLine2d(P2(0, 0), P2(2, 0)));
    QzPoint2d* target = Draw(new QzPoint2d(4, 3));
    Add(QzConstraint2d_Coincident, {target, Mid(line)});
    ASSERT_TRUE(sketch->SolveSketch());
    // Neither the line nor the point is fixed, so either may have moved; only their meeting is
    // checked.
    EXPECT_NEAR(std::hypot(Halfway(line).X() - target->getPosition(false).X(),
                           Halfway(line).Y() - target->getPosition(false).Y()),
                0.0, 1e-9);

    // From here the line's middle is a constant, so the whole correction has to come from the
    // target.
    line->setIsFixed(true);
    const P2 start = line->getStartPoint();
    const P2 end = line->getEndPoint();
    // Moves the target away from the middle, which leaves the solve something to put right.
    target->setPosition(P2(-5, 5));
    ASSERT_TRUE(sketch->SolveSketch());
    // A fixed line is not written at all, so its ends are compared exactly.
    EXPECT_EQ(line->getStartPoint(), start);
    EXPECT_EQ(line->getEndPoint(), end);
    EXPECT_NEAR(target->getPosition(false).X(), Halfway(line).X(), 1e-9);
    EXPECT_NEAR(target->getPosition(false).Y(), Halfway(line).Y(), 1e-9);

    // The roles are exchanged: the line may move again and the target may not. The solver has to
    // change what it treats as unknown, though the constraint itself is the same object.
    line->setIsFixed(false);
    target->setIsFixed(true);
    target->setPosition(P2(-1, 5));
    ASSERT_TRUE(sketch->SolveSketch());
    EXPECT_EQ(target->getPosition(false), P2(-1, 5));
    EXPECT_NEAR(Halfway(line).X(), -1.0, 1e-9);
    EXPECT_NEAR(Halfway(line).Y(), 5.0, 1e-9);
    EXPECT_NEAR(Length(line), 2.0, 1e-9);  // moved, not stretched: the smallest change
}

// The sketch keeps its validity pass from one solve to the next and the solver its reading of
// each constraint; every change that IsValid reads still decides whether the next solve takes
// the constraint: a geometry deleted and undeleted, a parameter, an owner, and the positions an
// Angle without its value is measured from.
TEST_F(SketchSolveTest, KeptValidityPassFollowsEveryChangeTheTestReads) {
    // One edit together with whether the next solve should take the watched constraint. The steps
    // of a case build on each other, so their order matters.
    struct Step {
        std::function<void()> change;
        bool taken;
    };
    struct Case {
        const char* name;
        // Draws the sketch and adds the watched constraint; answers it and the steps.
        std::function<std::pair<QzConstraint2d*, std::vector<Step>>()> build;
    };
    // The step functions outlive the builder that makes them, so they copy its local pointers and
    // refer only to the fixture by reference.
    const Case cases[] = {
        {"a point of a distance deleted in a transaction, then undone",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(1, 1));
             QzConstraint2d* watched = Add(QzConstraint2d_Distance, {a, b});
             return std::pair{watched, std::vector<Step>{
                                           {[&, b] {
                                                // Deleting inside a transaction lets the next step
                                                // undo it. The constraint has to drop out of the
                                                // solve with its point and come back when the point
                                                // does.
                                                part->BeginTransaction("delete");
                                                ASSERT_TRUE(profile->removeElement(b, true));
                                                part->EndTransaction();
                                            },
                                            false},
                                           {[&] { ASSERT_TRUE(part->Undo()); }, true},
                                       }};
         }},
        {"a point of a distance destroyed",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(1, 1));
             QzConstraint2d* watched = Add(QzConstraint2d_Distance, {a, b});
             // The same removal without an open transaction: there is no step back, and the
             // constraint stays out.
             return std::pair{watched,
                              std::vector<Step>{
                                  {[&, b] { ASSERT_TRUE(profile->removeElement(b, true)); }, false},
                              }};
         }},
        {"a geometry set's parameter made a plain value and back",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(1, 1));
             QzConstraint2dParam rigid(QzConstraint2dParam::RigidSet);
             rigid.SetDValue(0.0, 0);
             rigid.SetDValue(0.0, 1);
             QzConstraint2d* watched = Add(QzConstraint2d_GeometrySet, {a, b}, rigid);
             return std::pair{watched,
                              std::vector<Step>{
                                  {[=] { watched->SetParams(QzConstraint2dParam(2.0)); }, false},
                                  {[=] { watched->SetParams(rigid); }, true},
                              }};
         }},
        {"a point of a distance taken from the sketch and given back",
         [&] {
             auto* a = Draw(new QzPoint2d(0, 0));
             auto* b = Draw(new QzPoint2d(1, 1));
             QzConstraint2d* watched = Add(QzConstraint2d_Distance, {a, b});
             return std::pair{watched, std::vector<Step>{
                                           {[=] { b->setOwningSketch2d(nullptr); }, false},
                                           {[=, this] { b->setOwningSketch2d(sketch); }, true},
                                       }};
         }},
        {"an angle without its value, its lines solved parallel",
         [&] {
             auto* a = Draw(new QzLine2d(P2(0, 0), P2(2, 0)));
             auto* b = Draw(new QzLine2d(P2(0, 0), P2(1, 2)));
             QzConstraint2d* watched = Add(QzConstraint2d_Angle, {a, b});
             return std::pair{
                 watched,
                 std::vector<Step>{
                     // Measured, the lines meet; solved to the missing value 0 they are parallel
                     // and no longer meet, with no link changed in between.
                     {[=] { watched->SetParams(QzConstraint2dParam::None); }, true},
                     {[] {}, false},
                 }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Another constraint keeps every solve solving.
        Add(QzConstraint2d_Distance, {Draw(new QzPoint2d(-7, -7)), Draw(new QzPoint2d(-6, -7))});
        auto [watched, steps] = c.build();
        ASSERT_TRUE(sketch->SolveSketch());
        // Every case has to begin with the constraint in the system, or a later step that expects
        // it to be left out would prove nothing.
        ASSERT_TRUE(Handed(watched));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            steps[i].change();
            // What the factory says now is what the solve takes.
            EXPECT_EQ(QzModeler::ValidEntity(watched) && watched->IsValid(), steps[i].taken);
            ASSERT_TRUE(sketch->SolveSketch());
            // The kept pass has to reach the same answer as the fresh one above. A stale result
            // shows up here as a constraint handed over after it became invalid, or left out after
            // it was restored.
            EXPECT_EQ(Handed(watched), steps[i].taken);
        }
    }
}

}  // namespace
