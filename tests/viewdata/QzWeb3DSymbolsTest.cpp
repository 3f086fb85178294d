// Symbol geometry: line pieces appended to a geometry (pair flags, skipped runs, counters, the
// record's range and the count amounts), the shape builders' runs and values, the right-angle
// mark and the letter symbols.
#include "viewdata/QzWeb3DSymbols.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRcbLine.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ModelTransfer;

namespace {

using Point = zRPoint3<double>;

// The vertex data is made up front, so a test can read vertexData->positions even when nothing was
// appended.
JVRGeometry LineGeometry() {
    JVRGeometry geometry;
    geometry.kind = 1;
    geometry.vertexData = JVRVertexData::Make();
    return geometry;
}

void ExpectNear(const Point& actual, const Point& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.X(), expected.X(), tolerance);
    EXPECT_NEAR(actual.Y(), expected.Y(), tolerance);
    EXPECT_NEAR(actual.Z(), expected.Z(), tolerance);
}

// The size check is an ASSERT because the loop indexes actual by expected's size. It returns from
// this helper alone; the calling test goes on.
void ExpectRun(const QzLineRun& actual, const QzLineRun& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectNear(actual[i], expected[i]);
}

QzLineRun Points(std::size_t n) {
    QzLineRun run;
    for (std::size_t i = 0; i < n; ++i)
        run.emplace_back(double(i), 0.0, 0.0);
    return run;
}

TEST(AppendLinePieces, SkipsShortRunsAndRecordsTheRangeAndTheCountAmounts) {
    JVRGeometry geometry = LineGeometry();
    QzLinePieceCounters counters;
    JVREdgeInfo record;
    // Three points make two segments; the one-point run adds neither vertices nor indices. With
    // the scale of 2 the first point (1, 2, 3) is stored as 2, 4, 6.
    const QzLineRuns runs{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{10, 11, 12}}};
    ASSERT_TRUE(AppendLinePieces(&record, geometry, counters, runs, 2.0));
    EXPECT_EQ(geometry.vertexData->positions, (std::vector<float>{2, 4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 1, 1, 2}));
    EXPECT_EQ(record.first, 0);
    EXPECT_EQ(record.last, 1);
    // last - first and twice that: one segment fewer than written, as the body edge lines add.
    EXPECT_EQ(geometry.primitiveCount, 1);
    EXPECT_EQ(geometry.indexCount, 2);
    EXPECT_EQ(counters.segments, 2u);
    EXPECT_EQ(counters.vertices, 3u);

    // A second symbol continues the numbering of the geometry.
    JVREdgeInfo next;
    // The three vertices and two segments already there push this symbol to vertices 3 and 4 and
    // to segment 2. With first equal to last, the amount added to both counts is 0, so
    // primitiveCount stays at 1.
    ASSERT_TRUE(AppendLinePieces(&next, geometry, counters, {{{0, 0, 0}, {1, 0, 0}}}, 1.0));
    EXPECT_EQ(next.first, 2);
    EXPECT_EQ(next.last, 2);
    EXPECT_EQ(geometry.indices.back(), 4u);
    EXPECT_EQ(geometry.primitiveCount, 1);
}

TEST(AppendLinePieces, PairFlagsDrawSeparateSegmentsAndTheLastFlagCarriesOn) {
    struct Row {
        QzLineRuns runs;
        std::vector<bool> flags;
        std::vector<std::uint32_t> indices;
    };
    // A true flag pairs the points up; a false one, or no flags, joins them into one chain. With
    // an odd number of points the last is joined to the one before it: five points give 0-1, 2-3
    // and 3-4. In the third row the single true serves all three runs.
    const Row rows[] = {
        {{Points(4)}, {true}, {0, 1, 2, 3}},
        {{Points(5)}, {true}, {0, 1, 2, 3, 3, 4}},
        {{Points(4), Points(4), Points(4)}, {true}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{Points(3), Points(3)}, {false, true}, {0, 1, 1, 2, 3, 4, 4, 5}},
        // The flags count drawn runs: the skipped one-point run takes none.
        {{Points(1), Points(4), Points(3)}, {true, false}, {0, 1, 2, 3, 4, 5, 5, 6}},
        {{Points(4)}, {}, {0, 1, 1, 2, 2, 3}},
    };
    for (const Row& row : rows) {
        JVRGeometry geometry = LineGeometry();
        QzLinePieceCounters counters;
        JVREdgeInfo record;
        ASSERT_TRUE(AppendLinePieces(&record, geometry, counters, row.runs, row.flags, 1.0));
        EXPECT_EQ(geometry.indices, row.indices);
        EXPECT_EQ(record.last, static_cast<std::int32_t>(row.indices.size() / 2) - 1);
    }
}

