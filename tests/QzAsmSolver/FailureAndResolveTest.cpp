// Failing systems answer false within the budget, hand back nothing and name the conflicting
// constraints; re-solving iterates only the components that changed, unless a full
// calculation is asked for.
#include "QzAsmSolver/QzSolver3DBase.h"
#include "SolverTestGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace QzAsmSolver;

// Drives the solver through small hand-made systems and checks the report together with the stored
// values. Failing cases take a snapshot of the values after the constraints are added, solve, and
// pass both to ExpectNothingHandedBack before looking at the conflict list. The resolve cases use
// two ways of carrying state over: a Resolver that outlives the systems it is given, fed by
// TriangleModel through Build and WriteBack, and a single System that is changed and solved again.
// Component counts in the report tell whether work was really skipped.
void ExpectNothingHandedBack(const System& system, const std::vector<double>& before,
                             const SolveReport& report) {
    EXPECT_FALSE(report.success);
    EXPECT_LT(report.seconds, 2.0);
    EXPECT_EQ(system.Values(), before);
    for (const GroupResult& g : report.groups)
        EXPECT_TRUE(g.values.empty());
}

// With a-b and b-c both 1, a and c can be at most 2 apart, so 3 is out of reach. Dropping any one
// of the distances makes the rest solvable, which is why all three must be named.
TEST(FailureTest, ImpossibleTriangleNamesItsThreeDistances) {
    // The same system is solved with the row limit far above its three distances and with a limit
    // of 0, so the answer must not depend on which side of the limit it falls.
    for (int limit : {120, 0}) {
        System system;
        vt::SolverGeometry g(system);
        const PointRef a = g.Point(0, 0), b = g.Point(1, 0.2), c = g.Point(0.4, 1);
        system.AddConstraint(7, MakeDistance(a, b, 1));
        system.AddConstraint(8, MakeDistance(b, c, 1));
        system.AddConstraint(9, MakeDistance(c, a, 3));
        const std::vector<double> before = system.Values();
        SolveOptions options;
        options.denseRowLimit = limit;
        const SolveReport report = system.Solve(options);
        ExpectNothingHandedBack(system, before, report);
        EXPECT_EQ(report.conflicting, (std::vector<ConstraintId>{7, 8, 9}));
    }
}

// The chain takes ids 100 to 149, two for each of 25 links, and leaves 1 and 2 for the conflicting
// pair.
TEST(FailureTest, ConflictingPairAmongFiftyGoodConstraintsIsNamedAlone) {
    System system;
    vt::SolverGeometry g(system);
    std::vector<PointRef> chain{g.Point(0, 0, true)};
    ConstraintId id = 100;
    for (int i = 1; i <= 25; ++i) {
        // Start positions are slightly off so that there is something to solve: point 5 starts at
        // (5.1, 0.1).
        chain.push_back(g.Point(i + 0.05 * (i % 3), 0.1 * (i % 4)));
        system.AddConstraint(id++, MakeDistance(chain[i - 1], chain[i], 1.0));
        system.AddConstraint(id++, i % 2 ? MakeSameCoordinate(chain[i - 1], chain[i], 1)
                                         : MakeAxisDistance(chain[i - 1], chain[i], 1, 0.5));
    }
    // The same two points are asked to be 3 and 4 apart, with the ends swapped the second time.
    // This pair contradicts itself whatever the chain does, so a chain id in the answer would be
    // superfluous.
    system.AddConstraint(1, MakeDistance(chain[10], chain[20], 3));
    system.AddConstraint(2, MakeDistance(chain[20], chain[10], 4));
    const std::vector<double> before = system.Values();
    const SolveReport report = system.Solve();
    ExpectNothingHandedBack(system, before, report);
    EXPECT_EQ(report.conflicting, (std::vector<ConstraintId>{1, 2}));
}

