// Points and vectors: the 1e-7 equality and zero tests, the 1e-16 unit-vector floor, products.
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"

#include <gtest/gtest.h>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;
using U3 = zRUnitVector3<double>;

// Each row runs through both constructors. For {3, 0, 4} the length is 5, giving {0.6, 0, 0.8}; an
// input under the floor must give exact-looking zeros rather than a blown-up direction.
TEST(zRUnitVector3Test, NormalisesOrGivesZeroBelowTheFloor) {
    struct Case {
        V3 input;
        V3 expected;
    };
    const Case cases[] = {
        {{3, 0, 4}, {0.6, 0, 0.8}},   {{0, -2, 0}, {0, -1, 0}},
        {{1e-9, 0, 0}, {0, 0, 0}},     // squared length 1e-18: below 1e-16
        {{0.99e-8, 0, 0}, {0, 0, 0}},  // squared length 0.98e-16
        {{2e-8, 0, 0}, {1, 0, 0}},     // squared length 4e-16: still a direction
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Every row shares the same assertion lines, so the trace adds the input to a failure
        // message to show which row broke.
        SCOPED_TRACE(testing::Message() << c.input.X() << " " << c.input.Y() << " " << c.input.Z());
        const U3 u(c.input);
        EXPECT_NEAR(u.X(), c.expected.X(), 1e-15);
        EXPECT_NEAR(u.Y(), c.expected.Y(), 1e-15);
        EXPECT_NEAR(u.Z(), c.expected.Z(), 1e-15);
        // Exact equality, unlike the 1e-15 tolerance above, requires both constructors to round X
        // identically.
        const U3 fromComponents(c.input.X(), c.input.Y(), c.input.Z());
        EXPECT_EQ(fromComponents.X(), u.X());
    }
}

TEST(zRUnitVector3Test, NegationAndUnitVectorOfAVector) {
    const U3 u = V3(0, 0, 5).UnitVector();
    EXPECT_DOUBLE_EQ(u.Z(), 1.0);
    const U3 n = -u;
    EXPECT_DOUBLE_EQ(n.Z(), -1.0);
    // A zero unit vector is a legal value, and negating it must keep it zero.
    EXPECT_TRUE((-U3(0, 0, 0)).IsZero());
    // Arithmetic on a unit vector yields a plain vector of the expected length.
    const V3 scaled = u * 2.5;
    EXPECT_DOUBLE_EQ(scaled.Length(), 2.5);
    EXPECT_TRUE((u - n) == V3(0, 0, 2));
    EXPECT_TRUE((u + n).IsZero());
    EXPECT_TRUE(U3().IsZero());
}

TEST(zRVector3Test, ZeroTestUsesTheSinglePrecisionConstant) {
    // Two components at the limit have a combined length of about 1.41e-7, so this passes only if
    // components are tested separately by magnitude.
    EXPECT_TRUE(V3(1e-7, -1e-7, 0).IsZero());  // 1e-7 is below 1.0000000116860974e-07
    EXPECT_FALSE(V3(0, 0, 1.00000002e-7).IsZero());
    EXPECT_TRUE(V3(0, 0, 1.00000002e-7).IsNonZero());
    EXPECT_TRUE(zRVector2<double>(9e-8, 9e-8).IsZero());
    EXPECT_FALSE(zRVector2<double>(2e-7, 0).IsZero());
}

TEST(zRVector3Test, DotCrossLength) {
    const V3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_TRUE(x.Cross(y) == z);  // right-handed
    EXPECT_TRUE(y.Cross(z) == x);
    EXPECT_TRUE(z.Cross(x) == y);
    const V3 a(1, 2, 3), b(-4, 5, 0.5);
    EXPECT_DOUBLE_EQ(a.Dot(b), -4 + 10 + 1.5);
    // The cross product is (-14, -12.5, 13); dotted with a it gives -14 - 25 + 39 = 0, so it is
    // perpendicular to a.
    EXPECT_NEAR(a.Cross(b).Dot(a), 0.0, 1e-12);
    EXPECT_NEAR(a.Cross(b).Dot(b), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(V3(2, 3, 6).Length(), 7.0);
    // In two dimensions the cross product is a scalar: 1*1 - 0*0 = 1.
    EXPECT_DOUBLE_EQ(zRVector2<double>(1, 0).Cross(zRVector2<double>(0, 1)), 1.0);
}

TEST(zRPoint3Test, EqualityWithinTolerancePerComponent) {
    const P3 p(1, 2, 3);
    // Two offsets of 0.9e-7 lie about 1.27e-7 apart in total, yet the points are equal because
    // each component is within tolerance.
    EXPECT_TRUE(p == P3(1 + 0.9e-7, 2 - 0.9e-7, 3));
    EXPECT_FALSE(p == P3(1, 2, 3 + 1.2e-7));
    EXPECT_TRUE(p != P3(1.1, 2, 3));
    EXPECT_TRUE(zRPoint2<double>(1, 1) == zRPoint2<double>(1 + 5e-8, 1));
    EXPECT_FALSE(zRPoint2<double>(1, 1) == zRPoint2<double>(1, 1 + 2e-7));
}

TEST(zRPoint3Test, PointAndVectorArithmetic) {
    const P3 a(1, 2, 3), b(4, 6, 3);
    const V3 d = b - a;
    EXPECT_TRUE(d == V3(3, 4, 0));
    EXPECT_TRUE(a + d == b);
    EXPECT_TRUE(b - d == a);
    // The difference (3, 4, 0) gives 9 + 16 = 25, hence distance 5.
    EXPECT_DOUBLE_EQ(a.DistanceTo(b), 5.0);
    EXPECT_DOUBLE_EQ(a.SquaredDistanceTo(b), 25.0);
    P3 c = a;
    c += d;
    EXPECT_TRUE(c == b);
    const double raw[3] = {7, 8, 9};
    // Zero-filled so that the 9.0 checked below can only come from GetData.
    double out[3] = {};
    P3(raw).GetData(out);
    EXPECT_EQ(out[2], 9.0);
}

}  // namespace
