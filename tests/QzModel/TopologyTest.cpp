// Primitive bodies and the topology queries over them: counts, order, owners, fins and
// amounts, and the refusals of bad tags and bad sizes.
#include "PKHelpers.h"

#include "EntityTable.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace vt;

namespace {

// Checks what the modeller reports about simple solids whose counts and measures follow from their
// sizes, and then what copying, moving, combining and instancing do to them. Most tests build a
// body, collect its tags in lists and compare the answers of several queries with each other and
// with worked values. Tags carry much of the proof: they must ascend, stay unique across deletions
// and a session restart, and survive a combine. Two tests cover refusals, where the error code
// matters and, in one of them, the unchanged partition as well.
class TopologyTest : public LayerSessionTest {};

// One row of expected values. `make` is a plain function pointer without arguments, so every size
// is fixed in the function it names, and `volume` has to agree with those sizes.
struct PrimitiveCase {
    const char* name;
    PK_BODY_t (*make)();
    int faces, edges, vertices;
    double volume;
};

PK_BODY_t BlockCase() {
    return MakeBlock(1, 2, 3);
}
PK_BODY_t CylinderCase() {
    return MakeCylinder(1, 2);
}
// The radius is 2, hence the 8 in the expected volume 4/3 * pi * 8. If creation fails, the failure
// is recorded and 0 is returned.
PK_BODY_t MakeSphere() {
    PK_AXIS2_sf_t basis = Basis();
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_sphere(2, &basis, &body), PK_ERROR_no_errors);
    return body;
}

TEST_F(TopologyTest, PrimitivesHaveTheirEntitiesWithoutSeamsOrPoles) {
    // Open CASCADE closes a cylinder with a seam edge and a sphere with a seam and two degenerate
    // pole edges. None of these may be reported, so the cylinder has just its two rims and the
    // sphere has no edges or vertices.
    const PrimitiveCase cases[] = {
        {"block", BlockCase, 6, 12, 8, 6.0},
        {"cylinder", CylinderCase, 3, 2, 2, 2 * M_PI},
        {"sphere", MakeSphere, 1, 0, 0, 4.0 / 3.0 * M_PI * 8},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t body = c.make();
        EXPECT_TRUE(HasTopology(body, c.faces, c.edges, c.vertices));
        EXPECT_TRUE(IsValidBody(body));
        PK_BODY_type_t type = PK_BODY_type_empty_c;
        EXPECT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
        EXPECT_EQ(type, PK_BODY_type_solid_c);
        // The tolerance is relative, so the block's volume of 6 may be off by 6e-6.
        EXPECT_NEAR(Amount(body), c.volume, 1e-6 * c.volume);
        EXPECT_EQ(AskList(PK_BODY_ask_regions, body).size(), 1u);
        EXPECT_EQ(AskList(PK_BODY_ask_shells, body).size(), 1u);
    }
}

TEST_F(TopologyTest, TagsAreUniqueAscendingAndNeverReused) {
    // Declared outside the loop so that tags from earlier rounds are still known when later bodies
    // are made.
    std::set<PK_ENTITY_t> seen;
    PK_ENTITY_t highest = 0;
    for (int round = 0; round < 3; ++round) {
        PK_BODY_t body = MakeBlock(1, 1, 1);
        Tags all{body};
        // The five queries have the same signature, so one loop can collect the tags of every
        // kind.
        for (auto ask : {PK_BODY_ask_faces, PK_BODY_ask_edges, PK_BODY_ask_vertices,
                         PK_BODY_ask_loops, PK_BODY_ask_fins}) {
            Tags tags = AskList(ask, body);
            EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
            all.insert(all.end(), tags.begin(), tags.end());
        }
        for (PK_ENTITY_t tag : all) {
            EXPECT_TRUE(seen.insert(tag).second) << "tag " << tag << " handed out twice";
            EXPECT_GT(tag, 0);
            highest = std::max(highest, tag);
        }
        // Deleting the body before the next round gives its tags the chance to come back, which is
        // what the set would catch.
        ASSERT_EQ(PK_ENTITY_delete(1, &body), PK_ERROR_no_errors);
        EXPECT_FALSE(IsAlive(body));
    }
    // A restarted session still does not hand out an old tag.
    PK_SESSION_stop();
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    // `highest` covers the bodies and their parts from all three rounds, so the new body must lie
    // above everything handed out before the restart.
    EXPECT_GT(MakeBlock(1, 1, 1), highest);
}

