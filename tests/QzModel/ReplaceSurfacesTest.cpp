// Replacement of face surfaces: volumes, validity and kept tags after moved, tilted and
// widened faces, given edge curves and points, and changes that cannot be rebuilt; refusals
// reach the error handler and leave the partition as it was.
#include "ModellingFixture.h"

#include <cmath>

using namespace vt;

namespace {

// Each test builds a small solid, finds the faces to change by a nearby point, and passes new
// surfaces to PK_FACE_replace_surfs_3, directly or through Replace. Successful calls are judged by
// the body left behind: its validity, its volume and, where tags matter, a Topology list taken
// before the call. Refused calls go through EXPECT_REFUSED with the expected code and function
// name. The helpers report their own failures with EXPECT and still return a value, because
// gtest's ASSERT macros only work in functions returning void.
class ReplaceSurfacesTest : public ModellingTest {};

// A plane needs a reference direction as well as a normal. gp_Ax3 built from a point and a normal
// picks some X direction perpendicular to that normal, so callers need not supply one and must not
// rely on which one they get.
PK_PLANE_t Plane(gp_Pnt at, gp_Dir normal) {
    gp_Ax3 frame(at, normal);
    PK_PLANE_sf_t form{
        {{{at.X(), at.Y(), at.Z()}},
         {{normal.X(), normal.Y(), normal.Z()}},
         {{frame.XDirection().X(), frame.XDirection().Y(), frame.XDirection().Z()}}}};
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&form, &plane), PK_ERROR_no_errors);
    return plane;
}

PK_LINE_t Line(gp_Pnt at, gp_Dir along) {
    PK_LINE_sf_t form{{{{at.X(), at.Y(), at.Z()}}, {{along.X(), along.Y(), along.Z()}}}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&form, &line), PK_ERROR_no_errors);
    return line;
}

// Both ends start at 0, so a failed query returns 0 besides the reported failure. Which end comes
// first is the kernel's choice, so callers read its position with PositionOf instead of assuming a
// corner.
PK_VERTEX_t FirstVertex(PK_EDGE_t edge) {
    PK_VERTEX_t ends[2] = {0, 0};
    EXPECT_EQ(PK_EDGE_ask_vertices(edge, ends), PK_ERROR_no_errors);
    return ends[0];
}

gp_Pnt PositionOf(PK_VERTEX_t vertex) {
    PK_POINT_t point = 0;
    PK_POINT_sf_t form{};
    EXPECT_EQ(PK_VERTEX_ask_point(vertex, &point), PK_ERROR_no_errors);
    EXPECT_EQ(PK_POINT_ask(point, &form), PK_ERROR_no_errors);
    return gp_Pnt(form.position.coord[0], form.position.coord[1], form.position.coord[2]);
}

// Walks the edges of a in the order the kernel gives them and returns the first one that b also
// lists. Faces that meet in several edges therefore yield one of them, and faces that do not touch
// yield 0.
PK_EDGE_t SharedEdge(PK_FACE_t a, PK_FACE_t b) {
    for (PK_EDGE_t edge : AskList(PK_FACE_ask_edges, a))
        if (Contains(AskList(PK_FACE_ask_edges, b), edge))
            return edge;
    return 0;
}

