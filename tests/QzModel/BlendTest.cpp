// Blends and chamfers: definitions held on edges (and rolled back with marks), then fixed: the
// volumes, the new blend faces and the neighbours' kept tags; a failing fix answers its fault
// edge and leaves the partition as it was.
#include "ModellingFixture.h"

#include <cmath>

using namespace vt;

namespace {

// Blending takes two steps here: a set call records a radius or a pair of ranges on an edge, and
// fixing the body turns what is recorded into faces. Fix wraps the second step and hands back its
// outputs as plain containers, which the tests compare with the edge and faces noted beforehand.
// The shape is judged by its volume, since a unit block makes the removed amount easy to compute.
// Marks are made before or after the definition to show that it belongs to the state a goto
// restores.
class BlendTest : public ModellingTest {};

// The unit block's edge along x at y = -0.5, z = 1 (between the top and the front).
PK_EDGE_t TopFrontEdge(PK_BODY_t block) {
    // The block is centred in x and y and stands on z = 0, so these points are the centres of its
    // top and front faces. The edge sought is the one found in the edge lists of both.
    PK_FACE_t top = FaceNear(block, 0, 0, 1), front = FaceNear(block, 0, -0.5, 0.5);
    for (PK_EDGE_t edge : AskList(PK_FACE_ask_edges, top))
        if (Contains(AskList(PK_FACE_ask_edges, front), edge))
            return edge;
    // No common edge: callers that go on to use the result can test for 0.
    return 0;
}

struct Fixed {
    PK_ERROR_code_t code = PK_ERROR_no_errors;
    Tags blends, topols;
    // Runs parallel to blends and topols: entry i lists the faces underlying blend i.
    std::vector<Tags> underlying;
    PK_blend_fault_t fault = 0;
    PK_EDGE_t faultEdge = 0;
};

// Runs the fix and copies its arrays into containers, so callers have nothing to free. The count
// starts at 0 and the pointers at null, so outputs the call leaves alone give empty lists. The
// error code is returned rather than asserted, because some tests expect a failure.
Fixed Fix(PK_BODY_t body) {
    Fixed fixed;
    int n = 0;
    PK_FACE_t* blends = nullptr;
    PK_FACE_array_t* underlying = nullptr;
    PK_TOPOL_t* topols = nullptr;
    PK_TOPOL_t faultTopol = 0;
    PK_BODY_fix_blends_o_t options;
    options.option56 = 21771;
    options.option64 = PK_LOGICAL_false;
    options.option128 = PK_LOGICAL_true;
    fixed.code = PK_BODY_fix_blends(body, &options, &n, &blends, &underlying, &topols, &fixed.fault,
                                    &fixed.faultEdge, &faultTopol);
    fixed.blends = Tags(blends, blends + n);
    for (int i = 0; i < n; ++i) {
        fixed.topols.push_back(topols[i]);
        fixed.underlying.push_back(
            Tags(underlying[i].array, underlying[i].array + underlying[i].length));
        // Each entry has an array of its own, which must go before the outer array that holds the
        // pointer to it.
        PK_MEMORY_free(underlying[i].array);
    }
    PK_MEMORY_free(blends);
    PK_MEMORY_free(underlying);
    PK_MEMORY_free(topols);
    return fixed;
}

TEST_F(BlendTest, BlendsAndChamfersOfAUnitBlocksEdge) {
    // The volume left is 1 minus the cross-section cut off, as the edge has length 1. The blend
    // removes a square of side 0.2 less a quarter disc, about 0.0086; the chamfers remove
    // triangles of 0.2 * 0.2 / 2 = 0.02 and 0.1 * 0.3 / 2 = 0.015. A constant blend uses only r1.
    struct Case {
        const char* name;
        bool chamfer;
        double r1, r2, volume;
    } cases[] = {
        {"constant blend", false, 0.2, 0.2, 1 - (1 - M_PI / 4) * 0.2 * 0.2},
        {"symmetric chamfer", true, 0.2, 0.2, 1 - 0.2 * 0.2 / 2},
        {"asymmetric chamfer", true, 0.1, 0.3, 1 - 0.1 * 0.3 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t block = MakeBlock(1, 1, 1);
        PK_EDGE_t edge = TopFrontEdge(block);
        ASSERT_NE(edge, 0);
        // Noted before the fix, to tell the new face from the old ones afterwards.
        Tags faces = AskList(PK_BODY_ask_faces, block);
        int n = 0;
        PK_EDGE_t* taken = nullptr;
        PK_ERROR_code_t set =
            c.chamfer
                ? PK_EDGE_set_blend_chamfer(1, &edge, c.r1, c.r2, nullptr, nullptr, &n, &taken)
                : PK_EDGE_set_blend_constant(1, &edge, c.r1, nullptr, &n, &taken);
        ASSERT_EQ(set, PK_ERROR_no_errors);
        EXPECT_EQ(TakeArray(n, taken), Tags{edge});
        Fixed fixed = Fix(block);
        ASSERT_EQ(fixed.code, PK_ERROR_no_errors);
        EXPECT_EQ(fixed.fault, PK_blend_fault_no_fault_c);
        ASSERT_EQ(fixed.blends.size(), 1u);
        EXPECT_FALSE(Contains(faces, fixed.blends[0])) << "the blend face is new";
        // The blend is reported against the edge it replaces, whose tag is dead once the fix is
        // done.
        EXPECT_EQ(fixed.topols, Tags{edge});
        ASSERT_EQ(fixed.underlying.size(), 1u);
        EXPECT_EQ(fixed.underlying[0].size(), 2u);
        Tags after = AskList(PK_BODY_ask_faces, block);
        // Six faces of the block plus the blend.
        EXPECT_EQ(after.size(), 7u);
        for (PK_FACE_t face : faces)
            EXPECT_TRUE(Contains(after, face)) << "every old face keeps its tag";
        EXPECT_FALSE(IsAlive(edge));
        EXPECT_TRUE(IsValidBody(block));
        EXPECT_TRUE(HasVolume(block, c.volume, 1e-6));
        // The definitions are cleared: a second fix does nothing.
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(Fix(block).blends.size(), 0u));
    }
}

TEST_F(BlendTest, RadiusTooLargeAnswersTheFaultEdgeAndChangesNothing) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_EDGE_t edge = TopFrontEdge(block);
    int n = 0;
    PK_EDGE_t* taken = nullptr;
    // A radius of 2 cannot fit a block of side 1, yet setting it succeeds: the size is only found
    // impossible when the blend is fixed.
    ASSERT_EQ(PK_EDGE_set_blend_constant(1, &edge, 2.0, nullptr, &n, &taken), PK_ERROR_no_errors);
    PK_MEMORY_free(taken);
    Fixed fixed;
    // Assigning inside the argument keeps the other outputs of the refused call for the checks
    // that follow.
    EXPECT_REFUSED(PK_ERROR_modelling_failed, "PK_BODY_fix_blends", (fixed = Fix(block)).code);
    EXPECT_EQ(fixed.fault, PK_blend_fault_failed_c);
    EXPECT_EQ(fixed.faultEdge, edge);
    EXPECT_TRUE(fixed.blends.empty());
}