TEST(AppendLinePieces, NothingToDrawOrNoRecordChangesNothing) {
    JVRGeometry geometry = LineGeometry();
    // Counters, counts and record start from values other than their defaults, so a reset would
    // show up as well as an addition.
    QzLinePieceCounters counters{5, 9};
    geometry.primitiveCount = 3;
    geometry.indexCount = 6;
    JVREdgeInfo record;
    record.first = 1;
    record.last = 2;
    EXPECT_FALSE(AppendLinePieces(&record, geometry, counters, {}, 1.0));
    EXPECT_FALSE(AppendLinePieces(&record, geometry, counters, {{}, {{1, 1, 1}}}, 1.0));
    EXPECT_FALSE(AppendLinePieces(nullptr, geometry, counters, {Points(3)}, 1.0));
    EXPECT_TRUE(geometry.vertexData->positions.empty());
    EXPECT_TRUE(geometry.indices.empty());
    EXPECT_EQ(geometry.primitiveCount, 3);
    EXPECT_EQ(geometry.indexCount, 6);
    EXPECT_EQ(counters.segments, 5u);
    EXPECT_EQ(counters.vertices, 9u);
    EXPECT_EQ(record.first, 1);
    EXPECT_EQ(record.last, 2);
}

const zRcbFrame kWorld;
// Origin, x axis and y axis: local (a, b) lands at (1 - b, 2 + a, 3), so a builder that ignored
// its frame would give other points.
const zRcbFrame kRaised({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, true);

TEST(SymbolRuns, SquaresParallelBarsAndPlusesAreTheirPointsWithTheirDrawnLengths) {
    JVREdgeInfo record;
    QzLineRuns runs;
    // A side of 2 centred on the frame puts the corners at -1 and 1. The first corner is repeated
    // to close the outline, and the value is the four sides, 4 * 2 = 8.
    ASSERT_TRUE(BuildSquareRuns(&record, runs, {kWorld}, {2.0}));
    ASSERT_EQ(runs.size(), 1u);
    ExpectRun(runs[0], {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}});
    EXPECT_FLOAT_EQ(record.value, 8.0f);

    runs.clear();
    ASSERT_TRUE(BuildParallelRuns(&record, runs, {kWorld}, 8.0));
    ASSERT_EQ(runs.size(), 2u);
    ExpectRun(runs[0], {{-1, -4, 0}, {-1, 4, 0}});
    ExpectRun(runs[1], {{1, -4, 0}, {1, 4, 0}});
    EXPECT_FLOAT_EQ(record.value, 24.0f);

    runs.clear();
    // The builder takes a null record and still makes its runs, unlike AddPlusSymbols, which
    // refuses one. The first bar follows the frame's x axis, from (1, 2 - 1, 3) to (1, 2 + 1, 3),
    // the second its y axis.
    ASSERT_TRUE(BuildPlusRuns(nullptr, runs, {kRaised}, 2.0));
    ASSERT_EQ(runs.size(), 2u);
    ExpectRun(runs[0], {{1, 1, 3}, {1, 3, 3}});
    ExpectRun(runs[1], {{2, 2, 3}, {0, 2, 3}});
}

