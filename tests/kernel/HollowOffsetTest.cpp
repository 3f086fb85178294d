// Hollow, offset and taper on real solids: the option bytes under each configured modeller, a
// pierced hollow, offsets of listed faces and of the whole body, a taper with nothing below the
// parting face, and refusals that leave the partition as it was.
#include "kernel/QzHollowOffset.h"

#include "KernelOperationSupport.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vt::BlockMember;
using vt::EngineSessionTest;

namespace {

// Coordinates 0 to 2 of the box are the minima in x, y and z, and 3 to 5 the maxima, which is how
// the checks below index it. If the kernel call fails, the test is marked failed but goes on with
// a zeroed box.
PK_BOX_t BoxOf(PK_TOPOL_t topol) {
    PK_BOX_t box{};
    EXPECT_EQ(PK_TOPOL_find_box(topol, &box), PK_ERROR_no_errors);
    return box;
}

// Picks the four walls by outward direction, +x, -x, +y, -y, leaving out top and bottom. The block
// must be aligned with the axes.
std::vector<PK_FACE_t> SideFaces(PK_BODY_t block) {
    return {vt::FaceFacing(block, 1, 0, 0), vt::FaceFacing(block, -1, 0, 0),
            vt::FaceFacing(block, 0, 1, 0), vt::FaceFacing(block, 0, -1, 0)};
}

}  // namespace

TEST(HollowOffsetOptions, HollowTokensFollowTheConfiguredModeller) {
    using M = BlockMember;
    struct Row {
        QzEngineConfig::QZ_GM_EngineType modeller;
        int token60, token96;
    };
    // Both Corvid modellers expect the same pair of tokens, and Parasolid differs from them in
    // both places.
    const Row rows[] = {
        {QzEngineConfig::QZ_GM_Parasolid, 22312, 24120},
        {QzEngineConfig::QZ_GM_Corvid, 22310, 24122},
        {QzEngineConfig::QZ_GM_CorvidCloud, 22310, 24122},
    };
    const int faces[] = {7, 8};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modeller);
        // Has to be in place before the options are made, because the two tokens are chosen from
        // the configured modeller at that moment.
        vt::ModellerTypeScope modeller(row.modeller);
        const PK_BODY_hollow_o_t options = MakeHollowOptions(2, faces);
        // Each entry gives the member's kind, its byte offset in the block and the expected value.
        // The 2 at offset 4 is the face count passed in.
        EXPECT_TRUE(vt::BlockHas(options, {{M::Token, 0, 11},
                                           {M::Token, 4, 2},
                                           {M::Token, 60, double(row.token60)},
                                           {M::Token, 96, double(row.token96)}}));
        // Compares addresses, not contents: the block points at the caller's array, so that array
        // must outlive the options.
        EXPECT_EQ(vt::BlockValue<const int*>(options, 8), faces);
    }
}

TEST(HollowOffsetOptions, OffsetAndTaperBlocks) {
    using M = BlockMember;
    const int faces[] = {3};
    const double offsets[] = {0.5};
    const PK_BODY_offset_o_t offset = MakeOffsetOptions(1, faces, offsets);
    EXPECT_TRUE(vt::BlockHas(offset, {{M::Token, 0, 12}, {M::Token, 12, 1}}));
    EXPECT_EQ(vt::BlockValue<const int*>(offset, 16), faces);
    EXPECT_EQ(vt::BlockValue<const double*>(offset, 24), offsets);
    // An empty list keeps a count of zero and a null offset pointer.
    const PK_BODY_offset_o_t none = MakeOffsetOptions(0, nullptr, nullptr);
    EXPECT_TRUE(vt::BlockHas(none, {{M::Token, 12, 0}}));
    EXPECT_EQ(vt::BlockValue<const double*>(none, 24), nullptr);
    EXPECT_TRUE(vt::BlockHas(MakeTaperOptions(),
                             {{M::Token, 0, 11}, {M::Logical, 16, 0}, {M::Token, 96, 22861}}));
}

TEST_F(EngineSessionTest, HollowLeavesTheTopOpenUnderEveryModeller) {
    for (auto modeller : {QzEngineConfig::QZ_GM_Parasolid, QzEngineConfig::QZ_GM_Corvid,
                          QzEngineConfig::QZ_GM_CorvidCloud}) {
        SCOPED_TRACE(modeller);
        vt::ModellerTypeScope scope(modeller);
        // A new cube for each modeller, since hollowing changes the body in place.
        const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
        const PK_FACE_t top = vt::FaceFacing(cube, 0, 0, 1);
        ASSERT_TRUE(HollowBody(cube, 1, 1, &top, zRcbGeoAccuracy::FitTolerance));
        EXPECT_TRUE(vt::IsValidBody(cube));
        // Walls of 1 grow inwards: 10 - 2 = 8 across in x and y, and 10 - 1 = 9 deep because the
        // top is open. That leaves 1000 - 576 = 424.
        EXPECT_TRUE(vt::HasVolume(cube, 1000 - 8 * 8 * 9));
        // The pierced face is gone after success, so its tag must not be used again.
        EXPECT_FALSE(vt::IsAlive(top));
    }
}

