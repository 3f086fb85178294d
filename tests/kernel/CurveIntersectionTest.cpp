// Crossings of trimmed curves: two segments, a segment across a full circle (parameters in one
// period from the circle's start), curves that miss or are null, and the kind tokens; every
// query leaves the partition as it was (its temporary kernel curves are gone).
#include "kernel/QzCurveIntersection.h"
#include "kernel/QzModeler.h"

#include "TrimmedCurveLists.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"

#include "QzModel/PK_curve.h"

#include <gtest/gtest.h>

#include <numbers>

using vt::KernelSessionTest;
using vt::P3;
using vt::V3;

namespace {

// Runs the query inside the partition comparison, so the records returned come from the very call
// whose side effects were checked. A free function has no fixture member to use, hence
// CurrentPartition.
std::vector<QzCurveIntersection> Intersect(const zRcbTrimmedCurve* a, const zRcbTrimmedCurve* b) {
    std::vector<QzCurveIntersection> answer;
    EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                               answer = QzModeler::CurveIntersectCurve(a, b));
    return answer;
}

}  // namespace

TEST_F(KernelSessionTest, CrossingSegmentsGiveOneRecord) {
    vt::CurveList curves;
    curves.Segment(P3(0, 0, 0), P3(2, 0, 0)).Segment(P3(0.5, -1, 0), P3(0.5, 3, 0), true);
    const std::vector<QzCurveIntersection> crossings =
        Intersect(curves.Pointers()[0], curves.Pointers()[1]);
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_TRUE(vt::Near(crossings[0].point, P3(0.5, 0, 0)));
    EXPECT_NEAR(crossings[0].firstParameter, 0.5, 1e-9);
    // The second segment runs backwards on its line from (0.5, 3): the crossing is 3 along it.
    EXPECT_NEAR(crossings[0].secondParameter, 3.0, 1e-9);
    EXPECT_EQ(crossings[0].kind, 0);
}

TEST_F(KernelSessionTest, SegmentAcrossCircleGivesTwoRecordsInOnePeriod) {
    vt::CurveList curves;
    // The interval from -pi to pi makes the arc a full circle whose start lies at (-1, 0, 0),
    // exactly on one of the two crossings.
    curves.Segment(P3(-2, 0, 0), P3(2, 0, 0))
        .Arc(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 1.0, -std::numbers::pi, std::numbers::pi);
    const zRcbTrimmedCurve* circle = curves.Pointers()[1];
    const std::vector<QzCurveIntersection> crossings = Intersect(curves.Pointers()[0], circle);
    ASSERT_EQ(crossings.size(), 2u);
    const double start = circle->Curve()->Interval().Start();
    for (const QzCurveIntersection& crossing : crossings) {
        EXPECT_NEAR(std::fabs(crossing.point.X()), 1.0, 1e-9);
        // The crossing at (-1, 0, 0) may be reported as the start of the circle but not as the
        // start plus 2 pi, which is the same point one period later. The 1e-12 allows for rounding
        // just below the start.
        EXPECT_GE(crossing.secondParameter, start - 1e-12);
        EXPECT_LT(crossing.secondParameter, start + 2 * std::numbers::pi);
        // On a unit circle about the origin the cosine of the parameter is x, so this ties each
        // parameter to its own point: 0 to x = 1 and -pi to x = -1.
        EXPECT_NEAR(std::cos(crossing.secondParameter), crossing.point.X(), 1e-9);
    }
}

TEST_F(KernelSessionTest, MissingOrNullCurvesGiveNoRecords) {
    vt::CurveList curves;
    // Parallel segments, one unit apart, so they never meet.
    curves.Segment(P3(0, 0, 0), P3(1, 0, 0)).Segment(P3(0, 1, 0), P3(1, 1, 0));
    EXPECT_TRUE(Intersect(curves.Pointers()[0], curves.Pointers()[1]).empty());
    EXPECT_TRUE(Intersect(nullptr, curves.Pointers()[1]).empty());
    EXPECT_TRUE(Intersect(curves.Pointers()[0], nullptr).empty());
    // Its address is not null, so a check of the pointer alone would let it through; it has to
    // give no records as well.
    const zRcbTrimmedCurve empty;
    EXPECT_TRUE(Intersect(&empty, curves.Pointers()[1]).empty());
}

TEST(CurveIntersectionKindTest, KernelTokenTable) {
    // Only the tangent, start and end tokens have kinds of their own. The bare numbers and 0 show
    // that other values fall back to 0, the same kind as a simple crossing.
    const std::pair<int, int> rows[] = {
        {PK_intersect_vector_simple_c, 0},
        {PK_intersect_vector_tangent_c, 3},
        {PK_intersect_vector_start_c, 1},
        {PK_intersect_vector_end_c, 2},
        {14610, 0},
        {14615, 0},
        {0, 0},
    };
    for (const auto& [token, kind] : rows)
        EXPECT_EQ(IntersectionKindOfToken(token), kind) << token;
}

TEST(CurveIntersectionKindTest, DefaultRecordIsZero) {
    // Declared without an initialiser, so the zeros must come from the type's own defaults.
    const QzCurveIntersection record;
    EXPECT_EQ(record.point.X(), 0.0);
    EXPECT_EQ(record.firstParameter, 0.0);
    EXPECT_EQ(record.secondParameter, 0.0);
    EXPECT_EQ(record.kind, 0);
}
