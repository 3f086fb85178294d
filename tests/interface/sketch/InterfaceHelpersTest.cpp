// The shared request helpers: the direction tests, the active sketch and profile lookups, and the
// input-array log lines.
#include "interface/QzInterfaceHelpers.h"

#include "interface/sketch/SketchRequestFixture.h"
#include "sketch/QzProfile.h"

#include "assembly/QzAssembly.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Both direction tests and the angle work on raw, unnormalised vectors, so the tables mix lengths
// on purpose. No part or document is needed here.
TEST(InterfaceHelpersTest, DirectionTestsFollowTheirRules) {
    struct Angle {
        double a[3], b[3], n[3], expected;
    } angles[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 2},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 3 * kPi / 2},
        {{2, 0, 0}, {2, 0, 0}, {0, 0, 1}, 0},
        {{3, 0, 0}, {-1, 0, 0}, {0, 0, 1}, kPi},
        {{1, 0, 0}, {1, -1, 0}, {0, 0, 1}, 7 * kPi / 4},
    };
    // The angle runs counter-clockwise from a to b as seen from the tip of n, from 0 up to a full
    // turn. Turning n over therefore changes pi/2 into 3pi/2, and (1,0,0) to (1,-1,0) about +z
    // gives 2pi - pi/4 = 7pi/4.
    for (const Angle& row : angles)
        EXPECT_NEAR(OrientedAngle3d(row.a, row.b, row.n), row.expected, 1e-12);

    struct Pair {
        double a[3], b[3];
        bool perpendicular;
    } pairs[] = {
        {{0, 0, 0}, {1, 0, 0}, true},  // a zero vector is perpendicular to everything
        {{1, 0, 0}, {1, 1e-9, 0}, false}, {{1, 0, 0}, {0, 0, 5}, true},
        {{5e-8, 0, 0}, {1, 0, 0}, true},  // below the single-precision 1e-7: zero
        {{1, 1e-9, 0}, {0, 1, 0}, true},
    };
    // The last pair has a dot product of 1e-9 and still counts as perpendicular, so the test has a
    // tolerance and is not an exact comparison with zero.
    for (const Pair& row : pairs)
        EXPECT_EQ(IsPerpendicularDir(row.a, row.b), row.perpendicular);

    struct Pair2d {
        double a[2], b[2];
        bool parallel;
    } pairs2d[] = {
        {{1, 0}, {-2, 0}, true},
        {{0, 0}, {1, 0}, false},  // a zero vector is parallel to nothing
        {{1, 0}, {1, 1e-3}, false},
        {{3, 4}, {6, 8}, true},
    };
    // Opposite directions count as parallel. For (3,4) and (6,8) the cross product is 3*8 - 4*6 =
    // 0, while the 1e-3 of the third pair is already too much.
    for (const Pair2d& row : pairs2d)
        EXPECT_EQ(IsParallelDir2d(row.a, row.b), row.parallel);

    // Six decimals, rounded rather than cut off: 0.0000004 disappears and .8912345 ends in 35.
    EXPECT_EQ(FixedText(-2), "-2.000000");
    EXPECT_EQ(FixedText(0.0000004), "0.000000");
    EXPECT_EQ(FixedText(1234567.8912345), "1234567.891235");
}

class ActiveSketchLookupTest : public vt::SketchRequestTest {};

TEST_F(ActiveSketchLookupTest, TheProfileIsAddedOnceAndOnlyForTheKindAsked) {
    QzPart* part = Part();
    EXPECT_EQ(GetActiveSketch2d(part), nullptr);
    EXPECT_EQ(GetActiveProfile2d(part), nullptr);
    EXPECT_EQ(GetActiveProfile2d(nullptr), nullptr);

    // A 2D sketch without profiles becomes active.
    auto* sketch = new QzSketch2d();
    part->BeginTransaction("Sketch");
    ASSERT_TRUE(part->addSketch(sketch));
    ASSERT_TRUE(part->LogInsert(sketch));
    ASSERT_TRUE(part->activateSketchEnv(sketch));
    EXPECT_EQ(GetActiveSketch2d(part), sketch);
    EXPECT_EQ(GetActiveSketch3d(part), nullptr);
    EXPECT_EQ(GetActiveProfile3d(part), nullptr);
    // This check has to come before the first GetActiveProfile2d, which adds a profile to a sketch
    // that has none. It also shows that the 3D lookups above added nothing.
    EXPECT_TRUE(sketch->getValidProfiles().empty());
    QzProfile2d* profile = GetActiveProfile2d(part);
    ASSERT_NE(profile, nullptr);
    // A second lookup must find the profile made by the first; a new one for each call would
    // scatter the curves of one sketch over several profiles.
    EXPECT_EQ(GetActiveProfile2d(part), profile);
    EXPECT_EQ(sketch->getValidProfiles().size(), 1u);
    // Aborting the sketch takes its profile with it.
    part->deactivateSketchEnv(false);
    EXPECT_FALSE(QzModeler::ValidEntity(profile));

    // A 3D sketch answers only the 3D lookups.
    auto* sketch3d = new QzSketch3d();
    part->BeginTransaction("Sketch 3d");
    ASSERT_TRUE(part->addSketch(sketch3d));
    ASSERT_TRUE(part->LogInsert(sketch3d));
    ASSERT_TRUE(part->activateSketchEnv(sketch3d));
    EXPECT_EQ(GetActiveSketch2d(part), nullptr);
    EXPECT_EQ(GetActiveProfile2d(part), nullptr);
    EXPECT_EQ(GetActiveSketch3d(part), sketch3d);
    QzProfile3d* profile3d = GetActiveProfile3d(part);
    ASSERT_NE(profile3d, nullptr);
    EXPECT_EQ(GetActiveProfile3d(part), profile3d);
    EXPECT_EQ(sketch3d->getValidProfiles().size(), 1u);
    part->deactivateSketchEnv(true);

    auto* assembly = new QzAssembly();
    Activate(assembly);
    // An assembly is accepted as the document and simply has no active sketch to answer with.
    EXPECT_EQ(GetActiveSketch2d(assembly), nullptr);
    EXPECT_EQ(GetActiveSketch3d(assembly), nullptr);
}

TEST_F(ActiveSketchLookupTest, InputArraysAreLoggedOnOneLine) {
    const double doubles[3] = {1.5, -2, 0.25};
    const int ints[2] = {3, -1};
    const bool flags[2] = {true, false};
    // The cursor is made before the calls so that NewLines returns just what they log.
    vt::LogCursor cursor;
    LogInputDoubles(3, doubles, "route radii");
    LogInputInts(2, ints, "boundTypes");
    LogInputBools(2, flags, "boundNearests");
    // A null array with a count of 4 still logs its header and the count, with no values after it.
    LogInputDoubles(4, nullptr, "nothing");
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{
                  "\tCheck the input route radii: n = 3: 1.500000, -2.000000, 0.250000, ",
                  "\tCheck the input boundTypes: n = 2: 3, -1, ",
                  "\tCheck the input boundNearests: n = 2: 1, 0, ",
                  "\tCheck the input nothing: n = 4: "}));
}

}  // namespace