TEST_F(TopologyTest, BlockQueriesAnswerOwnersNeighboursAndAmounts) {
    PK_BODY_t body = MakeBlock(1, 1, 1);
    Tags faces = AskList(PK_BODY_ask_faces, body);
    Tags edges = AskList(PK_BODY_ask_edges, body);
    for (PK_FACE_t face : faces) {
        PK_BODY_t owner = 0;
        EXPECT_EQ(PK_FACE_ask_body(face, &owner), PK_ERROR_no_errors);
        EXPECT_EQ(owner, body);
        EXPECT_EQ(AskList(PK_FACE_ask_edges, face).size(), 4u);
        EXPECT_EQ(AskList(PK_FACE_ask_loops, face).size(), 1u);
        EXPECT_NEAR(Amount(face), 1.0, 1e-9);
    }
    for (PK_EDGE_t edge : edges) {
        // A block is closed, so every edge lies between two faces and has one fin for each of
        // them.
        EXPECT_EQ(AskList(PK_EDGE_ask_faces, edge).size(), 2u);
        Tags fins = AskList(PK_EDGE_ask_fins, edge);
        ASSERT_EQ(fins.size(), 2u);
        // The two fins of a manifold edge run opposite ways and name each other as next.
        PK_FIN_t next = 0;
        EXPECT_EQ(PK_FIN_ask_next_of_edge(fins[0], &next), PK_ERROR_no_errors);
        EXPECT_EQ(next, fins[1]);
        PK_LOGICAL_t first = 0, second = 0;
        PK_FIN_is_positive(fins[0], &first);
        PK_FIN_is_positive(fins[1], &second);
        EXPECT_NE(first, second);
        PK_VERTEX_t vertices[2] = {0, 0};
        EXPECT_EQ(PK_EDGE_ask_vertices(edge, vertices), PK_ERROR_no_errors);
        EXPECT_NE(vertices[0], vertices[1]);
        EXPECT_NEAR(Amount(edge), 1.0, 1e-9);
    }
    // Walking a loop by next-in-loop comes back to the start after four fins.
    Tags loopFins = AskList(PK_LOOP_ask_fins, AskList(PK_FACE_ask_loops, faces[0])[0]);
    ASSERT_EQ(loopFins.size(), 4u);
    // The same variable is input and output of each step below, so four calls move it once round
    // the square face.
    PK_FIN_t fin = loopFins[0];
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(PK_FIN_ask_next_in_loop(fin, &fin), PK_ERROR_no_errors);
    EXPECT_EQ(fin, loopFins[0]);

    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(body, &box), PK_ERROR_no_errors);
    // The block is centred on the basis in x and y but stands on it in z, so z runs from 0 to 1
    // and the centre of mass lies at 0.5.
    const double expected[6] = {-0.5, -0.5, 0, 0.5, 0.5, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box.coord[i], expected[i], 1e-6) << i;
    PK_VECTOR_t centre;
    double amount = 0;
    // The density is 1, and null is passed for the results this test does not need.
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, nullptr, &centre, nullptr,
                                       nullptr),
              PK_ERROR_no_errors);
    EXPECT_NEAR(centre.coord[2], 0.5, 1e-9);
}

