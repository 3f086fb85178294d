// Bodies made from geometry: wires from curves in any order and direction, sheets over a
// parameter box and sheets trimmed by loops; refusals leave no body.
#include "GeometryHelpers.h"
#include "support/NothingChanged.h"

#include "support/ShapeChecks.h"

#include <vector>

using namespace vt;

namespace {

// Feeds curves, each with a parameter interval, to the modeller and checks the wire or sheet body
// that comes back by validity, length or area, and topology counts. The curves and intervals
// vectors are parallel: entry i of one belongs to entry i of the other, and the loop and set
// arrays of the trimming tests follow the same order. A test fills them through Segment and Square
// or by pushing both by hand, then calls MakeWire or the trimming function. The results land in
// the fixture members, so TearDown can free the returned arrays.
class PKGeomBodyTest : public LayerSessionTest {
public:
    // A segment from a to b as a line over [0, |b - a|], or reversed: the interval then runs
    // over the line from b back to a.
    void Segment(PK_VECTOR_t a, PK_VECTOR_t b) {
        // The length of d becomes the end of the interval, so the segment stops exactly at b.
        gp_Vec d(Pnt(a), Pnt(b));
        PK_LINE_sf_t form{Axis1(a, VectorOfVec(d))};
        PK_LINE_t line = 0;
        // A failed ASSERT leaves only this helper, before either vector has grown, so the two stay
        // the same length.
        ASSERT_EQ(PK_LINE_create(&form, &line), PK_ERROR_no_errors);
        curves.push_back(line);
        intervals.push_back(PK_INTERVAL_t{{0.0, d.Magnitude()}});
    }
    // Adds four sides that never run head to tail: both (low, low) and (high, high) start two
    // segments, while the other two corners only end them. Callers count on exactly four curves
    // per call when they write their loop arrays.
    void Square(double low, double high, double z = 0) {
        // Mixed order and directions, as a sketch may hand them over.
        Segment(Vec(low, low, z), Vec(high, low, z));
        Segment(Vec(high, high, z), Vec(low, high, z));
        Segment(Vec(high, high, z), Vec(high, low, z));
        Segment(Vec(low, low, z), Vec(low, high, z));
    }
    // Passes the vectors as they stand and writes into the fixture's members, so a later call
    // overwrites the pointers of an earlier one. The curve count is taken from curves alone, which
    // is why intervals must be just as long.
    PK_ERROR_code_t MakeWire(const PK_CURVE_make_wire_body_o_t& options) {
        return PK_CURVE_make_wire_body_2(static_cast<int>(curves.size()), curves.data(),
                                         intervals.data(), &options, &body, &nEdges, &edges,
                                         &indices);
    }
    // Runs even when an ASSERT has ended the test early. The pointers are still null in tests that
    // never got arrays back, and the arrays are released before the base class tears down its
    // part.
    void TearDown() override {
        PK_MEMORY_free(edges);
        PK_MEMORY_free(indices);
        LayerSessionTest::TearDown();
    }

    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> intervals;
    PK_BODY_t body = 0;
    int nEdges = 0;
    PK_EDGE_t* edges = nullptr;
    int* indices = nullptr;
};

// Only the two output requests are switched on; the other options keep what their constructor
// gives them, and a test changes those it is about.
PK_CURVE_make_wire_body_o_t AskingForEdges() {
    PK_CURVE_make_wire_body_o_t options;
    options.want_edges = PK_LOGICAL_true;
    options.want_indices = PK_LOGICAL_true;
    return options;
}

}  // namespace

TEST_F(PKGeomBodyTest, SquareInMixedOrderMakesOneClosedWire) {
    Square(0, 2);
    ASSERT_EQ(MakeWire(AskingForEdges()), PK_ERROR_no_errors);
    PK_BODY_type_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
    EXPECT_EQ(type, PK_BODY_type_wire_c);
    TopoDS_Shape shape = ShapeOfBody(body);
    EXPECT_TRUE(vt::IsValidShape(shape));
    EXPECT_TRUE(vt::HasLength(shape, 8.0));
    // The counts start with faces: a wire has none, and the closed square shares each corner
    // between two sides, giving four edges and four vertices. An open chain of four would have
    // five vertices.
    EXPECT_TRUE(vt::HasTopology(shape, {0, 4, 4}));

    // Each new edge names the curve it came from, and lies on it.
    ASSERT_EQ(nEdges, 4);
    std::vector<bool> seen(4, false);
    for (int i = 0; i < nEdges; ++i) {
        // These bounds are ASSERTs because the index is used as a subscript straight afterwards.
        ASSERT_GE(indices[i], 0);
        ASSERT_LT(indices[i], 4);
        seen[indices[i]] = true;
        PK_CURVE_t curve = 0;
        ASSERT_EQ(PK_EDGE_ask_curve(edges[i], &curve), PK_ERROR_no_errors);
        PK_LINE_sf_t edgeLine{}, sourceLine{};
        ASSERT_EQ(PK_LINE_ask(curve, &edgeLine), PK_ERROR_no_errors);
        ASSERT_EQ(PK_LINE_ask(curves[indices[i]], &sourceLine), PK_ERROR_no_errors);
        EXPECT_TRUE(SameVector(edgeLine.basis_set.location, sourceLine.basis_set.location));
    }
    // Four edges that set four different flags mean each source curve was used exactly once.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4);
}

