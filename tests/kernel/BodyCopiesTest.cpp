// Copies, transforms, mirrors, redundant topology, sheets from faces, face removal and boundary
// wires on real bodies: option bytes, new bodies leaving their sources untouched, the id
// attributes a copy drops, and refusals that leave the partition as it was.
#include "kernel/QzBodyCopies.h"

#include "KernelOperationSupport.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using vt::BlockMember;
using vt::EngineSessionTest;

namespace {

// The tests build bodies in the session's partition, run one operation on them and read the
// outcome back through kernel queries, for which the helpers here are short forms. Where a source
// must stay untouched, its image is taken before the operation and compared afterwards. Refusals
// are provoked with tag 999999, which stands for no entity, or with an entity of the wrong kind,
// and are wrapped in a check that the partition did not change. The helpers report a failed query
// as a test failure and still return, so the calling test runs on with a default value.
PK_TRANSF_t Translation(double x, double y, double z) {
    // The translation sits in the last column, and the final 1 is the scale.
    PK_TRANSF_sf_t form{{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}}};
    PK_TRANSF_t transform = 0;
    EXPECT_EQ(PK_TRANSF_create(&form, &transform), PK_ERROR_no_errors);
    return transform;
}

// The first three coordinates are the minimum corner and the last three the maximum, so coord[0]
// and coord[3] bound x.
PK_BOX_t BoxOf(PK_TOPOL_t topol) {
    PK_BOX_t box{};
    EXPECT_EQ(PK_TOPOL_find_box(topol, &box), PK_ERROR_no_errors);
    return box;
}

PK_BODY_type_t TypeOf(PK_BODY_t body) {
    // Starts as a type that no test expects, so a failed query cannot pass for a match.
    PK_BODY_type_t type = PK_BODY_type_empty_c;
    EXPECT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
    return type;
}

int AttributeCount(PK_ENTITY_t entity, const char* definitionName) {
    PK_ATTDEF_t definition = 0;
    EXPECT_EQ(PK_ATTDEF_find(definitionName, &definition), PK_ERROR_no_errors);
    cvEntArray<cvEnt> attributes;
    EXPECT_EQ(
        PK_ENTITY_ask_attribs(entity, definition, attributes.CountOut(), attributes.DataOut()),
        PK_ERROR_no_errors);
    return attributes.Size();
}

// A failed assertion leaves only this helper, not the test. The attribute is then missing, and the
// later counts of 1 fail.
void AddAttribute(PK_ENTITY_t entity, const char* definitionName) {
    PK_ATTDEF_t definition = 0;
    ASSERT_EQ(PK_ATTDEF_find(definitionName, &definition), PK_ERROR_no_errors);
    // Checked apart from the error code, so that no attribute is created from a null definition.
    ASSERT_NE(definition, 0);
    PK_ATTRIB_t attribute = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(entity, definition, &attribute), PK_ERROR_no_errors);
}

// A general body of copies of the block's top and bottom faces: two pieces that share nothing.
PK_BODY_t GeneralBodyOfTwoFaces(PK_BODY_t block) {
    const PK_FACE_t faces[] = {vt::FaceFacing(block, 0, 0, 1), vt::FaceFacing(block, 0, 0, -1)};
    PK_BODY_t general = 0;
    EXPECT_EQ(PK_TOPOL_make_general_body(2, faces, &general, nullptr, nullptr), PK_ERROR_no_errors);
    return general;
}

}  // namespace

// Each entry is a member's kind, its byte offset in the option block and the value expected there.
// No session is needed, since the blocks are only built and compared.
TEST(BodyCopyOptions, BlocksChangeOnlyTheProgramsMembers) {
    using M = BlockMember;
    EXPECT_TRUE(vt::BlockHas(
        MakeTransformOptions(),
        {{M::Token, 0, 2}, {M::Logical, 4, 0}, {M::Token, 8, 18340}, {M::Token, 12, 24330}}));
    EXPECT_TRUE(vt::BlockHas(MakeSheetBodiesOptions(), {{M::Token, 0, 4},
                                                        {M::Logical, 4, 1},
                                                        {M::Token, 8, 26510},
                                                        {M::Logical, 12, 1},
                                                        {M::Token, 16, 26551},
                                                        {M::Token, 20, 23981},
                                                        {M::Token, 24, 23991}}));
    EXPECT_TRUE(vt::BlockHas(MakeDeleteFromSheetOptions(), {{M::Token, 0, 1}, {M::Logical, 4, 1}}));
}

