// Booleans through the layer: surviving faces keep their tags and attributes, new faces get
// new tags, tools are consumed, the result is valid with the right volume; refusals change nothing.
#include "PKHelpers.h"

#include "EntityTable.h"
#include "SessionState.h"

#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace vt;

namespace {

class BooleanTest : public LayerSessionTest {};

TEST_F(BooleanTest, BlockMinusCylinderKeepsSurvivingFacesAndTagsNewOnes) {
    PK_ATTDEF_t attdef = IntAttdef("FaceId");
    PK_BODY_t block = MakeBlock(4, 4, 2);
    Tags faces = AskList(PK_BODY_ask_faces, block);
    for (size_t i = 0; i < faces.size(); ++i)
        SetInt(faces[i], attdef, 100 + int(i));
    PK_BODY_t tool = MakeCylinder(1, 4, Basis(0, 0, -1));
    Tags toolFaces = AskList(PK_BODY_ask_faces, tool);

    PK_BODY_boolean_o_t options;
    options.function = PK_boolean_subtract_c;
    options.flag32 = PK_LOGICAL_true;
    PK_TOPOL_track_r_t tracking;
    PK_boolean_r_t result;
    ASSERT_EQ(PK_BODY_boolean_2(block, 1, &tool, &options, &tracking, &result), PK_ERROR_no_errors);
    EXPECT_NE(result.result, PK_boolean_result_failed_c);
    ASSERT_EQ(result.bodies.length, 1);
    EXPECT_EQ(result.bodies.array[0], block);
    EXPECT_LE(result.n_fault_topols, 0);
    EXPECT_GT(tracking.n_track_records, 0);
    PK_boolean_r_f(&result);
    PK_TOPOL_track_r_f(&tracking);
    EXPECT_EQ(result.bodies.array, nullptr);

    Tags after = AskList(PK_BODY_ask_faces, block);
    ASSERT_EQ(after.size(), 7u);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    // The six block faces keep tag, place and attribute; the hole's face is new and comes last.
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(after[i], faces[i]);
        EXPECT_EQ(FirstInt(after[i], attdef), 100 + int(i));
    }
    PK_FACE_t hole = after.back();
    EXPECT_EQ(std::count(faces.begin(), faces.end(), hole), 0);
    EXPECT_EQ(FirstInt(hole, attdef), -1);
    EXPECT_FALSE(IsAlive(tool));
    for (PK_FACE_t face : toolFaces) {
        if (face != hole) {
            EXPECT_FALSE(IsAlive(face));
        }
    }
    EXPECT_EQ(AskList(PK_BODY_ask_edges, block).size(), 14u);  // 12 of the block, 2 circles
    TopoDS_Shape shape = ShapeOfBody(block);
    EXPECT_TRUE(vt::IsValidShape(shape));
    EXPECT_TRUE(vt::HasVolume(shape, 32.0 - M_PI * 2.0));
    EXPECT_NEAR(Amount(block), 32.0 - M_PI * 2.0, 1e-6);
}

TEST_F(BooleanTest, ASplitFaceKeepsItsTagOnOnePieceAndCopiesItsAttributes) {
    PK_ATTDEF_t attdef = IntAttdef("FaceId");
    PK_BODY_t block = MakeBlock(4, 4, 2);
    Tags faces = AskList(PK_BODY_ask_faces, block);
    for (size_t i = 0; i < faces.size(); ++i)
        SetInt(faces[i], attdef, 100 + int(i));
    PK_FACE_t top = 0;
    for (PK_FACE_t face : faces) {
        PK_BOX_t box;
        PK_TOPOL_find_box(face, &box);
        if (box.coord[2] > 1.9)
            top = face;
    }
    ASSERT_NE(top, 0);
    int topValue = FirstInt(top, attdef);
    // A slot across the whole top: the top face falls into two pieces.
    PK_BODY_t slot = MakeBlock(1, 6, 2, Basis(0, 0, 1));
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &slot, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    Tags after = AskList(PK_BODY_ask_faces, block);
    std::vector<PK_FACE_t> pieces;
    for (PK_FACE_t face : after) {
        PK_BOX_t box;
        PK_TOPOL_find_box(face, &box);
        if (box.coord[2] > 1.9 && box.coord[5] < 2.1)
            pieces.push_back(face);
    }
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), top), 1) << "one piece keeps the tag";
    PK_FACE_t other = pieces[0] == top ? pieces[1] : pieces[0];
    EXPECT_GT(other, faces.back()) << "the other piece is new";
    EXPECT_EQ(FirstInt(top, attdef), topValue);
    EXPECT_EQ(FirstInt(other, attdef), topValue) << "and carries a copy of the attributes";
    PK_ATTRIB_t first = 0, copy = 0;
    PK_ENTITY_ask_first_attrib(top, attdef, &first);
    PK_ENTITY_ask_first_attrib(other, attdef, &copy);
    EXPECT_NE(first, copy);
    EXPECT_TRUE(vt::IsValidBody(block));
    EXPECT_NEAR(Amount(block), 32.0 - 4.0, 1e-6);
}

