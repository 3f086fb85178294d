// The length tolerances and their tests, zRMathEx, intervals with the angle clamp, and boxes.
#include "zRCommonBase/zRBox.h"
#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Acc = zRcbGeoAccuracy;

// Compared exactly, not within a tolerance: the tests below place their values just inside and
// just outside these bounds.
TEST(zRcbGeoAccuracyTest, ChosenValues) {
    EXPECT_EQ(Acc::LengthAccuracy, 1e-8);
    EXPECT_EQ(Acc::LengthAccuracySquared, 1e-16);
    EXPECT_EQ(Acc::FitTolerance, 1e-6);
}

TEST(zRcbGeoAccuracyTest, ExactlyOneSignTestHolds) {
    const double values[] = {0.0, 1e-8, -1e-8, 0.99e-8, 1.01e-8, -1.01e-8, 5.0, -5.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        // Adds the three answers as 0 or 1, so a sum of 1 rules out both a gap and an overlap
        // between the tests.
        const int holding =
            Acc::LengthIsZero(v) + Acc::LengthIsPositive(v) + Acc::LengthIsNegative(v);
        EXPECT_EQ(holding, 1);
    }
    // The bound itself still counts as zero; 1.01e-8 is the first listed value beyond it.
    EXPECT_TRUE(Acc::LengthIsZero(1e-8));
    EXPECT_FALSE(Acc::LengthIsZero(1.01e-8));
    EXPECT_TRUE(Acc::LengthIsPositive(1.01e-8));
    EXPECT_TRUE(Acc::LengthIsNegative(-1.01e-8));
    // A second argument takes the place of the default tolerance: 0.05 is zero within 0.1.
    EXPECT_TRUE(Acc::LengthIsZero(0.05, 0.1));
    EXPECT_TRUE(Acc::LengthSquaredIsZero(1e-16));
    EXPECT_FALSE(Acc::LengthSquaredIsZero(2e-16));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is the exception to the rule of exactly one: none of the three tests holds for it.
    EXPECT_FALSE(Acc::LengthIsZero(nan) || Acc::LengthIsPositive(nan) ||
                 Acc::LengthIsNegative(nan));
    EXPECT_FALSE(Acc::EqualLengths(nan, nan));
}

TEST(zRcbGeoAccuracyTest, EqualLengthsAndCompareLength) {
    EXPECT_TRUE(Acc::EqualLengths(1.0, 1.0 + 0.9e-8));
    EXPECT_FALSE(Acc::EqualLengths(1.0, 1.0 + 1.1e-8));
    EXPECT_EQ(zRMathEx::CompareLength(2.0, 2.0 + 5e-9), 0);
    EXPECT_EQ(zRMathEx::CompareLength(1.0, 2.0), -1);
    EXPECT_EQ(zRMathEx::CompareLength(2.0, 1.0), 1);
}

