// The angle arc between two lines: the sides it chooses or keeps, the sector, the extension
// runs, and its refusals (missing or non-line curves silently, lines that do not meet with a
// log line).
#include "viewdata/QzArcBetweenLines.h"

#include "viewdata/ViewDataFixture.h"
#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRcbLine.h"

#include <gtest/gtest.h>

namespace {

using Point = zRPoint3<double>;
using Sides = std::array<std::int32_t, 2>;

void ExpectNear(const Point& actual, const Point& expected) {
    EXPECT_NEAR(actual.X(), expected.X(), 1e-12);
    EXPECT_NEAR(actual.Y(), expected.Y(), 1e-12);
    EXPECT_NEAR(actual.Z(), expected.Z(), 1e-12);
}

// Along X from -1 to 2 (more of it lies towards increasing parameter) and along Y from -1 to 1
// (both parts equal), crossing at the origin.
const zRcbLineSegment kLongerAhead({-1, 0, 0}, {2, 0, 0});
const zRcbLineSegment kEqualParts({0, -1, 0}, {0, 1, 0});

TEST(MakeArcBetweenLines, CrossingLinesChooseTheLongerPartAndMeasureTheRightAngle) {
    Sides sides{0, 0};
    std::int32_t sector = 0;
    QzLineRuns runs;
    const double r = 0.1;
    const auto arc = MakeArcBetweenLines(&kLongerAhead, &kEqualParts, sides, sector, r, &runs);
    ASSERT_TRUE(arc);
    EXPECT_EQ(sides, (Sides{+1, -1}));
    EXPECT_EQ(sector, 2);
    EXPECT_NEAR(arc->Angle(), zRMathEx::Pi / 2, 1e-12);
    ExpectNear(arc->StartPoint(), {r, 0, 0});
    ExpectNear(arc->EndPoint(), {0, -r, 0});
    // The extension lines stop at 1.5 r inside the segments, and an empty run waits for the arc.
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_EQ(runs[0].size(), 2u);
    ExpectNear(runs[0][0], {1.5 * r, 0, 0});
    ExpectNear(runs[0][1], {0, 0, 0});
    ExpectNear(runs[1][0], {0, -1.5 * r, 0});
    EXPECT_TRUE(runs[2].empty());
}

// The constraint factories' call: radius 0.005 and no runs. The given sides pick the quarter;
// the line order sets the sign of the sector's turn.
TEST(MakeArcBetweenLines, SidesAndLineOrderGiveTheFourSectors) {
    const zRcbLineSegment alongX({-1, 0, 0}, {1, 0, 0});
    const zRcbLineSegment alongY({0, -1, 0}, {0, 1, 0});
    struct Row {
        const zRcbLineSegment* first;
        const zRcbLineSegment* second;
        Sides sides;
        std::int32_t sector;
    };
    const Row rows[] = {
        {&alongX, &alongY, {+1, +1}, 1}, {&alongX, &alongY, {-1, -1}, 1},
        {&alongX, &alongY, {+1, -1}, 2}, {&alongX, &alongY, {-1, +1}, 2},
        {&alongY, &alongX, {+1, +1}, 3}, {&alongY, &alongX, {+1, -1}, 4},
    };
    for (const Row& row : rows) {
        Sides sides = row.sides;
        std::int32_t sector = 0;
        const auto arc = MakeArcBetweenLines(row.first, row.second, sides, sector, 0.005, nullptr);
        ASSERT_TRUE(arc);
        EXPECT_EQ(sides, row.sides) << "given sides inside the segments are kept";
        EXPECT_EQ(sector, row.sector) << row.sides[0] << " " << row.sides[1];
        EXPECT_NEAR(arc->Angle(), zRMathEx::Pi / 2, 1e-12);
        EXPECT_NEAR(arc->Circle().Radius(), 0.005, 1e-15);
    }
}

TEST(MakeArcBetweenLines, SegmentAheadOfTheMeetingTakesTheSideMinusOneAndReachesTheSegment) {
    const zRcbLineSegment ahead({1, 0, 0}, {3, 0, 0});
    const double r = 0.1;
    for (const std::int32_t given : {0, +1, -1}) {
        Sides sides{given, 0};
        std::int32_t sector = 0;
        QzLineRuns runs;
        const auto arc = MakeArcBetweenLines(&ahead, &kEqualParts, sides, sector, r, &runs);
        ASSERT_TRUE(arc);
        EXPECT_EQ(sides[0], given == 0 ? -1 : given);
        // The arc meets the line towards its segment whatever side was given.
        ExpectNear(arc->StartPoint(), {r, 0, 0});
        ExpectNear(runs[0][0], {1, 0, 0});
    }
}

TEST(MakeArcBetweenLines, LineEndingAtTheMeetingExtendsByOneAndAHalfRadii) {
    const zRcbLineSegment endsThere({-2, 0, 0}, {0, 0, 0});
    Sides sides{0, 0};
    std::int32_t sector = 0;
    QzLineRuns runs;
    ASSERT_TRUE(MakeArcBetweenLines(&endsThere, &kEqualParts, sides, sector, -0.2, &runs));
    EXPECT_EQ(sides[0], -1);
    ExpectNear(runs[0][0], {-0.3, 0, 0});
}

TEST(MakeArcBetweenLines, MissingAndNonLineCurvesGiveNoneSilently) {
    const zRcbCircle circle(zRcbFrame(), 1.0);
    const zRcbTrimmedCurve arcCurve(circle, 0.0, 1.0);
    Sides sides{0, 0};
    std::int32_t sector = 7;
    QzLineRuns runs;
    EXPECT_FALSE(MakeArcBetweenLines(nullptr, &kEqualParts, sides, sector, 0.1, &runs));
    EXPECT_FALSE(MakeArcBetweenLines(&kEqualParts, nullptr, sides, sector, 0.1, &runs));
    EXPECT_FALSE(MakeArcBetweenLines(&arcCurve, &kEqualParts, sides, sector, 0.1, &runs));
    EXPECT_EQ(sides, (Sides{0, 0}));
    EXPECT_EQ(sector, 7);
    EXPECT_TRUE(runs.empty());
}

class MakeArcBetweenLinesLog : public vt::ViewDataTest {};

TEST_F(MakeArcBetweenLinesLog, LinesThatDoNotMeetAreLoggedAndGiveNone) {
    const zRcbLineSegment parallel({-1, 1, 0}, {1, 1, 0});
    const zRcbLineSegment skew({0, -1, 1}, {0, 1, 1});
    for (const zRcbLineSegment* other : {&parallel, &skew}) {
        vt::LogCursor cursor;
        Sides sides{0, 0};
        std::int32_t sector = 0;
        QzLineRuns runs;
        EXPECT_FALSE(MakeArcBetweenLines(&kLongerAhead, other, sides, sector, 0.1, &runs));
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(cursor.Count("The two lines have no intersection"), 1);
    }
    vt::LogCursor cursor;
    Sides sides{0, 0};
    std::int32_t sector = 0;
    EXPECT_FALSE(MakeArcBetweenLines(nullptr, &skew, sides, sector, 0.1, nullptr));
    EXPECT_TRUE(cursor.NewLines().empty());
}

TEST(IsSameDirection, AcceptsOnlyDotsAboveTheThresholdAndTreatsTinyVectorsAsZero) {
    struct Row {
        zRVector3<double> a, b;
        bool same;
    };
    const Row rows[] = {
        {{2, 0, 0}, {5, 0, 0}, true},     {{1, 0, 0}, {-1, 0, 0}, false},
        {{1, 1e-4, 0}, {1, 0, 0}, true},   // cos = 1 - 5e-9
        {{1, 2e-4, 0}, {1, 0, 0}, false},  // cos = 1 - 2e-8
        {{1e-8, 0, 0}, {1, 0, 0}, false}, {{0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsSameDirection(row.a, row.b), row.same) << row.a.X() << " " << row.a.Y();
}

}  // namespace
