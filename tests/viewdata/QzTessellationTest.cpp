// Faceting into the facet store: a block's and a cylinder's tables as the store holds them, the
// results without the face table or a required table, the detail settings, the queries at their
// edges, and that faceting leaves the partition as it was; then the three mesh generators.
#include "viewdata/QzTessellation.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <cmath>
#include <numbers>

namespace {

// Facets kernel bodies and generates sweeps, cones and spheres, then checks the store that
// results. Control runs from a detail level, where one is set, through the faceting call to
// queries on the store. The data form a chain: a facet lists its fins, a fin its vertices, and a
// vertex refers to a point, a normal and a parameter pair. The helpers walk that chain to get
// positions and facet normals, so orientation is judged from the geometry itself. A few tests put
// a store in by hand to reach states that faceting would not give.
class QzTessellationTest : public vt::EngineSessionTest {};

// The tolerances are protected: the tests read them through a probe.
struct ToleranceProbe : cvTessellation {
    using QzTessellation::GetFacetParameters;
};

// Goes from vertex to point index to coordinates, since vertices of different faces can share a
// point. An index without a point gives a default vector instead of a read through null.
zRVector3<double> Position(const cvTessellation& t, int vertex) {
    const QzFacetTriple* at = t.PointPosition(t.VertexPoint(vertex));
    return at == nullptr ? zRVector3<double>() : zRVector3<double>((*at)[0], (*at)[1], (*at)[2]);
}

// The facet's own normal, from its corners in fin order.
zRVector3<double> FacetNormal(const cvTessellation& t, int facet) {
    // The facet must exist, as the result is dereferenced unchecked.
    const std::vector<int>& fins = *t.FacetFins(facet);
    const zRVector3<double> a = Position(t, t.FinVertices(fins[0])[0]);
    const zRVector3<double> b = Position(t, t.FinVertices(fins[1])[0]);
    const zRVector3<double> c = Position(t, t.FinVertices(fins[2])[0]);
    // Not normalised, so callers use only its sign against a direction. Corners (0,0,0), (1,0,0),
    // (0,1,0) give (0,0,1): counter-clockwise order faces the viewer.
    return (b - a).Cross(c - a);
}

zRVector3<double> FacetCentre(const cvTessellation& t, int facet) {
    zRVector3<double> sum;
    for (int fin : *t.FacetFins(facet)) {
        sum = sum + Position(t, t.FinVertices(fin)[0]);
    }
    // Takes the mean of three corners, so it holds for triangles only.
    return sum / 3.0;
}

TEST_F(QzTessellationTest, BlockGivesTwelveTrianglesInSixFacesWithMatedEdgeFinsAndOutwardNormals) {
    const PK_BODY_t block = vt::MakeBlock(1, 2, 3);
    ASSERT_NE(block, 0);
    cvTessellation t(block);
    t.SetDetailLevel(QzTessellationDetailLevel_Normal);
    EXPECT_PARTITION_UNCHANGED(partition_, ASSERT_TRUE(t.Tessellate()));

    // Six faces of two triangles make 12 facets and 12 * 3 = 36 fins. Vertices are not shared
    // between faces, each needing its own normal, hence 6 * 4 = 24 and not 8.
    EXPECT_EQ(t.FacetCount(), 12);
    EXPECT_EQ(t.VertexCount(), 24);
    EXPECT_EQ(t.FinCount(), 36);
    ASSERT_EQ(t.Store()->faces.size(), 6u);
    for (const auto& [id, face] : t.Store()->faces) {
        EXPECT_EQ(face->facets.size(), 2u) << id;
        ASSERT_NE(t.FaceFacets(id), nullptr);
    }
    // The block stands on z = 0 around the Z axis, so its middle is at half of height 3. The block
    // is convex, so the direction from there to a facet's centre leaves the solid.
    const zRVector3<double> centre(0, 0, 1.5);
    for (int facet = 0; facet < t.FacetCount(); ++facet) {
        ASSERT_EQ(t.FacetFins(facet)->size(), 3u);
        const zRVector3<double> outward = FacetCentre(t, facet) - centre;
        EXPECT_GT(FacetNormal(t, facet).Dot(outward), 0) << facet;
        for (int fin : *t.FacetFins(facet)) {
            // Entry 1 is the vertex a fin ends at. Over the three fins of a facet this visits each
            // corner once.
            const QzFacetTriple& normal = *t.VertexNormal(t.FinVertices(fin)[1]);
            EXPECT_GT(zRVector3<double>(normal[0], normal[1], normal[2]).Dot(outward), 0);
        }
    }
    // Twelve edges, each with its fin and the mate on the neighbouring face running back.
    ASSERT_EQ(t.Store()->edges.size(), 12u);
    for (const auto& [id, edge] : t.Store()->edges) {
        ASSERT_EQ(edge->fins.size(), 2u) << id;
        const int fin = edge->fins[0];
        const int mate = t.FinMate(fin);
        ASSERT_EQ(mate, edge->fins[1]);
        EXPECT_EQ(t.FinMate(mate), fin);
        EXPECT_EQ(t.FinEdge(mate), id);
        // With three fins per facet, numbered in a row, the division gives the facet: fin 7
        // belongs to facet 2.
        const int facet = static_cast<int>(fin / 3);
        const int mateFacet = static_cast<int>(mate / 3);
        EXPECT_NE(t.FacetFace(facet), t.FacetFace(mateFacet));
        const std::vector<int> ends = t.FinVertices(fin);
        const std::vector<int> mateEnds = t.FinVertices(mate);
        // Points are compared and not vertices, because the two faces have separate vertices at
        // the same corner.
        EXPECT_EQ(t.VertexPoint(ends[0]), t.VertexPoint(mateEnds[1]));
        EXPECT_EQ(t.VertexPoint(ends[1]), t.VertexPoint(mateEnds[0]));
    }
}

TEST_F(QzTessellationTest, CylinderSideVerticesCarryParametersOverTheFaceBox) {
    const PK_BODY_t cylinder = vt::MakeCylinder(1, 2);
    ASSERT_NE(cylinder, 0);
    cvTessellation t(cylinder);
    t.SetDetailLevel(QzTessellationDetailLevel_Normal);
    ASSERT_TRUE(t.Tessellate());
    ASSERT_EQ(t.Store()->faces.size(), 3u);
    // Two circle edges; the seam is no edge.
    EXPECT_EQ(t.Store()->edges.size(), 2u);
    int sides = 0;
    for (const auto& [id, face] : t.Store()->faces) {
        // The limits start the wrong way round so that the first vertex sets all four.
        double lowU = 1e9, highU = -1e9, lowV = 1e9, highV = -1e9;
        bool side = true;
        for (int facet : face->facets) {
            for (int fin : *t.FacetFins(facet)) {
                const int vertex = t.FinVertices(fin)[0];
                // The side's normals are all horizontal. A cap's normals point along Z, so its
                // first corner clears the flag, which then stays false.
                side = side && std::abs((*t.VertexNormal(vertex))[2]) < 1e-9;
                const QzFacetPair& uv = *t.VertexParam(vertex);
                lowU = std::min(lowU, uv[0]);
                highU = std::max(highU, uv[0]);
                lowV = std::min(lowV, uv[1]);
                highV = std::max(highV, uv[1]);
            }
        }
        if (side) {
            ++sides;
            // U is the angle round the axis and V the height. To span a full turn, the seam must
            // carry vertices at both ends of the U range, although they lie at the same place.
            EXPECT_NEAR(highU - lowU, 2 * std::numbers::pi, 1e-9);
            EXPECT_NEAR(highV - lowV, 2.0, 1e-9);
        }
    }
    // Without this count the two range checks could be skipped altogether and the test would still
    // pass.
    EXPECT_EQ(sides, 1);
}

// Faceting through the layer with one table not asked for.
std::unique_ptr<cvFacetStore> StoreWithout(PK_BODY_t body,
                                           PK_LOGICAL_t PK_TOPOL_facet_choice_o_t::*table) {
    PK_TOPOL_facet_2_o_t options;
    // Limits facets to triangles.
    options.control.max_facet_sides = 3;
    PK_TOPOL_facet_choice_o_t& choice = options.choice;
    choice.params = PK_facet_params_per_face_c;
    for (auto field :
         {&PK_TOPOL_facet_choice_o_t::facet_fin, &PK_TOPOL_facet_choice_o_t::fin_mate,
          &PK_TOPOL_facet_choice_o_t::fin_vertex, &PK_TOPOL_facet_choice_o_t::vertex_point,
          &PK_TOPOL_facet_choice_o_t::vertex_normal, &PK_TOPOL_facet_choice_o_t::vertex_param,
          &PK_TOPOL_facet_choice_o_t::points, &PK_TOPOL_facet_choice_o_t::normals,
          &PK_TOPOL_facet_choice_o_t::params_table, &PK_TOPOL_facet_choice_o_t::facet_face,
          &PK_TOPOL_facet_choice_o_t::fin_edge}) {
        // Turns on each listed table but the one named, so that a changed result has a single
        // cause.
        choice.*field = field == table ? PK_LOGICAL_false : PK_LOGICAL_true;
    }
    PK_TOPOL_facet_2_r_t result;
    EXPECT_EQ(PK_TOPOL_facet_2(1, &body, nullptr, &options, &result), 0);
    std::unique_ptr<cvFacetStore> store = BuildFacetStore(result, body);
    // The store is built before the kernel's result is given back, and it is used by the callers
    // afterwards.
    PK_TOPOL_facet_2_r_f(&result);
    return store;
}

TEST_F(QzTessellationTest, WithoutTheFaceTableEveryFacetGoesToTheFirstFace) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const std::unique_ptr<cvFacetStore> store =
        StoreWithout(block, &PK_TOPOL_facet_choice_o_t::facet_face);
    ASSERT_NE(store, nullptr);
    int count = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(block, &count, &faces), 0);
    // The array belongs to the caller and is freed on the next line, so the tag is copied out
    // first.
    const PK_FACE_t first = faces[0];
    PK_MEMORY_free(faces);
    // With the table there would be six faces of two facets. Without it all 12 land under one.
    ASSERT_EQ(store->faces.size(), 1u);
    EXPECT_EQ(store->faces.begin()->first, first);
    EXPECT_EQ(store->faces.begin()->second->facets.size(), 12u);
}