TEST(SymbolRuns, CirclesComeFramesFirstThenRadiiWithTheirCrosses) {
    JVREdgeInfo record;
    QzLineRuns runs;
    const std::vector<double> radii{0.002, 0.0015};
    ASSERT_TRUE(BuildCircleRuns(&record, runs, {kWorld, kRaised}, radii, false, nullptr));
    ASSERT_EQ(runs.size(), 4u);
    const zRcbFrame* frames[] = {&kWorld, &kWorld, &kRaised, &kRaised};
    // Run i belongs to frame i / 2 and radius i % 2. Checking distances from the origin keeps the
    // test independent of how finely a circle is divided.
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_GE(runs[i].size(), 3u);
        for (const Point& p : runs[i])
            EXPECT_NEAR(std::sqrt(p.SquaredDistanceTo(frames[i]->Origin())), radii[i % 2], 1e-12);
        ExpectNear(runs[i].front(), runs[i].back());
    }
    // Both radii are drawn in both frames: 2 * 2 * pi * (0.002 + 0.0015), about 0.044.
    EXPECT_NEAR(record.value, 2 * (2 * zRMathEx::Pi * 0.0035), 1e-7);

    runs.clear();
    const std::vector<zRcbInterval> half{zRcbInterval(0.0, zRMathEx::Pi)};
    // The interval limits the circle to the angles 0 to pi, so it ends at (-1, 0, 0). The two bars
    // of the cross still span the full diameter.
    ASSERT_TRUE(BuildCircleRuns(nullptr, runs, {kWorld}, {1.0}, true, &half));
    ASSERT_EQ(runs.size(), 3u);
    ExpectNear(runs[0].front(), {1, 0, 0});
    ExpectNear(runs[0].back(), {-1, 0, 0});
    ExpectRun(runs[1], {{-1, 0, 0}, {1, 0, 0}});
    ExpectRun(runs[2], {{0, -1, 0}, {0, 1, 0}});
}

TEST(SymbolRuns, RightAngleMarksSitOnTheLongerSideAndReachTheSegments) {
    const double r = 0.1;
    struct Row {
        zRcbLineSegment second;
        Point legEnd2;
        Point extensionEnd2;
    };
    // The lines cross at the origin, 1 from this segment's start and 3 from its end, so its leg
    // and extension go towards x = 3 in every row.
    const zRcbLineSegment first({-1, 0, 0}, {3, 0, 0});
    const Row rows[] = {
        // Crossing near its middle: the leg goes the longer way and the extension to its end.
        {zRcbLineSegment({0, -1, 0}, {0, 2, 0}), {0, r, 0}, {0, 2, 0}},
        // Ending at the crossing: the extension is 3.5 r.
        {zRcbLineSegment({0, -2, 0}, {0, 0, 0}), {0, -r, 0}, {0, -3.5 * r, 0}},
        // Starting beyond the crossing: the leg goes towards the segment and reaches it.
        {zRcbLineSegment({0, 1, 0}, {0, 2, 0}), {0, r, 0}, {0, 1, 0}},
    };
    for (const Row& row : rows) {
        QzLineRuns runs;
        Point corner(9, 9, 9);
        // The size goes in negative, yet the first leg still ends at x = +0.1: the sign does not
        // turn the mark round.
        ASSERT_TRUE(BuildRightAngleRuns(nullptr, runs, -r, &first, &row.second, corner));
        ExpectNear(corner, {0, 0, 0});
        ASSERT_EQ(runs.size(), 3u);
        // The runs are the extension along the first line, the extension along the second, then
        // the mark itself. The mark passes through the outer corner of the small square: in the
        // first row (0.1, 0, 0), (0.1, 0.1, 0), (0, 0.1, 0).
        ExpectRun(runs[0], {{3, 0, 0}, {0, 0, 0}});
        ExpectRun(runs[1], {row.extensionEnd2, {0, 0, 0}});
        ExpectRun(runs[2], {{r, 0, 0}, Point(r, 0, 0) + (row.legEnd2 - Point()), row.legEnd2});
    }
}