TEST_F(BlendTest, GoingToAMarkBeforeTheDefinitionsRemovesThem) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_EDGE_t edge = TopFrontEdge(block);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &mark), PK_ERROR_no_errors);
    int n = 0;
    PK_EDGE_t* taken = nullptr;
    ASSERT_EQ(PK_EDGE_set_blend_constant(1, &edge, 0.2, nullptr, &n, &taken), PK_ERROR_no_errors);
    PK_MEMORY_free(taken);
    // A second mark records the state with the definition, so the goto steps back from one
    // recorded state to an earlier one.
    PK_PMARK_t after = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &after), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              PK_ERROR_no_errors);
    // With the definition gone the fix has nothing to do, and the block keeps its full volume of
    // 1.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_TRUE(Fix(block).blends.empty()));
    EXPECT_TRUE(HasVolume(block, 1));
}

TEST_F(BlendTest, DefinitionsSurviveAGotoToAMarkAfterThem) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_EDGE_t edge = TopFrontEdge(block);
    int n = 0;
    PK_EDGE_t* taken = nullptr;
    ASSERT_EQ(PK_EDGE_set_blend_constant(1, &edge, 0.2, nullptr, &n, &taken), PK_ERROR_no_errors);
    PK_MEMORY_free(taken);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &mark), PK_ERROR_no_errors);
    // This first fix uses up the definition and the edge; both have to return with the goto for
    // the second fix to find them.
    ASSERT_EQ(Fix(block).blends.size(), 1u);
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              PK_ERROR_no_errors);
    EXPECT_TRUE(HasVolume(block, 1));
    EXPECT_EQ(Fix(block).blends.size(), 1u) << "the definition came back with the mark";
    // 0.04 is the radius 0.2 squared, giving about 0.9914 as for the constant blend in the first
    // test.
    EXPECT_TRUE(HasVolume(block, 1 - (1 - M_PI / 4) * 0.04, 1e-6));
}