TEST_F(QzTessellationTest, AMissingPointNormalOrParameterTableFailsTheStore) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    for (auto table :
         {&PK_TOPOL_facet_choice_o_t::vertex_point, &PK_TOPOL_facet_choice_o_t::vertex_normal,
          &PK_TOPOL_facet_choice_o_t::vertex_param, &PK_TOPOL_facet_choice_o_t::points,
          &PK_TOPOL_facet_choice_o_t::normals, &PK_TOPOL_facet_choice_o_t::params_table}) {
        // StoreWithout itself expects the faceting call to succeed, so a null here comes from
        // building the store.
        EXPECT_EQ(StoreWithout(block, table), nullptr);
    }
    // The fin tables are optional.
    EXPECT_NE(StoreWithout(block, &PK_TOPOL_facet_choice_o_t::fin_edge), nullptr);
}

TEST_F(QzTessellationTest, DetailLevelsQualityIndicesAndTheTinyBodyFloor) {
    ToleranceProbe probe;
    EXPECT_EQ(probe.DetailLevel(), QzTessellationDetailLevel_Normal);
    EXPECT_EQ(probe.qualityIndex, 3);
    double chord = 0, plane = 0;
    probe.GetFacetParameters(1000, chord, plane);
    // For 1000 the base chord is 0.5, and index 3 multiplies it by 1.1, giving 0.55.
    EXPECT_DOUBLE_EQ(chord, 1.1 * 0.5);

    struct Row {
        int level, quality;
        double angle, tolerance, factor;
    };
    // Level 1 holds zero for both curve values, and level 3 holds half of what level 2 does. The
    // factor belongs to the quality index and scales the chord's 0.5 and the plane's 2 alike.
    const Row rows[] = {{1, 2, 0, 0, 4.0},
                        {2, 4, 0.26179938779915, 0.0006092517542641666, 0.70710678},
                        {3, 7, 0.130899693899575, 0.0003046258771320833, 0.2}};
    for (const Row& row : rows) {
        probe.SetDetailLevel(static_cast<QzTessellationDetailLevel>(row.level));
        EXPECT_EQ(probe.qualityIndex, row.quality) << row.level;
        EXPECT_EQ(probe.curveAngle, row.angle) << row.level;
        EXPECT_EQ(probe.curveTolerance, row.tolerance) << row.level;
        probe.GetFacetParameters(1000, chord, plane);
        EXPECT_DOUBLE_EQ(chord, row.factor * 0.5) << row.level;
        EXPECT_DOUBLE_EQ(plane, row.factor * 2.0) << row.level;
    }
    // Indices outside 1..7 clamp: entry 0 is never read.
    for (auto [index, factor] : {std::pair{0, 7.0}, {-5, 7.0}, {8, 0.2}, {100, 0.2}}) {
        // Set directly, past SetDetailLevel, to get values no level gives. Here 0 and -5 act as
        // index 1 with factor 7, and 8 and 100 as index 7 with factor 0.2.
        probe.qualityIndex = index;
        probe.GetFacetParameters(1000, chord, plane);
        EXPECT_DOUBLE_EQ(chord, factor * 0.5) << index;
    }
    // For so small a value both tolerances stop at 2e-8 instead of shrinking with it.
    probe.GetFacetParameters(1e-9, chord, plane);
    EXPECT_EQ(chord, 2e-8);
    EXPECT_EQ(plane, 2e-8);
}

