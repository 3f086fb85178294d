// Curves imprinted on faces: the faces they split, the tags kept and the tracking from each
// curve to its new edge; the normal imprint onto a cylinder; edge types; refusals leave the
// partition as it was.
#include "ModellingFixture.h"

#include <cmath>
#include <gp_Cylinder.hxx>

using namespace vt;

namespace {

// Imprints curves on small sheets and compares the topology that results with the tracking handed
// back. The imprint tests build a body, take its first face, pair each curve with a parameter
// interval, make the call, then look the tracked tags up in fresh edge and face lists. The caller
// releases tracking through the matching _r_f call, so whatever is needed from it is read or
// copied out first. The refusal test gives the same calls, and the edge-type query, arguments that
// must be turned down.
class ImprintTest : public ModellingTest {};

PK_CURVE_t Circle(double x, double y, double z, double radius) {
    PK_CIRCLE_sf_t sf{Basis(x, y, z), radius};
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    return circle;
}

// The one caller passes a unit direction, so an interval on this line reads as distance along it:
// 0.5 to 1.5 is a piece of length 1.
PK_CURVE_t Line(double x, double y, double z, double dx, double dy, double dz) {
    PK_LINE_sf_t sf{{{{x, y, z}}, {{dx, dy, dz}}}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return line;
}

const PK_INTERVAL_t kFullTurn{{0, 2 * M_PI}};

TEST_F(ImprintTest, CirclesOnAPlaneSheetSplitItsFace) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> centres;
        // One circle leaves a disc and the rest of the sheet. Two circles of radius 2 with centres
        // 2 apart cross at two points and cut out a lens and two crescents, which with the outside
        // make 4.
        size_t faces;
    } cases[] = {{"one circle", {{5, 5}}, 2}, {"two overlapping circles", {{4, 5}, {6, 5}}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t sheet = SquareSheet(10);
        PK_FACE_t face = AskList(PK_BODY_ask_faces, sheet)[0];
        std::vector<PK_CURVE_t> curves;
        std::vector<PK_INTERVAL_t> intervals;
        for (const auto& centre : c.centres) {
            curves.push_back(Circle(centre[0], centre[1], 0, 2));
            intervals.push_back(kFullTurn);
        }
        PK_ENTITY_track_r_t tracking;
        ASSERT_EQ(PK_FACE_imprint_curves_2(face, int(curves.size()), curves.data(),
                                           intervals.data(), nullptr, &tracking),
                  PK_ERROR_no_errors);
        Tags faces = AskList(PK_BODY_ask_faces, sheet);
        EXPECT_EQ(faces.size(), c.faces);
        EXPECT_TRUE(Contains(faces, face)) << "a split face keeps its tag on one piece";
        EXPECT_TRUE(IsValidBody(sheet));
        EXPECT_TRUE(HasArea(sheet, 100));
        Tags edges = AskList(PK_BODY_ask_edges, sheet);
        // At least one record per curve, not exactly one: circles that cross are cut at the
        // crossings, and a curve then gives several edges.
        ASSERT_GE(tracking.n_track_records, int(c.centres.size()));
        for (int i = 0; i < tracking.n_track_records; ++i) {
            const PK_ENTITY_track_record_t& record = tracking.track_records[i];
            EXPECT_EQ(record.track, PK_ENTITY_track_product_c);
            ASSERT_EQ(record.n_product_entities, 1);
            EXPECT_TRUE(Contains(edges, record.product_entities[0]));
            ASSERT_GE(record.n_original_entities, 1);
            EXPECT_TRUE(Contains(curves, record.original_entities[0]));
        }
        if (c.centres.size() == 1) {
            ASSERT_EQ(tracking.n_track_records, 1);
            EXPECT_EQ(tracking.track_records[0].original_entities[0], curves[0]);
        }
        PK_ENTITY_track_r_f(&tracking);
        EXPECT_EQ(tracking.n_track_records, 0);
    }
}

TEST_F(ImprintTest, NormalImprintOntoACylinderSheetGivesOneEdge) {
    gp_Cylinder cylinder(gp_Ax3(gp::XOY()), 1.0);
    // The face spans angles 0.5 to 2.5 and heights 0 to 2 on a cylinder of radius 1, so the target
    // angle pi/2, about 1.57, is well inside it.
    PK_BODY_t sheet = BodyOfShape(BRepBuilderAPI_MakeFace(cylinder, 0.5, 2.5, 0, 2).Face());
    PK_FACE_t face = AskList(PK_BODY_ask_faces, sheet)[0];
    size_t edges = AskList(PK_BODY_ask_edges, sheet).size();
    // A line beside the cylinder at angle pi/2, projected inwards onto it.
    PK_CURVE_t line = Line(0, 2, 0, 0, 0, 1);
    PK_INTERVAL_t interval{{0.5, 1.5}};
    PK_TOPOL_track_r_t tracking;
    ASSERT_EQ(PK_FACE_imprint_cus_normal(1, &face, 1, &line, &interval, 1e-6, nullptr, &tracking),
              PK_ERROR_no_errors);
    ASSERT_GE(tracking.n_track_records, 1);
    const PK_TOPOL_track_record_t& first = tracking.track_records[0];
    ASSERT_EQ(first.n_product_topols, 1);
    // The tag is copied out because the product array belongs to the tracking released on the next
    // line; the edge itself stays in the body.
    PK_EDGE_t made = first.product_topols[0];
    PK_TOPOL_track_r_f(&tracking);
    EXPECT_TRUE(Contains(AskList(PK_BODY_ask_edges, sheet), made));
    // The new edge runs from height 0.5 to 1.5 and does not reach the borders at 0 and 2, so no
    // border edge is split and the count grows by exactly one.
    EXPECT_EQ(AskList(PK_BODY_ask_edges, sheet).size(), edges + 1);
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(made, &box), PK_ERROR_no_errors);
    EXPECT_NEAR(box.coord[1], 1, 1e-6) << "the edge lies on the cylinder";
    // Box coordinates hold the three minima and then the three maxima, so 5 minus 2 is the extent
    // in z: 1.5 - 0.5 = 1.
    EXPECT_NEAR(box.coord[5] - box.coord[2], 1, 1e-6);
    EXPECT_TRUE(IsValidBody(sheet));
}