TEST(zRMathExTest, SqrtOfRoundingNoiseIsZero) {
    // A plain square root would give NaN here. Differences that ought to be zero can come out
    // slightly negative.
    EXPECT_EQ(zRMathEx::Sqrt(-1e-20), 0.0);
    EXPECT_EQ(zRMathEx::Sqrt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(zRMathEx::Sqrt(16.0), 4.0);
    EXPECT_DOUBLE_EQ(zRMathEx::ATan2(1.0, 1.0), zRMathEx::Pi / 4);
}

TEST(zRcbIntervalTest, AngleClampBringsValuesIntoOnePeriod) {
    const double twoPi = zRMathEx::TwoPi, pi = zRMathEx::Pi;
    struct Case {
        double value, minimum, period, expected;
    };
    // 7 pi less three turns is pi, and -7 pi plus four turns is pi as well. 5.0 with minimum 2 and
    // period 1 lands on the minimum, not on the upper end 3.
    const Case cases[] = {
        {0.5, 0, twoPi, 0.5},           {-0.1, 0, twoPi, twoPi - 0.1},
        {twoPi, 0, twoPi, 0.0},         {7 * pi, 0, twoPi, pi},
        {-7 * pi, 0, twoPi, pi},        {1.0, -pi, twoPi, 1.0},
        {4.0, -pi, twoPi, 4.0 - twoPi}, {5.0, 2.0, 1.0, 2.0},
        {-1e-17, 0, twoPi, 0.0},  // would round onto the upper end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.minimum);
        const double clamped = zRcbInterval::AngleClampMin(c.value, c.minimum, c.period);
        EXPECT_NEAR(clamped, c.expected, 1e-12);
        EXPECT_GE(clamped, c.minimum);
        // The upper end is excluded. The nearness check above would not notice a result that is a
        // rounding error too high.
        EXPECT_LT(clamped, c.minimum + c.period);
    }
    // A period of zero or less cannot be clamped to, so the value comes back unchanged.
    EXPECT_EQ(zRcbInterval::AngleClampMin(3.0, 0.0, 0.0), 3.0);
    EXPECT_EQ(zRcbInterval::AngleClampMin(3.0, 0.0, -1.0), 3.0);
    EXPECT_TRUE(std::isnan(zRcbInterval::AngleClampMin(NAN, 0.0, twoPi)));
}

TEST(zRcbIntervalTest, DefaultLengthContainsAndEquality) {
    const zRcbInterval unit;
    EXPECT_EQ(unit.Start(), 0.0);
    EXPECT_EQ(unit.End(), 1.0);
    const zRcbInterval span(1.0, 4.0, 0.01);
    EXPECT_EQ(span.Length(), 3.0);
    EXPECT_EQ(span.Middle(), 2.5);
    // The third argument widens the ends by 0.01: 4.005 is still inside, 4.02 is not.
    EXPECT_TRUE(span.Contains(4.005));
    EXPECT_FALSE(span.Contains(4.02));
    // Equality also allows the tolerance: a start off by 0.005 passes, one off by 0.02 does not.
    EXPECT_TRUE(span == zRcbInterval(1.005, 4.0));
    EXPECT_FALSE(span == zRcbInterval(1.02, 4.0));
    // Reversed ends are kept as given and not swapped, so the length is negative.
    EXPECT_EQ(zRcbInterval(3.0, 1.0).Length(), -2.0);
}

TEST(zRBox3Test, AddFollowsTheEmptyFlag) {
    using Box = zRBox3<double>;
    using P3 = zRPoint3<double>;
    Box empty;
    empty.Add(Box());
    EXPECT_TRUE(empty.IsEmpty());

    Box box;
    // The corners are mixed on purpose; the box has to sort each coordinate by itself, giving (-2,
    // 3, -1) and (1, 5, 4).
    const Box other(P3(1, 5, -1), P3(-2, 3, 4));
    box.Add(other);
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_TRUE(box.Min() == P3(-2, 3, -1));
    EXPECT_TRUE(box.Max() == P3(1, 5, 4));

    // An empty box adds nothing; its stored corners must not count as points.
    box.Add(Box());
    EXPECT_TRUE(box.Max() == P3(1, 5, 4));
    box.Add(P3(10, 0, 0));
    EXPECT_TRUE(box.Min() == P3(-2, 0, -1));
    EXPECT_TRUE(box.Max() == P3(10, 5, 4));
    EXPECT_TRUE(box.Contains(P3(0, 1, 0)));
    EXPECT_FALSE(box.Contains(P3(0, 6, 0)));

    const Box cube(P3(0, 0, 0), P3(1, 2, 2));
    // The square root of 1 + 4 + 4 is 3.
    EXPECT_DOUBLE_EQ(cube.DiagonalLength(), 3.0);
    EXPECT_TRUE(cube.Center() == P3(0.5, 1, 1));
    EXPECT_EQ(Box(P3(1, 1, 1), P3(1, 1, 1)).DiagonalLength(), 0.0);
}

}  // namespace