TEST_F(PKGeomBodyTest, FullCircleMakesARingAndEdgesAreOnlyGivenWhenAskedFor) {
    PK_CIRCLE_sf_t form{WorldBasis(), 1.5};
    PK_CIRCLE_t circle = 0;
    ASSERT_EQ(PK_CIRCLE_create(&form, &circle), PK_ERROR_no_errors);
    curves.push_back(circle);
    intervals.push_back(PK_INTERVAL_t{{0.0, 2 * M_PI}});
    ASSERT_EQ(MakeWire(PK_CURVE_make_wire_body_o_t{}), PK_ERROR_no_errors);
    // The edge count is filled in even though the default options ask for neither array.
    EXPECT_EQ(nEdges, 1);
    EXPECT_EQ(edges, nullptr);
    EXPECT_EQ(indices, nullptr);
    TopoDS_Shape shape = ShapeOfBody(body);
    EXPECT_TRUE(vt::IsValidShape(shape));
    EXPECT_TRUE(vt::HasLength(shape, 3 * M_PI));
    // The length is 2 * pi * 1.5 = 3 * pi. The closed edge starts and ends at the same single
    // vertex.
    EXPECT_TRUE(vt::HasTopology(shape, {0, 1, 1}));
}

TEST_F(PKGeomBodyTest, RefusedWiresLeaveNoBody) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the fixture comes in as
        // a parameter. Its members have to be public for this, as a derived test class cannot
        // reach protected ones through a base reference.
        void (*build)(PKGeomBodyTest&);
        void (*options)(PK_CURVE_make_wire_body_o_t&);
        PK_ERROR_code_t expected;
    };
    // Curves that are fine one by one but do not form a permitted wire expect modelling_failed.
    // Input wrong in itself, such as a reversed interval, a length of 1e-8 or an empty list,
    // expects bad_value.
    static const Case cases[] = {
        {"two separate squares",
         [](PKGeomBodyTest& t) {
             t.Square(0, 1);
             t.Square(0, 1, 5);
         },
         [](PK_CURVE_make_wire_body_o_t&) {}, PK_ERROR_modelling_failed},
        {"three edges at a vertex, no general bodies",
         [](PKGeomBodyTest& t) {
             t.Segment(Vec(0, 0, 0), Vec(1, 0, 0));
             t.Segment(Vec(0, 0, 0), Vec(0, 1, 0));
             t.Segment(Vec(0, 0, 0), Vec(0, 0, 1));
         },
         [](PK_CURVE_make_wire_body_o_t& o) { o.allow_general = PK_LOGICAL_false; },
         PK_ERROR_modelling_failed},
        {"interval running backwards",
         [](PKGeomBodyTest& t) {
             t.Segment(Vec(0, 0, 0), Vec(1, 0, 0));
             t.intervals[0] = {{1, 0}};
         },
         [](PK_CURVE_make_wire_body_o_t&) {}, PK_ERROR_bad_value},
        {"curve shorter than the tolerance",
         [](PKGeomBodyTest& t) { t.Segment(Vec(0, 0, 0), Vec(1e-8, 0, 0)); },
         [](PK_CURVE_make_wire_body_o_t&) {}, PK_ERROR_bad_value},
        {"no curves", [](PKGeomBodyTest&) {}, [](PK_CURVE_make_wire_body_o_t&) {},
         PK_ERROR_bad_value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture object, so without clearing, curves of earlier rows would
        // join the next one and "no curves" would not be empty.
        curves.clear();
        intervals.clear();
        c.build(*this);
        PK_CURVE_make_wire_body_o_t options = AskingForEdges();
        c.options(options);
        // Reset for each row, so that the zero checked below belongs to this call.
        body = 0;
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(MakeWire(options), c.expected));
        EXPECT_EQ(body, 0);
    }
    // Disjoint wires are fine when asked for.
    curves.clear();
    intervals.clear();
    Square(0, 1);
    Square(0, 1, 5);
    PK_CURVE_make_wire_body_o_t options = AskingForEdges();
    // The same two squares as in the first row; only this option differs.
    options.allow_disjoint = PK_LOGICAL_true;
    ASSERT_EQ(MakeWire(options), PK_ERROR_no_errors);
    EXPECT_TRUE(vt::HasTopology(ShapeOfBody(body), {0, 8, 8}));
}

