// Sweeps and spins of faces and bodies: volumes, validity, counts and which tags survive; every
// refusal reaches the error handler and leaves the partitions as they were.
#include "ModellingFixture.h"

#include <algorithm>
#include <cmath>

using namespace vt;

namespace {

class SweepTest : public ModellingTest {};

// The direction is passed on as given, not normalised or checked, which lets the refusal test
// below build an axis of zero length.
PK_AXIS1_sf_t Axis(double x, double y, double z, double dx, double dy, double dz) {
    return PK_AXIS1_sf_t{{{x, y, z}}, {{dx, dy, dz}}};
}

TEST_F(SweepTest, FaceSweepsOfABlockAddOrRemoveMaterialAndKeepEveryTag) {
    struct Case {
        const char* name;
        double dz;
        double volume, topZ;
    } cases[] = {
        {"out of the block: united", 5, 1500, 15},
        {"into the block: cut", -5, 500, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t block = MakeBlock(10, 10, 10);
        Tags faces = AskList(PK_BODY_ask_faces, block);
        PK_FACE_t top = FaceNear(block, 0, 0, 10);
        // Starts at a value that no successful call returns, so an output left unwritten is
        // noticed.
        int laterals = -1;
        PK_sweep_status_t status = 0;
        ASSERT_EQ(
            PK_FACE_sweep(1, &top, PK_VECTOR_t{{0, 0, c.dz}}, PK_LOGICAL_false, &laterals, &status),
            PK_ERROR_no_errors);
        EXPECT_EQ(status, PK_sweep_status_ok_c);
        // One for each edge of the square top.
        EXPECT_EQ(laterals, 4);
        // The laterals lie in the planes of the block's sides and merge with them, so the list of
        // faces is the same as before although four laterals are reported.
        EXPECT_EQ(AskList(PK_BODY_ask_faces, block), faces) << "all six tags kept, none new";
        EXPECT_EQ(FaceNear(block, 0, 0, c.topZ), top) << "the swept face is its moved image";
        EXPECT_TRUE(vt::IsValidBody(block));
        // 10 x 10 x 15 = 1500 after growing by 5, and 10 x 10 x 5 = 500 after cutting by 5.
        EXPECT_TRUE(vt::HasVolume(block, c.volume));
        EXPECT_TRUE(vt::HasTopology(block, 6, 12, 8));
    }
}

TEST_F(SweepTest, SideFaceSpunAboutAnOutsideParallelAxisAddsAQuarterAnnulus) {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    PK_FACE_t side = FaceNear(block, 5, 0, 5);
    // The face x = 5 lies 5 to 15 from the axis; a quarter turn carries it away from the block.
    int laterals = -1;
    PK_sweep_status_t status = 0;
    // Seen from the axis at (5, 10), the middle of the face is at (0, -10). A positive quarter
    // turn takes it to (10, 0), which is the point (15, 10). A negative angle would carry the face
    // through the block instead.
    ASSERT_EQ(PK_FACE_spin(1, &side, Axis(5, 10, 0, 0, 0, 1), M_PI / 2, PK_LOGICAL_false, &laterals,
                           &status),
              PK_ERROR_no_errors);
    EXPECT_EQ(status, PK_sweep_status_ok_c);
    EXPECT_EQ(laterals, 4);
    EXPECT_TRUE(vt::IsValidBody(block));
    // The added part is a quarter of the ring between radii 5 and 15, 10 high: 500 pi, about
    // 1570.8, on top of the block's 1000.
    EXPECT_TRUE(vt::HasVolume(block, 1000 + M_PI / 4 * (15 * 15 - 5 * 5) * 10));
    EXPECT_EQ(FaceNear(block, 15, 10, 5), side) << "the spun face sits at the quarter turn";
}

TEST_F(SweepTest, BodiesSweptInPlaceGrowOneDimensionAndKeepTheirBase) {
    // Each row starts one dimension below its result, and the amount is measured in the result's
    // own dimension: volume 1 x 1 x 1, area 2 x 3 and length 2.
    struct Case {
        const char* name;
        PK_BODY_t (*make)();
        PK_VECTOR_t path;
        PK_BODY_type_t type;
        double amount;
        int laterals;
    } cases[] = {
        {"a square sheet becomes a unit prism", [] { return SquareSheet(1); },
         PK_VECTOR_t{{0, 0, 1}}, PK_BODY_type_solid_c, 1.0, 4},
        {"a wire becomes a sheet", [] { return LineWire(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)); },
         PK_VECTOR_t{{0, 3, 0}}, PK_BODY_type_sheet_c, 6.0, 1},
        {"a vertex becomes a line", [] { return Acorn(gp_Pnt(1, 1, 1)); }, PK_VECTOR_t{{0, 0, 2}},
         PK_BODY_type_wire_c, 2.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t body = c.make();
        PK_BODY_type_t typeBefore = TypeOf(body);
        // The base consists of the body's highest-dimensional parts, so the list is taken from
        // faces, edges or vertices according to the type. It has to be read before the sweep,
        // which changes the type.
        Tags base = typeBefore == PK_BODY_type_sheet_c  ? AskList(PK_BODY_ask_faces, body)
                    : typeBefore == PK_BODY_type_wire_c ? AskList(PK_BODY_ask_edges, body)
                                                        : AskList(PK_BODY_ask_vertices, body);
        int nLaterals = -1, nBases = -1;
        PK_TOPOL_t *laterals = nullptr, *bases = nullptr;
        PK_sweep_status_t status = 0;
        ASSERT_EQ(PK_BODY_sweep(body, c.path, PK_LOGICAL_false, &nLaterals, &laterals, &nBases,
                                &bases, &status),
                  PK_ERROR_no_errors);
        EXPECT_EQ(status, PK_sweep_status_ok_c);
        EXPECT_EQ(TypeOf(body), c.type);
        // The tags must match in order as well as in number.
        EXPECT_EQ(TakeArray(nBases, bases), base) << "the base keeps its tags";
        Tags lateral = TakeArray(nLaterals, laterals);
        EXPECT_EQ(int(lateral.size()), c.laterals);
        // New tags are handed out above the existing ones, so a lateral with a tag no greater than
        // the last base tag would be a reused one.
        for (PK_TOPOL_t tag : lateral)
            EXPECT_GT(tag, base.back()) << "laterals are new";
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_NEAR(Amount(body), c.amount, 1e-6);
    }
}

TEST_F(SweepTest, RectangleSpunByAFullTurnGivesTwoPiRA) {
    // A unit square from 2 to 3 away from the z axis: R = 2.5, A = 1, and no end face.
    PK_BODY_t sheet = SheetOfRectangle(2, 3, 0, 1);
    int nLaterals = -1, nBases = -1;
    PK_TOPOL_t *laterals = nullptr, *bases = nullptr;
    PK_sweep_status_t status = 0;
    ASSERT_EQ(PK_BODY_spin(sheet, Axis(0, 0, 0, 0, 0, 1), 2 * M_PI, PK_LOGICAL_false, &nLaterals,
                           &laterals, &nBases, &bases, &status),
              PK_ERROR_no_errors);
    EXPECT_EQ(status, PK_sweep_status_ok_c);
    EXPECT_EQ(TypeOf(sheet), PK_BODY_type_solid_c);
    // With no end faces, the laterals are all the faces the solid has.
    EXPECT_EQ(TakeArray(nLaterals, laterals), AskList(PK_BODY_ask_faces, sheet));
    EXPECT_EQ(TakeArray(nBases, bases).size(), 0u) << "a full turn leaves no end face";
    // Each side of the square sweeps out one face, and each corner traces one circular edge with
    // one vertex.
    EXPECT_TRUE(vt::HasTopology(sheet, 4, 4, 4));
    EXPECT_TRUE(vt::IsValidBody(sheet));
    // The area times the path of its centre: 2 pi x 2.5 x 1, about 15.708.
    EXPECT_NEAR(Amount(sheet), 2 * M_PI * 2.5 * 1.0, 1e-6);
}

TEST_F(SweepTest, BodySweptWithinItsOwnPlaneOrLineAnswersTheFailedStatusUnchanged) {
    // The path is read only when spin is false. The spin uses a fixed axis along z, at right
    // angles to the sheet, so the sheet turns within its own plane.
    struct Case {
        const char* name;
        PK_BODY_t (*make)();
        bool spin;
        PK_VECTOR_t path;
    } cases[] = {
        {"a sheet along its plane", [] { return SquareSheet(1); }, false, PK_VECTOR_t{{1, 1, 0}}},
        {"a sheet turned in its plane", [] { return SquareSheet(1); }, true, PK_VECTOR_t{}},
        {"a wire along its line", [] { return LineWire(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)); }, false,
         PK_VECTOR_t{{3, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t body = c.make();
        int n = -1;
        PK_sweep_status_t status = 0;
        // The call itself succeeds and returns no error; the failure is told through the status
        // alone. The arrays are not asked for, and one variable can take both counts because
        // neither is looked at.
        EXPECT_PARTITION_UNCHANGED(
            partition_,
            EXPECT_EQ(c.spin ? PK_BODY_spin(body, Axis(5, 5, 0, 0, 0, 1), 1.0, PK_LOGICAL_false, &n,
                                            nullptr, &n, nullptr, &status)
                             : PK_BODY_sweep(body, c.path, PK_LOGICAL_false, &n, nullptr, &n,
                                             nullptr, &status),
                      PK_ERROR_no_errors));
        // Checked after the call, since the return code alone looks like success.
        EXPECT_EQ(status, PK_sweep_status_failed_c);
    }
}

TEST_F(SweepTest, RefusedSweepsAndSpinsChangeNothing) {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    PK_FACE_t top = FaceNear(block, 0, 0, 10);
    PK_BODY_t sheet = SquareSheet(1);
    PK_VECTOR_t up{{0, 0, 1}};
    int n = 0;
    PK_sweep_status_t status = 0;
    // Not the tag of any entity, in contrast to the next case, where the tag is live but belongs
    // to a body instead of a face.
    PK_FACE_t unknown = 999999;
    EXPECT_REFUSED(PK_ERROR_bad_tag, "PK_FACE_sweep",
                   PK_FACE_sweep(1, &unknown, up, PK_LOGICAL_false, &n, &status));
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_FACE_sweep",
                   PK_FACE_sweep(1, &block, up, PK_LOGICAL_false, &n, &status));
    // A path of zero length has no direction to sweep in. The NaN case after it needs its own
    // check, since comparisons with NaN are false.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_sweep",
                   PK_FACE_sweep(1, &top, PK_VECTOR_t{{0, 0, 0}}, PK_LOGICAL_false, &n, &status));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_sweep",
                   PK_FACE_sweep(1, &top, PK_VECTOR_t{{0, 0, NAN}}, PK_LOGICAL_false, &n, &status));
    // The face and path are good ones, so the flag alone causes the refusal.
    EXPECT_REFUSED(PK_ERROR_unsupported, "PK_FACE_sweep",
                   PK_FACE_sweep(1, &top, up, PK_LOGICAL_true, &n, &status));
    // The top face's middle lies on the axis: it does not move there.
    EXPECT_REFUSED(
        PK_ERROR_bad_value, "PK_FACE_spin",
        PK_FACE_spin(1, &top, Axis(0, 0, 10, 1, 0, 0), 1.0, PK_LOGICAL_false, &n, &status));
    // 7.0 is more than a full turn of about 6.283. The axis is well away from the face, so the
    // angle is the one thing wrong.
    EXPECT_REFUSED(
        PK_ERROR_bad_value, "PK_FACE_spin",
        PK_FACE_spin(1, &top, Axis(0, 20, 0, 1, 0, 0), 7.0, PK_LOGICAL_false, &n, &status));
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_BODY_sweep",
                   PK_BODY_sweep(top, up, PK_LOGICAL_false, &n, nullptr, &n, nullptr, &status));
    // The block is already a solid, so there is no higher dimension for it to be swept into.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_BODY_sweep",
                   PK_BODY_sweep(block, up, PK_LOGICAL_false, &n, nullptr, &n, nullptr, &status));
    EXPECT_REFUSED(PK_ERROR_unsupported, "PK_BODY_sweep",
                   PK_BODY_sweep(sheet, up, PK_LOGICAL_true, &n, nullptr, &n, nullptr, &status));
    // The axis lies in the sheet's plane but outside the unit square, so the spin itself would be
    // possible and the refusal comes from the flag.
    EXPECT_REFUSED(PK_ERROR_unsupported, "PK_BODY_spin",
                   PK_BODY_spin(sheet, Axis(5, 0, 0, 0, 1, 0), 1.0, PK_LOGICAL_true, &n, nullptr,
                                &n, nullptr, &status));
    // The same spin with the flag off but with a direction of zero length, which defines no axis.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_BODY_spin",
                   PK_BODY_spin(sheet, Axis(5, 0, 0, 0, 0, 0), 1.0, PK_LOGICAL_false, &n, nullptr,
                                &n, nullptr, &status));
}

}  // namespace
