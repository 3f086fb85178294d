// Dimension geometry: angle dimensions (chosen sides, the retry for the other angle, refusal),
// the text gap, linear dimensions (zero direction, arrows outside, gap or none, zero length)
// and radial dimensions (arrowhead inside or outside, the "R" text), and their Add wrappers.
#include "viewdata/QzWeb3DDimensions.h"

#include "zRCommonBase/zRMathEx.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ModelTransfer;

namespace {

using Point = zRPoint3<double>;
using Sides = std::array<std::int32_t, 2>;

// Compares coordinate by coordinate, so a failure names the axis that is off.
void ExpectNear(const Point& actual, const Point& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.X(), expected.X(), tolerance);
    EXPECT_NEAR(actual.Y(), expected.Y(), tolerance);
    EXPECT_NEAR(actual.Z(), expected.Z(), tolerance);
}

// The assertion leaves this helper alone, not the calling test. It keeps the loop from indexing
// past the end of a shorter run.
void ExpectRun(const QzLineRun& actual, const QzLineRun& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectNear(actual[i], expected[i]);
}

// An empty geometry of kind 1, the kind the builder gives its line groups. The vertex data has to
// exist beforehand, because the tests read its positions even after a refused dimension.
JVRGeometry LineGeometry() {
    JVRGeometry geometry;
    geometry.kind = 1;
    geometry.vertexData = JVRVertexData::Make();
    return geometry;
}

// The default plane. The expected points below rely on its origin at zero and its axes along world
// X and Y.
const zRcbPlane kXY;

// The lines cross at the origin, each running to both sides of it, so the builder has to choose
// which of the four right angles gets the arc.
TEST(AngleDimension, RightAngleChoosesSidesAndDrawsTheArcWithItsText) {
    const zRcbLineSegment first({-1, 0, 0}, {2, 0, 0});
    const zRcbLineSegment second({0, -1, 0}, {0, 1, 0});
    JVREdgeInfo record;
    QzLineRuns runs;
    Sides sides{0, 0};
    Point position;
    std::string text;
    const double r = 0.5, ts = 0.1;
    ASSERT_TRUE(BuildAngleDimensionRuns(&record, runs, kXY, sides, 90.0, r, &first, &second, ts,
                                        position, text));
    // A side of +1 follows the line's own direction and -1 goes against it. The arc therefore runs
    // from +X on the first line to -Y on the second.
    EXPECT_EQ(sides, (Sides{+1, -1}));
    EXPECT_FLOAT_EQ(record.value, 90.0f);
    EXPECT_EQ(text, "90.0 \xC2\xB0");
    ASSERT_EQ(text.size(), 7u);  // the degree sign counts as two characters
    // One pass gives three runs with the arc as the last, which is why the arc is read at index 2.
    ASSERT_EQ(runs.size(), 3u);
    const QzLineRun& arc = runs[2];
    ASSERT_GT(arc.size(), 2u);
    ExpectNear(arc.front(), {r, 0, 0});
    ExpectNear(arc.back(), {0, -r, 0});
    // The arc's middle lies 45 degrees below X, at (0.3536, -0.3536). The text starts left of it
    // by 7 x 0.1 x 0.3 = 0.21 and below it by 0.05, so at about (0.1436, -0.4036).
    const double middle = r / std::sqrt(2.0);
    ExpectNear(position, {middle - 7 * ts * 0.3, -middle - ts * 0.5, 0});
}