TEST_F(PKGeomBodyTest, SheetsOverParameterBoxesHaveTheirAreas) {
    PK_PLANE_sf_t planeForm{TiltedBasis()};
    PK_SPHERE_sf_t sphereForm{WorldBasis(), 2.0};
    PK_CYL_sf_t cylForm{WorldBasis(), 1.0};
    PK_SURF_t plane = 0, sphere = 0, cyl = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    ASSERT_EQ(PK_SPHERE_create(&sphereForm, &sphere), PK_ERROR_no_errors);
    ASSERT_EQ(PK_CYL_create(&cylForm, &cyl), PK_ERROR_no_errors);
    struct Case {
        const char* name;
        PK_SURF_t surface;
        // The box reads low u, low v, high u, high v: {-1, 0, 2, 2} spans 3 in u and 2 in v.
        PK_UVBOX_t box;
        double area;
    };
    // Not static, because the rows hold surface tags created in this run. The sphere of radius 2
    // gives 4 * pi * 4 = 16 * pi, and the half cylinder of radius 1 gives pi * 4.
    const Case cases[] = {
        {"plane 3 x 2", plane, {{-1, 0, 2, 2}}, 6.0},
        {"whole sphere", sphere, {{0, -M_PI / 2, 2 * M_PI, M_PI / 2}}, 16 * M_PI},
        {"half cylinder", cyl, {{0, 0, M_PI, 4}}, 4 * M_PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t sheet = 0;
        ASSERT_EQ(PK_SURF_make_sheet_body(c.surface, c.box, &sheet), PK_ERROR_no_errors);
        PK_BODY_type_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(sheet, &type), PK_ERROR_no_errors);
        EXPECT_EQ(type, PK_BODY_type_sheet_c);
        EXPECT_TRUE(vt::IsValidBody(sheet));
        EXPECT_TRUE(vt::HasArea(sheet, c.area));
    }
    PK_BODY_t none = 0;
    // Low and high u are both 1, so the box has no width.
    EXPECT_EQ(PK_SURF_make_sheet_body(plane, PK_UVBOX_t{{1, 0, 1, 2}}, &none), PK_ERROR_bad_value);
    EXPECT_EQ(none, 0);
}