// Every tag of the body: faces, edges and vertices.
Tags Topology(PK_BODY_t body) {
    // The order is fixed: faces, then edges, then vertices, each as the kernel lists them. Tests
    // compare two such lists with ==, so a changed order fails as surely as a lost or new tag.
    Tags all = AskList(PK_BODY_ask_faces, body);
    for (auto ask : {PK_BODY_ask_edges, PK_BODY_ask_vertices}) {
        Tags more = AskList(ask, body);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

// Returns the code without checking it, so the same helper serves calls that must succeed and
// calls that must be refused. The tracking argument is null here; a test that wants track records
// has to call the kernel function itself.
PK_ERROR_code_t Replace(PK_FACE_t face, PK_SURF_t surface, bool sense,
                        const PK_FACE_replace_surfs_o_t* options = nullptr,
                        PK_TOPOL_local_r_t* local = nullptr, double tolerance = 1e-6) {
    PK_LOGICAL_t s = sense ? PK_LOGICAL_true : PK_LOGICAL_false;
    // Stands in when the caller passes no result structure, so the kernel function receives a real
    // one on every call.
    PK_TOPOL_local_r_t own;
    return PK_FACE_replace_surfs_3(1, &face, &surface, &s, tolerance, options, nullptr,
                                   local ? local : &own);
}

TEST_F(ReplaceSurfacesTest, BlockTopTakesANewPlaneKeepingEveryTag) {
    // The tilted plane passes through (0, 0, 11) and rises along y as z = 11 + y * tan(0.1). Over
    // y from -5 to 5 the mean height remains 11, so the volume is 10 * 10 * 11 = 1100, while the
    // highest edge, at y = 5, reaches about 11.502.
    const double tilt = 0.1;
    struct Case {
        const char* name;
        gp_Pnt at;
        gp_Dir normal;
        bool sense;
        double volume, highest;
    } cases[] = {
        {"raised by one", gp_Pnt(0, 0, 11), gp_Dir(0, 0, 1), true, 1100, 11},
        {"lowered by three", gp_Pnt(0, 0, 7), gp_Dir(0, 0, 1), true, 700, 7},
        {"raised, the plane facing in", gp_Pnt(0, 0, 11), gp_Dir(0, 0, -1), false, 1100, 11},
        {"tilted about its middle line", gp_Pnt(0, 0, 11),
         gp_Dir(0, -std::sin(tilt), std::cos(tilt)), true, 1100, 11 + 5 * std::tan(tilt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t block = MakeBlock(10, 10, 10);
        Tags before = Topology(block);
        PK_FACE_t top = FaceNear(block, 0, 0, 10);
        // The sense says whether the face's outward normal agrees with the surface's. The third
        // case turns the plane's normal down and passes false, which must give the same solid as
        // the first case: volume 1100 and top at 11.
        PK_LOGICAL_t sense = c.sense ? PK_LOGICAL_true : PK_LOGICAL_false;
        PK_SURF_t plane = Plane(c.at, c.normal);
        PK_TOPOL_track_r_t tracking;
        PK_TOPOL_local_r_t local;
        ASSERT_EQ(
            PK_FACE_replace_surfs_3(1, &top, &plane, &sense, 1e-6, nullptr, &tracking, &local),
            PK_ERROR_no_errors);
        EXPECT_EQ(local.status, PK_local_status_ok_c);
        EXPECT_GT(tracking.n_track_records, 0);
        // A replacement alters existing topology and makes none, so no record may be of another
        // kind. The records have to be read before the free call below releases them.
        for (int i = 0; i < tracking.n_track_records; ++i)
            EXPECT_EQ(tracking.track_records[i].track, PK_TOPOL_track_modify_c);
        PK_TOPOL_track_r_f(&tracking);
        EXPECT_EQ(Topology(block), before) << "every face, edge and vertex keeps its tag";
        EXPECT_TRUE(vt::IsValidBody(block));
        EXPECT_TRUE(vt::HasVolume(block, c.volume));
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(top, &box), PK_ERROR_no_errors);
        // Box coordinates hold the three minima and then the three maxima, so index 5 is the
        // greatest z of the top face.
        EXPECT_NEAR(box.coord[5], c.highest, 1e-6);
    }
}

TEST_F(ReplaceSurfacesTest, CylinderSideWidenedRebuildsItsCircles) {
    PK_BODY_t cylinder = MakeCylinder(1, 2);
    Tags before = Topology(cylinder);
    PK_FACE_t side = FaceNear(cylinder, 0, 0, 1);
    // The new cylinder has the same axis and twice the radius. The caps' planes stay, so both
    // circles must be found anew at radius 2, and the volume becomes pi * 4 * 2, four times the
    // old one.
    PK_CYL_sf_t form{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 2};
    PK_CYL_t wider = 0;
    ASSERT_EQ(PK_CYL_create(&form, &wider), PK_ERROR_no_errors);
    PK_TOPOL_local_r_t local;
    ASSERT_EQ(Replace(side, wider, true, nullptr, &local), PK_ERROR_no_errors);
    EXPECT_EQ(local.status, PK_local_status_ok_c);
    EXPECT_EQ(Topology(cylinder), before);
    EXPECT_TRUE(vt::IsValidBody(cylinder));
    EXPECT_TRUE(vt::HasVolume(cylinder, M_PI * 4 * 2));
}

TEST_F(ReplaceSurfacesTest, GivenEdgeCurvesAndPointsAreUsed) {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    PK_FACE_t top = FaceNear(block, 0, 0, 10);
    PK_FACE_t side = FaceNear(block, 5, 0, 5);
    // The edge between the top and the side x = 5, on a line whose origin no intersection
    // would choose.
    PK_EDGE_t shared = SharedEdge(top, side);
    ASSERT_NE(shared, 0);
    // The line lies on both x = 5 and z = 11, so it is a valid edge curve for the raised top. Its
    // origin at y = 123 marks it: reading 123 back below shows that this very line was attached to
    // the edge.
    PK_LINE_t line = Line(gp_Pnt(5, 123, 11), gp_Dir(0, 1, 0));
    PK_VERTEX_t corner = FirstVertex(shared);
    gp_Pnt old = PositionOf(corner);
    // Keeps the corner's own x and y and lifts it to the new plane. The other vertices are not
    // given and are left to the replacement to place.
    PK_VECTOR_t raised{{old.X(), old.Y(), 11}};
    PK_FACE_replace_surfs_o_t options;
    // The options hold plain pointers, with the count giving the length of the edge and curve
    // arrays, which pair up by index. The locals they point to must outlive the call.
    options.n_replace_edges = 1;
    options.replace_edges = &shared;
    options.replace_curves = &line;
    options.option40 = 22662;
    options.n_replace_vertices = 1;
    options.replace_vertices = &corner;
    options.replace_points = &raised;
    PK_TOPOL_local_r_t local;
    ASSERT_EQ(Replace(top, Plane(gp_Pnt(0, 0, 11), gp_Dir(0, 0, 1)), true, &options, &local),
              PK_ERROR_no_errors);
    EXPECT_EQ(local.status, PK_local_status_ok_c);
    PK_CURVE_t curve = 0;
    ASSERT_EQ(PK_EDGE_ask_curve(shared, &curve), PK_ERROR_no_errors);
    PK_LINE_sf_t form;
    ASSERT_EQ(PK_LINE_ask(curve, &form), PK_ERROR_no_errors);
    EXPECT_NEAR(form.basis_set.location.coord[1], 123, 1e-9) << "the given line, not another";
    EXPECT_TRUE(vt::IsValidBody(block));
    EXPECT_TRUE(vt::HasVolume(block, 1100));
}

TEST_F(ReplaceSurfacesTest, ChangesThatCannotBeRebuiltAnswerAnErrorAndChangeNothing) {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    PK_FACE_t top = FaceNear(block, 0, 0, 10);
    PK_FACE_t side = FaceNear(block, 5, 0, 5);
    PK_EDGE_t shared = SharedEdge(top, side);
    PK_PLANE_t raised = Plane(gp_Pnt(0, 0, 11), gp_Dir(0, 0, 1));
    // This line runs on the side x = 5 but at z = 12, one unit above the new plane z = 11. It lies
    // on just one of the edge's two faces, far outside the tolerance of 1e-6.
    PK_LINE_t offFaces = Line(gp_Pnt(5, 0, 12), gp_Dir(0, 1, 0));
    PK_FACE_replace_surfs_o_t offCurve;
    offCurve.n_replace_edges = 1;
    offCurve.replace_edges = &shared;
    offCurve.replace_curves = &offFaces;
    PK_VERTEX_t corner = FirstVertex(shared);
    gp_Pnt old = PositionOf(corner);
    // The point is 0.01 above the new plane: too far for the rows' tolerance of 1e-6, yet inside
    // the 0.05 used at the end. One point thus tests both sides of the limit.
    PK_VECTOR_t wrongPoint{{old.X(), old.Y(), 11.01}};
    PK_FACE_replace_surfs_o_t offPoint;
    offPoint.n_replace_vertices = 1;
    offPoint.replace_vertices = &corner;
    offPoint.replace_points = &wrongPoint;
    const char* replace = "PK_FACE_replace_surfs_3";
    struct Row {
        const char* name;
        PK_SURF_t surface;
        const PK_FACE_replace_surfs_o_t* options;
        double tolerance;
    } rows[] = {
        {"a top standing upright, parallel to two sides", Plane(gp_Pnt(20, 0, 0), gp_Dir(1, 0, 0)),
         nullptr, 1e-6},
        {"a given edge curve off its faces", raised, &offCurve, 1e-6},
        {"a given point off its edges", raised, &offPoint, 1e-6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_REFUSED(PK_ERROR_modelling_failed, replace,
                       Replace(top, row.surface, true, row.options, nullptr, row.tolerance));
    }
    // Within a wide enough tolerance the point off its edges is taken.
    PK_FACE_replace_surfs_o_t looser = offPoint;
    // The precision given for the vertex and the tolerance of the call are both widened to 0.05.
    // The block is still the original one, since the refused rows above left it alone.
    double precision = 0.05;
    looser.vertex_precisions = &precision;
    PK_TOPOL_local_r_t local;
    EXPECT_EQ(Replace(top, raised, true, &looser, &local, 0.05), PK_ERROR_no_errors);
    EXPECT_NE(local.status, PK_local_status_failed_c);
}

TEST_F(ReplaceSurfacesTest, RefusedArgumentsChangeNothing) {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    PK_BODY_t other = MakeBlock(1, 1, 1, Basis(20, 0, 0));
    PK_FACE_t top = FaceNear(block, 0, 0, 10);
    PK_FACE_t foreign = FaceNear(other, 20, 0, 1);
    PK_EDGE_t foreignEdge = AskList(PK_BODY_ask_edges, other).front();
    PK_PLANE_t plane = Plane(gp_Pnt(0, 0, 11), gp_Dir(0, 0, 1));
    PK_LINE_t line = Line(gp_Pnt(0, 0, 11), gp_Dir(1, 0, 0));
    PK_LOGICAL_t senses[2] = {PK_LOGICAL_true, PK_LOGICAL_true};
    PK_SURF_t planes[2] = {plane, plane};
    PK_FACE_replace_surfs_o_t oldVersion;
    oldVersion.o_t_version = 5;
    PK_FACE_replace_surfs_o_t edgeElsewhere;
    edgeElsewhere.n_replace_edges = 1;
    edgeElsewhere.replace_edges = &foreignEdge;
    edgeElsewhere.replace_curves = &line;
    // Copies the foreign edge too, yet the expected code is the one for a null argument, not the
    // bad value that edgeElsewhere gets. The missing array has to be noticed before the edges are
    // matched to the faces.
    PK_FACE_replace_surfs_o_t curvesMissing = edgeElsewhere;
    curvesMissing.replace_curves = nullptr;
    PK_FACE_replace_surfs_o_t negativeCount;
    negativeCount.n_replace_vertices = -1;
    PK_TOPOL_local_r_t local;
    // Shares senses and local among the calls. Two senses suffice because no call passes more than
    // two faces.
    auto call = [&](int n, const PK_FACE_t* faces, const PK_SURF_t* surfaces, double tolerance,
                    const PK_FACE_replace_surfs_o_t* options) {
        return PK_FACE_replace_surfs_3(n, faces, surfaces, senses, tolerance, options, nullptr,
                                       &local);
    };
    PK_FACE_t dead = 999999;
    PK_FACE_t twoBodies[2] = {top, foreign};
    PK_FACE_t twice[2] = {top, top};
    PK_SURF_t notSurface = top;
    const char* replace = "PK_FACE_replace_surfs_3";
    EXPECT_REFUSED(PK_ERROR_bad_tag, replace, call(1, &dead, &plane, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_wrong_class, replace, call(1, &block, &plane, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_wrong_class, replace, call(1, &top, &notSurface, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(2, twoBodies, planes, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(2, twice, planes, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(0, &top, &plane, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(1, &top, &plane, 0, nullptr));
    // NaN is neither above nor below zero, so a plain test for tolerance <= 0 would let it
    // through; this row requires its refusal.
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(1, &top, &plane, NAN, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(1, &top, &plane, 1e-6, &edgeElsewhere));
    EXPECT_REFUSED(PK_ERROR_bad_value, replace, call(1, &top, &plane, 1e-6, &negativeCount));
    EXPECT_REFUSED(PK_ERROR_null_argument, replace, call(1, &top, &plane, 1e-6, &curvesMissing));
    EXPECT_REFUSED(PK_ERROR_null_argument, replace, call(1, nullptr, &plane, 1e-6, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, replace, call(1, &top, &plane, 1e-6, &oldVersion));
    EXPECT_EQ(local.status, PK_local_status_failed_c);
}

}  // namespace