TEST_F(EngineSessionTest, MirrorOfABlockIsANewBodyAndTheOriginalIsUntouched) {
    const PK_BODY_t block = vt::MakeBlock(1, 2, 3, vt::Basis(5, 0, 0));
    const vt::Image original = vt::TakeBodyImage(block);
    // A point on the plane, then its normal: the plane x = 1.
    const zRcbPlane plane(zRPoint3<double>(1, 0, 0), zRVector3<double>(1, 0, 0));
    const int mirrored = MirrorBody(block, plane);
    ASSERT_NE(mirrored, 0);
    EXPECT_NE(mirrored, block);
    EXPECT_TRUE(vt::SameImage(original, vt::TakeBodyImage(block), "the mirrored block"));
    EXPECT_TRUE(vt::IsValidBody(mirrored));
    // A reflection reverses orientation, so a valid body with the full volume 1 * 2 * 3 = 6 shows
    // that the result is not inside out.
    EXPECT_TRUE(vt::HasVolume(mirrored, 6));
    // Reflection in x = 1 sends x to 2 - x, so the ends swap: the old maximum 5.5 gives the new
    // minimum -3.5, and 4.5 gives -2.5.
    const PK_BOX_t box = BoxOf(mirrored);
    EXPECT_NEAR(box.coord[0], -3.5, 1e-7);  // x 4.5 .. 5.5 reflected in x = 1
    EXPECT_NEAR(box.coord[3], -2.5, 1e-7);
    EXPECT_EQ(vt::BodiesOf(partition_).size(), 2u);  // the reflection itself is gone

    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(MirrorBody(999999, plane), 0));
}

TEST_F(EngineSessionTest, TransformMovesTheBodyAndLeavesTheTransformToTheCaller) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const PK_TRANSF_t move = Translation(0, 0, 4);
    ASSERT_TRUE(TransformBody(block, move));
    // The block stands on z = 0, so its lowest z is now the distance moved.
    EXPECT_NEAR(BoxOf(block).coord[2], 4, 1e-9);
    // The transform must outlive the call, and it is used again below, where the body's tag is the
    // only wrong argument.
    EXPECT_TRUE(vt::IsAlive(move));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(TransformBody(block, 999999)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(TransformBody(999999, move)));
}

// The kind of entity decides before the kernel is asked: for a face or a body the journal must
// show no call at all, not just a failed one.
TEST_F(EngineSessionTest, RedundantTopologyIsMergedOnlyAtAnEdge) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const PK_FACE_t face = vt::FacesOf(block)[0];
    for (int entity : {face, block}) {
        SCOPED_TRACE(entity);
        vt::JournalRecorder journal;
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_FALSE(DeleteRedundantTopology(nullptr, nullptr, &entity)));
        EXPECT_TRUE(journal.Lines("PK_TOPOL_delete_redundant").empty());
    }
    EXPECT_FALSE(DeleteRedundantTopology(nullptr, nullptr, nullptr));
    const int edge = vt::EdgesOf(block)[0];
    // A new recorder, so that the single expected line belongs to this call. The answer is true
    // even though an edge between two perpendicular faces has nothing to merge.
    vt::JournalRecorder journal;
    EXPECT_TRUE(DeleteRedundantTopology(nullptr, nullptr, &edge));
    EXPECT_EQ(journal.Lines("PK_TOPOL_delete_redundant").size(), 1u);
}