// The other angle is the supplement, 180 - 60 = 120. Turning the second side round gives it
// without moving either line.
TEST(AngleDimension, AReferenceOfTheOtherAngleRedrawsWithTheSecondSideNegated) {
    // Lines at 60 degrees; the reference asks for 120.
    const zRcbLineSegment first({-1, 0, 0}, {2, 0, 0});
    const double c = std::cos(zRMathEx::Pi / 3), s = std::sin(zRMathEx::Pi / 3);
    // Runs from -1 to 2 times the direction (0.5, 0.866), so it passes through the origin and
    // meets the first line there.
    const zRcbLineSegment second({-c, -s, 0}, {2 * c, 2 * s, 0});
    JVREdgeInfo record;
    QzLineRuns runs;
    Sides sides{0, 0};
    Point position;
    std::string text;
    ASSERT_TRUE(BuildAngleDimensionRuns(&record, runs, kXY, sides, 120.0, 0.5, &first, &second, 0.1,
                                        position, text));
    EXPECT_NEAR(record.value, 120.0f, 1e-4);
    EXPECT_EQ(text, "120.0 \xC2\xB0");
    EXPECT_EQ(sides, (Sides{+1, +1})) << "the caller keeps the first call's sides";
    // The second pass appends its own three runs after those of the first. The first arc stays in
    // the list as an empty run, and the arc in use is at index 5.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_TRUE(runs[2].empty());
    // The arc ends against the second line's direction, at (-0.25, -0.433), although the sides
    // handed back still say +1.
    ExpectNear(runs[5].back(), {-0.5 * c, -0.5 * s, 0});

    // A reference that matches, or that is not the other angle, keeps the first arc.
    for (const double reference : {60.0, 45.0}) {
        // The null record shows that a caller who needs just the runs can leave it out. With a
        // reference of 45 the text still reads 60.0, since the measured angle is written and not
        // the reference.
        QzLineRuns once;
        Sides fresh{0, 0};
        ASSERT_TRUE(BuildAngleDimensionRuns(nullptr, once, kXY, fresh, reference, 0.5, &first,
                                            &second, 0.1, position, text));
        EXPECT_EQ(once.size(), 3u);
        EXPECT_EQ(text, "60.0 \xC2\xB0");
    }
}

// Position and text start with marked values, so the checks at the end show that a refusal leaves
// the caller's variables as they were.
TEST(AngleDimension, LinesWithoutMeetingDrawNothing) {
    const zRcbLineSegment first({-1, 0, 0}, {2, 0, 0});
    const zRcbLineSegment parallel({-1, 1, 0}, {2, 1, 0});
    JVRGeometry geometry = LineGeometry();
    QzLinePieceCounters counters;
    JVREdgeInfo record;
    Sides sides{0, 0};
    Point position(7, 7, 7);
    std::string text = "kept";
    EXPECT_FALSE(AddAngleDimension(&record, geometry, counters, kXY, sides, 90.0, 0.5, &first,
                                   &parallel, 1.0, 0.1, position, text));
    EXPECT_TRUE(geometry.indices.empty());
    // The record's last segment is still -1, meaning that no range of segments was assigned to it.
    EXPECT_EQ(record.last, -1);
    EXPECT_EQ(text, "kept");
    ExpectNear(position, {7, 7, 7});
}

// The pieces come back as pairs of points: entries 0 and 1 are the part before the text, entries 2
// and 3 the part after it.
TEST(ClipLineByTextBox, CutsTheGapUnderTheTextOrLeavesTheLineWhole) {
    const zRcbLineSegment segment({0, 0, 0}, {10, 0, 0});
    std::vector<Point> pieces;
    // The box: from x = 4 - 0.3 to 4 - 0.3 + 0.8 x 5 = 7.7 and from y = -0.5 to 0.5.
    ASSERT_TRUE(ClipLineByTextBox(segment, {4, -0.5, 0}, kXY, 0.5, 5, 2.0, pieces));
    ASSERT_EQ(pieces.size(), 4u);
    ExpectNear(pieces[0], {0, 0, 0});
    ExpectNear(pieces[1], {3.7, 0, 0});
    ExpectNear(pieces[2], {7.7, 0, 0});
    ExpectNear(pieces[3], {10, 0, 0});

    pieces.clear();
    // This box starts at y = 2, above the segment on y = 0. The result is false with no pieces,
    // and the caller has to draw the whole line itself.
    EXPECT_FALSE(ClipLineByTextBox(segment, {4, 2, 0}, kXY, 0.5, 5, 2.0, pieces));
    EXPECT_TRUE(pieces.empty());
    // A segment that ends inside the box keeps its part under the text: the walk over the
    // sorted parameters pairs each end with its neighbour.
    pieces.clear();
    // The box runs from 9 - 0.3 = 8.7 to 12.7 and the segment ends at 10, inside it. The two
    // pieces, 0 to 8.7 and 8.7 to 10, together cover the whole segment, so no gap opens.
    ASSERT_TRUE(ClipLineByTextBox(segment, {9, -0.5, 0}, kXY, 0.5, 5, 2.0, pieces));
    ASSERT_EQ(pieces.size(), 4u);
    ExpectNear(pieces[1], {8.7, 0, 0});
    ExpectNear(pieces[2], {8.7, 0, 0});
    ExpectNear(pieces[3], {10, 0, 0});
    pieces.clear();
    // A box on the segment's line but past its end keeps the whole segment as one piece.
    ASSERT_TRUE(ClipLineByTextBox(segment, {20, -0.5, 0}, kXY, 0.5, 5, 2.0, pieces));
    ASSERT_EQ(pieces.size(), 2u);
    ExpectNear(pieces[1], {10, 0, 0});
}

