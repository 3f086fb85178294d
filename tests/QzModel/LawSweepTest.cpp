// Law sweeps along a straight path: a square turned by a full twist, a square scaled into a
// frustum, a disc off the axis wound into a coil, both hands of twist; refusals change nothing.
#include "ModellingFixture.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <gp_Circ.hxx>

#include <cmath>

using namespace vt;

namespace {

class LawSweepTest : public ModellingTest {};

constexpr double kLength = 10;

// A rectangle sheet centred on the z axis in the plane z = 0.
PK_BODY_t Rectangle(double width, double height) {
    gp_Pln plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    return BodyOfShape(
        BRepBuilderAPI_MakeFace(plane, -width / 2, width / 2, -height / 2, height / 2).Face());
}

// A disc of radius r centred at (x, 0, 0) in the plane y = 0, which holds the axis.
PK_BODY_t DiscBesideAxis(double x, double r) {
    gp_Circ rim(gp_Ax2(gp_Pnt(x, 0, 0), gp_Dir(0, 1, 0)), r);
    return BodyOfShape(
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim)).Wire())
            .Face());
}

gp_Pnt PositionOfVertex(PK_VERTEX_t vertex) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return BRep_Tool::Pnt(TopoDS::Vertex(qzmodel::TopolOf(vertex).shape));
}

PK_BODY_t AxisPath() {
    return LineWire(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, kLength));
}

// A constant-pitch twist of `turns` turns over the path: the distance along it grows with the
// angle, from 0 to 1; left-handed turns run the angle down from 0.
struct Twist {
    double knots[2];
    double values[3];
    int multiplicities[2] = {3, 3};
    Twist(double turns, bool right) {
        double angle = 2 * M_PI * turns;
        if (right) {
            knots[0] = 0, knots[1] = angle;
            values[0] = 0, values[1] = 0.5, values[2] = 1;
        } else {
            knots[0] = -angle, knots[1] = 0;
            values[0] = 1, values[1] = 0.5, values[2] = 0;
        }
    }
    void Into(PK_BODY_make_swept_body_o_t& o) const {
        o.twist_law = PK_sweep_law_bspline_c;
        o.twist_degree = 2;
        o.twist_n_values = 3;
        o.twist_values = values;
        o.twist_n_knots = 2;
        o.twist_multiplicities = multiplicities;
        o.twist_knots = knots;
    }
};

PK_BODY_make_swept_body_o_t SweepOptions() {
    PK_BODY_make_swept_body_o_t o;
    o.profile = PK_sweep_profile_boundary_c;
    o.flag208 = PK_LOGICAL_true;
    return o;
}

PK_BODY_t Swept(PK_BODY_t profile, PK_BODY_t path, const PK_BODY_make_swept_body_o_t& o) {
    PK_BODY_tracked_sweep_r_t result;
    EXPECT_EQ(PK_BODY_make_swept_body(profile, path, 0, &o, &result), PK_ERROR_no_errors);
    EXPECT_TRUE(result.status == PK_law_sweep_status_ok_c ||
                result.status == PK_law_sweep_status_repaired_c)
        << result.status;
    EXPECT_GT(result.tracking.n_track_records, 0);
    PK_BODY_t body = result.body;
    PK_BODY_tracked_sweep_r_f(&result);
    EXPECT_EQ(result.body, 0);
    return body;
}

