// Sections with sheets and extrusions between bounds: the pieces and bodies made, their volumes
// and tags; misses answer their status with nothing changed; refusals reach the error handler.
#include "ModellingFixture.h"

#include "QzModel/PK_surf.h"

#include <cmath>

using namespace vt;

namespace {

// These tests cut a block with a planar sheet and sweep a square profile between two bounds, then
// check the resulting bodies by volume, face, edge and vertex counts, and extent along z. Three
// outcomes are kept apart. Success gives bodies; a miss returns PK_ERROR_no_errors and tells its
// story only in the result's status; a refusal returns an error code. The bound helpers build the
// start and end limits that the extrusion tests place in the options.
class SectionExtrudeTest : public ModellingTest {};

// A square sheet 40 wide, centred on the z axis at height z, normal +z.
PK_BODY_t CuttingSheet(double z) {
    gp_Pln plane(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1));
    return BodyOfShape(BRepBuilderAPI_MakeFace(plane, -20, 20, -20, 20).Face());
}

TEST_F(SectionExtrudeTest, MidPlaneSheetCutsABlockIntoTwoHalves) {
    // The block stands on z = 0 and reaches z = 10, so the sheet at z = 5 leaves two pieces of 10
    // * 10 * 5 = 500 each. Both are again blocks, with 6 faces, 12 edges and 8 vertices.
    PK_BODY_t block = MakeBlock(10, 10, 10);
    PK_FACE_t top = FaceNear(block, 0, 0, 10);
    PK_FACE_t bottom = FaceNear(block, 0, 0, 0);
    PK_FACE_t side = FaceNear(block, 5, 0, 5);
    PK_ATTDEF_t attdef = IntAttdef("FaceId");
    // The two marked faces meet different fates: the bottom lies wholly behind the sheet, while
    // the side is split by it. Together they show how attributes follow a face that moves and one
    // that is divided.
    SetInt(bottom, attdef, 7);
    SetInt(side, attdef, 9);
    PK_BODY_t sheet = CuttingSheet(5);
    PK_BODY_section_o_t options;
    PK_TOPOL_track_r_t tracking;
    PK_section_2_r_t result;
    ASSERT_EQ(PK_BODY_section_with_sheet_2(block, sheet, &options, &tracking, &result),
              PK_ERROR_no_errors);
    EXPECT_EQ(result.status, PK_section_result_success_c);
    ASSERT_EQ(result.front.length, 1);
    ASSERT_EQ(result.back.length, 1);
    // The body tags must be copied out before PK_section_2_r_f below, which releases the arrays
    // that hold them. The ASSERTs on both lengths guard the two reads of index 0.
    PK_BODY_t front = result.front.array[0], back = result.back.array[0];
    EXPECT_EQ(front, block) << "the target keeps its tag on the piece in front";
    EXPECT_GT(tracking.n_track_records, 0);
    PK_section_2_r_f(&result);
    PK_TOPOL_track_r_f(&tracking);
    EXPECT_TRUE(Contains(AskList(PK_BODY_ask_faces, front), top));
    EXPECT_FALSE(IsAlive(bottom)) << "the bottom went with the new piece";
    // The new piece's faces carry copies of the attributes of the faces they came from; the
    // side face keeps its tag on the piece in front.
    EXPECT_EQ(FirstInt(FaceNear(back, 0, 0, 0), attdef), 7);
    // The point is at half the height of the lower piece, and (5, 0, 7.5) is its counterpart on
    // the upper one. Both once belonged to the same side face; now the lower has a new tag and a
    // copied attribute value of 9.
    PK_FACE_t backSide = FaceNear(back, 5, 0, 2.5);
    EXPECT_NE(backSide, side);
    EXPECT_EQ(FirstInt(backSide, attdef), 9);
    EXPECT_EQ(FaceNear(front, 5, 0, 7.5), side);
    EXPECT_EQ(FirstInt(side, attdef), 9);
    EXPECT_TRUE(IsAlive(sheet));
    for (PK_BODY_t half : {front, back}) {
        EXPECT_TRUE(vt::IsValidBody(half));
        EXPECT_TRUE(vt::HasVolume(half, 500));
        EXPECT_TRUE(vt::HasTopology(half, 6, 12, 8));
    }
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(front, &box), PK_ERROR_no_errors);
    // Index 2 is the lowest z. A value of 5 confirms that the piece in front is the upper one, on
    // the side the sheet's normal points to.
    EXPECT_NEAR(box.coord[2], 5, 1e-6);
}