// Points are in metres and texts in millimetres, so a distance of 0.01 reads 10.00mm.
const QzUnit& kUnit = QzUnit::MetricMM;

// A zero direction stands for the direction from the first point to the second. The two rows
// differ in the extension alone, which decides how high the text sits and so whether it covers the
// dimension line.
TEST(LinearDimension, ZeroDirectionMeasuresAlongThePointsAndGapsOnlyATextOnItsLine) {
    const Point p1(0, 0, 0), p2(0.01, 0, 0);
    const zRVector3<double> zero(0, 0, 0);
    const double offset = 0.002, arrow = 0.0005, ts = 0.001;
    struct Row {
        double extension;
        std::size_t runs;
    };
    // The dimension line is at y = 0.002. With an extension of 0.0001 the text starts at 0.0016
    // and reaches over the line, which splits it in two; with 0.003 it starts at 0.0045, clear of
    // the line.
    for (const Row row : {Row{0.0001, 6}, Row{0.003, 5}}) {
        JVREdgeInfo record;
        QzLineRuns runs{{}};  // runs already in the list stay first
        Point position;
        std::string text;
        ASSERT_TRUE(BuildLinearDimensionRuns(&record, runs, kXY, &zero, p1, p2, offset, arrow,
                                             row.extension, 1.0, kUnit, ts, position, text));
        EXPECT_EQ(text, "10.00mm");
        EXPECT_NEAR(record.value, 10.0f, 1e-4);
        ASSERT_EQ(runs.size(), 1 + row.runs);
        const double e = row.extension;
        // The runs come in a fixed order: extension line and arrowhead of the first point, the
        // same for the second, then the dimension line. The extension line passes the dimension
        // line by e.
        ExpectRun(runs[1], {p1, {0, offset + e, 0}});
        // An arrowhead is a closed triangle, so its tip is repeated at the end. The extension e
        // also serves as the width of its base.
        ExpectRun(runs[2], {{0, offset, 0},
                            {arrow, offset - e / 2, 0},
                            {arrow, offset + e / 2, 0},
                            {0, offset, 0}});
        ExpectRun(runs[3], {p2, {0.01, offset + e, 0}});
        // The text has seven characters: it starts 7 x 0.001 x 0.3 = 0.0021 left of the middle, at
        // x = 0.0029, and half a text size below the ends of the extension lines.
        ExpectNear(position, {0.005 - 7 * ts * 0.3, offset + e - ts * 0.5, 0});
        ExpectNear(runs[5].front(), {0, offset, 0});
        ExpectNear(runs.back().back(), {0.01, offset, 0});
        if (row.runs == 6) {  // the gap is the text box's width
            EXPECT_NEAR(runs[6].front().X() - runs[5].back().X(), 0.8 * 7 * ts, 1e-12);
        }
    }
}

// The offset and the arrow length are both passed as negative, yet the line lies at y = +1 and the
// arrowheads are 1 long, so here just their sizes count.
TEST(LinearDimension, ArrowsThatDoNotFitGoOutsideWithTheLineExtended) {
    const double a = 1.0, e = 0.2;
    QzLineRuns runs;
    Point position;
    std::string text;
    const zRVector3<double> along(1, 0, 0);
    ASSERT_TRUE(BuildLinearDimensionRuns(nullptr, runs, kXY, &along, {0, 0, 0}, {3, 0, 0}, -1.0, -a,
                                         e, 1.0, QzUnit::MetricM, 0.01, position, text));
    ASSERT_EQ(runs.size(), 5u);
    ExpectRun(runs[1], {{0, 1, 0}, {-1, 1 - e / 2, 0}, {-1, 1 + e / 2, 0}, {0, 1, 0}});
    ExpectRun(runs[3], {{3, 1, 0}, {4, 1 - e / 2, 0}, {4, 1 + e / 2, 0}, {3, 1, 0}});
    // The line goes two arrow lengths past each point, from 0 - 2 to 3 + 2, so that it shows
    // beyond the arrowheads, whose bases are at -1 and 4.
    ExpectRun(runs[4], {{-2, 1, 0}, {5, 1, 0}});
}

