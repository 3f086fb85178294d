// Small systems solved to their expected configuration, each with its degrees of freedom and
// the status of its groups; run through the dense and the sparse factorisations alike.
#include "SolverTestGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

using namespace QzAsmSolver;

constexpr double kPi = 3.14159265358979323846;

// What a case's build hands to the test. The freedom and the redundant count are compared for each
// case, so their defaults of zero are demands too. Only the groups listed in status are looked up,
// and check is called without a test for empty, so a case has to set it.
struct Expected {
    int dof = 0;
    int rank = -1;  // checked when set
    std::map<GroupId, GroupStatus> status;
    int redundantCount = 0;
    std::function<void(const System&)> check;
};

// build fills a new system and the expectations in one go, because the checks need the point and
// parameter handles that exist only once the geometry is added. The test solves between build and
// check.
struct Case {
    std::string name;
    std::function<void(System&, Expected&)> build;
};

double X(const System& s, ParameterId p) {
    return s.Value(p);
}
// Runs over the dimension of a, so it serves flat and spatial points alike; b must have at least
// as many coordinates.
double Dist(const System& s, const PointRef& a, const PointRef& b) {
    double d2 = 0;
    for (int i = 0; i < a.dim; ++i)
        d2 += std::pow(X(s, a.c[i]) - X(s, b.c[i]), 2);
    return std::sqrt(d2);
}