TEST(FailureTest, CoincidenceSolvedBySubstitutionIsStillNamedInAConflict) {
    System system;
    vt::SolverGeometry g(system);
    const PointRef a = g.Point(0, 0, true), b = g.Point(1, 0), c = g.Point(1.1, 0.2);
    system.AddConstraint(1, MakeDistance(a, b, 1));
    // Joining b to c is what makes lengths 1 and 2 from a contradict each other; without a
    // coincidence both distances could hold.
    system.AddConstraint(2, MakeCoincident(b, c));
    system.AddConstraint(3, MakeDistance(a, c, 2));
    system.AddConstraint(4, MakeCoincident(c, b));  // redundant, not part of the conflict
    const std::vector<double> before = system.Values();
    const SolveReport report = system.Solve();
    ExpectNothingHandedBack(system, before, report);
    ASSERT_EQ(report.conflicting.size(), 3u);
    EXPECT_EQ(report.conflicting[0], 1);
    EXPECT_EQ(report.conflicting[2], 3);
    // Either coincidence alone is enough to tie b to c, so both answers are accepted, but the size
    // check above rules out naming the two together.
    EXPECT_TRUE(report.conflicting[1] == 2 || report.conflicting[1] == 4);
}

// ExpectNothingHandedBack cannot be used here: it compares whole value vectors, and a NaN is not
// equal even to itself. The checks are therefore written out.
TEST(FailureTest, ValueThatIsNotANumberFailsAndChangesNothing) {
    System system;
    vt::SolverGeometry g(system);
    const PointRef a = g.Point(0, 0, true), b = g.Point(std::nan(""), 1);
    const PointRef c = g.Point(3, 0), d = g.Point(4.2, 0);
    system.AddConstraint(1, MakeDistance(a, b, 1));
    // A separate component that can be solved on its own; it must still not be handed back when
    // the other component fails.
    system.AddConstraint(2, MakeDistance(c, d, 1));
    const SolveReport report = system.Solve();
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.conflicting, std::vector<ConstraintId>{1});
    for (const GroupResult& group : report.groups)
        EXPECT_TRUE(group.values.empty());
    EXPECT_TRUE(std::isnan(system.Value(b.c[0])));
    // The pair starts 1.2 apart where 1 is asked for, so the exact start value shows that no
    // partial result was written to d.
    EXPECT_EQ(system.Value(d.c[0]), 4.2);
}

TEST(FailureTest, ConstraintOnFixedGeometryAloneIsItsOwnComponent) {
    System system;
    vt::SolverGeometry g(system);
    const PointRef a = g.Point(0, 0, true), b = g.Point(1, 0, true);
    system.AddConstraint(1, MakeDistance(a, b, 1));  // holds: redundant, accepted
    SolveReport report = system.Solve();
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.redundant, std::vector<ConstraintId>{1});
    system.AddConstraint(2, MakeDistance(a, b, 2));  // cannot hold
    report = system.Solve();
    EXPECT_FALSE(report.success);
    // Constraint 1 agrees with the fixed points, which are 1 apart, so only the length of 2 is to
    // blame.
    EXPECT_EQ(report.conflicting, std::vector<ConstraintId>{2});
}

// A model of 100 independent triangles, each hanging from a fixed point; the solver is made
// anew for every solve, as the sketches do.
struct TriangleModel {
    // Corner k of triangle t is at index 3 * t + k, and that index is also its group id, which
    // WriteBack relies on.
    std::vector<std::vector<double>> points;  // per group: x, y

