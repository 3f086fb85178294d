// The perpendicular rule: each of its three branches, the unit length and perpendicularity of
// what it gives, and the zero vector for a direction too short to have one.
#include "assembly/AnyPerpendicular.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V3 = zRVector3<double>;

TEST(AnyPerpendicularTest, TakesTheBranchOfTheFirstSmallComponent) {
    const double s = 1 / std::sqrt(2.0);
    struct Case {
        const char* name;
        V3 given;
        V3 expected;
    };
    const Case cases[] = {
        {"z small: (-y, x, 0)", V3(3, 4, 0.5), V3(-0.8, 0.6, 0)},
        {"z large, y small: (z, 0, -x)", V3(0, 0, 5), V3(1, 0, 0)},
        {"z large, y small, x set", V3(1, 0.2, 1), V3(s, 0, -s)},
        {"z and y large: (0, -z, y)", V3(0.1, 1, 1), V3(0, -s, s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V3 p = AnyPerpendicular(c.given);
        EXPECT_NEAR(p.X(), c.expected.X(), 1e-12);
        EXPECT_NEAR(p.Y(), c.expected.Y(), 1e-12);
        EXPECT_NEAR(p.Z(), c.expected.Z(), 1e-12);
        EXPECT_NEAR(p.Length(), 1.0, 1e-12);
        EXPECT_NEAR(p.Dot(c.given), 0.0, 1e-12);
    }
}

TEST(AnyPerpendicularTest, ADirectionBelowTheZeroComponentHasNone) {
    for (const V3& v : {V3(), V3(9e-8, -9e-8, 9e-8)}) {
        const V3 p = AnyPerpendicular(v);
        EXPECT_EQ(p.X(), 0.0);
        EXPECT_EQ(p.Y(), 0.0);
        EXPECT_EQ(p.Z(), 0.0);
    }
    // One component at the threshold is a direction.
    const V3 p = AnyPerpendicular(V3(1.0000000116860974e-07, 0, 0));
    EXPECT_NEAR(p.Y(), 1.0, 1e-12);
}

}  // namespace