// Lines made of two points each; groups are numbered in creation order from 1.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back(
        {"triangle of three distances", [](System& s, Expected& e) {
             vt::SolverGeometry g(s);
             // Only a is fixed, so b and c bring four unknowns against the four constraints, which
             // leaves no freedom. The level constraint puts b at (3, 0), and c.x follows from the
             // lengths as (25 - 16 + 9) / 6 = 3.
             const PointRef a = g.Point(0, 0, true), b = g.Point(2.5, 0.2), c = g.Point(1, 3.5);
             s.AddConstraint(1, MakeDistance(a, b, 3));
             s.AddConstraint(2, MakeDistance(b, c, 4));
             s.AddConstraint(3, MakeDistance(c, a, 5));
             s.AddConstraint(4, MakeSameCoordinate(a, b, 1));
             e.dof = 0;
             e.status = {{1, GroupStatus::Well}, {2, GroupStatus::Well}, {3, GroupStatus::Well}};
             e.check = [=](const System& s) {
                 EXPECT_NEAR(Dist(s, a, b), 3, 1e-9);
                 EXPECT_NEAR(Dist(s, b, c), 4, 1e-9);
                 EXPECT_NEAR(Dist(s, c, a), 5, 1e-9);
                 EXPECT_NEAR(X(s, b.c[0]), 3, 1e-9);
                 EXPECT_NEAR(X(s, c.c[0]), 3, 1e-9);  // the side found is kept
             };
         }});
    // Builds four separate segments and joins them into a rectangle. Without dimensions nothing is
    // fixed; with them the first corner is fixed and two lengths are added. Shared by the two
    // cases below, which differ in the flag alone.
    auto rectangle = [](System& s, Expected& e, bool dimensioned) {
        vt::SolverGeometry g(s);
        const double corners[4][2] = {{0, 0}, {2, 0.1}, {2.1, 1}, {-0.1, 0.9}};
        std::vector<LineRef> lines;
        for (int i = 0; i < 4; ++i) {
            const auto* from = corners[i];
            const auto* to = corners[(i + 1) % 4];
            // The braces evaluate the start before the end, so line i owns groups 2i + 1 and 2i +
            // 2; the statuses below rely on it. The small shifts by i keep most of the ends to be
            // joined apart, so the coincidences have something to close.
            lines.push_back({g.Point(from[0] + 0.01 * i, from[1], dimensioned && i == 0),
                             g.Point(to[0], to[1] - 0.02 * i)});
        }
        // The index wraps round, so i = 3 already joins the end of the last line to the start of
        // the first. Constraint 20 then repeats that corner with its ends swapped.
        for (int i = 0; i < 4; ++i)
            s.AddConstraint(10 + i, MakeCoincident(lines[i].end, lines[(i + 1) % 4].start));
        // The snapped corner joined a second time, as the rectangle request does.
        s.AddConstraint(20, MakeCoincident(lines[0].start, lines[3].end));
        s.AddConstraint(30, MakeHorizontal(lines[0]));
        s.AddConstraint(31, MakeVertical(lines[1]));
        s.AddConstraint(32, MakeHorizontal(lines[2]));
        s.AddConstraint(33, MakeVertical(lines[3]));
        // A coincidence in the plane ties two coordinates, yet the doubled corner counts once,
        // since the report lists constraints and not rows.
        e.redundantCount = 1;
        if (!dimensioned) {
            e.dof = 4;
            // Four corners give 8 independent rows and the four directions 4 more, so the rank is
            // 12 and 16 - 12 = 4 freedoms remain: two of position, the width and the height. The
            // doubled corner adds nothing to the rank.
            e.rank = 12;  // 16 coordinates, four left free
            // Groups 1 and 8 meet at the doubled corner, yet they are expected as
            // under-constrained like the rest: while a group can still move, that status wins over
            // the redundancy.
            for (GroupId id = 1; id <= 8; ++id)
                e.status[id] = GroupStatus::Under;
        } else {
            // With the first corner fixed 14 unknowns are left, and the two lengths raise the 12
            // independent rows to 14, so the freedom is used up.
            s.AddConstraint(40, MakeDistance(lines[0].start, lines[0].end, 2));
            s.AddConstraint(41, MakeDistance(lines[1].start, lines[1].end, 1));
            e.dof = 0;
            // The doubled corner is over-constrained (redundantly), the others are well.
            e.status = {{1, GroupStatus::Over},
                        {8, GroupStatus::Over},
                        {3, GroupStatus::Well},
                        {5, GroupStatus::Well}};
        }
        // The lines are captured by copy because the check runs after the solve, when the locals
        // of this builder are gone.
        e.check = [=](const System& s) {
            EXPECT_NEAR(X(s, lines[0].start.c[1]), X(s, lines[0].end.c[1]), 1e-9);
            EXPECT_NEAR(X(s, lines[3].end.c[0]), X(s, lines[0].start.c[0]), 1e-9);
            if (dimensioned) {
                EXPECT_NEAR(Dist(s, lines[1].start, lines[1].end), 1, 1e-9);
            }
        };
    };
    // Captures the rectangle builder by copy, since the case is run after Cases() has returned.
    cases.push_back({"rectangle with a doubled corner", [=](System& s, Expected& e) {
                         rectangle(s, e, false);
                     }});
    cases.push_back({"dimensioned rectangle with a doubled corner", [=](System& s, Expected& e) {
                         rectangle(s, e, true);
                     }});
    // One equation on two unknowns leaves the slide along the circle open, so the expected point
    // is set by the smallest move, straight out from the centre. The offset (1.2, 1.5) has length
    // about 1.921 and is scaled to 2, which gives about (2.249, 2.562).
    cases.push_back({"point on a circle moves the least distance", [](System& s, Expected& e) {
                         vt::SolverGeometry g(s);
                         const PointRef c = g.Point(1, 1, true);
                         const ParameterId r = g.Scalar(2, true);
                         const PointRef p = g.Point(2.2, 2.5);
                         s.AddConstraint(1, MakePointOnCircle(p, CurveRef::Circle(c, r)));
                         e.dof = 1;
                         // The radius takes a group number of its own, which is why the moving
                         // point is group 3. The fixed centre counts as well-constrained.
                         e.status = {{1, GroupStatus::Well}, {3, GroupStatus::Under}};
                         e.check = [=](const System& s) {
                             const double dx = 1.2, dy = 1.5, n = std::hypot(dx, dy);
                             EXPECT_NEAR(X(s, p.c[0]), 1 + 2 * dx / n, 1e-9);
                             EXPECT_NEAR(X(s, p.c[1]), 1 + 2 * dy / n, 1e-9);
                         };
                     }});
    // Tangency has a solution on either side of the circle; the same line is started above and
    // then mirrored below to see that the solve stays on the side it began.
    for (double side : {1.0, -1.0})
        cases.push_back(
            {side > 0 ? "line tangent to a circle above" : "line tangent below",
             [side](System& s, Expected& e) {
                 vt::SolverGeometry g(s);
                 const PointRef c = g.Point(0, 0, true);
                 const ParameterId r = g.Scalar(1, true);
                 const LineRef l{g.Point(-2, 1.3 * side), g.Point(2, 1.2 * side)};
                 s.AddConstraint(1, MakeTangent(CurveRef::Line(l), CurveRef::Circle(c, r)));
                 // The two free ends have four coordinates and tangency takes one of them away.
                 e.dof = 3;
                 e.status = {{3, GroupStatus::Under}, {4, GroupStatus::Under}};
                 e.check = [=](const System& s) {
                     const double ax = X(s, l.start.c[0]), ay = X(s, l.start.c[1]);
                     const double dx = X(s, l.end.c[0]) - ax, dy = X(s, l.end.c[1]) - ay;
                     // Cross product of the line's direction with the vector from its start to the
                     // centre at the origin, over the line's length. Its sign tells the side: the
                     // upper start gives (4 * -1.3 + 0.1 * 2) / 4.001, about -1.25, and the
                     // mirrored one +1.25, so the product with side is negative for both.
                     const double signedDistance =
                         (dx * (0 - ay) - dy * (0 - ax)) / std::hypot(dx, dy);
                     EXPECT_NEAR(std::abs(signedDistance), 1, 1e-9);
                     EXPECT_LT(signedDistance * side, 0);  // centre stays below
                 };
             }});
    cases.push_back({"ellipse tangent to a horizontal line", [](System& s, Expected& e) {
                         vt::SolverGeometry g(s);
                         // Function arguments may be evaluated in any order, so which of groups 1
                         // to 4 is the centre is not settled. Only the line's ends, 5 and 6, are
                         // named in the statuses.
                         const CurveRef ellipse =
                             CurveRef::Ellipse(g.Point(0, 0, true), g.Scalar(2, true),
                                               g.Scalar(1, true), g.Scalar(0, true));
                         const LineRef l{g.Point(-3, 1.4), g.Point(3, 1.3)};
                         s.AddConstraint(1, MakeHorizontal(l));
                         s.AddConstraint(2, MakeTangent(CurveRef::Line(l), ellipse));
                         // The line settles at the top of the ellipse, at y = 1, the semi-axis
                         // across it. Each end can still slide along x, which makes the two
                         // freedoms.
                         e.dof = 2;
                         e.status = {{5, GroupStatus::Under}, {6, GroupStatus::Under}};
                         e.check = [=](const System& s) {
                             EXPECT_NEAR(X(s, l.start.c[1]), 1, 1e-8);
                             EXPECT_NEAR(X(s, l.end.c[1]), 1, 1e-8);
                         };
                     }});
    // Bit 0 of sides reverses the sense of line a and bit 1 that of line b, so the four values
    // cover each pairing of senses.
    for (int sides = 0; sides < 4; ++sides)
        cases.push_back(
            {"angle with sides " + std::to_string(sides), [sides](System& s, Expected& e) {
                 vt::SolverGeometry g(s);
                 const PointRef o = g.Point(0, 0, true);
                 const LineRef a{o, g.Point(1, 0, true)};
                 // Gives 50, 230, -50 and 130 degrees for sides 0 to 3. Measured between the
                 // directions with their senses applied, the first two start at 50 degrees and the
                 // last two at 130; all have to end at 60.
                 const double start = (sides & 1 ? kPi : 0) + (sides & 2 ? -1 : 1) * 50 * kPi / 180;
                 const LineRef b{o, g.Point(std::cos(start), std::sin(start))};
                 const int sa = sides & 1 ? -1 : 1, sb = sides & 2 ? -1 : 1;
                 s.AddConstraint(
                     1, MakeAngle(DirectionRef::OfLine(a), sa, DirectionRef::OfLine(b), sb, 60));
                 // The angle alone would let the end slide along its ray; the length takes that
                 // second unknown, so the freedom is zero.
                 s.AddConstraint(2, MakeDistance(b.start, b.end, 1));
                 e.dof = 0;
                 e.status = {{3, GroupStatus::Well}};
                 e.check = [=](const System& s) {
                     // Line b starts at the fixed origin, so its end is its direction, here turned
                     // by its sense. Line a lies along x, so its sense only flips the x part, and
                     // the absolute y folds the result into 0 to 180 degrees, which accepts either
                     // mirror image.
                     const double bx = sb * X(s, b.end.c[0]), by = sb * X(s, b.end.c[1]);
                     const double angle = std::atan2(std::abs(by), sa * bx);
                     EXPECT_NEAR(angle * 180 / kPi, 60, 1e-7);
                 };
             }});
    for (SetKind kind : {SetKind::Rigid, SetKind::Similar, SetKind::Uniform, SetKind::PerAxis})
        cases.push_back(
            {"geometry set " + std::to_string(int(kind)), [kind](System& s, Expected& e) {
                 vt::SolverGeometry g(s);
                 const PointRef p0 = g.Point(0, 0, true), p1 = g.Point(1.2, 0.1),
                                p2 = g.Point(0.1, 0.9);
                 // The last list is the reference shape, two numbers a point in the order of the
                 // points: (0, 0), (1, 0) and (0, 1).
                 s.AddConstraint(1, MakeGeometrySet(kind, {p0, p1, p2}, {0, 0, 1, 0, 0, 1}));
                 // Indexed by the value of the kind, so the order must match the enumeration. With
                 // p0 fixed, what stays free is a turn; a turn and a scale; one scale; or a scale
                 // for each axis.
                 const int dofs[] = {1, 2, 1, 2};
                 e.dof = dofs[int(kind)];
                 e.status = {{2, GroupStatus::Under}};
                 e.check = [=](const System& s) {
                     const double x1 = X(s, p1.c[0]), y1 = X(s, p1.c[1]), x2 = X(s, p2.c[0]),
                                  y2 = X(s, p2.c[1]);
                     EXPECT_NEAR(x1 * x2 + y1 * y2, 0, 1e-9);  // the right angle survives
                     if (kind == SetKind::Rigid) {
                         EXPECT_NEAR(std::hypot(x1, y1), 1, 1e-9);
                         EXPECT_NEAR(std::hypot(x2, y2), 1, 1e-9);
                     }
                     // A scale for each axis may stretch the two legs differently; the other kinds
                     // keep them equal, as in the reference shape.
                     if (kind != SetKind::PerAxis) {
                         EXPECT_NEAR(std::hypot(x1, y1), std::hypot(x2, y2), 1e-9);
                     }
                     // These two kinds allow no turn, so the legs must stay on the axes they have
                     // in the reference shape.
                     if (kind == SetKind::Uniform || kind == SetKind::PerAxis) {
                         EXPECT_NEAR(y1, 0, 1e-9);
                         EXPECT_NEAR(x2, 0, 1e-9);
                     }
                 };
             }});
    cases.push_back({"rigid set in 3D", [](System& s, Expected& e) {
                         vt::SolverGeometry g(s);
                         const PointRef p0 = g.Point(0, 0, 0, true), p1 = g.Point(1.1, 0.1, 0.2),
                                        p2 = g.Point(0.1, 0.8, -0.1);
                         s.AddConstraint(1, MakeGeometrySet(SetKind::Rigid, {p0, p1, p2},
                                                            {0, 0, 0, 1, 0, 0, 0, 1, 0}));
                         // Six unknowns less the three distances that hold a triangle rigid leave
                         // the three turns about the fixed point. The orientation is therefore
                         // open, and the check reads distances only.
                         e.dof = 3;
                         e.check = [=](const System& s) {
                             EXPECT_NEAR(Dist(s, p0, p1), 1, 1e-9);
                             EXPECT_NEAR(Dist(s, p0, p2), 1, 1e-9);
                             EXPECT_NEAR(Dist(s, p1, p2), std::sqrt(2.0), 1e-9);
                         };
                     }});
    cases.push_back(
        {"curvature set at a parameter", [](System& s, Expected& e) {
             vt::SolverGeometry g(s);
             // Five poles of degree 3 need 5 + 3 + 1 = 9 knots. The end poles are fixed, so three
             // poles bring six unknowns, and the one curvature equation leaves five.
             std::vector<PointRef> poles{g.Point(0, 0, true), g.Point(1, 0.5), g.Point(2, 0.2),
                                         g.Point(3, 0.4), g.Point(4, 0, true)};
             const CurveRef spline = CurveRef::Spline(poles, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
             s.AddConstraint(1, MakeCurvatureAt(spline, 0.5, 0.8));
             e.dof = 5;
             e.check = [=](const System& s) {
                 auto probe = MakeCurvatureAt(spline, 0.5, 0.8);
                 // Starts away from zero, so the check fails if Evaluate leaves the residual
                 // unwritten.
                 double r = 1;
                 probe->Evaluate(s.Values().data(), &r, nullptr);
                 EXPECT_NEAR(r, 0, 1e-9);
             };
         }});
    cases.push_back(
        {"symmetric points in 3D: the half-turn about the line", [](System& s, Expected& e) {
             vt::SolverGeometry g(s);
             const LineRef axis{g.Point(0, 0, 0, true), g.Point(0, 0, 1, true)};
             const PointRef p = g.Point(1, 2, 3, true), q = g.Point(-0.8, -2.1, 2.7);
             // The axis is z, so the half-turn takes (1, 2, 3) to (-1, -2, 3): x and y change sign
             // and the height stays. That settles all three coordinates of q, the only free point.
             s.AddConstraint(1, MakeSymmetric(p, q, axis));
             e.dof = 0;
             e.status = {{4, GroupStatus::Well}};
             e.check = [=](const System& s) {
                 EXPECT_NEAR(X(s, q.c[0]), -1, 1e-9);
                 EXPECT_NEAR(X(s, q.c[1]), -2, 1e-9);
                 EXPECT_NEAR(X(s, q.c[2]), 3, 1e-9);
             };
         }});
    return cases;
}