// A hole cut beside 94 others rebuilds the plate's top and bottom faces around their untouched
// holes. Those holes' loops and fins keep their tags and answer the rebuilt faces, and the
// records of all they hold stay as they were, so that a mark after the cut holds only what
// the cut changed.
TEST_F(BooleanTest, AHoleBesideOthersChangesOnlyTheRecordsOfWhatItTouched) {
    PK_BODY_t plate = MakePlate(100);
    struct Use {
        PK_FACE_t face;
        Tags edges, fins;
    };
    std::map<PK_LOOP_t, Use> loops;
    for (PK_LOOP_t loop : AskList(PK_BODY_ask_loops, plate)) {
        PK_FACE_t face = 0;
        PK_LOOP_ask_face(loop, &face);
        loops[loop] = {face, AskList(PK_LOOP_ask_edges, loop), AskList(PK_LOOP_ask_fins, loop)};
    }
    PK_BODY_t tool = MakeCylinder(1, 4, Basis(22.5, 22.5, -1));  // the grid's one free place
    const auto before = qzmodel::PartitionOf(qzmodel::CurrentPartition()).state;
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(plate, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    ASSERT_EQ(AskList(PK_BODY_ask_faces, plate).size(), 101u);

    for (const auto& [loop, use] : loops) {
        SCOPED_TRACE(loop);
        ASSERT_TRUE(IsAlive(loop));
        PK_FACE_t face = 0;
        PK_LOOP_ask_face(loop, &face);
        EXPECT_EQ(face, use.face);
        EXPECT_EQ(AskList(PK_LOOP_ask_edges, loop), use.edges);
        EXPECT_EQ(AskList(PK_LOOP_ask_fins, loop), use.fins);
        for (PK_FIN_t fin : use.fins) {
            PK_FACE_t finFace = 0;
            PK_LOOP_t finLoop = 0;
            PK_FIN_ask_face(fin, &finFace);
            PK_FIN_ask_loop(fin, &finLoop);
            EXPECT_EQ(finFace, use.face);
            EXPECT_EQ(finLoop, loop);
        }
    }
    // The new hole: a face, two circles with their vertices, loops and fins on three faces, the
    // body, region, shell and the two faces rebuilt, and the tool's records gone: a few dozen
    // of the plate's 1300 or so.
    const auto after = qzmodel::PartitionOf(qzmodel::CurrentPartition()).state;
    int changed = 0;
    after->records.ForEachDifference(before->records, [&](auto...) { ++changed; });
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 60);
    EXPECT_TRUE(vt::IsValidBody(plate));
}

TEST_F(BooleanTest, UniteAndIntersectAnswerTheirVolumes) {
    struct Case {
        const char* name;
        int function;
        double volume;
        int faces;
    } cases[] = {
        {"unite", PK_boolean_unite_c, 8 + 8 - 4, 6},
        {"intersect", PK_boolean_intersect_c, 4, 6},
        {"subtract", PK_boolean_subtract_c, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t target = MakeBlock(2, 2, 2);
        PK_BODY_t tool = MakeBlock(2, 2, 2, Basis(1, 0, 0));
        PK_BODY_boolean_o_t options;
        options.function = c.function;
        options.tolerance = 0.0;
        ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, nullptr),
                  PK_ERROR_no_errors);
        EXPECT_NEAR(Amount(target), c.volume, 1e-6);
        EXPECT_EQ(AskList(PK_BODY_ask_faces, target).size(), size_t(c.faces));
        EXPECT_TRUE(vt::IsValidBody(target));
        PK_ENTITY_delete(1, &target);
    }
}

TEST_F(BooleanTest, RefusedBooleansChangeNothing) {
    PK_BODY_t target = MakeBlock(2, 2, 2);
    PK_BODY_t apart = MakeBlock(1, 1, 1, Basis(10, 0, 0));
    PK_FACE_t face = AskList(PK_BODY_ask_faces, target)[0];
    // Disjoint bodies have no common part; a face is no tool; a body is no tool of itself; an
    // unknown function is no boolean.
    const struct {
        const char* name;
        PK_ENTITY_t tool;
        int function;
        PK_ERROR_code_t code;
    } refusals[] = {
        {"disjoint", apart, PK_boolean_intersect_c, PK_ERROR_boolean_failed},
        {"face tool", face, PK_boolean_intersect_c, PK_ERROR_wrong_class},
        {"itself", target, PK_boolean_intersect_c, PK_ERROR_bad_value},
        {"unknown function", apart, 1, PK_ERROR_bad_value},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        PK_BODY_boolean_o_t options;
        options.function = refusal.function;
        EXPECT_PARTITION_UNCHANGED(
            partition_,
            EXPECT_EQ(PK_BODY_boolean_2(target, 1, &refusal.tool, &options, nullptr, nullptr),
                      refusal.code));
    }
}

TEST_F(BooleanTest, TransformMovesTheBodyAndKeepsItsTags) {
    PK_BODY_t body = MakeBlock(1, 1, 1);
    Tags faces = AskList(PK_BODY_ask_faces, body);
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)));
    PK_TRANSF_t transf = 0;
    {
        std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
        transf = qzmodel::CreateTransformEntity(mirror);
    }
    PK_BODY_transform_o_t options;
    PK_TOPOL_local_r_t local;
    ASSERT_EQ(PK_BODY_transform_2(body, transf, 1e-8, &options, nullptr, &local),
              PK_ERROR_no_errors);
    EXPECT_EQ(local.status, PK_local_status_ok_c);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, body), faces);
    PK_BOX_t box;
    PK_TOPOL_find_box(body, &box);
    EXPECT_NEAR(box.coord[2], 9.0, 1e-6);
    EXPECT_NEAR(box.coord[5], 10.0, 1e-6);
    EXPECT_TRUE(vt::IsValidBody(body));
    EXPECT_NEAR(Amount(body), 1.0, 1e-9);
}

}  // namespace
