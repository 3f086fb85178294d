// Components too large for the dense factorisations: the rank, the freedom and the redundant
// constraints found from the sparse ones, a solve of many steps, and a kept system solved again
// after one value moved.
#include "SolverTestGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace QzAsmSolver;

// A level chain of unit links along x, its first point fixed when anchored; its points are
// groups 1 to count.
struct Chain {
    std::vector<PointRef> points;

    Chain(System& system, int count, bool anchored) {
        vt::SolverGeometry g(system);
        for (int i = 0; i < count; ++i)
            points.push_back(g.Point(1.03 * i, 0.02 * (i % 3), anchored && i == 0));
        for (int i = 0; i + 1 < count; ++i) {
            system.AddConstraint(1 + i, MakeDistance(points[i], points[i + 1], 1));
            system.AddConstraint(1001 + i, MakeSameCoordinate(points[i], points[i + 1], 1));
        }
    }
    LineRef Link(int i) const { return {points[i], points[i + 1]}; }
};

struct Case {
    std::string name;
    int points;
    bool anchored;
    std::function<void(System&, const Chain&)> extra;
    int dof;
    // The redundant constraints must be these (exact) or, when any is set, one of them.
    std::vector<ConstraintId> redundant;
    bool anyOne;
    std::vector<GroupId> over;  // groups reported over-constrained; all others are not
};

std::vector<Case> Cases() {
    return {
        {"a well-constrained chain", 70, true, [](System&, const Chain&) {}, 0, {}, false, {}},
        {"a chain free to move", 70, false, [](System&, const Chain&) {}, 2, {}, false, {}},
        // The repeated lengths come later: they are the ones called redundant.
        {"repeated lengths",
         70,
         true,
         [](System& s, const Chain& c) {
             s.AddConstraint(5000, MakeDistance(c.points[5], c.points[6], 1));
             s.AddConstraint(5001, MakeDistance(c.points[40], c.points[41], 1));
         },
         0,
         {5000, 5001},
         false,
         {6, 7, 41, 42}},
        // A parallel of two links that are already level: its row depends on the level rows
        // only through the numbers, not through the unknowns it reads.
        {"a parallel implied by two levels",
         70,
         true,
         [](System& s, const Chain& c) {
             s.AddConstraint(5000, MakeParallel(DirectionRef::OfLine(c.Link(10)),
                                                DirectionRef::OfLine(c.Link(50))));
         },
         0,
         {5000, 1011, 1051},
         true,
         {}},
    };
}

TEST(LargeComponentsTest, RankFreedomAndRedundancyOfLargeComponents) {
    for (const Case& c : Cases()) {
        System system;
        const Chain chain(system, c.points, c.anchored);
        c.extra(system, chain);
        const SolveReport report = system.Solve();
        ASSERT_TRUE(report.success) << c.name;
        ASSERT_EQ(report.components.size(), 1u) << c.name;
        EXPECT_EQ(report.degreesOfFreedom, c.dof) << c.name;
        if (c.anyOne) {
            ASSERT_EQ(report.redundant.size(), 1u) << c.name;
            EXPECT_NE(std::find(c.redundant.begin(), c.redundant.end(), report.redundant[0]),
                      c.redundant.end())
                << c.name;
        } else {
            EXPECT_EQ(report.redundant, c.redundant) << c.name;
        }
        EXPECT_TRUE(report.conflicting.empty()) << c.name;
        for (const GroupResult& g : report.groups) {
            const bool over = std::count(c.over.begin(), c.over.end(), g.group) > 0;
            if (!c.over.empty() || c.redundant.empty()) {
                EXPECT_EQ(g.status == GroupStatus::Over, over) << c.name << " group " << g.group;
            }
            if (c.dof > 0) {
                EXPECT_EQ(g.status, GroupStatus::Under) << c.name << " group " << g.group;
            }
        }
        for (int i = 0; i + 1 < c.points; ++i) {
            const auto& p = chain.points[i];
            const auto& q = chain.points[i + 1];
            EXPECT_NEAR(std::hypot(system.Value(q.c[0]) - system.Value(p.c[0]),
                                   system.Value(q.c[1]) - system.Value(p.c[1])),
                        1, 1e-9)
                << c.name << " link " << i;
        }
    }
}

// A kept system whose one point moved solves its component again and reports what the full
// solve reported.
TEST(LargeComponentsTest, KeptLargeComponentSolvedAgainAfterADrag) {
    System system;
    const Chain chain(system, 70, true);
    system.AddConstraint(5000, MakeDistance(chain.points[5], chain.points[6], 1));
    ASSERT_TRUE(system.Solve().success);
    system.SetValue(chain.points[30].c[1], 0.3);
    const SolveReport report = system.Solve();
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.componentsIterated, 1);
    EXPECT_EQ(report.redundant, (std::vector<ConstraintId>{5000}));
    EXPECT_EQ(report.degreesOfFreedom, 0);
    EXPECT_NEAR(system.Value(chain.points[30].c[1]), system.Value(chain.points[0].c[1]), 1e-9);
}

}  // namespace

// A new system that takes over the records of the last solves the same large component with
// the sparse matrices and orderings kept from it, and one with another pattern under the same
// first constraint too: each as a fresh system solves it.
TEST(LargeComponentsTest, TakenOverWorkspaceSolvesAsAFreshSystem) {
    const std::vector<std::pair<std::string, bool>> cases = {{"the same component", false},
                                                             {"one constraint more", true}};
    for (const auto& [name, more] : cases) {
        auto build = [more = more](System& s) {
            const Chain chain(s, 70, true);
            s.AddConstraint(5000, MakeDistance(chain.points[5], chain.points[6], 1));
            if (more)
                s.AddConstraint(5001, MakeDistance(chain.points[40], chain.points[41], 1));
            s.SetValue(chain.points[30].c[1], 0.3);
            return chain;
        };
        System previous;
        {
            const Chain chain(previous, 70, true);
            previous.AddConstraint(5000, MakeDistance(chain.points[5], chain.points[6], 1));
            ASSERT_TRUE(previous.Solve().success) << name;
        }
        System next, fresh;
        const Chain taken = build(next);
        build(fresh);
        next.TakeOverRecords(previous);
        const SolveReport a = next.Solve(), b = fresh.Solve();
        ASSERT_TRUE(a.success && b.success) << name;
        EXPECT_EQ(a.componentsIterated, 1) << name;
        EXPECT_EQ(a.redundant, b.redundant) << name;
        EXPECT_EQ(a.degreesOfFreedom, b.degreesOfFreedom) << name;
        for (const PointRef& p : taken.points)
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(next.Value(p.c[k]), fresh.Value(p.c[k]), 1e-9) << name;
    }
}
