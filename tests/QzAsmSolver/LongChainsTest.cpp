// Long polylines held only by their link lengths, the first point fixed: under-constrained
// chains whose sideways freedom the step must not wander into. Each solves within a bound of
// iterations on the dense and the sparse factorisations alike.
#include "SolverTestGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace QzAsmSolver;

enum class Start {
    NearlyStraight,
    ZigZag
};

struct ChainCase {
    int points;
    Start start;
    int denseRowLimit;  // 0: every component is solved on the sparse factorisations
    int iterationBound;
};

std::string Name(const ChainCase& c) {
    return std::to_string(c.points) + " points, " +
           (c.start == Start::NearlyStraight ? "nearly straight" : "zig-zag") +
           (c.denseRowLimit > 0 ? ", dense" : ", sparse");
}

// Links of length 1 drawn a little long (1.03 along x) with a small sideways offset, or at
// alternating slopes of about 30 degrees.
std::vector<PointRef> AddChain(System& system, const ChainCase& c) {
    vt::SolverGeometry g(system);
    std::vector<PointRef> points;
    for (int i = 0; i < c.points; ++i) {
        const double y = c.start == Start::NearlyStraight ? 0.02 * (i % 3) : 0.5 * (i % 2);
        const double x = c.start == Start::NearlyStraight ? 1.03 * i : 0.9 * i;
        points.push_back(g.Point(x, y, i == 0));
    }
    for (int i = 0; i + 1 < c.points; ++i)
        system.AddConstraint(1 + i, MakeDistance(points[i], points[i + 1], 1));
    return points;
}

TEST(LongChainsTest, ChainsHeldByLengthsAloneSolveInFewIterations) {
    // A nearly straight chain is the hard start: its minimum-norm steps move the points
    // sideways, where the lengths change only to second order, until the damping turns them.
    const std::vector<ChainCase> cases = {
        {20, Start::NearlyStraight, 120, 16}, {40, Start::NearlyStraight, 120, 40},
        {40, Start::NearlyStraight, 0, 55},   {20, Start::ZigZag, 120, 12},
        {40, Start::ZigZag, 120, 12},         {130, Start::ZigZag, 0, 15},
        {130, Start::ZigZag, 1000, 15},
    };
    for (const ChainCase& c : cases) {
        System system;
        const std::vector<PointRef> points = AddChain(system, c);
        SolveOptions options;
        options.denseRowLimit = c.denseRowLimit;
        const SolveReport report = system.Solve(options);
        ASSERT_TRUE(report.success) << Name(c);
        ASSERT_EQ(report.components.size(), 1u) << Name(c);
        const ComponentReport& component = report.components.front();
        EXPECT_TRUE(component.converged) << Name(c);
        EXPECT_LE(component.iterations, c.iterationBound) << Name(c);
        EXPECT_LE(component.residual, options.residualTolerance) << Name(c);
        EXPECT_EQ(report.degreesOfFreedom, c.points - 1) << Name(c);
        for (int i = 0; i + 1 < c.points; ++i) {
            const PointRef& p = points[i];
            const PointRef& q = points[i + 1];
            EXPECT_NEAR(std::hypot(system.Value(q.c[0]) - system.Value(p.c[0]),
                                   system.Value(q.c[1]) - system.Value(p.c[1])),
                        1, 1e-9)
                << Name(c) << " link " << i;
        }
        EXPECT_EQ(system.Value(points[0].c[0]), 0.0) << Name(c);
    }
}

}  // namespace
