// The numbers of a helix sweep as tables: turn counts with and without pitch growth and the
// inputs without a real answer, the twist law for both hands, the taper scale and the tolerance.
#include "kernel/QzHelixLaws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(HelixSweepTest, TurnCountTable) {
    struct Row {
        double length, pitch, growth;
        bool ok;
        double turns;
    };
    const Row rows[] = {
        {10, 2, 0, true, 5},
        {10, 2, 1e-12, true, 5},
        // a n^2 / 2 + p n = L: a = 2, p = 1, L = 6 gives n = 2.
        {6, 1, 2, true, 2},
        {10, 0, 0, false, 0},
        {10, -1, 0, false, 0},
        {0, 1, 0, false, 0},
        // 2 a L + p^2 < 0: no real turn count.
        {10, 1, -1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.length << " " << row.pitch << " " << row.growth);
        double turns = -1;
        ASSERT_EQ(HelixTurnCount(row.length, row.pitch, row.growth, turns), row.ok);
        if (row.ok) {
            EXPECT_NEAR(turns, row.turns, 1e-12);
        }
    }
}

TEST(HelixSweepTest, TwistLawForBothHands) {
    const double n = 5, length = 10, pitch = 2;
    const HelixTwistLaw right = HelixTwist(n, length, pitch, 0, true);
    EXPECT_DOUBLE_EQ(right.values[0], 0.0);
    EXPECT_DOUBLE_EQ(right.values[1], 0.5);
    EXPECT_DOUBLE_EQ(right.values[2], 1.0);
    EXPECT_DOUBLE_EQ(right.angles[0], 0.0);
    EXPECT_DOUBLE_EQ(right.angles[1], 2 * std::numbers::pi * n);

    const HelixTwistLaw left = HelixTwist(n, length, pitch, 0, false);
    EXPECT_DOUBLE_EQ(left.values[0], 1.0);
    EXPECT_DOUBLE_EQ(left.values[1], 0.5);
    EXPECT_DOUBLE_EQ(left.values[2], 0.0);
    EXPECT_DOUBLE_EQ(left.angles[0], -2 * std::numbers::pi * n);
    EXPECT_DOUBLE_EQ(left.angles[1], 0.0);

    // With growth the law's end value carries the growing pitch: (a n + 2p) n / 2L.
    const HelixTwistLaw growing = HelixTwist(2, 6, 1, 2, true);
    EXPECT_DOUBLE_EQ(growing.values[1], 2.0 / 12);
    EXPECT_DOUBLE_EQ(growing.values[2], (4.0 + 2.0) * 2 / 12);
}

TEST(HelixSweepTest, TaperScaleTable) {
    struct Row {
        double angle, length, radius;
        bool ok;
        double scale;
    };
    const Row rows[] = {
        {std::atan(0.5), 4, 2, true, 2.0},
        {-std::atan(0.25), 4, 2, true, 0.5},
        {std::numbers::pi / 2, 4, 2, false, 0},
        {-std::numbers::pi / 2 - 0.1, 4, 2, false, 0},
        {0.1, 4, 1e-11, false, 0},
        {0.1, 4, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        double scale = -1;
        ASSERT_EQ(HelixTaperScale(row.angle, row.length, row.radius, scale), row.ok);
        if (row.ok) {
            EXPECT_NEAR(scale, row.scale, 1e-12);
        }
    }
}

TEST(HelixSweepTest, SweepToleranceTable) {
    struct Row {
        double diagonal, divisor;
        bool ok;
        double tolerance;
    };
    const Row rows[] = {
        {10, 1, true, 1e-5},   {1e-4, 1, true, 1e-5}, {9e-5, 1, true, 1e-6},
        {1e-9, 1, true, 1e-7}, {10, 10, true, 1e-6},  {10, 1000, true, 1e-7},
        {10, 0.5, true, 2e-5}, {10, 0, false, 0},     {10, -1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.diagonal << " / " << row.divisor);
        double tolerance = -1;
        ASSERT_EQ(HelixSweepTolerance(row.diagonal, row.divisor, tolerance), row.ok);
        if (row.ok) {
            EXPECT_NEAR(tolerance, row.tolerance, row.tolerance * 1e-9);
        }
    }
}
