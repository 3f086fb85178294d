// Extrusion of a 2 x 2 sheet between two bounds: the kernel bound records and their order, the
// volume between distance bounds given either way round, extrusion up to a face and up to a
// body, and refusals (non-finite distances, a bound the extrusion never reaches, a bad profile)
// that leave the partition as it was.
#include "kernel/QzExtrudeBounds.h"

#include "BodyQueries.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vt::KernelSessionTest;

namespace {

constexpr double kSheetSide = 2;
constexpr double kSheetArea = kSheetSide * kSheetSide;
// The sheet lies at z = 0, so along this direction a bound's distance is also the z at which the
// body ends.
constexpr double kUp[3] = {0, 0, 1};

// Kind, tag and nearest keep their defaults, which the table below expects to become a 21850
// record with entity 0.
ExtrudeBound DistanceBound(double distance) {
    ExtrudeBound bound;
    bound.distance = distance;
    return bound;
}

ExtrudeBound EntityBound(std::uint32_t kind, int tag, double distance, bool nearest = true) {
    ExtrudeBound bound;
    bound.kind = kind;
    bound.distance = distance;
    bound.nearest = nearest;
    bound.tag = static_cast<std::uint64_t>(tag);
    return bound;
}

TEST(ExtrudeBoundsOptionsTest, BoundsBecomeKernelRecordsInOrderOfDistance) {
    struct Row {
        const char* name;
        ExtrudeBound first, second;
        // The values in the rows follow the order bound, forward, distance, entity, nearest,
        // nth_division, option28. The sign of a distance moves into `forward`: -5 becomes no and
        // 5, while 20 becomes yes and 20.
        PK_bound_def_t start, end;
    };
    const PK_LOGICAL_t yes = PK_LOGICAL_true, no = PK_LOGICAL_false;
    ExtrudeBound kindSeven = DistanceBound(0.0);
    // A kind without a meaning of its own has to be treated as a plain distance, not refused.
    kindSeven.kind = 7;
    ExtrudeBound highTag = EntityBound(ExtrudeBound::faceBound, 0, 3, false);
    // Wider than 32 bits on purpose: the upper 5 is dropped and 0x11 is left as the entity.
    highTag.tag = 0x500000011ULL;
    // Bounds are sorted by signed distance whatever their kind. In the surface and body row, 9
    // comes first and -2 second, so the body bound becomes the start and the surface bound the
    // end.
    const Row rows[] = {
        {"(20, -5) runs from -5 to 20",
         DistanceBound(20),
         DistanceBound(-5),
         {21850, no, 5, 0, no, 1, 22980},
         {21850, yes, 20, 0, no, 1, 22980}},
        {"ordered bounds keep their order",
         DistanceBound(-1),
         DistanceBound(4),
         {21850, no, 1, 0, no, 1, 22980},
         {21850, yes, 4, 0, no, 1, 22980}},
        {"kind 7 is a distance and 0.0 is forward",
         kindSeven,
         DistanceBound(1),
         {21850, yes, 0, 0, no, 1, 22980},
         {21850, yes, 1, 0, no, 1, 22980}},
        {"surface and body bounds",
         EntityBound(1, 41, 9),
         EntityBound(3, 42, -2),
         {21854, no, 2, 42, yes, 1, 22980},
         {21852, yes, 9, 41, yes, 1, 22980}},
        {"a face bound takes the low 32 bits of its tag",
         DistanceBound(0),
         highTag,
         {21850, yes, 0, 0, no, 1, 22980},
         {21853, yes, 3, 0x11, no, 1, 22980}},
    };
    auto expectBound = [](const PK_bound_def_t& got, const PK_bound_def_t& want) {
        EXPECT_EQ(got.bound, want.bound);
        EXPECT_EQ(got.forward, want.forward);
        EXPECT_EQ(got.distance, want.distance);
        EXPECT_EQ(got.entity, want.entity);
        EXPECT_EQ(got.nearest, want.nearest);
        EXPECT_EQ(got.nth_division, want.nth_division);
        EXPECT_EQ(got.option28, want.option28);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The third member of the bounds ends up in option76; the last check of this test covers
        // false.
        const PK_BODY_extrude_o_t options = ExtrudeOptions({row.first, row.second, true});
        expectBound(options.start_bound, row.start);
        expectBound(options.end_bound, row.end);
        EXPECT_EQ(options.option76, PK_LOGICAL_true);
        EXPECT_EQ(options.o_t_version, 7);
    }
    EXPECT_EQ(ExtrudeOptions({DistanceBound(0), DistanceBound(1), false}).option76,
              PK_LOGICAL_false);
}

using ExtrudeBoundsTest = KernelSessionTest;

TEST_F(ExtrudeBoundsTest, DistanceBoundsEitherWayRoundGiveTheSameSlab) {
    const int sheet = vt::MakeSquareSheet(kSheetSide);
    // Both passes extrude the same sheet, so the first must leave it usable. The slab runs from -5
    // to 20, which is 25 high, and 25 times the area 4 gives a volume of 100.
    for (const auto& bounds : {ExtrudeBounds{DistanceBound(20), DistanceBound(-5)},
                               ExtrudeBounds{DistanceBound(-5), DistanceBound(20)}}) {
        const int body = ExtrudeBodyWithBounds(sheet, kUp, bounds);
        ASSERT_NE(body, 0);
        EXPECT_TRUE(vt::HasVolume(body, 25 * kSheetArea));
        EXPECT_TRUE(vt::IsValidBody(body));
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(body, &box), PK_ERROR_no_errors);
        // A kernel box holds the minimum x, y, z and then the maximum, so 2 and 5 are the lowest
        // and highest z. Volume alone would not show a slab that had been shifted or turned over.
        EXPECT_NEAR(box.coord[2], -5, 1e-6);
        EXPECT_NEAR(box.coord[5], 20, 1e-6);
    }
    EXPECT_TRUE(vt::IsAlive(sheet));
}

