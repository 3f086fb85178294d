// Every modelling operation leaves the records it replaced as they were: going back to a mark
// taken before it gives the very partition image taken then (a shape changed in place by an
// algorithm would show here).
#include "ModellingFixture.h"

#include <functional>

using namespace vt;

namespace {

// Checks that modelling operations can be undone exactly. Rows of a table hold one operation
// apiece, and a single loop treats them alike: it builds a fresh Scene, takes an image of the
// partition, sets a mark, runs the operation, sees that the image changed, goes back to the mark
// and sees that the first image is back. The Scene has to be built before the image and the mark,
// since its bodies are part of what must return.
class ModellingUndoTest : public ModellingTest {};

struct Scene {
    PK_BODY_t cube, sheet, slab, wire;
};

TEST_F(ModellingUndoTest, GoingBackToTheMarkRestoresThePartitionExactly) {
    struct Case {
        const char* name;
        std::function<PK_ERROR_code_t(const Scene&)> operation;
    } cases[] = {
        {"face sweep",
         [](const Scene& s) {
             PK_FACE_t top = FaceNear(s.cube, 0, 0, 10);
             int n;
             PK_sweep_status_t status;
             return PK_FACE_sweep(1, &top, PK_VECTOR_t{{0, 0, 5}}, PK_LOGICAL_false, &n, &status);
         }},
        {"face spin",
         [](const Scene& s) {
             PK_FACE_t side = FaceNear(s.cube, 5, 0, 5);
             int n;
             PK_sweep_status_t status;
             // The axis runs along z through (5, 10, 0). It lies in the plane x = 5 of the picked
             // side but 5 beyond that face's edge at y = 5, so the face turns by 1 radian without
             // touching the axis.
             return PK_FACE_spin(1, &side, PK_AXIS1_sf_t{{{5, 10, 0}}, {{0, 0, 1}}}, 1.0,
                                 PK_LOGICAL_false, &n, &status);
         }},
        {"body sweep",
         [](const Scene& s) {
             int n;
             PK_sweep_status_t status;
             // Both counts go into the same n, because the row reports nothing but the returned
             // code.
             return PK_BODY_sweep(s.sheet, PK_VECTOR_t{{0, 0, 1}}, PK_LOGICAL_false, &n, nullptr,
                                  &n, nullptr, &status);
         }},
        {"hollow",
         [](const Scene& s) {
             PK_FACE_t top = FaceNear(s.cube, 0, 0, 10);
             PK_BODY_hollow_o_t options;
             options.n_pierce_faces = 1;
             options.pierce_faces = &top;
             return PK_BODY_hollow_2(s.cube, 1, 1e-6, &options, nullptr, nullptr);
         }},
        {"offset",
         [](const Scene& s) {
             PK_FACE_t top = FaceNear(s.cube, 0, 0, 10);
             double by = 2;
             PK_BODY_offset_o_t options;
             options.n_offset_faces = 1;
             options.offset_faces = &top;
             options.offsets = &by;
             return PK_BODY_offset_2(s.cube, by, 1e-6, &options, nullptr, nullptr);
         }},
        {"taper",
         [](const Scene& s) {
             PK_FACE_t side = FaceNear(s.cube, 5, 0, 5);
             return PK_BODY_taper(s.cube, 1, &side, 0, nullptr, FaceNear(s.cube, 0, 0, 0),
                                  PK_VECTOR_t{{0, 0, 1}}, 0.1, 0, nullptr, nullptr, nullptr);
         }},
        {"section",
         [](const Scene& s) {
             PK_section_2_r_t result;
             PK_ERROR_code_t code =
                 PK_BODY_section_with_sheet_2(s.cube, s.slab, nullptr, nullptr, &result);
             PK_section_2_r_f(&result);
             return code;
         }},
        {"extrude up to a body",
         [](const Scene& s) {
             PK_BODY_extrude_o_t options;
             options.end_bound.bound = PK_bound_body_c;
             // The sheet lies at z = 20 above the cube's top at z = 10, so the path along -z meets
             // the bounding body after 10.
             options.end_bound.entity = s.cube;
             PK_BODY_t body;
             return PK_BODY_extrude(s.sheet, PK_VECTOR_t{{0, 0, -1}}, &options, &body, nullptr,
                                    nullptr);
         }},
        {"swept body",
         [](const Scene& s) {
             PK_BODY_tracked_sweep_2_r_t result;
             PK_ERROR_code_t code =
                 PK_BODY_make_swept_body_2(1, &s.sheet, s.wire, nullptr, nullptr, &result);
             PK_BODY_tracked_sweep_2_r_f(&result);
             return code;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slab at z = 5 reaches 20 to each side, well past the cube, so the section cuts right
        // through it. The wire starts at the sheet's corner (0, 0, 20) and runs along the sheet's
        // normal, which makes it a usable path for the swept body.
        gp_Pln mid(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1));
        Scene scene{MakeBlock(10, 10, 10), SquareSheet(1, 20),
                    BodyOfShape(BRepBuilderAPI_MakeFace(mid, -20, 20, -20, 20).Face()),
                    LineWire(gp_Pnt(0, 0, 20), gp_Pnt(0, 0, 25))};
        PartitionImage before = TakePartitionImage(partition_);
        PK_PMARK_t mark = 0;
        ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &mark), PK_ERROR_no_errors);
        ASSERT_EQ(c.operation(scene), PK_ERROR_no_errors);
        // Without this check an operation that did nothing would pass the comparison after the
        // return to the mark.
        EXPECT_FALSE(SameImage(before, TakePartitionImage(partition_))) << "it changed something";
        ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
        EXPECT_TRUE(SameImage(before, TakePartitionImage(partition_)));
        // Going back to the mark brings the scene's bodies back too, so they are deleted here and
        // do not pile up in the next row's image.
        for (PK_BODY_t body : AskList(PK_PARTITION_ask_bodies, partition_))
            PK_ENTITY_delete(1, &body);
    }
}

}  // namespace