TEST_F(TopologyTest, EdgeAndFaceGeometryAreEntitiesOfTheirClass) {
    PK_BODY_t body = MakeCylinder(2, 5);
    PK_CLASS_t surfaceClasses[2] = {0, 0};
    int planes = 0, cylinders = 0;
    for (PK_FACE_t face : AskList(PK_BODY_ask_faces, body)) {
        PK_SURF_t surf = 0;
        PK_LOGICAL_t orientation = 0;
        ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &orientation), PK_ERROR_no_errors);
        PK_SURF_t again = 0;
        PK_FACE_ask_surf(face, &again);
        // A second query must return the same tag and not a new entity for the same surface.
        EXPECT_EQ(again, surf) << "the surface is made once";
        ASSERT_EQ(PK_ENTITY_ask_class(surf, &surfaceClasses[0]), PK_ERROR_no_errors);
        // Each comparison adds 0 or 1, so the sums count the two flat ends and the one curved
        // side.
        planes += surfaceClasses[0] == PK_CLASS_plane;
        cylinders += surfaceClasses[0] == PK_CLASS_cyl;
    }
    EXPECT_EQ(planes, 2);
    EXPECT_EQ(cylinders, 1);
    for (PK_EDGE_t edge : AskList(PK_BODY_ask_edges, body)) {
        PK_CURVE_t curve = 0;
        PK_CLASS_t cls = 0;
        PK_INTERVAL_t interval{};
        PK_LOGICAL_t sense = 0;
        ASSERT_EQ(
            PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, &cls, nullptr, &interval, &sense),
            PK_ERROR_no_errors);
        EXPECT_EQ(cls, PK_CLASS_circle);
        // A rim is one closed edge, so its interval spans a full turn. With radius 2 its length is
        // 2 * pi * 2 = 4 * pi.
        EXPECT_NEAR(interval.value[1] - interval.value[0], 2 * M_PI, 1e-9);
        EXPECT_NEAR(Amount(edge), 4 * M_PI, 1e-6);
    }
}

TEST_F(TopologyTest, BadTagsAndBadSizesAreRefused) {
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_FACE_t face = AskList(PK_BODY_ask_faces, body)[0];
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_AXIS2_sf_t basis = Basis(), parallel = Basis();
    // A reference direction parallel to the axis leaves the frame without an x direction, so the
    // basis is refused even though both vectors are sound by themselves.
    parallel.ref_direction = parallel.axis;
    PK_BODY_t made = 0;
    EXPECT_PARTITION_UNCHANGED(partition_, {
        EXPECT_EQ(PK_BODY_ask_faces(face, &n, &faces), PK_ERROR_wrong_class);
        EXPECT_EQ(PK_BODY_ask_faces(999999, &n, &faces), PK_ERROR_bad_tag);
        EXPECT_EQ(PK_ENTITY_ask_class(0, &cls), PK_ERROR_bad_tag);
        EXPECT_EQ(PK_BODY_create_solid_block(0, 1, 1, &basis, &made), PK_ERROR_bad_value);
        EXPECT_EQ(PK_BODY_create_solid_cyl(1, -1, &basis, &made), PK_ERROR_bad_value);
        EXPECT_EQ(PK_BODY_create_solid_sphere(1, &parallel, &made), PK_ERROR_bad_value);
    });
    // The out arguments still hold their starting values, so the refused calls wrote nothing to
    // them.
    EXPECT_EQ(cls, PK_CLASS_null);
    EXPECT_EQ(made, 0);
    // The face's edges still answer after a refused call on it.
    EXPECT_EQ(AskList(PK_FACE_ask_edges, face).size(), 4u);
}

// A NaN or infinite location, direction or size would make a body of NaN geometry.
TEST_F(TopologyTest, PrimitivesRefuseNonFiniteCoordinatesAndSizes) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Three bases, each bad in one way: a NaN location, a NaN in the axis direction and an
    // infinite location. Each is tried with all three primitives.
    PK_AXIS2_sf_t at = Basis(nan, 0, 0), tilted = Basis(), far = Basis(0, inf, 0);
    tilted.axis.coord[2] = nan;
    for (PK_AXIS2_sf_t* basis : {&at, &tilted, &far}) {
        PK_BODY_t made = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(1, 1, 1, basis, &made), PK_ERROR_bad_value);
        EXPECT_EQ(PK_BODY_create_solid_cyl(1, 1, basis, &made), PK_ERROR_bad_value);
        EXPECT_EQ(PK_BODY_create_solid_sphere(1, basis, &made), PK_ERROR_bad_value);
        EXPECT_EQ(made, 0);
    }
    // From here the basis is good, so the refusals must come from the sizes.
    PK_AXIS2_sf_t basis = Basis();
    PK_BODY_t made = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(nan, 1, 1, &basis, &made), PK_ERROR_bad_value);
    EXPECT_EQ(PK_BODY_create_solid_cyl(inf, 1, &basis, &made), PK_ERROR_bad_value);
    EXPECT_EQ(PK_BODY_create_solid_sphere(nan, &basis, &made), PK_ERROR_bad_value);
}