TEST_F(SectionExtrudeTest, SectionsThatDoNotCutOrAreRefusedChangeNothing) {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    // The sheet at z = 20 is well above the block's top at z = 10. Nothing is cut, which counts as
    // an answer rather than an error: the code is no_errors, the status says no cut, and both
    // arrays are empty.
    PK_BODY_t miss = CuttingSheet(20);
    PK_BODY_t other = MakeBlock(1, 1, 1, Basis(30, 0, 0));
    PK_section_2_r_t result;
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_BODY_section_with_sheet_2(block, miss, nullptr, nullptr, &result),
                              PK_ERROR_no_errors));
    EXPECT_EQ(result.status, PK_section_result_no_cut_c);
    EXPECT_EQ(result.front.length + result.back.length, 0);
    PK_BODY_section_o_t old;
    old.o_t_version = 4;
    PK_BODY_section_o_t fuzzy;
    fuzzy.tolerance = -1;
    const char* section = "PK_BODY_section_with_sheet_2";
    EXPECT_REFUSED(PK_ERROR_bad_option_version, section,
                   PK_BODY_section_with_sheet_2(block, miss, &old, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, section,
                   PK_BODY_section_with_sheet_2(block, miss, &fuzzy, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_tag, section,
                   PK_BODY_section_with_sheet_2(block, 999999, nullptr, nullptr, &result));
    EXPECT_REFUSED(
        PK_ERROR_wrong_class, section,
        PK_BODY_section_with_sheet_2(block, FaceNear(block, 0, 0, 10), nullptr, nullptr, &result));
    // Here the tool is a live body, but a solid one and not a sheet, so the code is bad_value and
    // not wrong_class, which is kept for tags of another class such as the face above. The next
    // call gives the target itself as the tool.
    EXPECT_REFUSED(PK_ERROR_bad_value, section,
                   PK_BODY_section_with_sheet_2(block, other, nullptr, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, section,
                   PK_BODY_section_with_sheet_2(block, block, nullptr, nullptr, &result));
}

// Splits a signed distance into a direction flag and a length: -5 becomes forward false with
// distance 5, and 0 counts as forward. The kind of bound is left at the structure's default.
PK_bound_def_t DistanceBound(double distance) {
    PK_bound_def_t bound;
    bound.forward = distance >= 0 ? PK_LOGICAL_true : PK_LOGICAL_false;
    bound.distance = std::abs(distance);
    return bound;
}

// With nearest true the sweep ends where it first meets the entity, and with false where it last
// does. For the slab used below, starting from z = 0, that means z = 10 or z = 12.
PK_bound_def_t EntityBound(int kind, PK_ENTITY_t entity, bool nearest = true) {
    PK_bound_def_t bound;
    bound.bound = kind;
    bound.entity = entity;
    bound.nearest = nearest ? PK_LOGICAL_true : PK_LOGICAL_false;
    return bound;
}

TEST_F(SectionExtrudeTest, UnitSquareExtrudedBetweenItsBounds) {
    // A slab from z = 10 to 12 over the square; a plane at z = 7.
    PK_BODY_t slab = MakeBlock(20, 20, 2, Basis(0, 0, 10));
    PK_FACE_t slabBottom = FaceNear(slab, 0, 0, 10);
    PK_PLANE_sf_t planeForm{Basis(0, 0, 7)};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    struct Case {
        const char* name;
        // The profile has area 1, so each volume equals high minus low: from 1 up to the plane at
        // 7 gives 6. In the first row the slab is in the way, but it is not named as a bound and
        // does not stop the sweep, hence 25. In the last row the start is the entity: seen from
        // the end at 15, the nearest part of the slab is its top at 12, which leaves 3.
        PK_bound_def_t start, end;
        double volume, low, high;
    } cases[] = {
        {"from -5 to 20", DistanceBound(-5), DistanceBound(20), 25, -5, 20},
        {"up to a face", DistanceBound(0), EntityBound(PK_bound_face_c, slabBottom), 10, 0, 10},
        {"up to a surface", DistanceBound(1), EntityBound(PK_bound_surf_c, plane), 6, 1, 7},
        {"up to a body, nearest", DistanceBound(0), EntityBound(PK_bound_body_c, slab), 10, 0, 10},
        {"up to a body, farthest", DistanceBound(0), EntityBound(PK_bound_body_c, slab, false), 12,
         0, 12},
        {"back from 15 to the slab's top", EntityBound(PK_bound_body_c, slab), DistanceBound(15), 3,
         12, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each case, because the input stays alive and unchanged after the call
        // and its faces are compared with this list.
        PK_BODY_t profile = SquareSheet(1);
        Tags profileFaces = AskList(PK_BODY_ask_faces, profile);
        PK_BODY_extrude_o_t options;
        options.start_bound = c.start;
        options.end_bound = c.end;
        options.option76 = PK_LOGICAL_true;
        PK_BODY_t body = 0;
        PK_TOPOL_track_r_t tracking;
        PK_TOPOL_local_r_t local;
        ASSERT_EQ(
            PK_BODY_extrude(profile, PK_VECTOR_t{{0, 0, 1}}, &options, &body, &tracking, &local),
            PK_ERROR_no_errors);
        EXPECT_EQ(local.status, PK_local_status_ok_c);
        ASSERT_NE(body, 0);
        EXPECT_NE(body, profile);
        // New entities get higher tags than existing ones, so the first face of the result must
        // come after the last face of the profile.
        EXPECT_GT(AskList(PK_BODY_ask_faces, body).front(), profileFaces.back()) << "new tags";
        EXPECT_EQ(AskList(PK_BODY_ask_faces, profile), profileFaces) << "the profile stays";
        // The total is 26, one record for each face, edge and vertex of the new block.
        EXPECT_EQ(tracking.n_track_records, 6 + 12 + 8);
        PK_TOPOL_track_r_f(&tracking);
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_TRUE(vt::HasVolume(body, c.volume));
        EXPECT_TRUE(vt::HasTopology(body, 6, 12, 8));
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(body, &box), PK_ERROR_no_errors);
        EXPECT_NEAR(box.coord[2], c.low, 1e-6);
        EXPECT_NEAR(box.coord[5], c.high, 1e-6);
    }
}

TEST_F(SectionExtrudeTest, ExtrusionsThatMissOrAreRefusedChangeNothing) {
    PK_BODY_t profile = SquareSheet(1);
    // This block is centred at x = 10, beside the path of a unit square that rises straight from
    // the origin, so the sweep never reaches it.
    PK_BODY_t aside = MakeBlock(2, 2, 2, Basis(10, 0, 5));
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_BODY_extrude_o_t missing;
    missing.end_bound = EntityBound(PK_bound_body_c, aside);
    // Starts at -1 so that the 0 expected below can only come from the call, which must clear the
    // output even when it makes no body.
    PK_BODY_t body = -1;
    PK_TOPOL_local_r_t local;
    PK_VECTOR_t up{{0, 0, 1}};
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_BODY_extrude(profile, up, &missing, &body, nullptr, &local),
                              PK_ERROR_no_errors));
    EXPECT_EQ(body, 0);
    EXPECT_EQ(local.status, PK_local_status_failed_c);

    // Each structure differs from the defaults in just what its name says, so a refusal can be put
    // down to that one change. The last names an entity at both ends, a form that is answered as
    // unsupported and not as a bad value.
    PK_BODY_extrude_o_t old, notFinite, empty, unknown, bothEntities;
    old.o_t_version = 6;
    notFinite.end_bound.distance = NAN;
    empty.end_bound = DistanceBound(0);
    unknown.end_bound.bound = 21851;
    bothEntities.start_bound = EntityBound(PK_bound_body_c, aside);
    bothEntities.end_bound = EntityBound(PK_bound_body_c, aside);
    const char* extrude = "PK_BODY_extrude";
    EXPECT_REFUSED(PK_ERROR_bad_option_version, extrude,
                   PK_BODY_extrude(profile, up, &old, &body, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, extrude,
                   PK_BODY_extrude(profile, up, &notFinite, &body, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, extrude,
                   PK_BODY_extrude(profile, up, &empty, &body, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, extrude,
                   PK_BODY_extrude(profile, up, &unknown, &body, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_unsupported, extrude,
                   PK_BODY_extrude(profile, up, &bothEntities, &body, nullptr, &local));
    EXPECT_REFUSED(
        PK_ERROR_bad_value, extrude,
        PK_BODY_extrude(profile, PK_VECTOR_t{{0, 0, 0}}, nullptr, &body, nullptr, &local));
    // The profile is a live body of the wrong kind, a solid, hence bad_value. A tag that is no
    // entity gives bad_tag and a face gives wrong_class in the calls after it.
    EXPECT_REFUSED(PK_ERROR_bad_value, extrude,
                   PK_BODY_extrude(block, up, nullptr, &body, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_tag, extrude,
                   PK_BODY_extrude(999999, up, nullptr, &body, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_wrong_class, extrude,
                   PK_BODY_extrude(FaceNear(block, 0, 0, 1), up, nullptr, &body, nullptr, &local));
}

}  // namespace