TEST_F(QzTessellationTest, QueriesAnswerNothingOutOfRangeAndFinsWithoutStartOrEdge) {
    // Nothing has been faceted, so there is no store yet and the queries must cope with that.
    cvTessellation t(1);
    EXPECT_EQ(t.FacetCount(), 0);
    EXPECT_EQ(t.FaceFacets(1), nullptr);
    EXPECT_EQ(t.FinMate(0), -1);
    EXPECT_TRUE(t.FinVertices(0).empty());
    // A store filled by hand allows single broken entries, which the checks below need.
    t.store = std::make_unique<cvFacetStore>(1);
    cvFacetStore& store = *t.store;
    for (int k = 0; k < 3; ++k) {
        store.AddVertex(store.AddPoint(k, 0, 0)->index);
    }
    // Vertices 0 to 2 exist, so 3 is the first index past the end and the fin is refused.
    EXPECT_EQ(store.AddFin(0, 3, nullptr), -1);
    // Corner 5 does not exist. The facet is refused as a whole, and the next line shows that the
    // face's list was not touched. FaceRecord returns the same record for the same id.
    EXPECT_EQ(store.AddFacet(0, 1, 5, store.FaceRecord(7), false), -1);
    EXPECT_TRUE(store.FaceRecord(7)->facets.empty());
    const int fin = store.AddFin(0, 1, nullptr);
    ASSERT_GE(fin, 0);
    // With its start taken away the fin from 0 to 1 still answers, giving the end vertex alone.
    store.fins[fin]->startVertex = -1;
    EXPECT_EQ(t.FinVertices(fin), std::vector<int>{1});
    EXPECT_EQ(t.FinEdge(fin), 0);
    // The two values just outside the valid range: one below the first index and one above the
    // last.
    for (int bad : {-1, t.FinCount()}) {
        EXPECT_EQ(t.FinEdge(bad), 0);
        EXPECT_EQ(t.FinMate(bad), -1);
        EXPECT_EQ(t.FacetFins(bad), nullptr);
    }
    for (int bad : {-1, t.VertexCount()}) {
        EXPECT_EQ(t.VertexNormal(bad), nullptr);
        EXPECT_EQ(t.VertexParam(bad), nullptr);
        EXPECT_EQ(t.VertexPoint(bad), -1);
    }
    // Three points were added, so 3 is one past the last.
    EXPECT_EQ(t.PointPosition(3), nullptr);
    EXPECT_EQ(t.FacetFace(0), 0);
}