    // Triangles start 10 apart, with corners at offsets (0, 0), (1.1, 0.05) and (2.2, 0.9). No
    // side has its length of 1 yet, so the first solve must iterate every triangle.
    TriangleModel() {
        for (int t = 0; t < 100; ++t)
            for (int k = 0; k < 3; ++k)
                points.push_back({10.0 * t + k * 1.1, k == 2 ? 0.9 : 0.05 * k});
    }
    System Build() const {
        System system;
        for (size_t i = 0; i < points.size(); ++i) {
            const bool fixed = i % 3 == 0;
            // Parameters must be added x then y, group after group: group i then owns ids 2 * i
            // and 2 * i + 1, the numbers p computes below. Corner 2 of triangle 42 is group 128,
            // with ids 256 and 257.
            const ParameterId x = system.AddParameter(points[i][0], GroupId(i), fixed);
            system.AddParameter(points[i][1], GroupId(i), fixed);
            (void)x;
        }
        for (int t = 0; t < 100; ++t) {
            auto p = [&](int k) {
                return PointRef::Of(2 * (3 * t + k), 2 * (3 * t + k) + 1);
            };
            // Ids step by ten per triangle, so triangle 42 owns 421 to 424. They come out the same
            // on every Build, so a solver can match constraints between solves.
            system.AddConstraint(10 * t + 1, MakeDistance(p(0), p(1), 1));
            system.AddConstraint(10 * t + 2, MakeDistance(p(1), p(2), 1));
            system.AddConstraint(10 * t + 3, MakeDistance(p(2), p(0), 1));
            // The fourth equation stops the triangle turning about its fixed corner: two free
            // corners have four coordinates, and three lengths plus this one leave no freedom.
            system.AddConstraint(10 * t + 4, MakeSameCoordinate(p(0), p(1), 1));
        }
        return system;
    }
    // Copies solved coordinates back as the start of the next Build. A group with empty values was
    // not handed back, so its points stay as they are.
    void WriteBack(const SolveReport& report) {
        for (const GroupResult& g : report.groups)
            if (!g.values.empty())
                points[g.group] = g.values;
    }
};

// Makes the base class's SolveSystem callable from the tests. The System is moved in and is gone
// for the caller afterwards; what lets a later solve skip work is held by this object, so one
// Resolver must serve the whole sequence.
class Resolver : public QzSolver3DBase {
public:
    SolveReport Solve(System&& system) { return SolveSystem(std::move(system)); }
};

TEST(ResolveTest, OneChangedComponentOfHundredIsTheOnlyOneIterated) {
    TriangleModel model;
    Resolver solver;
    SolveReport report = solver.Solve(model.Build());
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.componentsIterated, 100);
    // Needed before the next Build: without it the model would offer its unsolved start positions
    // again instead of the solved ones.
    model.WriteBack(report);

    // Nothing changed: nothing is iterated and no group is reported changed.
    report = solver.Solve(model.Build());
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.componentsIterated, 0);
    EXPECT_EQ(report.componentsSkipped, 100);
    EXPECT_EQ(report.degreesOfFreedom, 0);

    // A drag moves one point of triangle 42.
    model.points[3 * 42 + 2][0] += 0.3;
    report = solver.Solve(model.Build());
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.componentsIterated, 1);
    for (const GroupResult& g : report.groups) {
        const bool inTriangle = g.group / 3 == 42;
        // Only groups 127 and 128 may change. Group 126 belongs to the same triangle but is its
        // fixed corner, and 127 is expected to change although only 128 was dragged.
        EXPECT_EQ(g.changed, inTriangle && g.group % 3 != 0) << g.group;
        EXPECT_EQ(g.status, GroupStatus::Well) << g.group;
    }
    model.WriteBack(report);

    // The request holds for one solve: all 100 components are iterated although no point moved,
    // and the flag is then down again.
    solver.SetNeedFullCalculate(true);
    report = solver.Solve(model.Build());
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.componentsIterated, 100);
    EXPECT_FALSE(solver.NeedFullCalculate());
    // The model still has the points that the full calculation was given, so nothing counts as
    // changed.
    report = solver.Solve(model.Build());
    EXPECT_EQ(report.componentsIterated, 0);
}