TEST_F(TopologyTest, CopyKeepsOrderAttributesAndGeometry) {
    PK_ATTDEF_t attdef = IntAttdef("Copied");
    PK_BODY_t body = MakeBlock(2, 2, 2);
    Tags faces = AskList(PK_BODY_ask_faces, body);
    // Face i carries i + 10, so the six values differ from each other and from the body's 7. A
    // copy that listed its faces in another order would show a wrong number.
    for (size_t i = 0; i < faces.size(); ++i)
        SetInt(faces[i], attdef, int(i) + 10);
    SetInt(body, attdef, 7);
    PK_BODY_t copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), PK_ERROR_no_errors);
    Tags copied = AskList(PK_BODY_ask_faces, copy);
    ASSERT_EQ(copied.size(), faces.size());
    EXPECT_EQ(FirstInt(copy, attdef), 7);
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(FirstInt(copied[i], attdef), int(i) + 10) << "face " << i << " in the same place";
        EXPECT_NEAR(Amount(copied[i]), Amount(faces[i]), 1e-9);
    }
    EXPECT_NEAR(Amount(copy), 8.0, 1e-9);
}

TEST_F(TopologyTest, ChangePartitionMovesTheBodyWithItsEntities) {
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_PARTITION_t home = 0, other = 0;
    PK_SESSION_ask_curr_partition(&home);
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_change_partition(body, other), PK_ERROR_no_errors);
    PK_PARTITION_t now = 0;
    PK_ENTITY_ask_partition(body, &now);
    EXPECT_EQ(now, other);
    // Asking a face as well shows that the parts moved along with the body.
    PK_ENTITY_ask_partition(AskList(PK_BODY_ask_faces, body)[0], &now);
    EXPECT_EQ(now, other);
    // Starts at -1 so that a count of 0 must come from the call. A null list pointer asks for the
    // count alone.
    int n = -1;
    PK_PARTITION_ask_bodies(home, &n, nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(TopologyTest, RangeUvBoxAndOrientedEdges) {
    PK_BODY_t a = MakeBlock(1, 1, 1);
    PK_BODY_t b = MakeBlock(1, 1, 1, Basis(3, 0, 0));
    int result = 0;
    PK_range_r_t range;
    PK_TOPOL_range_o_t options;
    ASSERT_EQ(PK_TOPOL_range(a, b, &options, &result, &range), PK_ERROR_no_errors);
    EXPECT_EQ(result, PK_range_result_found_c);
    // The first block ends at x = 0.5 and the second, centred at x = 3, begins at 2.5, so the gap
    // is 2.
    EXPECT_NEAR(range.distance, 2.0, 1e-9);
    EXPECT_NEAR(range.end[0].vector.coord[0], 0.5, 1e-9);
    EXPECT_NEAR(range.end[1].vector.coord[0], 2.5, 1e-9);
    // Each end names the entity asked about and the face, edge or vertex of it nearest the other.
    EXPECT_EQ(range.end[0].entity, a);
    EXPECT_EQ(range.end[1].entity, b);
    PK_BODY_t owner = 0;
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(range.end[1].topology, &cls);
    // The facing sides are parallel, so many pairs of points are equally near and the answer may
    // name a face, an edge or a vertex. For another class the owner stays 0 and the check below
    // fails.
    switch (cls) {
        case PK_CLASS_face:
            PK_FACE_ask_body(range.end[1].topology, &owner);
            break;
        case PK_CLASS_edge:
            PK_EDGE_ask_body(range.end[1].topology, &owner);
            break;
        case PK_CLASS_vertex:
            PK_VERTEX_ask_body(range.end[1].topology, &owner);
            break;
        default:
            break;
    }
    EXPECT_EQ(owner, b);

    PK_FACE_t face = AskList(PK_BODY_ask_faces, a)[0];
    PK_UVBOX_t uv;
    ASSERT_EQ(PK_FACE_find_uvbox(face, &uv), PK_ERROR_no_errors);
    // Entries 0 and 1 are the low u and v, entries 2 and 3 the high ones. On a flat unit face the
    // parameters measure length, so the product is the area, 1.
    EXPECT_NEAR((uv.param[2] - uv.param[0]) * (uv.param[3] - uv.param[1]), 1.0, 1e-9);

    // Each vertex of a block starts or ends three edges; every edge starts at one vertex.
    int starts = 0;
    for (PK_VERTEX_t vertex : AskList(PK_BODY_ask_vertices, a)) {
        int n = 0;
        PK_EDGE_t* edges = nullptr;
        PK_LOGICAL_t* senses = nullptr;
        ASSERT_EQ(PK_VERTEX_ask_oriented_edges(vertex, &n, &edges, &senses), PK_ERROR_no_errors);
        EXPECT_EQ(n, 3);
        for (int i = 0; i < n; ++i) {
            PK_VERTEX_t ends[2];
            PK_EDGE_ask_vertices(edges[i], ends);
            // A true sense means the edge starts at this vertex, so the vertex must be entry 0 of
            // its ends; otherwise it must be entry 1.
            EXPECT_EQ(ends[senses[i] ? 0 : 1], vertex);
            starts += senses[i];
        }
        // Both arrays belong to the caller, and they are freed for each vertex in turn.
        PK_MEMORY_free(edges);
        PK_MEMORY_free(senses);
    }
    // Eight vertices with three edges each give 24 edge ends, and half of them are starts.
    EXPECT_EQ(starts, 12);
}

TEST_F(TopologyTest, CombiningBodiesKeepsEveryTag) {
    PK_ATTDEF_t attdef = IntAttdef("Kept");
    PK_BODY_t a = MakeBlock(1, 1, 1);
    PK_BODY_t b = MakeBlock(1, 1, 1, Basis(3, 0, 0));
    Tags faces = AskList(PK_BODY_ask_faces, a), other = AskList(PK_BODY_ask_faces, b);
    SetInt(other[2], attdef, 8);
    // The first block was made earlier and has the lower tags, so appending the second block's
    // faces gives the ascending order expected after the combine.
    faces.insert(faces.end(), other.begin(), other.end());
    PK_REGION_t region = AskList(PK_BODY_ask_regions, a)[0];
    ASSERT_EQ(PK_REGION_combine_bodies(region, b), PK_ERROR_no_errors);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, a), faces);
    EXPECT_EQ(FirstInt(other[2], attdef), 8);
    EXPECT_FALSE(IsAlive(b));
    // The blocks do not touch, so each stays a region of its own inside the one remaining body.
    EXPECT_EQ(AskList(PK_BODY_ask_regions, a).size(), 2u);
    EXPECT_NEAR(Amount(a), 2.0, 1e-9);
}