TEST_F(LawSweepTest, ProfilesTurnedAndScaledAlongTheAxis) {
    const double helix = 5 * std::hypot(2 * M_PI * 5, kLength / 5);
    struct Case {
        const char* name;
        PK_BODY_t (*profile)();
        double turns;  // 0: no twist
        double scale;  // 1: no scale law
        double volume, tolerance;
    } cases[] = {
        {"a square keeps its volume through a full twist", [] { return Rectangle(2, 2); }, 1, 1,
         4 * kLength, 1e-4},
        {"a square scaled by 2 makes a frustum", [] { return Rectangle(2, 2); }, 0, 2,
         kLength * 4 * (1 + 2 + 4) / 3.0, 1e-4},
        {"a twisted square scaled by 2 makes a twisted frustum", [] { return Rectangle(2, 2); },
         0.25, 2, kLength * 4 * (1 + 2 + 4) / 3.0, 1e-3},
        // Five turns of pitch 2 at radius 5: the disc's area times the helix length.
        {"a disc off the axis winds into a coil", [] { return DiscBesideAxis(5, 0.5); }, 5, 1,
         M_PI * 0.25 * helix, 1e-2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t profile = c.profile();
        PK_BODY_t path = AxisPath();
        PK_BODY_make_swept_body_o_t o = SweepOptions();
        Twist twist(c.turns, true);
        if (c.turns > 0)
            twist.Into(o);
        Tags vertices = AskList(PK_BODY_ask_vertices, path);
        double scales[2] = {1, c.scale};
        if (c.scale != 1) {
            o.scale_law = PK_sweep_law_vertices_c;
            o.scale_n_vertices = 2;
            o.scale_vertices = vertices.data();
            o.scale_values = scales;
            o.scale_kind = PK_sweep_scale_about_path_c;
        }
        PK_BODY_t body = Swept(profile, path, o);
        ASSERT_NE(body, 0);
        EXPECT_TRUE(IsAlive(profile));
        EXPECT_TRUE(IsAlive(path));
        EXPECT_EQ(TypeOf(body), PK_BODY_type_solid_c);
        EXPECT_TRUE(IsValidBody(body));
        EXPECT_TRUE(HasVolume(body, c.volume, c.tolerance));
    }
}

// A path started at its far end runs the laws from there: a 2 x 1 rectangle at the top of the
// axis, turned an eighth about the path (down the axis: clockwise seen from above) and scaled
// from 1 there to 2 at the bottom.
TEST_F(LawSweepTest, APathStartedAtItsFarEndRunsTheLawsFromThere) {
    gp_Pln top(gp_Pnt(0, 0, kLength), gp_Dir(0, 0, 1));
    PK_BODY_t rectangle = BodyOfShape(BRepBuilderAPI_MakeFace(top, -1, 1, -0.5, 0.5).Face());
    PK_BODY_t path = AxisPath();
    Tags vertices = AskList(PK_BODY_ask_vertices, path);
    PK_VERTEX_t far = PositionOfVertex(vertices[0]).Z() > 1 ? vertices[0] : vertices[1];
    PK_VERTEX_t near = far == vertices[0] ? vertices[1] : vertices[0];
    PK_BODY_make_swept_body_o_t o = SweepOptions();
    Twist twist(0.125, true);
    twist.Into(o);
    PK_VERTEX_t scaled[2] = {near, far};
    double scales[2] = {2, 1};
    o.scale_law = PK_sweep_law_vertices_c;
    o.scale_n_vertices = 2;
    o.scale_vertices = scaled;
    o.scale_values = scales;
    PK_BODY_tracked_sweep_r_t result;
    ASSERT_EQ(PK_BODY_make_swept_body(rectangle, path, far, &o, &result), PK_ERROR_no_errors);
    PK_BODY_t body = result.body;
    PK_BODY_tracked_sweep_r_f(&result);
    ASSERT_NE(body, 0);
    EXPECT_TRUE(IsValidBody(body));
    EXPECT_TRUE(HasVolume(body, kLength * 2 * (1 + 2 + 4) / 3.0, 1e-3));
    // The corner (1, 0.5) doubled to (2, 1) and turned by -pi/4 about z.
    gp_Pnt corner(2 * std::cos(M_PI / 4) + std::sin(M_PI / 4),
                  -2 * std::sin(M_PI / 4) + std::cos(M_PI / 4), 0);
    double nearest = 1e300;
    for (PK_VERTEX_t vertex : AskList(PK_BODY_ask_vertices, body))
        nearest = std::min(nearest, PositionOfVertex(vertex).Distance(corner));
    EXPECT_LT(nearest, 1e-4);
}

// A segment across the axis twisted a full turn sweeps a helicoid: with k = 2 pi / L its area is
// L (sqrt(1 + k^2) + asinh(k) / k), which only the right rate of turn gives.
TEST_F(LawSweepTest, ASegmentAcrossTheAxisSweepsAHelicoid) {
    PK_BODY_make_swept_body_o_t o = SweepOptions();
    Twist twist(1, true);
    twist.Into(o);
    PK_BODY_t body = Swept(LineWire(gp_Pnt(-1, 0, 0), gp_Pnt(1, 0, 0)), AxisPath(), o);
    ASSERT_NE(body, 0);
    EXPECT_EQ(TypeOf(body), PK_BODY_type_sheet_c);
    EXPECT_TRUE(IsValidBody(body));
    double k = 2 * M_PI / kLength;
    double area = kLength * (std::sqrt(1 + k * k) + std::asinh(k) / k);
    EXPECT_NEAR(Amount(body), area, 1e-3 * area);
}

// The far end of a 2 x 1 rectangle turned by an eighth of a turn: right-handed turns the corner
// (1, 0.5) counter-clockwise about +z, left-handed clockwise.
TEST_F(LawSweepTest, HandOfTwistDecidesTheTurn) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right-handed" : "left-handed");
        PK_BODY_make_swept_body_o_t o = SweepOptions();
        Twist twist(0.125, right);
        twist.Into(o);
        PK_BODY_t body = Swept(Rectangle(2, 1), AxisPath(), o);
        ASSERT_NE(body, 0);
        EXPECT_TRUE(IsValidBody(body));
        double angle = (right ? 1 : -1) * M_PI / 4;
        gp_Pnt expected(std::cos(angle) - 0.5 * std::sin(angle),
                        std::sin(angle) + 0.5 * std::cos(angle), kLength);
        double nearest = 1e300;
        for (PK_VERTEX_t vertex : AskList(PK_BODY_ask_vertices, body))
            nearest = std::min(nearest, PositionOfVertex(vertex).Distance(expected));
        EXPECT_LT(nearest, 1e-4);
    }
}