TEST(ResolveTest, TakenOverTangencyKeepsItsContactAndSide) {
    // Both systems come from the same steps with the same ids and parameter order, so the records
    // of one fit the other.
    auto build = [](double lineY) {
        System system;
        vt::SolverGeometry g(system);
        const CurveRef ellipse = CurveRef::Ellipse(g.Point(0, 0, true), g.Scalar(2, true),
                                                   g.Scalar(1, true), g.Scalar(0, true));
        const LineRef l{g.Point(-3, lineY), g.Point(3, lineY)};
        system.AddConstraint(1, MakeHorizontal(l));
        system.AddConstraint(2, MakeTangent(CurveRef::Line(l), ellipse));
        return system;
    };
    System first = build(-1.3);
    ASSERT_TRUE(first.Solve().success);
    // The next system starts from a line moved up past the centre; the records keep the
    // contact found below, so it settles below again.
    System second = build(0.2);
    // Must come before the solve, which takes the contact from these records.
    second.TakeOverRecords(first);
    const SolveReport report = second.Solve();
    ASSERT_TRUE(report.success);
    // The ellipse has half-axes 2 and 1 about the origin, so a horizontal tangent lies at -1 or 1;
    // the sign tells which contact was kept.
    EXPECT_NEAR(second.Value(second.ParameterCount() - 6 + 1), -1.0, 1e-8);
}

}  // namespace

// A system kept between solves: a moved value re-iterates its component alone, a removed
// constraint frees what it held, and a failed solve leaves the next one to build again.
TEST(ResolveTest, KeptSystemReiteratesOnlyWhatChangedAndFollowsRemovals) {
    System system;
    vt::SolverGeometry g(system);
    const PointRef origin = g.Point(0, 0, true);
    const PointRef a = g.Point(1.1, 0.2), b = g.Point(5, 3), c = g.Point(6.2, 3.1);
    system.AddConstraint(1, MakeDistance(origin, a, 1));
    system.AddConstraint(2, MakeSameCoordinate(origin, a, 1));
    system.AddConstraint(3, MakeDistance(b, c, 2));
    ASSERT_TRUE(system.Solve().success);
    EXPECT_NEAR(system.Value(a.c[0]), 1.0, 1e-9);

    system.SetValue(b.c[0], 4.0);
    SolveReport report = system.Solve();
    ASSERT_TRUE(report.success);
    // Only the component of b and c is iterated; the one with the origin and a is skipped.
    EXPECT_EQ(report.componentsIterated, 1);
    EXPECT_EQ(report.componentsSkipped, 1);
    EXPECT_NEAR(std::hypot(system.Value(c.c[0]) - system.Value(b.c[0]),
                           system.Value(c.c[1]) - system.Value(b.c[1])),
                2.0, 1e-9);
    // b started near 5 and was set to 4, so a value below 4.9 shows that the solve went on from
    // the moved position instead of restoring the earlier one.
    EXPECT_LT(system.Value(b.c[0]), 4.9);
    // A tighter tolerance than after the first solve, since a skipped component should not move at
    // all.
    EXPECT_NEAR(system.Value(a.c[0]), 1.0, 1e-12);

    // Without its horizontal, a is free to turn about the origin.
    ASSERT_TRUE(system.RemoveConstraint(2));
    // The id is gone after the first removal, so a second one answers false.
    EXPECT_FALSE(system.RemoveConstraint(2));
    system.SetValue(a.c[1], 0.5);
    report = system.Solve();
    ASSERT_TRUE(report.success);
    // With constraint 2 still in force, y would have been pulled back to the origin's 0.
    EXPECT_GT(system.Value(a.c[1]), 0.1);
    EXPECT_NEAR(std::hypot(system.Value(a.c[0]), system.Value(a.c[1])), 1.0, 1e-9);
    EXPECT_GT(report.degreesOfFreedom, 0);

    // An impossible length fails and hands back nothing; taken out again, the next solve
    // succeeds from the values as they were.
    system.AddConstraint(4, MakeDistance(origin, a, 3));
    // The snapshot holds the result of the solve above, with a at distance 1, so asking for 3 as
    // well cannot succeed.
    const std::vector<double> before = system.Values();
    ExpectNothingHandedBack(system, before, system.Solve());
    ASSERT_TRUE(system.RemoveConstraint(4));
    report = system.Solve();
    ASSERT_TRUE(report.success);
    EXPECT_NEAR(std::hypot(system.Value(a.c[0]), system.Value(a.c[1])), 1.0, 1e-9);
}