// Faces and edges each get one attribute that must go and one that must stay, so dropping all
// attributes would fail as well as dropping none.
TEST_F(EngineSessionTest, CopyWithoutIdAttributesDropsFaceAndLaminarEdgeIdsOnly) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    for (PK_FACE_t face : vt::FacesOf(block)) {
        AddAttribute(face, "FaceId");
        AddAttribute(face, "ThroughID");
    }
    // Each edge of a solid block lies between two faces and is not laminar. The attribute is
    // dropped all the same, so its definition decides and not the edge it sits on.
    for (PK_EDGE_t edge : vt::EdgesOf(block)) {
        AddAttribute(edge, "LaminarEdgeId");
        AddAttribute(edge, "ThroughID");
    }
    // Taken after the attributes are added, so that losing them from the source would show.
    const vt::Image original = vt::TakeBodyImage(block);
    const int copy = CopyBodyWithoutIdAttributes(block);
    ASSERT_NE(copy, 0);
    EXPECT_TRUE(vt::SameImage(original, vt::TakeBodyImage(block), "the source"));
    // Without this, a copy with no faces would pass the loop below unchecked.
    ASSERT_EQ(vt::FacesOf(copy).size(), 6u);
    for (PK_FACE_t face : vt::FacesOf(copy)) {
        EXPECT_EQ(AttributeCount(face, "FaceId"), 0);
        EXPECT_EQ(AttributeCount(face, "ThroughID"), 1);
    }
    for (PK_EDGE_t edge : vt::EdgesOf(copy)) {
        EXPECT_EQ(AttributeCount(edge, "LaminarEdgeId"), 0);
        EXPECT_EQ(AttributeCount(edge, "ThroughID"), 1);
    }
    EXPECT_EQ(AttributeCount(vt::FacesOf(block)[0], "FaceId"), 1);
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(CopyBodyWithoutIdAttributes(999999), 0));
}

// The block is centred on the z axis and stands on z = 0, so with side 2 its corners have x and y
// at 1 or -1 and z at 0 or 2.
TEST_F(EngineSessionTest, VertexPositionAndEntityDeletion) {
    const PK_BODY_t block = vt::MakeBlock(2, 2, 2);
    cvEntArray<cvVertex> vertices;
    ASSERT_EQ(PK_BODY_ask_vertices(block, vertices.CountOut(), vertices.DataOut()),
              PK_ERROR_no_errors);
    ASSERT_EQ(vertices.Size(), 8);
    zRPoint3<double> point;
    ASSERT_TRUE(GetVertexPosition(vertices[0], point));
    EXPECT_EQ(std::abs(point.X()), 1);
    EXPECT_EQ(std::abs(point.Y()), 1);
    EXPECT_TRUE(point.Z() == 0 || point.Z() == 2);
    // A body's tag is refused where a vertex is wanted.
    EXPECT_FALSE(GetVertexPosition(block, point));

    EXPECT_TRUE(DeletePkEntity(block));
    EXPECT_FALSE(vt::IsAlive(block));
    // The tag is dead after the first deletion, so a second one is refused and is not taken as
    // already done.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(DeletePkEntity(block)));
}

TEST_F(EngineSessionTest, SheetsFromFacesOfSolidsAndGeneralBodies) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    // Asking a face's normal gives its surface a tag: the image is taken after.
    const PK_FACE_t top = vt::FaceFacing(block, 0, 0, 1);
    const vt::Image original = vt::TakeBodyImage(block);
    const int sheet = MakeSheetBodiesFromFaces(block, 1, &top);
    ASSERT_NE(sheet, 0);
    EXPECT_EQ(TypeOf(sheet), PK_BODY_type_sheet_c);
    // One face of a unit block, so the area is 1.
    EXPECT_TRUE(vt::HasArea(sheet, 1));
    EXPECT_TRUE(vt::SameImage(original, vt::TakeBodyImage(block), "the source"));

    // A general body whose faces make two pieces answers a general body of them, and nothing
    // else is left over.
    const PK_BODY_t twoPieces = GeneralBodyOfTwoFaces(block);
    const std::vector<PK_FACE_t> faces = vt::FacesOf(twoPieces);
    // Counted after the general body is made, so that only the bodies left by the calls below add
    // to it.
    const std::size_t bodiesBefore = vt::BodiesOf(partition_).size();
    const int general = MakeSheetBodiesFromFaces(twoPieces, 2, faces.data());
    ASSERT_NE(general, 0);
    EXPECT_EQ(TypeOf(general), PK_BODY_type_general_c);
    EXPECT_EQ(vt::FacesOf(general).size(), 2u);
    EXPECT_EQ(vt::BodiesOf(partition_).size(), bodiesBefore + 1);

    // One piece: its manifold sheet is the answer, again with nothing left over.
    const int single = MakeSheetBodiesFromFaces(twoPieces, 1, faces.data());
    ASSERT_NE(single, 0);
    EXPECT_EQ(TypeOf(single), PK_BODY_type_sheet_c);
    // Two more than before: the general body from the previous call still exists, and this call
    // adds one sheet.
    EXPECT_EQ(vt::BodiesOf(partition_).size(), bodiesBefore + 2);

    const PK_FACE_t foreign = 999999;
    // The unknown face is tried on a solid and on a general body, since both kinds must refuse it
    // cleanly.
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_EQ(MakeSheetBodiesFromFaces(block, 1, &foreign), 0));
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_EQ(MakeSheetBodiesFromFaces(twoPieces, 1, &foreign), 0));
}