TEST_F(BlendTest, RefusalsChangeNothing) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_BODY_t sheet = SquareSheet(1);
    PK_EDGE_t edge = TopFrontEdge(block);
    // An edge of a sheet borders a single face, so there is no second face for a blend to meet.
    PK_EDGE_t laminar = AskList(PK_BODY_ask_edges, sheet)[0];
    PK_FACE_t bottom = FaceNear(block, 0, 0, 0);
    PK_EDGE_set_blend_constant_o_t badConstant;
    // Only the version is changed in either options structure, and the edge and radius passed with
    // it are good ones.
    badConstant.o_t_version = 1;
    PK_BODY_fix_blends_o_t badFix;
    badFix.o_t_version = 30;
    int n = 0;
    PK_EDGE_t* taken = nullptr;
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_set_blend_constant",
                   PK_EDGE_set_blend_constant(1, &edge, 0.0, nullptr, &n, &taken));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_set_blend_constant",
                   PK_EDGE_set_blend_constant(1, &edge, -1.0, nullptr, &n, &taken));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_set_blend_constant",
                   PK_EDGE_set_blend_constant(1, &laminar, 0.1, nullptr, &n, &taken));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, "PK_EDGE_set_blend_constant",
                   PK_EDGE_set_blend_constant(1, &edge, 0.1, &badConstant, &n, &taken));
    // Tags of all classes pass as the same kind of argument, so a face given for an edge is caught
    // at run time.
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_EDGE_set_blend_constant",
                   PK_EDGE_set_blend_constant(1, &bottom, 0.1, nullptr, &n, &taken));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_set_blend_chamfer",
                   PK_EDGE_set_blend_chamfer(1, &edge, 0.1, 0.0, nullptr, nullptr, &n, &taken));
    // Both ranges are valid here; the reference face is the bottom, which does not touch the top
    // front edge.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_set_blend_chamfer",
                   PK_EDGE_set_blend_chamfer(1, &edge, 0.1, 0.1, &bottom, nullptr, &n, &taken));
    EXPECT_REFUSED(
        PK_ERROR_null_argument, "PK_EDGE_set_blend_chamfer",
        PK_EDGE_set_blend_chamfer(1, &edge, 0.1, 0.1, nullptr, nullptr, nullptr, &taken));
    // Every output is null too, but the options version is the error answered.
    EXPECT_REFUSED(PK_ERROR_bad_option_version, "PK_BODY_fix_blends",
                   PK_BODY_fix_blends(block, &badFix, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_BODY_fix_blends",
                   PK_BODY_fix_blends(edge, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr));
}

}  // namespace