// The parameter is the denseRowLimit passed to the solve.
class SmallSystemsTest : public ::testing::TestWithParam<int> {};

TEST_P(SmallSystemsTest, SolveToTheExpectedConfiguration) {
    SolveOptions options;
    options.denseRowLimit = GetParam();
    for (const Case& c : Cases()) {
        // A new system for each case lets the group numbers start at 1 again and the constraint
        // ids be used anew.
        System system;
        Expected expected;
        c.build(system, expected);
        const SolveReport report = system.Solve(options);
        // Stops the whole test at the first case that fails to solve, since the values read by the
        // later checks would mean nothing.
        ASSERT_TRUE(report.success) << c.name;
        EXPECT_EQ(report.degreesOfFreedom, expected.dof) << c.name;
        EXPECT_EQ(static_cast<int>(report.redundant.size()), expected.redundantCount) << c.name;
        if (expected.rank >= 0) {
            // Looks at the first component alone, so a case that sets a rank should form a single
            // one.
            EXPECT_EQ(report.components.front().rank, expected.rank) << c.name;
        }
        EXPECT_TRUE(report.conflicting.empty()) << c.name;
        for (const auto& [group, status] : expected.status) {
            // Searches by group number, so the statuses do not depend on the order of the report.
            const auto it = std::find_if(report.groups.begin(), report.groups.end(),
                                         [&](const GroupResult& g) { return g.group == group; });
            ASSERT_NE(it, report.groups.end()) << c.name;
            EXPECT_EQ(it->status, status) << c.name << " group " << group;
        }
        expected.check(system);
    }
}