TEST(SymbolRuns, RightAngleMarksNeedTwoMeetingLines) {
    const zRcbLineSegment first({-1, 0, 0}, {1, 0, 0});
    const zRcbLineSegment parallel({-1, 1, 0}, {1, 1, 0});
    const zRcbTrimmedCurve arc(zRcbCircle(zRcbFrame(), 1.0), 0.0, 1.0);
    // The casts give the entries one pointer type, without which the braced list has no deducible
    // type. The cases are lines that never meet, a curve that is no line, and no second curve.
    for (const zRcbTrimmedCurve* second : {static_cast<const zRcbTrimmedCurve*>(&parallel), &arc,
                                           static_cast<const zRcbTrimmedCurve*>(nullptr)}) {
        QzLineRuns runs;
        Point corner(9, 9, 9);
        EXPECT_FALSE(BuildRightAngleRuns(nullptr, runs, 0.1, &first, second, corner));
        EXPECT_TRUE(runs.empty());
        JVRGeometry geometry = LineGeometry();
        QzLinePieceCounters counters;
        JVREdgeInfo record;
        EXPECT_FALSE(
            AddRightAngleSymbol(&record, geometry, counters, 0.1, &first, second, 1.0, corner));
        EXPECT_TRUE(geometry.indices.empty());
        EXPECT_EQ(record.last, -1);
    }
}

// The segments of one Add call, as pairs of points.
std::vector<std::pair<Point, Point>> Segments(const JVRGeometry& geometry) {
    const auto& p = geometry.vertexData->positions;
    // Each vertex takes three floats, so vertex i starts at 3 * i. The trip through float is why
    // callers compare with 1e-6 instead of the default 1e-12.
    auto at = [&](std::uint32_t i) {
        return Point(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    };
    std::vector<std::pair<Point, Point>> segments;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty index list.
    for (std::size_t i = 0; i + 1 < geometry.indices.size(); i += 2)
        segments.emplace_back(at(geometry.indices[i]), at(geometry.indices[i + 1]));
    return segments;
}

TEST(LetterSymbols, EachDrawsItsStrokesThenItsDot) {
    const double s = 2.0;
    JVRGeometry dotOnly = LineGeometry();
    QzLinePieceCounters dotCounters;
    JVREdgeInfo dotRecord;
    // The dot alone: the N's one run of four points is three segments before it.
    ASSERT_TRUE(AddNSymbols(&dotRecord, dotOnly, dotCounters, {kWorld}, s, 1.0));
    const auto n = Segments(dotOnly);
    ASSERT_GT(n.size(), 3u);
    ExpectNear(n[0].first, {-0.25, -1, 0}, 1e-6);
    ExpectNear(n[2].second, {0.25, 1, 0}, 1e-6);
    // The dot's segment count is taken from the N instead of being fixed, and then serves for the
    // K and the d, whose dots are divided alike.
    const std::size_t dotSegments = n.size() - 3;
    for (std::size_t i = 3; i < n.size(); ++i)
        EXPECT_NEAR(std::sqrt(n[i].first.SquaredDistanceTo(Point())), 0.05 * s, 1e-6);

    JVRGeometry k = LineGeometry();
    QzLinePieceCounters kCounters;
    JVREdgeInfo kRecord;
    ASSERT_TRUE(AddKSymbols(&kRecord, k, kCounters, {kWorld}, s, 1.0));
    const auto kSegments = Segments(k);
    ASSERT_EQ(kSegments.size(), 3 + dotSegments);
    ExpectNear(kSegments[1].second, {1, 1, 0}, 1e-6);
    ExpectNear(kSegments[2].second, {1, -1, 0}, 1e-6);
    EXPECT_EQ(kRecord.value, 0.0f);

    // The d: bar, bowl and dot, then one stroke more per prime.
    auto dSegments = [&](std::int32_t primes) {
        JVRGeometry d = LineGeometry();
        QzLinePieceCounters counters;
        JVREdgeInfo record;
        // EXPECT, not ASSERT: the lambda returns a value, and ASSERT expands to a return without
        // one.
        EXPECT_TRUE(AddDSymbols(&record, d, counters, {kWorld}, s, 1.0, primes));
        return Segments(d);
    };
    const auto d0 = dSegments(0);
    const auto d2 = dSegments(2);
    EXPECT_EQ(d2.size(), d0.size() + 2);
    ExpectNear(d0[0].first, {0, 1, 0}, 1e-6);
    ExpectNear(d0[1].first, {0, 0, 0}, 1e-6);  // the bowl starts at the origin
    // d0.size() - dotSegments counts the segments of the bar and bowl, so this index is the first
    // after the bowl. In d2 a prime's stroke stands there, which puts the primes before the dot.
    ExpectNear(d2[d0.size() - dotSegments].first, {1.0 / 3, 1, 0}, 1e-6);

    JVRGeometry cross = LineGeometry();
    QzLinePieceCounters crossCounters;
    JVREdgeInfo crossRecord;
    ASSERT_TRUE(AddCrossSymbols(&crossRecord, cross, crossCounters, {kWorld, kRaised}, s, 1.0));
    const auto crossSegments = Segments(cross);
    ASSERT_EQ(crossSegments.size(), 4u);
    ExpectNear(crossSegments[0].first, {-0.5, -0.5, 0}, 1e-6);
    ExpectNear(crossSegments[1].first, {-0.5, 0.5, 0}, 1e-6);
    EXPECT_FLOAT_EQ(crossRecord.value, 8.0f);
}

TEST(AddSymbols, WithoutFramesOrRecordNothingIsAppended) {
    JVRGeometry geometry = LineGeometry();
    QzLinePieceCounters counters;
    JVREdgeInfo record;
    const std::vector<zRcbFrame> none;
    EXPECT_FALSE(AddCircleSymbols(&record, geometry, counters, none, {1.0}, 1.0, true));
    EXPECT_FALSE(AddSquareSymbols(&record, geometry, counters, none, {1.0}, 1.0));
    EXPECT_FALSE(AddParallelSymbols(&record, geometry, counters, none, 1.0, 1.0));
    EXPECT_FALSE(AddPlusSymbols(&record, geometry, counters, none, 1.0, 1.0));
    EXPECT_FALSE(AddKSymbols(&record, geometry, counters, none, 1.0, 1.0));
    EXPECT_FALSE(AddDSymbols(&record, geometry, counters, none, 1.0, 1.0, 2));
    EXPECT_FALSE(AddNSymbols(&record, geometry, counters, none, 1.0, 1.0));
    EXPECT_FALSE(AddCrossSymbols(&record, geometry, counters, none, 1.0, 1.0));
    // Here there is a frame to draw in, so the refusal comes from the null record.
    EXPECT_FALSE(AddPlusSymbols(nullptr, geometry, counters, {kWorld}, 1.0, 1.0));
    EXPECT_TRUE(geometry.vertexData->positions.empty());
    EXPECT_EQ(counters.segments, 0u);
    EXPECT_EQ(record.last, -1);
}

}  // namespace