TEST_F(TopologyTest, MinimumBodiesAndAssemblies) {
    PK_POINT_t point = 0;
    {
        // The point is made by calling the entity table directly instead of a PK function, so the
        // test takes the API lock itself. The inner scope releases it before the PK calls that
        // follow.
        std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
        point = qzmodel::CreatePointEntity(gp_Pnt(1, 2, 3));
    }
    PK_BODY_t minimum = 0;
    ASSERT_EQ(PK_POINT_make_minimum_body(point, &minimum), PK_ERROR_no_errors);
    PK_BODY_type_t type = 0;
    PK_BODY_ask_type(minimum, &type);
    EXPECT_EQ(type, PK_BODY_type_minimum_c);
    EXPECT_EQ(AskList(PK_BODY_ask_vertices, minimum).size(), 1u);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, minimum).size(), 0u);

    PK_ASSEMBLY_t assembly = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&assembly), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t sf;
    sf.assembly = assembly;
    sf.part = minimum;
    PK_INSTANCE_t instance = 0;
    ASSERT_EQ(PK_INSTANCE_create(&sf, &instance), PK_ERROR_no_errors);
    sf.part = assembly;  // an assembly cannot hold itself
    PK_INSTANCE_t refused = 0;
    EXPECT_EQ(PK_INSTANCE_create(&sf, &refused), PK_ERROR_bad_value);
    PK_INSTANCE_sf_t asked;
    ASSERT_EQ(PK_INSTANCE_ask(instance, &asked), PK_ERROR_no_errors);
    EXPECT_EQ(asked.part, minimum);
    // No transform was given when the instance was made, and 0 is how that reads back.
    EXPECT_EQ(asked.transf, 0);
    ASSERT_EQ(PK_ENTITY_delete(1, &assembly), PK_ERROR_no_errors);
    EXPECT_FALSE(IsAlive(instance));
    EXPECT_TRUE(IsAlive(minimum)) << "the parts outlive their assembly";
}

}  // namespace
