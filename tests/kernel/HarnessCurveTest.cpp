// Harness routes: point thinning and end derivatives as tables, and real routes that pass
// through their points with one segment per gap; too few distinct points, or a segment the base
// library cannot make, give no curve.
#include "kernel/QzHarnessCurve.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using P = zRPoint3<double>;
using V = zRVector3<double>;

void ExpectVector(const V& actual, const V& expected) {
    EXPECT_NEAR(actual.X(), expected.X(), 1e-12);
    EXPECT_NEAR(actual.Y(), expected.Y(), 1e-12);
    EXPECT_NEAR(actual.Z(), expected.Z(), 1e-12);
}

}  // namespace

TEST(HarnessCurveTest, TooFewDistinctPointsGiveNoCurve) {
    const double nearly = 0.5e-7;
    const std::vector<std::vector<P>> cases = {
        {},
        {{1, 2, 3}},
        {{1, 2, 3}, {1 + nearly, 2 - nearly, 3}, {1, 2, 3 + nearly}},
    };
    for (const std::vector<P>& points : cases) {
        SCOPED_TRACE(points.size());
        EXPECT_TRUE(QzModeler::MakeHarnessCurve(points, {}, {}).IsNull());
    }
}

TEST(HarnessCurveTest, RepeatedMiddlePointIsDroppedBeforeChords) {
    const std::vector<P> kept =
        ThinHarnessPoints({{0, 0, 0}, {1, 0, 0}, {1, 0.5e-7, 0}, {1, 2, 0}, {1, 2, 2e-7}});
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[1].Y(), 0.0);
    EXPECT_EQ(kept[3].Z(), 2e-7);
}

TEST(HarnessCurveTest, DerivativeTable) {
    struct Row {
        const char* name;
        std::vector<P> points;
        V start, end;
        std::vector<V> expected;
    };
    const Row rows[] = {
        {"two points, no directions", {{0, 0, 0}, {3, 4, 0}}, {}, {}, {{3, 4, 0}, {3, 4, 0}}},
        {"start direction scaled to the chord",
         {{0, 0, 0}, {3, 4, 0}},
         {0, 0, 1},
         {},
         {{0, 0, 5}, {3, 4, 0}}},
        {"end direction scaled to the chord",
         {{0, 0, 0}, {3, 4, 0}},
         {},
         {1, 0, 0},
         {{3, 4, 0}, {5, 0, 0}}},
        {"middle blends by the other length",
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
         {},
         {},
         {{1, 0, 0}, {2.0 / 3, 2.0 / 3, 0}, {0, 2, 0}}},
        // The last interior point blends with the end derivative, not the last chord; the start
        // direction reaches only the first derivative.
        {"end direction reaches the last interior point",
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
         {0, 1, 0},
         {1, 0, 0},
         {{0, 1, 0}, {4.0 / 3, 0, 0}, {2, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<V> derivatives = HarnessDerivatives(row.points, row.start, row.end);
        ASSERT_EQ(derivatives.size(), row.expected.size());
        for (std::size_t i = 0; i < derivatives.size(); ++i)
            ExpectVector(derivatives[i], row.expected[i]);
    }
}

TEST(HarnessCurveTest, RoutePassesThroughPointsOneSegmentPerGap) {
    const std::vector<P> points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    const zRPtrWrapper<zRcbTrimmedCurve*> route =
        QzModeler::MakeHarnessCurve(points, zRUnitVector3<double>(1, 0, 0), {});
    ASSERT_FALSE(route.IsNull());
    const auto* composite = dynamic_cast<const zRcbCompositeCurve*>(route->Curve());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->PieceCount(), 3);
    EXPECT_TRUE(route->StartPoint().DistanceTo(points.front()) < 1e-7);
    EXPECT_TRUE(route->EndPoint().DistanceTo(points.back()) < 1e-7);
}

TEST(HarnessCurveTest, SegmentThatCannotBeMadeGivesNoRouteAtAll) {
    // A point at infinity or not a number: the base library makes no segment towards it, and the
    // answer is no route rather than a route with a piece missing.
    const double far = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<P>> cases = {
        {{0, 0, 0}, {1, 0, 0}, {far, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, std::numeric_limits<double>::quiet_NaN(), 0}},
    };
    for (const std::vector<P>& points : cases)
        EXPECT_TRUE(QzModeler::MakeHarnessCurve(points, {}, {}).IsNull());
}