TEST_F(EngineSessionTest, RefusedHollowsChangeNothing) {
    const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
    // Stands 30 away from the cube, so its face is a real one that simply belongs to another body.
    const PK_BODY_t other = vt::MakeBlock(1, 1, 1, vt::Basis(30, 0, 0));
    const PK_FACE_t foreign = vt::FacesOf(other)[0];
    const PK_BODY_t sheet = vt::PlaneSheet(0, PK_UVBOX_t{{0, 0, 1, 1}});
    // The wall of 6 needs 12 across a cube of 10, so no cavity could remain.
    struct Row {
        const char* name;
        PK_BODY_t body;
        double thickness;
        int count;
        const PK_FACE_t* faces;
    } rows[] = {
        {"zero thickness", cube, 0, 0, nullptr},
        {"a face of another body", cube, 1, 1, &foreign},
        {"a wall thicker than the body", cube, 6, 0, nullptr},
        {"a sheet", sheet, 0.1, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_FALSE(HollowBody(row.body, row.thickness, row.count, row.faces,
                                                zRcbGeoAccuracy::FitTolerance)));
    }
}

TEST_F(EngineSessionTest, OffsetMovesOnlyTheListedFacesOrTheWholeBodyWhenNoneAreListed) {
    const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
    const PK_FACE_t top = vt::FaceFacing(cube, 0, 0, 1);
    // Only the top moves, from z = 10 to 12, so the volume is 10 * 10 * 12 = 1200 and the other
    // sides keep their places.
    ASSERT_TRUE(OffsetFaces(cube, 1, &top, 2));
    EXPECT_TRUE(vt::HasVolume(cube, 1200));
    const PK_BOX_t box = BoxOf(cube);
    EXPECT_NEAR(box.coord[5], 12, 1e-7);
    EXPECT_NEAR(box.coord[2], 0, 1e-7);
    EXPECT_NEAR(box.coord[0], -5, 1e-7);
    EXPECT_NEAR(box.coord[3], 5, 1e-7);

    // Centred on x = 40, the block starts at x = 35 and reaches z = 10. Moving every face out by 1
    // gives 34 and 11.
    const PK_BODY_t whole = vt::MakeBlock(10, 10, 10, vt::Basis(40, 0, 0));
    ASSERT_TRUE(OffsetFaces(whole, 0, nullptr, 1));
    const PK_BOX_t grown = BoxOf(whole);
    EXPECT_NEAR(grown.coord[0], 34, 1e-6);
    EXPECT_NEAR(grown.coord[5], 11, 1e-6);
}

TEST_F(EngineSessionTest, RefusedOffsetsChangeNothing) {
    const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
    const PK_FACE_t top = vt::FaceFacing(cube, 0, 0, 1);
    const PK_BODY_t sheet = vt::PlaneSheet(0, PK_UVBOX_t{{0, 0, 1, 1}});
    const PK_FACE_t sheetFace = vt::FacesOf(sheet)[0];
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(OffsetFaces(sheet, 1, &sheetFace, 1)));
    // The face exists but belongs to the sheet, not to the cube being offset.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(OffsetFaces(cube, 1, &sheetFace, 1)));
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(OffsetFaces(cube, 1, &top, std::numeric_limits<double>::quiet_NaN())));
    // Moving the top down by 20 would put it at z = -10, beyond the base at z = 0.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(OffsetFaces(cube, 1, &top, -20)));
}

TEST_F(EngineSessionTest, TaperWithNothingBelowNarrowsTheSidesAboveTheBase) {
    const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
    const PK_FACE_t base = vt::FaceFacing(cube, 0, 0, -1);
    const std::vector<PK_FACE_t> sides = SideFaces(cube);
    const double up[3] = {0, 0, 1};
    // The zero count with a null list means no faces lie below the parting face; the four sides
    // are tapered by 0.1 radians from the base upwards.
    ASSERT_TRUE(TaperFaces(cube, base, up, 4, sides.data(), 0.1, 0, nullptr, 0.1));
    EXPECT_TRUE(vt::IsValidBody(cube));
    const PK_BOX_t box = BoxOf(cube);
    EXPECT_NEAR(box.coord[3], 5, 1e-6);  // the base stays, the top narrows
    EXPECT_LT(GetTopolAmount(cube), 1000);
    // Each side loses at most a wedge 10 wide, 10 high and 10 * tan(0.1), about 1.003, thick at
    // the top. Four wedges make about 200.7, but they overlap at the corners, so the real loss is
    // smaller and the volume stays above 799.3.
    EXPECT_GT(GetTopolAmount(cube), 1000 - 4 * 10 * 10 * std::tan(0.1) * 10 / 2);
}

TEST_F(EngineSessionTest, RefusedTapersChangeNothing) {
    const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
    const PK_FACE_t base = vt::FaceFacing(cube, 0, 0, -1);
    const std::vector<PK_FACE_t> sides = SideFaces(cube);
    const double up[3] = {0, 0, 1};
    const PK_BODY_t cylinder = vt::MakeCylinder(1, 2, vt::Basis(30, 0, 0));
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(TaperFaces(cube, 999999, up, 4, sides.data(), 0.1, 0, nullptr, 0)));
    // This tag is alive but names a body, where the parting face must be a face.
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(TaperFaces(cube, cylinder, up, 4, sides.data(), 0.1, 0, nullptr, 0)));
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(TaperFaces(cube, base, nullptr, 4, sides.data(), 0.1, 0, nullptr, 0)));
}