namespace {

// The kind is the descriptor's first four bytes, copied out because a byte buffer need not be
// aligned for an int32. A missing or shorter descriptor gives -1, which differs from both kinds
// expected below.
std::int32_t DescriptorKind(const JVREdgeInfo& record) {
    std::int32_t kind = -1;
    if (record.descriptor && record.descriptor->size() >= 4)
        std::memcpy(&kind, record.descriptor->data(), 4);
    return kind;
}

TEST(SymbolRuns, TheFirstBuilderDrawingIntoARecordDecidesItsCurveDescriptor) {
    JVREdgeInfo record;
    QzLineRuns runs;
    BuildSquareRuns(&record, runs, {kWorld}, {1.0});
    EXPECT_EQ(DescriptorKind(record), 0);  // a line
    // The record already has its descriptor from the square, so the circle does not replace it.
    BuildCircleRuns(&record, runs, {kWorld}, {1.0}, false, nullptr);
    EXPECT_EQ(DescriptorKind(record), 0);

    JVREdgeInfo letter;
    JVRGeometry geometry = LineGeometry();
    QzLinePieceCounters counters;
    ASSERT_TRUE(AddKSymbols(&letter, geometry, counters, {kWorld}, 1.0, 1.0));
    // The K's strokes come first in the geometry yet set no descriptor, so the dot is the first to
    // do so.
    EXPECT_EQ(DescriptorKind(letter), 1);  // the dot, a circle
    // Checked before the radius is read from bytes 4 to 7, straight after the kind. The radius is
    // 0.05 times the letter size of 1.
    ASSERT_EQ(letter.descriptor->size(), 32u);
    float radius = 0;
    std::memcpy(&radius, letter.descriptor->data() + 4, 4);
    EXPECT_FLOAT_EQ(radius, 0.05f);
}

}  // namespace