TEST_F(ExtrudeBoundsTest, ExtrusionStopsAtABoundFaceOrBody) {
    const int sheet = vt::MakeSquareSheet(kSheetSide);
    // The block stands on z = 10 and ends at z = 20, straight above the sheet.
    const int block = vt::MakeBlock(10, 10, 10, vt::Basis(0, 0, 10));
    const int underside = vt::FaceFacing(block, 0, 0, -1);
    struct Row {
        const char* name;
        ExtrudeBound end;
        double height;
    };
    // The distance 10 of the entity bounds keeps them after the start at 0 when the two are
    // sorted. With `nearest` the sweep stops where it first meets the block, at 10 for a volume of
    // 40; without it the sweep goes on to the far side, at 20 for a volume of 80.
    const Row rows[] = {
        {"up to the block's underside", EntityBound(ExtrudeBound::faceBound, underside, 10), 10},
        {"up to the block", EntityBound(ExtrudeBound::bodyBound, block, 10), 10},
        {"through the block to where it leaves it",
         EntityBound(ExtrudeBound::bodyBound, block, 10, false), 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int body = ExtrudeBodyWithBounds(sheet, kUp, {DistanceBound(0), row.end});
        ASSERT_NE(body, 0);
        EXPECT_TRUE(vt::HasVolume(body, row.height * kSheetArea));
    }
}

TEST_F(ExtrudeBoundsTest, RefusedExtrusionLeavesThePartitionAsItWas) {
    const int sheet = vt::MakeSquareSheet(kSheetSide);
    // Spans z = -30 to -20, below the sheet, while the extrusion goes up.
    const int blockBelow = vt::MakeBlock(10, 10, 10, vt::Basis(0, 0, -30));
    // Every ordering comparison with NaN is false, so sorting the two bounds cannot catch it; a
    // refusal needs a test of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        int profile;
        ExtrudeBounds bounds;
    };
    // The profile is a valid sheet in every row but the last, so those refusals come from the
    // bounds alone.
    const Row rows[] = {
        {"NaN start", sheet, {DistanceBound(nan), DistanceBound(5)}},
        {"NaN end", sheet, {DistanceBound(0), DistanceBound(nan)}},
        {"infinite end", sheet, {DistanceBound(0), DistanceBound(inf)}},
        {"empty range", sheet, {DistanceBound(3), DistanceBound(3)}},
        {"a body the extrusion never reaches",
         sheet,
         {DistanceBound(0), EntityBound(ExtrudeBound::bodyBound, blockBelow, 5)}},
        {"a bound tag that names nothing",
         sheet,
         {DistanceBound(0), EntityBound(ExtrudeBound::faceBound, 0, 5)}},
        {"no profile", 0, {DistanceBound(0), DistanceBound(5)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two things are checked at once: the result is 0, and the partition is the same after the
        // call as before it, so a failed attempt leaves no stray body behind.
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_EQ(ExtrudeBodyWithBounds(row.profile, kUp, row.bounds), 0));
    }
}

}  // namespace
