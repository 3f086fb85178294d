// Small kernel queries on edges, faces and entities: a unit cube's amounts, a straight edge's
// length and middle, outward face normals, class names, liveness and copies, and the neutral
// answers for tags that name nothing.
#include "kernel/QzTopologyQueries.h"

#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <cstring>

using vt::KernelSessionTest;

namespace {

// A wire body of one straight edge from (0, 0, 0) to (3, 4, 0).
cvEdge MakeStraightEdge() {
    // The direction (0.6, 0.8, 0) has length 1, so the line's parameter measures distance: the
    // interval 0 to 5 ends at (3, 4, 0).
    PK_LINE_sf_t sf{{{{0, 0, 0}}, {{0.6, 0.8, 0}}}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    PK_INTERVAL_t interval{{0.0, 5.0}};
    PK_CURVE_make_wire_body_o_t options;
    // The edge tags are returned only on request, and the edge is what the caller needs.
    options.want_edges = PK_LOGICAL_true;
    PK_BODY_t body = 0;
    int count = 0;
    PK_EDGE_t* edges = nullptr;
    EXPECT_EQ(
        PK_CURVE_make_wire_body_2(1, &line, &interval, &options, &body, &count, &edges, nullptr),
        PK_ERROR_no_errors);
    EXPECT_EQ(count, 1);
    // The array is read only if it holds exactly one edge; otherwise the caller gets 0.
    const cvEdge edge = count == 1 ? edges[0] : 0;
    PK_MEMORY_free(edges);
    return edge;
}

}  // namespace

TEST_F(KernelSessionTest, UnitCubeAmountsAreOneForBodyFaceAndEdge) {
    const cvBody cube = vt::MakeBlock(1, 1, 1);
    cvEntArray<cvFace> faces;
    cvEntArray<cvEdge> edges;
    ASSERT_EQ(PK_BODY_ask_faces(cube, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_ask_edges(cube, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    ASSERT_FALSE(faces.IsEmpty());
    ASSERT_FALSE(edges.IsEmpty());
    // The amount depends on the kind of entity: volume for a solid, area for a face, length for an
    // edge. In a unit cube each is 1, so it does not matter which face or edge comes first.
    EXPECT_NEAR(GetTopolAmount(cube), 1.0, 1e-9);
    EXPECT_NEAR(GetTopolAmount(faces[0]), 1.0, 1e-9);
    EXPECT_NEAR(GetTopolAmount(edges[0]), 1.0, 1e-9);
    EXPECT_EQ(GetTopolAmount(0), 0.0);
}

TEST_F(KernelSessionTest, TopolAmountOfEachFactoryBodyIsItsVolume) {
    for (const vt::KnownBody& row : vt::KnownBodies()) {
        SCOPED_TRACE(row.name);
        const cvBody body = row.make();
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_TRUE(vt::HasTopology(body, row.faces, row.edges, row.vertices));
        EXPECT_TRUE(vt::HasVolume(body, row.volume));
        // The tolerance grows with the volume, so large and small bodies are held to the same
        // relative accuracy.
        EXPECT_NEAR(GetTopolAmount(body), row.volume, 1e-6 * row.volume);
    }
}

TEST_F(KernelSessionTest, StraightEdgeAnswersItsLengthMiddleCurveAndBody) {
    const cvEdge edge = MakeStraightEdge();
    ASSERT_NE(edge, 0);
    EXPECT_NEAR(GetEdgeLength(edge), 5.0, 1e-12);
    zRPoint3<double> middle;
    ASSERT_TRUE(GetEdgeMidPoint(edge, middle));
    EXPECT_TRUE(middle == zRPoint3<double>(1.5, 2.0, 0.0));
    PK_INTERVAL_t interval{};
    ASSERT_TRUE(GetEdgeInterval(edge, interval));
    // The interval is as long as the edge only because the line's direction is a unit vector; in
    // general a parameter range is not a length.
    EXPECT_NEAR(interval.value[1] - interval.value[0], 5.0, 1e-12);
    EXPECT_STREQ(PkClassName(GetEdgeCurve(edge)), "line");
    EXPECT_FALSE(IsEdgeReversed(edge));
    const cvBody body = GetEdgeBody(edge);
    EXPECT_STREQ(PkClassName(body), "body");
    // A wire body has no volume, so its amount is its total edge length.
    EXPECT_NEAR(GetTopolAmount(body), 5.0, 1e-9);
}

TEST_F(KernelSessionTest, EdgeQueriesOfTagsThatAreNoEdgeGiveNeutralAnswers) {
    const cvBody cube = vt::MakeBlock(1, 1, 1);
    PK_FACE_t face = 0;
    ASSERT_EQ(PK_BODY_ask_first_face(cube, &face), PK_ERROR_no_errors);
    // A live face is tried besides 0, so the queries have to check the class of the tag and not
    // merely whether it exists.
    for (int tag : {0, static_cast<int>(face)}) {
        SCOPED_TRACE(tag);
        // The neutral answer here is true, unlike the false that the real edge gives above, so
        // true by itself does not prove that the tag is an edge.
        EXPECT_TRUE(IsEdgeReversed(tag));
        EXPECT_EQ(GetEdgeCurve(tag), 0);
        EXPECT_EQ(GetEdgeBody(tag), 0);
        EXPECT_EQ(GetEdgeLength(tag), 0.0);
        PK_INTERVAL_t interval{};
        EXPECT_FALSE(GetEdgeInterval(tag, interval));
        // The odd starting value shows that a failed query leaves the caller's point untouched.
        zRPoint3<double> point(7, 7, 7);
        EXPECT_FALSE(GetEdgeMidPoint(tag, point));
        EXPECT_TRUE(point == zRPoint3<double>(7, 7, 7));
    }
}

TEST_F(KernelSessionTest, FaceNormalsPointOutOfTheSolidAtTheFaceMiddles) {
    const cvBody cube = vt::MakeBlock(2, 2, 2);  // centred on x and y, standing on z = 0
    const zRPoint3<double> centre(0, 0, 1);
    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(cube, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    ASSERT_EQ(faces.Size(), 6);
    int reversedFaces = 0;
    for (cvFace face : faces) {
        SCOPED_TRACE(face);
        EXPECT_EQ(GetFaceBody(face), cube);
        EXPECT_STREQ(PkClassName(GetFaceSurface(face)), "plane");
        int* edges = nullptr;
        // The edge array belongs to the caller afterwards and has to be freed with PK_MEMORY_free.
        EXPECT_EQ(GetFaceEdges(face, &edges), 4);
        PK_MEMORY_free(edges);

        zRPoint3<double> point;
        zRVector3<double> normal;
        ASSERT_TRUE(GetFacePointAndNormal(face, point, normal));
        const zRVector3<double> outward = point - centre;
        // The middle of a face of the cube is one unit from its centre, along the normal.
        EXPECT_NEAR(outward.Length(), 1.0, 1e-9);
        // The outward vector has length 1, so a unit normal along it gives 1, while one pointing
        // into the solid would give -1.
        EXPECT_NEAR(normal.Dot(outward), 1.0, 1e-9);
        PK_SURF_t surface = 0;
        PK_LOGICAL_t orientation = PK_LOGICAL_true;
        ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surface, &orientation), PK_ERROR_no_errors);
        // Counts the faces whose orientation is opposite to their surface, so that the test can
        // prove it has met the case where the normal needs turning.
        reversedFaces += orientation == PK_LOGICAL_false ? 1 : 0;
    }
    // Some faces run against their planes: for them the plane normal was negated.
    EXPECT_GT(reversedFaces, 0);
}

TEST_F(KernelSessionTest, FaceQueriesOfTagsThatAreNoFaceGiveNeutralAnswers) {
    const cvBody cube = vt::MakeBlock(1, 1, 1);
    // The body is a live tag of the wrong class, so both a missing entity and a mismatched one are
    // covered.
    for (int tag : {0, static_cast<int>(cube)}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(GetFaceBody(tag), 0);
        EXPECT_EQ(GetFaceSurface(tag), 0);
        int* edges = nullptr;
        EXPECT_EQ(GetFaceEdges(tag, &edges), 0);
        zRPoint3<double> point(1, 2, 3);
        zRVector3<double> normal(4, 5, 6);
        EXPECT_FALSE(GetFacePointAndNormal(tag, point, normal));
        EXPECT_TRUE(point == zRPoint3<double>(1, 2, 3));
        EXPECT_TRUE(normal == zRVector3<double>(4, 5, 6));
    }
    // The call is refused before a result is due, so a null output pointer must do no harm here.
    EXPECT_EQ(GetFaceEdges(cube, nullptr), 0);
}

TEST_F(KernelSessionTest, ClassNamesFollowTheTokenTable) {
    const cvBody cube = vt::MakeBlock(1, 1, 1);
    cvEntArray<PK_FIN_t> fins;
    ASSERT_EQ(PK_BODY_ask_fins(cube, fins.CountOut(), fins.DataOut()), PK_ERROR_no_errors);
    ASSERT_FALSE(fins.IsEmpty());
    EXPECT_STREQ(PkClassName(cube), "body");
    EXPECT_STREQ(PkClassName(fins[0]), "fin");
    EXPECT_STREQ(PkClassName(0), "null");

    struct Case {
        int token;
        const char* name;
    };
    // Tokens without a name, here 5009, 100019 and -1, answer "null" just as token 500 does, so
    // the name alone cannot tell an unknown class from the null class.
    const Case cases[] = {{500, "null"},   {524, "appitem"},  {2005, "nabox"},  {3006, "spcurve"},
                          {4002, "cyl"},   {4011, "fsurf"},   {5009, "null"},   {5012, "part"},
                          {6005, "group"}, {100024, "frame"}, {100019, "null"}, {-1, "null"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_STREQ(PkClassTokenName(c.token), c.name);
    }
}

TEST_F(KernelSessionTest, LivenessAndCopiesOfEntities) {
    const cvBody cube = vt::MakeBlock(1, 1, 1);
    EXPECT_FALSE(IsPkEntity(0));
    EXPECT_TRUE(IsPkEntity(cube));
    const int copy = CopyPkEntity(cube);
    ASSERT_NE(copy, 0);
    // The copy is an entity of its own with its own tag, which is why it can be deleted below
    // without naming the cube.
    EXPECT_NE(copy, cube);
    EXPECT_NEAR(GetTopolAmount(copy), 1.0, 1e-9);
    EXPECT_EQ(CopyPkEntity(0), 0);

    PK_ENTITY_t doomed = copy;
    ASSERT_EQ(PK_ENTITY_delete(1, &doomed), PK_ERROR_no_errors);
    // The old number is asked again after the deletion: a stale tag must be treated like 0, with
    // class name "null" and amount 0.
    EXPECT_FALSE(IsPkEntity(copy));
    EXPECT_STREQ(PkClassName(copy), "null");
    EXPECT_EQ(GetTopolAmount(copy), 0.0);
}