TEST_F(PKGeomBodyTest, TrimmedSheetWithAHoleHasTheDifferenceOfAreas) {
    PK_PLANE_sf_t planeForm{WorldBasis()};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    Square(0, 1);
    Square(0.2, 0.6);
    // One entry per curve, in the order the squares were added: the first four bound the outer
    // square, the next four the hole.
    std::vector<int> loops = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<int> sets(8, 0);
    // The struct only points into the vectors, so they must not grow or go away before the call.
    PK_SURF_trim_data_t trim{8, curves.data(), intervals.data(), loops.data(), sets.data()};
    PK_SURF_make_sheet_trimmed_o_t options;
    options.allow_disjoint = PK_LOGICAL_true;
    PK_SURF_trim_state_t state = 0;
    ASSERT_EQ(PK_SURF_make_sheet_trimmed(plane, trim, 1e-7, &options, &body, &state),
              PK_ERROR_no_errors);
    // Disjoint results are allowed here, yet the state is plain ok, since a hole still leaves a
    // single face.
    EXPECT_EQ(state, PK_SURF_trim_state_ok_c);
    TopoDS_Shape shape = ShapeOfBody(body);
    EXPECT_TRUE(vt::IsValidShape(shape));
    // The hole is 0.4 on a side, which takes 0.16 from the unit square.
    EXPECT_TRUE(vt::HasArea(shape, 1.0 - 0.16));
    EXPECT_TRUE(vt::HasTopology(shape, {1, 8, 8}));
    int nLoops = 0;
    PK_FACE_t face = 0;
    ASSERT_EQ(PK_BODY_ask_first_face(body, &face), PK_ERROR_no_errors);
    // A null array asks for the loop count alone.
    ASSERT_EQ(PK_FACE_ask_loops(face, &nLoops, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(nLoops, 2);
}

// An island inside the hole bounds a face of its own: allowed only when the options say so.
TEST_F(PKGeomBodyTest, IslandInAHoleMakesASecondFace) {
    PK_PLANE_sf_t planeForm{WorldBasis()};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    Square(0, 10);
    Square(2, 8);
    Square(4, 6);
    std::vector<int> loops = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    std::vector<int> sets(12, 0);
    PK_SURF_trim_data_t trim{12, curves.data(), intervals.data(), loops.data(), sets.data()};
    PK_SURF_make_sheet_trimmed_o_t options;
    PK_SURF_trim_state_t state = 0;
    // The default options refuse the same trim data that succeeds below.
    EXPECT_EQ(PK_SURF_make_sheet_trimmed(plane, trim, 1e-7, &options, &body, &state),
              PK_ERROR_modelling_failed);
    options.allow_disjoint = PK_LOGICAL_true;
    ASSERT_EQ(PK_SURF_make_sheet_trimmed(plane, trim, 1e-7, &options, &body, &state),
              PK_ERROR_no_errors);
    EXPECT_EQ(state, PK_SURF_trim_state_disjoint_c);
    TopoDS_Shape shape = ShapeOfBody(body);
    EXPECT_TRUE(vt::IsValidShape(shape));
    // The outer square less the 6 by 6 hole plus the 2 by 2 island: 68.
    EXPECT_TRUE(vt::HasArea(shape, 100.0 - 36.0 + 4.0));
    EXPECT_TRUE(vt::HasTopology(shape, {2, 12, 12}));
}

TEST_F(PKGeomBodyTest, TwoSeparateLoopsAnswerTheDisjointState) {
    PK_PLANE_sf_t planeForm{WorldBasis()};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    Square(0, 1);
    // Lies wholly outside the first square, so it bounds a second face instead of cutting a hole.
    Square(2, 3);
    std::vector<int> loops = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<int> sets(8, 0);
    PK_SURF_trim_data_t trim{8, curves.data(), intervals.data(), loops.data(), sets.data()};
    PK_SURF_make_sheet_trimmed_o_t options;
    options.allow_disjoint = PK_LOGICAL_true;
    PK_SURF_trim_state_t state = 0;
    ASSERT_EQ(PK_SURF_make_sheet_trimmed(plane, trim, 1e-7, &options, &body, &state),
              PK_ERROR_no_errors);
    EXPECT_EQ(state, PK_SURF_trim_state_disjoint_c);
    TopoDS_Shape shape = ShapeOfBody(body);
    EXPECT_TRUE(vt::IsValidShape(shape));
    EXPECT_TRUE(vt::HasArea(shape, 2.0));
    EXPECT_TRUE(vt::HasTopology(shape, {2, 8, 8}));
}

TEST_F(PKGeomBodyTest, TrimmedSheetOnACylinderCoversTheQuarterBetweenItsArcs) {
    PK_CYL_sf_t cylForm{WorldBasis(), 1.0};
    PK_CYL_t cyl = 0;
    ASSERT_EQ(PK_CYL_create(&cylForm, &cyl), PK_ERROR_no_errors);
    Segment(Vec(1, 0, 0), Vec(1, 0, 2));
    Segment(Vec(0, 1, 2), Vec(0, 1, 0));
    for (double z : {0.0, 2.0}) {
        // Both arcs start at (1, 0, z) and run a quarter turn to (0, 1, z), meeting the ends of
        // the two straight sides. As they turn the same way, one of them goes against the
        // direction of the loop.
        PK_CIRCLE_sf_t arc{Axis2(Vec(0, 0, z), Vec(0, 0, 1), Vec(1, 0, 0)), 1.0};
        PK_CIRCLE_t circle = 0;
        ASSERT_EQ(PK_CIRCLE_create(&arc, &circle), PK_ERROR_no_errors);
        curves.push_back(circle);
        intervals.push_back(PK_INTERVAL_t{{0.0, M_PI / 2}});
    }
    std::vector<int> loops(4, 0), sets(4, 0);
    PK_SURF_trim_data_t trim{4, curves.data(), intervals.data(), loops.data(), sets.data()};
    PK_SURF_trim_state_t state = 0;
    // Null options are accepted, and one connected face needs no permission.
    ASSERT_EQ(PK_SURF_make_sheet_trimmed(cyl, trim, 1e-6, nullptr, &body, &state),
              PK_ERROR_no_errors);
    TopoDS_Shape shape = ShapeOfBody(body);
    EXPECT_TRUE(vt::IsValidShape(shape));
    // The arc length pi / 2 times the height 2.
    EXPECT_TRUE(vt::HasArea(shape, M_PI));
    EXPECT_TRUE(vt::HasTopology(shape, {1, 4, 4}));
}

TEST_F(PKGeomBodyTest, TrimmedSheetWithAnOpenLoopIsRefused) {
    PK_PLANE_sf_t planeForm{WorldBasis()};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    Square(0, 1);
    // Drops the side from (0, 0) to (0, 1), leaving three connected sides with a gap. Its interval
    // goes too, to keep the vectors parallel.
    curves.pop_back();
    intervals.pop_back();
    std::vector<int> loops(3, 0), sets(3, 0);
    PK_SURF_trim_data_t trim{3, curves.data(), intervals.data(), loops.data(), sets.data()};
    PK_SURF_trim_state_t state = 0;
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_SURF_make_sheet_trimmed(plane, trim, 1e-7, nullptr, &body, &state),
                              PK_ERROR_modelling_failed));
    EXPECT_EQ(body, 0);
}