TEST_F(ImprintTest, EdgeTypesOfALaminarAndASolidsEdge) {
    PK_BODY_t sheet = SquareSheet(1);
    PK_BODY_t block = MakeBlock(1, 1, 1);
    struct Case {
        const char* name;
        PK_EDGE_t edge;
        // A sheet's border edge has a face on one side only, so there is no angle to class and
        // smoothness is none; two faces of a block meet at a right angle, which counts as sharp.
        int fins, smoothness, curve;
    } cases[] = {{"laminar edge of a sheet", AskList(PK_BODY_ask_edges, sheet)[0],
                  PK_EDGE_fins_laminar_c, PK_EDGE_smooth_none_c, PK_EDGE_curve_project_c},
                 {"edge of a block", AskList(PK_BODY_ask_edges, block)[0], PK_EDGE_fins_manifold_c,
                  PK_EDGE_smooth_sharp_c, PK_EDGE_curve_intersect_c}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_EDGE_type_t type{};
        ASSERT_EQ(PK_EDGE_ask_type(c.edge, &type), PK_ERROR_no_errors);
        EXPECT_EQ(type.fins, c.fins);
        EXPECT_EQ(type.smoothness, c.smoothness);
        EXPECT_EQ(type.curve, c.curve);
    }
}

TEST_F(ImprintTest, RefusalsChangeNothing) {
    PK_BODY_t sheet = SquareSheet(10);
    PK_FACE_t face = AskList(PK_BODY_ask_faces, sheet)[0];
    PK_EDGE_t edge = AskList(PK_BODY_ask_edges, sheet)[0];
    PK_CURVE_t above = Circle(5, 5, 1, 2);
    PK_CURVE_t onSheet = Circle(5, 5, 0, 2);
    PK_INTERVAL_t empty{{1, 1}};
    PK_FACE_imprint_curves_2_o_t badImprint;
    badImprint.o_t_version = 2;
    PK_FACE_imprint_cus_normal_o_t badNormal;
    badNormal.o_t_version = 5;
    // Projected along z this circle still misses the sheet, whose side is only 10. The arguments
    // are well formed, so the refusal comes from the operation itself.
    PK_CURVE_t far = Circle(50, 50, 5, 1);
    PK_EDGE_type_t type;
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_imprint_curves_2",
                   PK_FACE_imprint_curves_2(face, 1, &above, &kFullTurn, nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_imprint_curves_2",
                   PK_FACE_imprint_curves_2(face, 1, &onSheet, &empty, nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, "PK_FACE_imprint_curves_2",
                   PK_FACE_imprint_curves_2(face, 1, &onSheet, &kFullTurn, &badImprint, nullptr));
    // The edge belongs to the same sheet, so its tag is live and only its class is wrong.
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_FACE_imprint_curves_2",
                   PK_FACE_imprint_curves_2(edge, 1, &onSheet, &kFullTurn, nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_null_argument, "PK_FACE_imprint_curves_2",
                   PK_FACE_imprint_curves_2(face, 1, nullptr, &kFullTurn, nullptr, nullptr));
    EXPECT_REFUSED(
        PK_ERROR_bad_value, "PK_FACE_imprint_cus_normal",
        PK_FACE_imprint_cus_normal(1, &face, 1, &onSheet, &kFullTurn, 0.0, nullptr, nullptr));
    EXPECT_REFUSED(
        PK_ERROR_bad_option_version, "PK_FACE_imprint_cus_normal",
        PK_FACE_imprint_cus_normal(1, &face, 1, &onSheet, &kFullTurn, 1e-6, &badNormal, nullptr));
    EXPECT_REFUSED(
        PK_ERROR_modelling_failed, "PK_FACE_imprint_cus_normal",
        PK_FACE_imprint_cus_normal(1, &face, 1, &far, &kFullTurn, 1e-6, nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_EDGE_ask_type", PK_EDGE_ask_type(face, &type));
    EXPECT_REFUSED(PK_ERROR_null_argument, "PK_EDGE_ask_type", PK_EDGE_ask_type(edge, nullptr));
}

}  // namespace