// Sheets and general bodies give up their faces, while a solid refuses even a face of its own. A
// face of another body is refused in both kinds that allow removal.
TEST_F(EngineSessionTest, FaceRemovalFromSheetsAndGeneralBodies) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const PK_FACE_t blockFace = vt::FacesOf(block)[0];
    {
        // A count of zero succeeds without a single kernel call, even on a solid, and the face
        // pointer plays no part.
        vt::JournalRecorder journal;
        EXPECT_PARTITION_UNCHANGED(partition_,
                                   EXPECT_TRUE(DeleteFacesFromBody(block, 0, &blockFace)));
        EXPECT_TRUE(journal.Lines("PK_").empty());
    }
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(DeleteFacesFromBody(block, 1, &blockFace)));

    // Every face of a sheet goes, and its edges with them.
    const PK_BODY_t sheet = vt::PlaneSheet(0, PK_UVBOX_t{{0, 0, 1, 1}});
    const PK_FACE_t sheetFace = vt::FacesOf(sheet)[0];
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(DeleteFacesFromBody(sheet, 1, &blockFace)));
    ASSERT_TRUE(DeleteFacesFromBody(sheet, 1, &sheetFace));
    EXPECT_TRUE(vt::FacesOf(sheet).empty());
    EXPECT_TRUE(vt::EdgesOf(sheet).empty());

    const PK_BODY_t general = GeneralBodyOfTwoFaces(block);
    const PK_FACE_t first = vt::FacesOf(general)[0];
    // The general body holds copies, so the block's own face is foreign to it even though it has
    // the same shape as one of them.
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_FALSE(DeleteFacesFromBody(general, 1, &blockFace)));
    ASSERT_TRUE(DeleteFacesFromBody(general, 1, &first));
    EXPECT_EQ(vt::FacesOf(general).size(), 1u);
}

// The body is changed in place and keeps its tag: after the call the same sheet is a wire.
TEST_F(EngineSessionTest, SheetBecomesItsBoundaryWireUnlessItIsClosed) {
    const PK_BODY_t sheet = vt::PlaneSheet(0, PK_UVBOX_t{{0, 0, 2, 1}});
    ASSERT_TRUE(SheetBodyToWireProfile(sheet));
    EXPECT_EQ(TypeOf(sheet), PK_BODY_type_wire_c);
    EXPECT_TRUE(vt::FacesOf(sheet).empty());
    EXPECT_EQ(vt::EdgesOf(sheet).size(), 4u);
    // For a wire the amount is its length, here the perimeter 2 * (2 + 1) = 6.
    EXPECT_NEAR(GetTopolAmount(sheet), 6, 1e-9);

    // A closed sheet (every face of a block) has no laminar edge.
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const std::vector<PK_FACE_t> faces = vt::FacesOf(block);
    const int closed = MakeSheetBodiesFromFaces(block, 6, faces.data());
    ASSERT_NE(closed, 0);
    // Makes sure that the sheet really is closed. With a face missing it would have a boundary,
    // and the refusal below would not be the one meant.
    ASSERT_EQ(vt::FacesOf(closed).size(), 6u);
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(SheetBodyToWireProfile(closed)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(SheetBodyToWireProfile(999999)));
}