TEST(LinearDimension, ADimensionLineOfNoLengthIsRefusedAndAppendsNothing) {
    const zRVector3<double> along(1, 0, 0);
    QzLineRuns runs;
    Point position;
    std::string text;
    // Both points are the same, so the dimension line has no length whatever the direction. The
    // builder returns false but has already put five runs in the list, the last one empty.
    EXPECT_FALSE(BuildLinearDimensionRuns(nullptr, runs, kXY, &along, {1, 1, 0}, {1, 1, 0}, 1.0,
                                          0.1, 0.1, 1.0, kUnit, 0.01, position, text));
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_TRUE(runs[4].empty());

    JVRGeometry geometry = LineGeometry();
    QzLinePieceCounters counters;
    JVREdgeInfo record;
    // The Add wrapper must turn that refusal into no change at all: no vertices, no counted
    // segments and no range in the record.
    EXPECT_FALSE(AddLinearDimension(&record, geometry, counters, kXY, &along, {1, 1, 0}, {1, 1, 0},
                                    1.0, 0.1, 0.1, 1.0, kUnit, 0.01, position, text));
    EXPECT_TRUE(geometry.vertexData->positions.empty());
    EXPECT_EQ(counters.segments, 0u);
    EXPECT_EQ(record.last, -1);
    // These points are 1 apart and could be drawn, but the record is null. The Build function
    // accepts that, as used above, while this wrapper refuses it.
    EXPECT_FALSE(AddLinearDimension(nullptr, geometry, counters, kXY, &along, {0, 0, 0}, {1, 0, 0},
                                    1.0, 0.1, 0.1, 1.0, kUnit, 0.01, position, text));
}

// The first radius has room for the arrowhead, whose base is at 0.01 - 0.001 = 0.009. The second
// has not: its base is outside at 0.0015 + 0.001 = 0.0025, and the leader goes on to 0.0035, two
// arrow lengths past the tip.
TEST(RadialDimension, ArrowheadInsideOrOutsideAndTheRText) {
    struct Row {
        double radius;
        Point leaderEnd;
        Point base;
        const char* text;
    };
    const double a = 0.001, w = 0.0004;
    const Row rows[] = {{0.01, {0.01, 0, 0}, {0.009, 0, 0}, "R10.00mm"},
                        {0.0015, {0.0035, 0, 0}, {0.0025, 0, 0}, "R1.50mm"}};
    for (const Row& row : rows) {
        JVRGeometry geometry = LineGeometry();
        QzLinePieceCounters counters;
        JVREdgeInfo record;
        QzLineRuns runs;
        Point position;
        std::string text;
        const Point tip(row.radius, 0, 0);
        // The arrow length is negative here and positive in the Add call further down; the
        // expected base shows that the sign does not turn the arrowhead round.
        ASSERT_TRUE(BuildRadialDimensionRuns(&record, runs, kXY, {0, 0, 0}, tip, -a, w, 1.0, kUnit,
                                             0.0001, position, text));
        EXPECT_EQ(text, row.text);
        EXPECT_NEAR(record.value, row.radius * 1000, 1e-4);
        // The arrowhead comes first and the leader follows from the centre. The number of leader
        // runs is left open, so its far end is read from the last run.
        ASSERT_GE(runs.size(), 2u);
        ExpectRun(runs[0], {tip, row.base + zRVector3<double>(0, -w / 2, 0),
                            row.base + zRVector3<double>(0, w / 2, 0), tip});
        ExpectNear(runs[1].front(), {0, 0, 0});
        ExpectNear(runs.back().back(), row.leaderEnd);
        ASSERT_TRUE(AddRadialDimension(&record, geometry, counters, kXY, {0, 0, 0}, tip, a, w, 2.0,
                                       kUnit, 0.0001, position, text));
        // The first vertex is the arrowhead's tip. The scale of 2.0 applies to the stored
        // positions: a radius of 0.01 gives x = 0.02.
        EXPECT_FLOAT_EQ(geometry.vertexData->positions[0], static_cast<float>(2 * row.radius));
    }
}

}  // namespace