TEST_F(QzTessellationTest, FailedFacetingLeavesNoStoreAndThePartitionAsItWas) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    int count = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(block, &count, &faces), 0);
    // A face's tag where a body is expected makes the faceting fail. It is read before the array
    // is freed.
    cvTessellation t(faces[0]);
    PK_MEMORY_free(faces);
    // Puts an old store in place, so that the null at the end shows that the failed call dropped
    // it.
    t.store = std::make_unique<cvFacetStore>(1);
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(t.Tessellate()));
    EXPECT_EQ(t.Store(), nullptr);
}

// ----- generators

zRcbTrimmedCurve Circle(double radius, double z = 0) {
    // A full turn around the Z axis at height z.
    const zRcbCircle circle(zRcbFrame(zRPoint3<double>(0, 0, z), zRVector3<double>(0, 0, 1), true),
                            radius);
    return zRcbTrimmedCurve(circle, 0, 2 * std::numbers::pi);
}

zRcbTrimmedCurve Segment(double from, double to) {
    // The line starts at the origin with unit direction Z, so its parameters are heights:
    // Segment(0, 4) runs from z = 0 to z = 4.
    return zRcbTrimmedCurve(zRcbLine(zRPoint3<double>(0, 0, 0), zRVector3<double>(0, 0, 1)), from,
                            to);
}