// The default size limit keeps these dense; zero sends every component through the sparse
// factorisations and SparseQR.
INSTANTIATE_TEST_SUITE_P(DenseAndSparse, SmallSystemsTest, ::testing::Values(120, 0));

TEST(SmallSystemsTest, ValuesComeBackPerChangedGroup) {
    System system;
    vt::SolverGeometry g(system);
    // Declared one after the other, so a, b and lone are groups 1, 2 and 3, and the report is read
    // below at indices 0, 1 and 2.
    const PointRef a = g.Point(0, 0, true), b = g.Point(0.9, 0.1);
    const PointRef lone = g.Point(5, 5);
    system.AddConstraint(1, MakeDistance(a, b, 1));
    system.AddConstraint(2, MakeSameCoordinate(a, b, 1));
    const SolveReport report = system.Solve();
    ASSERT_TRUE(report.success);
    ASSERT_EQ(report.groups.size(), 3u);
    EXPECT_FALSE(report.groups[0].changed);  // fixed, iterated component but nothing to hand
    EXPECT_TRUE(report.groups[1].changed);
    EXPECT_NEAR(report.groups[1].values[0], 1, 1e-12);
    EXPECT_NEAR(report.groups[1].values[1], 0, 1e-12);
    EXPECT_FALSE(report.groups[2].changed);  // constrained by nothing
    EXPECT_EQ(report.groups[2].status, GroupStatus::Under);
    // A group that did not change carries no values, so a reader has to test changed before
    // indexing them.
    EXPECT_TRUE(report.groups[2].values.empty());
    (void)lone;
}