TEST_F(LawSweepTest, RefusedLawSweepsChangeNothing) {
    PK_BODY_t square = Rectangle(2, 2);
    PK_BODY_t path = AxisPath();
    PK_BODY_t block = MakeBlock(1, 1, 1, Basis(30, 0, 0));
    PK_BODY_t bent = BodyOfShape(BRepBuilderAPI_MakeWire(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 10), 0, 1)));
    PK_VERTEX_t foreign = AskList(PK_BODY_ask_vertices, block)[0];
    Twist twist(1, true);
    auto twisted = [&] {
        PK_BODY_make_swept_body_o_t o = SweepOptions();
        twist.Into(o);
        return o;
    };
    PK_BODY_make_swept_body_o_t old = SweepOptions(), token = SweepOptions(),
                                tolerance = SweepOptions();
    old.o_t_version = 18;
    token.twist_law = 21572;
    tolerance.tolerance = 0;
    PK_BODY_make_swept_body_o_t tooFewValues = twisted(), knotsDown = twisted(),
                                partial = twisted(), offPath = SweepOptions();
    tooFewValues.twist_n_values = 2;
    double down[2] = {1, 0};
    knotsDown.twist_knots = down;
    double half[3] = {0, 0.25, 0.5};
    partial.twist_values = half;
    PK_VERTEX_t offPathVertices[2] = {AskList(PK_BODY_ask_vertices, path)[0], foreign};
    double scales[2] = {1, 2};
    offPath.scale_law = PK_sweep_law_vertices_c;
    offPath.scale_n_vertices = 2;
    offPath.scale_vertices = offPathVertices;
    offPath.scale_values = scales;
    PK_BODY_make_swept_body_o_t twistedOptions = twisted();
    PK_BODY_tracked_sweep_r_t result;
    const char* swept = "PK_BODY_make_swept_body";
    struct Row {
        int code;
        PK_BODY_t profile, path;
        const PK_BODY_make_swept_body_o_t* options;
        PK_BODY_tracked_sweep_r_t* result;
    } rows[] = {
        {PK_ERROR_null_argument, square, path, nullptr, nullptr},
        {PK_ERROR_bad_option_version, square, path, &old, &result},
        {PK_ERROR_bad_value, square, path, &token, &result},
        {PK_ERROR_bad_value, square, path, &tolerance, &result},
        {PK_ERROR_bad_value, square, path, &tooFewValues, &result},
        {PK_ERROR_bad_value, square, path, &knotsDown, &result},
        {PK_ERROR_bad_value, square, path, &partial, &result},
        {PK_ERROR_bad_value, square, path, &offPath, &result},
        {PK_ERROR_bad_value, block, path, nullptr, &result},
        {PK_ERROR_bad_value, square, block, nullptr, &result},
        {PK_ERROR_unsupported, square, bent, &twistedOptions, &result},
        {PK_ERROR_bad_tag, 999999, path, nullptr, &result},
        {PK_ERROR_wrong_class, foreign, path, nullptr, &result},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_REFUSED(row.code, swept,
                       PK_BODY_make_swept_body(row.profile, row.path, 0, row.options, row.result));
    }
    EXPECT_EQ(result.body, 0);
}

}  // namespace