// Every facet of the face points away from the axis or along the given direction.
void ExpectFacing(const cvTessellation& t, int face, const zRVector3<double>& along) {
    // The fatal checks below end this helper and not the calling test. The one for an empty list
    // is needed because the loop would pass without testing a facet.
    const std::vector<int>* facets = t.FaceFacets(face);
    ASSERT_NE(facets, nullptr) << face;
    ASSERT_FALSE(facets->empty()) << face;
    for (int facet : *facets) {
        const zRVector3<double> centre = FacetCentre(t, facet);
        // A zero direction selects the radial case: the facet's centre with its Z dropped points
        // away from the axis.
        const zRVector3<double> outward =
            along.SquaredLength() > 0 ? along : zRVector3<double>(centre.X(), centre.Y(), 0);
        EXPECT_GT(FacetNormal(t, facet).Dot(outward), 0) << face << " facet " << facet;
    }
}

TEST_F(QzTessellationTest, SweepOfACircleAlongASegmentMakesAClosedTubeWithCapsAndEdges) {
    cvTessellation t(1);
    t.SetDetailLevel(QzTessellationDetailLevel_Normal);
    // Face 2 is the side, 3 the cap at the start and 4 the cap at the end; 5, 6 and 7 are edge
    // ids.
    ASSERT_TRUE(t.TessellateSweep(Circle(0.5), Segment(0, 4), 2, 3, 4, 5, 6, 7, false));
    ExpectFacing(t, 2, {});
    ExpectFacing(t, 3, {0, 0, -1});
    ExpectFacing(t, 4, {0, 0, 1});
    // Pairs each cap with the Z of its stored normals, which must agree with the winding tested
    // above.
    for (const auto& [id, vertex] : std::map<int, double>{{3, -1.0}, {4, 1.0}}) {
        for (int facet : *t.FaceFacets(id)) {
            const int corner = t.FinVertices((*t.FacetFins(facet))[0])[0];
            EXPECT_NEAR((*t.VertexNormal(corner))[2], vertex, 1e-12);
        }
    }
    for (int edge : {5, 6, 7}) {
        ASSERT_NE(t.EdgeFins(edge), nullptr) << edge;
        EXPECT_FALSE(t.EdgeFins(edge)->empty()) << edge;
    }
    // Appending keeps the earlier facets; without append they go.
    const int facets = t.FacetCount();
    ASSERT_TRUE(t.TessellateSweep(Circle(0.5), Segment(0, 4), 8, 0, 0, 0, 0, 0, true));
    EXPECT_GT(t.FacetCount(), facets);
    // Replaces the store's content, so face 2 of the first sweep is no longer known.
    ASSERT_TRUE(t.TessellateSweep(Circle(0.5), Segment(0, 4), 8, 0, 0, 0, 0, 0, false));
    EXPECT_EQ(t.FaceFacets(2), nullptr);
}