// A lattice of 8 x 8 x 8 points a unit apart, each edge held by its length (along its own
// axis every other edge), the edges leaving a point square to each other, two points fixed: far
// more rows than unknowns, and at the solution a turn about the fixed edge that the axis lengths
// meet only to second order, so the Jacobian nearly loses rank. Its rank never exceeds its
// unknowns: no component reports less than no freedom.
TEST(SmallSystemsTest, NearlyRankLosingLatticeNeverReportsNegativeFreedom) {
    // Gives 510 free points with 1530 unknowns, against 1344 edge lengths and 1176 right angles,
    // 2520 constraints in all.
    constexpr int n = 8;
    System system;
    // A fixed seed keeps the start the same from run to run.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    std::vector<PointRef> nodes;
    // Runs i fastest, as the loops that fill nodes do, so the result is both the index of a point
    // and, plus one, its group. Changing the nesting of those loops would break the lookup.
    auto at = [](int i, int j, int k) {
        return (k * n + j) * n + i;
    };
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // The points (0, 0, 0) and (1, 0, 0). Their jitter is multiplied by zero, so they
                // sit exactly one unit apart and the length of the edge between them can be met.
                const bool fixed = j == 0 && k == 0 && i <= 1;
                const double move = fixed ? 0.0 : 1.0;
                const GroupId group = at(i, j, k) + 1;
                const ParameterId x = system.AddParameter(i + move * jitter(random), group, fixed);
                const ParameterId y = system.AddParameter(j + move * jitter(random), group, fixed);
                const ParameterId z = system.AddParameter(k + move * jitter(random), group, fixed);
                nodes.push_back(PointRef::Of(x, y, z));
            }
    ConstraintId id = 1;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                std::vector<DirectionRef> out;
                for (int axis = 0; axis < 3; ++axis) {
                    // Each comparison adds one on its own axis only, which gives the neighbour one
                    // step outward.
                    const int i2 = i + (axis == 0), j2 = j + (axis == 1), k2 = k + (axis == 2);
                    // Points on the far faces have fewer outgoing edges, and the last corner has
                    // none, so each edge is added once, from its lower end.
                    if (i2 >= n || j2 >= n || k2 >= n)
                        continue;
                    const PointRef a = nodes[at(i, j, k)], b = nodes[at(i2, j2, k2)];
                    // The parity is that of the running id, which the right angles advance too:
                    // the first point uses 1 to 3 for its edges and 4 to 6 for its right angles,
                    // so the next point starts at 7.
                    system.AddConstraint(
                        id, id % 2 ? MakeAxisDistance(a, b, axis, 1.0) : MakeDistance(a, b, 1.0));
                    // Kept out of the call above, which reads id twice; an increment among its
                    // arguments would have no defined order against the parity test.
                    ++id;
                    out.push_back(DirectionRef::OfLine({a, b}));
                }
                // Each pair of outgoing edges once: three right angles for a point with three
                // edges, one for two, none for fewer.
                for (size_t p = 0; p < out.size(); ++p)
                    for (size_t q = p + 1; q < out.size(); ++q)
                        system.AddConstraint(id++, MakePerpendicular(out[p], out[q]));
            }
    // Instrumented builds take longer than the wall-clock budget of a request's solve.
    SolveOptions options;
    options.timeBudgetSeconds = 120.0;
    const SolveReport report = system.Solve(options);
    ASSERT_TRUE(report.success);
    EXPECT_GE(report.degreesOfFreedom, 0);
    // Checked for each component as well, because a total could hide a negative count behind a
    // positive one.
    for (const ComponentReport& component : report.components)
        EXPECT_GE(component.degreesOfFreedom, 0);
    // There are 990 more constraints than unknowns, so some of them must depend on the others.
    EXPECT_FALSE(report.redundant.empty());
}

}  // namespace
