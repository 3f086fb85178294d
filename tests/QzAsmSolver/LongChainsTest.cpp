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
    NearlyStraight,  // links 3% long, a little off the line
    Compressed,      // links 3% short, a little off the line
    ZigZag
};

struct ChainCase {
    int points;
    Start start;
    int denseRowLimit;  // 0: every component is solved on the sparse factorisations
    int iterationBound;
    // Each link a segment of its own, its ends joined to the neighbours' by coincidences, as a
    // sketch draws a polyline.
    bool segments = false;
};

std::string Name(const ChainCase& c) {
    const char* start = c.start == Start::NearlyStraight ? "nearly straight"
                        : c.start == Start::Compressed   ? "compressed"
                                                         : "zig-zag";
    return std::to_string(c.points) + " points, " + start + (c.segments ? ", segments" : "") +
           (c.denseRowLimit > 0 ? ", dense" : ", sparse");
}

double StartX(Start start, int i) {
    switch (start) {
        case Start::NearlyStraight:
            return 1.03 * i;
        case Start::Compressed:
            return 0.97 * i;
        case Start::ZigZag:
            return 0.9 * i;
    }
    return 0.0;
}

double StartY(Start start, int i) {
    return start == Start::ZigZag ? 0.5 * (i % 2) : 0.02 * (i % 3);
}

// Links of length 1 drawn a little long or short along x with a small sideways offset, or at
// alternating slopes of about 30 degrees. Answers the links' two ends.
std::vector<std::pair<PointRef, PointRef>> AddChain(System& system, const ChainCase& c) {
    vt::SolverGeometry g(system);
    auto point = [&](int i) {
        return g.Point(StartX(c.start, i), StartY(c.start, i), i == 0);
    };
    std::vector<std::pair<PointRef, PointRef>> links;
    PointRef last = point(0);
    for (int i = 1; i < c.points; ++i) {
        const PointRef first = c.segments && i > 1 ? point(i - 1) : last;
        if (c.segments && i > 1)
            system.AddConstraint(10000 + i, MakeCoincident(last, first));
        links.emplace_back(first, point(i));
        last = links.back().second;
    }
    for (size_t i = 0; i < links.size(); ++i)
        system.AddConstraint(1 + i, MakeDistance(links[i].first, links[i].second, 1));
    return links;
}

TEST(LongChainsTest, ChainsHeldByLengthsAloneSolveInFewIterations) {
    // A nearly straight chain is the hard start: its minimum-norm steps move the points
    // sideways, where the lengths change only to second order, until the step takes that
    // curvature into account.
    const std::vector<ChainCase> cases = {
        {20, Start::NearlyStraight, 120, 6},
        {40, Start::NearlyStraight, 120, 6},
        {40, Start::NearlyStraight, 0, 6},
        {130, Start::NearlyStraight, 1000, 6},
        {130, Start::NearlyStraight, 0, 6},
        {300, Start::NearlyStraight, 1000, 6},
        {300, Start::NearlyStraight, 0, 6},
        {1000, Start::NearlyStraight, 0, 6},
        {130, Start::NearlyStraight, 0, 8, true},
        {130, Start::Compressed, 1000, 10},
        {130, Start::Compressed, 0, 20},
        {20, Start::ZigZag, 120, 12},
        {40, Start::ZigZag, 120, 12},
        {130, Start::ZigZag, 0, 15},
        {130, Start::ZigZag, 1000, 15},
        {300, Start::ZigZag, 0, 15},
    };
    for (const ChainCase& c : cases) {
        System system;
        const auto links = AddChain(system, c);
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
        for (size_t i = 0; i < links.size(); ++i) {
            const auto& [p, q] = links[i];
            EXPECT_NEAR(std::hypot(system.Value(q.c[0]) - system.Value(p.c[0]),
                                   system.Value(q.c[1]) - system.Value(p.c[1])),
                        1, 1e-9)
                << Name(c) << " link " << i;
        }
        EXPECT_EQ(system.Value(links[0].first.c[0]), 0.0) << Name(c);
        EXPECT_EQ(system.Value(links[0].first.c[1]), 0.0) << Name(c);
    }
}

// The step that turns to the residuals' curvature still ends at the least-squares point of a
// conflict, where every link is stretched and so named.
TEST(LongChainsTest, ChainTooShortForItsSpanFailsAndNamesEveryLinkAndTheSpan) {
    for (int limit : {1000, 0}) {
        System system;
        const auto links = AddChain(system, {130, Start::NearlyStraight, limit, 0});
        system.AddConstraint(1000, MakeDistance(links.front().first, links.back().second, 140));
        const std::vector<double> before = system.Values();
        SolveOptions options;
        options.denseRowLimit = limit;
        const SolveReport report = system.Solve(options);
        EXPECT_FALSE(report.success) << limit;
        EXPECT_LT(report.seconds, 2.0) << limit;
        EXPECT_EQ(system.Values(), before) << limit;
        std::vector<ConstraintId> named;
        for (ConstraintId id = 1; id <= 129; ++id)
            named.push_back(id);
        named.push_back(1000);
        EXPECT_EQ(report.conflicting, named) << limit;
    }
}

}  // namespace