TEST_F(QzTessellationTest, ConeWithItsBaseFacesOutward) {
    cvTessellation t(1);
    t.SetDetailLevel(QzTessellationDetailLevel_Normal);
    // The base circle has radius 1 at z = 0 and the apex is at z = 2. Id 2 is the side, 3 the base
    // and 4 the edge.
    ASSERT_TRUE(t.TessellateCone(Circle(1), Segment(0, 2), 2, 3, 4, false));
    // The radial direction is enough for a slanted side, whose outward normal always has a part
    // pointing away from the axis.
    ExpectFacing(t, 2, {});
    ExpectFacing(t, 3, {0, 0, -1});
    EXPECT_NE(t.EdgeFins(4), nullptr);
}

TEST_F(QzTessellationTest, SphereOctantsShareVerticesAndAlternateTheirWinding) {
    cvTessellation t(1);
    const zRcbSphere sphere(zRcbFrame(), 1.0);
    ASSERT_TRUE(t.TessellateSphere(sphere, 9, false));
    // Each triangle of one octant has a copy in the other seven, so the total is a multiple of 8.
    // More than 8 shows that the octants were divided further.
    ASSERT_EQ(t.FacetCount() % 8, 0);
    ASSERT_GT(t.FacetCount(), 8);
    for (int facet = 0; facet < t.FacetCount(); ++facet) {
        // The sphere is centred on the origin, so a facet's centre is itself the outward
        // direction.
        EXPECT_GT(FacetNormal(t, facet).Dot(FacetCentre(t, facet)), 0) << facet;
    }
    // The first emitted triangle keeps its order; its x-mirrored copy is flipped.
    const std::vector<int>& first = *t.FacetFins(0);
    const std::vector<int>& second = *t.FacetFins(1);
    const zRVector3<double> a = Position(t, t.FinVertices(first[0])[0]);
    const zRVector3<double> b = Position(t, t.FinVertices(second[0])[0]);
    // Mirroring turns the winding round, and the flip puts it right by swapping the other two
    // corners. The first corner stays first, so the two can be compared directly.
    EXPECT_NEAR(a.X(), -b.X(), 1e-12);
    EXPECT_NEAR(a.Y(), b.Y(), 1e-12);
    // Shared corners: far fewer vertices than corners, and each on the unit sphere.
    EXPECT_LT(t.VertexCount(), 3 * t.FacetCount() / 2);
    for (int vertex = 0; vertex < t.VertexCount(); ++vertex) {
        EXPECT_NEAR(Position(t, vertex).Length(), 1.0, 1e-12);
    }
}

TEST_F(QzTessellationTest, GeneratorsRefuseWithoutBodyOrFaceAndSampleAtTheCoarseLevel) {
    // A body tag of 0 is refused by the generators, while 1 is enough for them to run.
    cvTessellation none(0);
    EXPECT_FALSE(none.TessellateSweep(Circle(1), Segment(0, 1), 2, 0, 0, 0, 0, 0, false));
    EXPECT_FALSE(none.TessellateSphere(zRcbSphere(zRcbFrame(), 1), 2, false));
    cvTessellation t(1);
    // Here the face id is 0. The refusal comes before a store is made, as the next line shows.
    EXPECT_FALSE(t.TessellateCone(Circle(1), Segment(0, 1), 0, 0, 0, false));
    EXPECT_EQ(t.Store(), nullptr);
    // The coarse level holds zero curve tolerances; the generators still sample.
    t.SetDetailLevel(QzTessellationDetailLevel_Coarse);
    EXPECT_EQ(t.curveTolerance, 0);
    EXPECT_TRUE(t.TessellateCone(Circle(1), Segment(0, 1), 2, 0, 0, false));
    EXPECT_GT(t.FacetCount(), 3);
}

}  // namespace
