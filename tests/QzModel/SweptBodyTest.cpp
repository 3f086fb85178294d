// Bodies swept along a path: a disc along a quarter arc, a segment and a vertex along it; the
// profile and path stay; refusals reach the error handler and change nothing.
#include "ModellingFixture.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <gp_Circ.hxx>

#include <cmath>

using namespace vt;

namespace {

// Sweeps several profiles along one quarter arc and compares the resulting body with a measure
// worked out by hand. The two builders place the path so that it starts at the disc's centre and
// leaves square to its plane, which is what makes the plain length-times-area formulas hold. The
// first test sends a table of profiles through the same sequence of sweep, result check, release
// and body check. The second passes bad arguments one call at a time and expects both an error and
// an untouched result.
class SweptBodyTest : public ModellingTest {};

constexpr double kArcRadius = 10, kDiscRadius = 1;

// A quarter arc from (R, 0, 0), leaving it along -z.
PK_BODY_t QuarterArc() {
    // The frame's second axis is y cross x = -z, so parameter 0 lies at (10, 0, 0) and pi/2 at (0,
    // 0, -10).
    gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)), kArcRadius);
    return BodyOfShape(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle, 0, M_PI / 2)));
}

PK_BODY_t DiscAtArcStart() {
    gp_Circ rim(gp_Ax2(gp_Pnt(kArcRadius, 0, 0), gp_Dir(0, 0, 1)), kDiscRadius);
    return BodyOfShape(
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim)).Wire())
            .Face());
}

TEST_F(SweptBodyTest, ProfilesSweptAlongAQuarterArc) {
    double arc = M_PI * kArcRadius / 2;
    struct Case {
        const char* name;
        PK_BODY_t (*profile)();
        PK_BODY_type_t type;
        // Volume, area or length, depending on `type`. The segment has length 2 centred on the
        // path, so its sheet measures 2 * 15.708 = 31.4; the vertex at x = 11 keeps its offset and
        // draws an arc of 17.28 instead of 15.71.
        double amount;
    } cases[] = {
        {"a disc gives a bent cylinder", DiscAtArcStart, PK_BODY_type_solid_c,
         M_PI * kDiscRadius * kDiscRadius * arc},
        {"a segment gives a sheet",
         [] { return LineWire(gp_Pnt(kArcRadius - 1, 0, 0), gp_Pnt(kArcRadius + 1, 0, 0)); },
         PK_BODY_type_sheet_c, 2 * arc},
        {"a vertex gives a wire", [] { return Acorn(gp_Pnt(kArcRadius, 0, 0)); },
         PK_BODY_type_wire_c, arc},
        {"a vertex off the path gives a wider arc",
         [] { return Acorn(gp_Pnt(kArcRadius + 1, 0, 0)); }, PK_BODY_type_wire_c,
         M_PI * (kArcRadius + 1) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t path = QuarterArc();
        PK_BODY_t profile = c.profile();
        PK_BODY_make_swept_body_2_o_t options;
        options.profile = TypeOf(profile) == PK_BODY_type_acorn_c ? PK_sweep_profile_vertex_c
                                                                  : PK_sweep_profile_boundary_c;
        PK_BODY_tracked_sweep_2_r_t result;
        ASSERT_EQ(PK_BODY_make_swept_body_2(1, &profile, path, nullptr, &options, &result),
                  PK_ERROR_no_errors);
        EXPECT_EQ(result.status, 0);
        // The tag is copied out first because the release below resets result.body to 0, while the
        // body itself lives on.
        PK_BODY_t body = result.body;
        ASSERT_NE(body, 0);
        EXPECT_GT(result.tracking.n_track_records, 0);
        PK_BODY_tracked_sweep_2_r_f(&result);
        EXPECT_EQ(result.body, 0);
        EXPECT_TRUE(IsAlive(profile));
        EXPECT_TRUE(IsAlive(path));
        EXPECT_EQ(TypeOf(body), c.type);
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_NEAR(Amount(body), c.amount, 1e-4 * c.amount);
    }
}

TEST_F(SweptBodyTest, RefusedSweptBodiesChangeNothing) {
    PK_BODY_t path = QuarterArc();
    PK_BODY_t disc = DiscAtArcStart();
    // Placed at x = 30, apart from path and disc, so its vertex belongs to neither of them.
    PK_BODY_t block = MakeBlock(1, 1, 1, Basis(30, 0, 0));
    PK_VERTEX_t foreign = AskList(PK_BODY_ask_vertices, block)[0];
    PK_BODY_t two[] = {disc, disc};
    PK_BODY_make_swept_body_2_o_t old;
    old.o_t_version = 8;
    PK_BODY_tracked_sweep_2_r_t result;
    const char* swept = "PK_BODY_make_swept_body_2";
    EXPECT_REFUSED(PK_ERROR_bad_option_version, swept,
                   PK_BODY_make_swept_body_2(1, &disc, path, nullptr, &old, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, swept,
                   PK_BODY_make_swept_body_2(2, two, path, nullptr, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, swept,
                   PK_BODY_make_swept_body_2(1, &disc, block, nullptr, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, swept,
                   PK_BODY_make_swept_body_2(1, &block, path, nullptr, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, swept,
                   PK_BODY_make_swept_body_2(1, &disc, path, &foreign, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_tag, swept,
                   PK_BODY_make_swept_body_2(1, &disc, 999999, nullptr, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_wrong_class, swept,
                   PK_BODY_make_swept_body_2(1, &disc, foreign, nullptr, nullptr, &result));
    // All seven refused calls share this result, so one check at the end shows that none of them
    // stored a body.
    EXPECT_EQ(result.body, 0);
}

}  // namespace