// A drag of a kept system reports what it touched, and the whole system's freedom and redundant
// constraints as a full calculation finds them.
TEST(ResolveTest, KeptSystemDragReportsAsAFullCalculationDoes) {
    System system;
    vt::SolverGeometry g(system);
    // A triangle held twice on one side (redundant), a free pair and a held pair.
    const PointRef a = g.Point(0, 0, true), b = g.Point(1.1, 0.1), c = g.Point(0.4, 0.8);
    system.AddConstraint(1, MakeDistance(a, b, 1));
    system.AddConstraint(2, MakeDistance(b, c, 1));
    system.AddConstraint(3, MakeDistance(c, a, 1));
    system.AddConstraint(4, MakeSameCoordinate(a, b, 1));
    // Repeats constraint 1 with the ends swapped, so one of the two adds nothing and is reported
    // redundant.
    system.AddConstraint(5, MakeDistance(b, a, 1));
    const PointRef p = g.Point(5, 5), q = g.Point(6.2, 5.1);
    // Four free coordinates and one equation leave three degrees of freedom, the only ones in the
    // whole system.
    system.AddConstraint(6, MakeDistance(p, q, 1));
    const PointRef r = g.Point(9, 0, true), s = g.Point(9.1, 1.2);
    system.AddConstraint(7, MakeDistance(r, s, 1));
    // Coordinate 0 is x, so s is held straight above or below r and this pair has no freedom.
    system.AddConstraint(8, MakeSameCoordinate(r, s, 0));
    const SolveReport first = system.Solve();
    ASSERT_TRUE(first.success);

    // One moved point from the triangle and one from the free pair; each drag iterates its own
    // component and skips the other two.
    for (const PointRef& moved : {b, p}) {
        system.SetValue(moved.c[0], system.Value(moved.c[0]) + 0.05);
        const SolveReport drag = system.Solve();
        ASSERT_TRUE(drag.success);
        EXPECT_EQ(drag.componentsIterated, 1);
        EXPECT_EQ(drag.componentsSkipped, 2);
        // The counts must include the skipped components: dragging b touches only the triangle,
        // yet the three degrees of freedom of p and q still have to be reported.
        EXPECT_EQ(drag.degreesOfFreedom, first.degreesOfFreedom);
        EXPECT_EQ(drag.redundant, first.redundant);
        for (const GroupResult& group : drag.groups) {
            // Looked up by group id and not by position, because a drag may report fewer groups
            // than the first solve.
            const auto same =
                std::find_if(first.groups.begin(), first.groups.end(),
                             [&](const GroupResult& f) { return f.group == group.group; });
            ASSERT_NE(same, first.groups.end());
            EXPECT_EQ(group.status, same->status) << group.group;
        }
        SolveOptions full;
        // Iterates everything once more as the yardstick for the numbers put together during the
        // drag.
        full.fullCalculation = true;
        const SolveReport again = system.Solve(full);
        EXPECT_EQ(again.degreesOfFreedom, drag.degreesOfFreedom);
        EXPECT_EQ(again.redundant, drag.redundant);
    }
    // Only the triangle's and the free pair's groups were reported, never the held pair's.
    system.SetValue(b.c[1], system.Value(b.c[1]) + 0.05);
    const SolveReport drag = system.Solve();
    ASSERT_TRUE(drag.success);
    // r and s were added last and have the two highest group ids, so any reported group below
    // LastGroup() - 1 belongs to an earlier point.
    for (const GroupResult& group : drag.groups)
        EXPECT_LT(group.group, g.LastGroup() - 1);
    EXPECT_EQ(drag.redundant.size(), 1u);
    // The triangle that was dragged has no freedom, so this comes from the untouched pair p and q.
    EXPECT_GT(drag.degreesOfFreedom, 0);
}
