// Faceting of bodies: counts, mates and edges of fins, winding and normals, indices that stay
// within their tables, tolerances, placements, and that the stored bodies are left unmeshed;
// refusals reach the error handler and leave the partition as it was.
#include "ModellingFixture.h"
#include "TopologyBinding.h"

#include "support/TempDirectory.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace vt;

namespace {

// Drives PK_TOPOL_facet_2 over bodies built in each test and checks how the returned tables relate
// to one another, rather than comparing them with stored output. AllTables builds the options, and
// Facet makes the call, copies the tables into a Facets value and frees the result, so the tests
// work on that copy. From a fin the tests reach its vertex, and from the vertex a point and a
// normal. Two helpers go beneath the PK calls to the OpenCASCADE shapes and hold the API lock
// while they do.
class FacetTest : public ModellingTest {};

// Every table of one faceting, copied out of the result.
struct Facets {
    // Taken from the result's own counts, not from table sizes, so they are set even when no fin
    // table was requested.
    int facets = 0, fins = 0;
    // facetFin is a flat list of (facet, fin) pairs. finMate and finVertex have one entry a fin,
    // where a mate of -1 means none, and the vertex tables have one entry a vertex.
    std::vector<int> facetFin, finMate, finVertex, vertexPoint, vertexNormal, vertexParam;
    // facetFace has one face tag a facet. finEdge is a flat list of (fin, edge tag) pairs, so a
    // fin lying on no edge is simply absent from it.
    std::vector<int> facetFace, finEdge;
    std::vector<double> points, normals, params;
    // Records which tables came back, since an empty vector above cannot tell a missing table from
    // one of no rows.
    std::set<int> tokens;

    gp_Pnt Point(int index) const {
        return gp_Pnt(points[3 * index], points[3 * index + 1], points[3 * index + 2]);
    }
    gp_Pnt VertexPosition(int vertex) const { return Point(vertexPoint[vertex]); }
    // Goes through the vertex, not the point: a block's corner is one point but three vertices,
    // each with the normal of its own face.
    gp_Vec Normal(int vertex) const {
        int n = vertexNormal[vertex];
        return gp_Vec(normals[3 * n], normals[3 * n + 1], normals[3 * n + 2]);
    }
    int End(int fin) const { return finVertex[fin]; }
    // A fin stores only the vertex it ends at, so its start is the end of the fin before it in the
    // same triangle. Fin 4 starts at finVertex[3], and fin 3, the first of facet 1, wraps round to
    // finVertex[5]. This holds only for three-sided facets with consecutive fins.
    int Start(int fin) const { return finVertex[fin % 3 == 0 ? fin + 2 : fin - 1]; }
    int VertexCount() const { return static_cast<int>(vertexPoint.size()); }
    int PointCount() const { return static_cast<int>(points.size() / 3); }
};

// Asks for triangles only, because Start and the tests take facet k to own fins 3k, 3k + 1 and 3k
// + 2.
PK_TOPOL_facet_2_o_t AllTables(double chord = 0.01, double plane = 0.01) {
    PK_TOPOL_facet_2_o_t options;
    options.control.match = PK_facet_match_geometric_c;
    options.control.is_curve_chord_tol = PK_LOGICAL_true;
    options.control.curve_chord_tol = chord;
    options.control.is_surface_plane_tol = PK_LOGICAL_true;
    options.control.surface_plane_tol = plane;
    options.control.max_facet_sides = 3;
    PK_TOPOL_facet_choice_o_t& c = options.choice;
    c.split_strips = PK_facet_split_strips_yes_c;
    c.params = PK_facet_params_per_face_c;
    // Walks the addresses of the flags so that each is set in place. The block test counts on
    // there being eleven of them.
    for (PK_LOGICAL_t* wanted :
         {&c.facet_fin, &c.fin_mate, &c.fin_vertex, &c.vertex_point, &c.vertex_normal,
          &c.vertex_param, &c.points, &c.normals, &c.params_table, &c.facet_face, &c.fin_edge})
        *wanted = PK_LOGICAL_true;
    return options;
}

// Without transforms a null pointer is passed. Otherwise the list needs one entry a body, as the
// call is told only the number of bodies. Failures are recorded with EXPECT, since ASSERT cannot
// be used in a function that returns a value.
Facets Facet(std::vector<PK_BODY_t> bodies, const PK_TOPOL_facet_2_o_t& options = AllTables(),
             std::vector<PK_TRANSF_t> transforms = {}) {
    Facets f;
    PK_TOPOL_facet_2_r_t result;
    EXPECT_EQ(PK_TOPOL_facet_2(int(bodies.size()), bodies.data(),
                               transforms.empty() ? nullptr : transforms.data(), &options, &result),
              PK_ERROR_no_errors);
    f.facets = result.number_of_facets;
    f.fins = result.number_of_fins;
    for (int i = 0; i < result.number_of_tables; ++i) {
        const PK_TOPOL_facet_table_t& t = result.tables[i];
        f.tokens.insert(t.token);
        // The table's length counts rows and `per` is the number of integers in a row: the block's
        // 36 rows of (facet, fin) make 72 integers. An integer table must leave its pointer to
        // doubles null.
        auto ints = [&](std::vector<int>& into, int per) {
            EXPECT_EQ(t.values, nullptr);
            into.assign(t.indices, t.indices + per * t.length);
        };
        auto doubles = [&](std::vector<double>& into, int per) {
            EXPECT_EQ(t.indices, nullptr);
            into.assign(t.values, t.values + per * t.length);
        };
        switch (t.token) {
            case PK_facet_table_facet_fin_c:
                ints(f.facetFin, 2);
                break;
            case PK_facet_table_fin_mate_c:
                ints(f.finMate, 1);
                break;
            case PK_facet_table_fin_vertex_c:
                ints(f.finVertex, 1);
                break;
            case PK_facet_table_vertex_point_c:
                ints(f.vertexPoint, 1);
                break;
            case PK_facet_table_vertex_normal_c:
                ints(f.vertexNormal, 1);
                break;
            case PK_facet_table_vertex_param_c:
                ints(f.vertexParam, 1);
                break;
            case PK_facet_table_points_c:
                doubles(f.points, 3);
                break;
            case PK_facet_table_normals_c:
                doubles(f.normals, 3);
                break;
            case PK_facet_table_params_c:
                doubles(f.params, 2);
                break;
            case PK_facet_table_facet_face_c:
                ints(f.facetFace, 1);
                break;
            case PK_facet_table_fin_edge_c:
                ints(f.finEdge, 2);
                break;
            // A token that was not asked for fails the test instead of being passed over.
            default:
                ADD_FAILURE() << "unknown table " << t.token;
        }
    }
    // Must come after the copying, as the tables belong to the result until this call frees them.
    // The check that follows expects the pointer to be cleared as well.
    PK_TOPOL_facet_2_r_f(&result);
    EXPECT_EQ(result.tables, nullptr);
    return f;
}

PK_BODY_t Sphere(double r, double x = 0, double y = 0, double z = 0) {
    PK_AXIS2_sf_t basis = Basis(x, y, z);
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_sphere(r, &basis, &body), PK_ERROR_no_errors);
    return body;
}

PK_TRANSF_t Translation(double x, double y, double z) {
    // The matrix is written row by row with the offset in the last column.
    PK_TRANSF_sf_t form{{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}}};
    PK_TRANSF_t transf = 0;
    EXPECT_EQ(PK_TRANSF_create(&form, &transf), PK_ERROR_no_errors);
    return transf;
}

// The edge tags named by fins, with how many fins name each.
std::map<int, int> FinsPerEdge(const Facets& f) {
    std::map<int, int> count;
    // Starts at 1 and steps by 2 to read only the edge tags of the (fin, edge) pairs.
    for (size_t i = 1; i < f.finEdge.size(); i += 2)
        ++count[f.finEdge[i]];
    return count;
}

// Six faces of two triangles give 12 facets and 36 fins. The 12 edges take two fins each, which is
// 24, and the other 12 fins are the two sides of each face's diagonal.
TEST_F(FacetTest, BlockGivesTwelveTrianglesEveryFinMatedAndTwoFinsOnEachEdge) {
    PK_BODY_t block = MakeBlock(1, 2, 3);
    Facets f = Facet({block});
    EXPECT_EQ(f.facets, 12);
    EXPECT_EQ(f.fins, 36);
    EXPECT_EQ(f.tokens.size(), 11u) << "every requested table is answered";
    EXPECT_EQ(f.VertexCount(), 24) << "four corners of each face, each with the face's normal";
    EXPECT_EQ(f.PointCount(), 8) << "the corners are shared along the edges";
    for (int fin = 0; fin < f.fins; ++fin) {
        // Has to stop the test on failure, because the next line uses the mate as an index and -1
        // would read outside the table.
        ASSERT_GE(f.finMate[fin], 0) << "fin " << fin;
        EXPECT_EQ(f.finMate[f.finMate[fin]], fin);
    }
    EXPECT_EQ(f.finEdge.size() / 2, 24u);
    std::map<int, int> perEdge = FinsPerEdge(f);
    Tags edges = AskList(PK_BODY_ask_edges, block);
    ASSERT_EQ(perEdge.size(), edges.size());
    for (PK_EDGE_t edge : edges)
        EXPECT_EQ(perEdge[edge], 2) << "edge " << edge;
    std::map<int, int> perFace;
    for (int face : f.facetFace)
        ++perFace[face];
    for (PK_FACE_t face : AskList(PK_BODY_ask_faces, block))
        EXPECT_EQ(perFace[face], 2) << "face " << face;
}

// Rows of bodies over which the tables' own rules hold.
struct BodyRow {
    const char* name;
    // A function rather than a body tag, because the table is initialised before any test runs and
    // each test has to build its own body.
    PK_BODY_t (*make)();
};
const BodyRow kBodies[] = {
    {"block",
     [] {
         return MakeBlock(1, 2, 3);
     }},
    {"cylinder",
     [] {
         return MakeCylinder(1, 2);
     }},
    {"sphere",
     [] {
         return Sphere(2);
     }},
    {"block less a cylinder (a reversed face)",
     [] {
         return MakeBlockMinusCylinder();
     }},
    {"plate with 94 holes (plane faces of many loops)",
     [] {
         return MakePlate(100);
     }},
    {"square sheet (free edges)",
     [] {
         return SquareSheet(2);
     }},
};

TEST_F(FacetTest, EveryIndexLiesWithinItsTable) {
    for (const BodyRow& row : kBodies) {
        SCOPED_TRACE(row.name);
        PK_BODY_t body = row.make();
        Facets f = Facet({body});
        const int vertices = f.VertexCount(), points = f.PointCount();
        // Without this a body that gave no facets would pass every loop below without a single
        // check.
        ASSERT_GT(f.facets, 0);
        ASSERT_EQ(f.fins, 3 * f.facets);
        // These sizes are asserted before the loops because the loops index the tables by fin and
        // by vertex without further checks.
        ASSERT_EQ(f.facetFin.size(), size_t(2 * f.fins));
        ASSERT_EQ(f.finMate.size(), size_t(f.fins));
        ASSERT_EQ(f.finVertex.size(), size_t(f.fins));
        ASSERT_EQ(f.facetFace.size(), size_t(f.facets));
        ASSERT_EQ(f.vertexNormal.size(), size_t(vertices));
        ASSERT_EQ(f.vertexParam.size(), size_t(vertices));
        ASSERT_EQ(f.params.size(), size_t(2 * vertices));
        for (size_t i = 0; i < f.facetFin.size(); i += 2) {
            EXPECT_TRUE(f.facetFin[i] >= 0 && f.facetFin[i] < f.facets);
            EXPECT_TRUE(f.facetFin[i + 1] >= 0 && f.facetFin[i + 1] < f.fins);
        }
        for (int fin = 0; fin < f.fins; ++fin) {
            // Here -1 is allowed, for the fins on the free edges of the sheet.
            EXPECT_TRUE(f.finMate[fin] >= -1 && f.finMate[fin] < f.fins);
            EXPECT_TRUE(f.finVertex[fin] >= 0 && f.finVertex[fin] < vertices);
        }
        for (int v = 0; v < vertices; ++v) {
            EXPECT_TRUE(f.vertexPoint[v] >= 0 && f.vertexPoint[v] < points);
            EXPECT_TRUE(f.vertexNormal[v] >= 0 && f.vertexNormal[v] < int(f.normals.size() / 3));
            EXPECT_TRUE(f.vertexParam[v] >= 0 && f.vertexParam[v] < int(f.params.size() / 2));
        }
        // Faces and edges are named by tag, not by index, so they are looked up in the body's own
        // lists instead of being held to a range.
        Tags faces = AskList(PK_BODY_ask_faces, body), edges = AskList(PK_BODY_ask_edges, body);
        for (int face : f.facetFace)
            EXPECT_TRUE(Contains(faces, face));
        for (size_t i = 0; i < f.finEdge.size(); i += 2) {
            EXPECT_TRUE(f.finEdge[i] >= 0 && f.finEdge[i] < f.fins);
            EXPECT_TRUE(Contains(edges, f.finEdge[i + 1]));
        }
    }
}

TEST_F(FacetTest, MatesRunBackAlongTheSameSideAndFacetsTurnAboutTheOutwardNormal) {
    for (const BodyRow& row : kBodies) {
        SCOPED_TRACE(row.name);
        Facets f = Facet({row.make()});
        // The sheet is recognised by its row's name, so renaming that row changes what is expected
        // of it.
        bool sheet = std::string(row.name).find("sheet") != std::string::npos;
        int unmated = 0;
        for (int fin = 0; fin < f.fins; ++fin) {
            int mate = f.finMate[fin];
            if (mate < 0) {
                ++unmated;
                continue;
            }
            EXPECT_EQ(f.finMate[mate], fin);
            // Compares points, not vertices: the two faces at a sharp edge meet in the same points
            // but have vertices of their own, with different normals.
            EXPECT_EQ(f.vertexPoint[f.Start(fin)], f.vertexPoint[f.End(mate)]) << "fin " << fin;
            EXPECT_EQ(f.vertexPoint[f.End(fin)], f.vertexPoint[f.Start(mate)]) << "fin " << fin;
        }
        // Works both ways: a solid may have no unmated fin, and the sheet must have at least one.
        EXPECT_EQ(unmated == 0, !sheet) << "only a sheet's free edges have fins without mates";
        for (int facet = 0; facet < f.facets; ++facet) {
            // The corners in the order the fins run. For facet 2 they are the ends of fins 8, 6
            // and 7.
            int a = f.Start(3 * facet), b = f.End(3 * facet), c = f.End(3 * facet + 1);
            // The cross product of two sides points to where the corners appear to turn
            // counter-clockwise. A facet of no area gives a zero vector and fails the check below.
            gp_Vec turn = gp_Vec(f.VertexPosition(a), f.VertexPosition(b))
                              .Crossed(gp_Vec(f.VertexPosition(a), f.VertexPosition(c)));
            // The three normals are summed because on a curved face each leans away from the flat
            // facet's own.
            gp_Vec normal = f.Normal(a) + f.Normal(b) + f.Normal(c);
            EXPECT_GT(turn.Dot(normal), 0) << "facet " << facet;
        }
        for (int v = 0; v < f.VertexCount(); ++v)
            EXPECT_NEAR(f.Normal(v).Magnitude(), 1, 1e-9);
    }
}

TEST_F(FacetTest, NormalsPointOutOfTheMaterial) {
    // A sphere's normals point away from its centre; a hole's (a reversed face) towards its
    // axis. Only the vertices on the curved face are checked.
    struct Case {
        const char* name;
        PK_BODY_t (*make)();
        gp_Pnt centre;
        bool aboutAxis;  // distance measured from the z axis through the centre
        // `outward` is the sign of the expected normal along the radial direction, so that one
        // comparison serves both the sphere and the hole.
        double radius, outward;
    } cases[] = {
        {"sphere", [] { return Sphere(2, 1, 2, 3); }, gp_Pnt(1, 2, 3), false, 2, 1},
        {"hole through a block", MakeBlockMinusCylinder, gp_Pnt(0, 0, 0), true, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facets f = Facet({c.make()});
        int checked = 0;
        for (int v = 0; v < f.VertexCount(); ++v) {
            gp_Pnt at = f.VertexPosition(v);
            gp_Vec radial(c.centre, at);
            if (c.aboutAxis)
                radial.SetZ(0);
            // Picks out the vertices on the curved face by their distance from the centre or axis,
            // which drops the block's corners.
            if (std::abs(radial.Magnitude() - c.radius) > 0.01)
                continue;
            if (c.aboutAxis && std::abs(f.Normal(v).Z()) > 0.5)
                continue;  // a vertex of a planar face on the rim
            ++checked;
            // A cosine above 0.999 keeps the normal within about 2.6 degrees of the radial
            // direction.
            EXPECT_GT(c.outward * f.Normal(v).Dot(radial.Normalized()), 0.999) << "vertex " << v;
        }
        // Shows that the two filters above left vertices to check.
        EXPECT_GT(checked, 20);
    }
}

TEST_F(FacetTest, CylinderSeamFinsCarryNoEdgeAndAreMatedAcrossTheSeam) {
    PK_BODY_t cylinder = MakeCylinder(1, 2);
    Facets f = Facet({cylinder});
    Tags edges = AskList(PK_BODY_ask_edges, cylinder);
    ASSERT_EQ(edges.size(), 2u) << "the two circles; the seam is no entity";
    std::map<int, int> perEdge = FinsPerEdge(f);
    EXPECT_EQ(perEdge.size(), 2u) << "no fin names the seam";
    for (PK_EDGE_t edge : edges)
        EXPECT_GE(perEdge[edge], 6) << "each circle's fins on the side and on its cap";
    // The fins that lie on some edge, kept as a set so that the loop below can rule them out.
    std::set<int> onEdges;
    for (size_t i = 0; i < f.finEdge.size(); i += 2)
        onEdges.insert(f.finEdge[i]);
    // The side's fins along the seam are mated with each other, though no edge holds them.
    int seamFins = 0;
    for (int fin = 0; fin < f.fins; ++fin) {
        int mate = f.finMate[fin];
        ASSERT_GE(mate, 0);
        // A seam fin and its mate lie on the same face, on no edge, and meet in the same point but
        // at different vertices, as the seam has one vertex for each end of the parameter range.
        // Inside the face the mates share their vertices, so the last condition drops them.
        if (f.facetFace[fin / 3] == f.facetFace[mate / 3] && !onEdges.count(fin) &&
            f.vertexPoint[f.Start(fin)] == f.vertexPoint[f.End(mate)] &&
            f.Start(fin) != f.End(mate))
            ++seamFins;
    }
    // Two is the least possible: a single segment along the seam has one fin on either side.
    EXPECT_GE(seamFins, 2) << "fins across the seam join vertices of other parameters";
}

TEST_F(FacetTest, ChordToleranceBoundsTheFinsOnACircle) {
    for (double chord : {0.1, 0.001}) {
        SCOPED_TRACE(chord);
        PK_BODY_t cylinder = MakeCylinder(1, 2);
        Facets f = Facet({cylinder}, AllTables(chord, chord));
        int fins = 0;
        for (size_t i = 0; i < f.finEdge.size(); i += 2) {
            int fin = f.finEdge[i];
            gp_Pnt a = f.VertexPosition(f.Start(fin)), b = f.VertexPosition(f.End(fin));
            gp_XYZ middle = (a.XYZ() + b.XYZ()) / 2;
            // The cylinder has radius 1 about the z axis, so a chord's sagitta is 1 less the
            // distance of its midpoint from that axis. The height z plays no part.
            double sagitta = 1 - std::hypot(middle.X(), middle.Y());
            EXPECT_LE(sagitta, chord * 1.01);
            ++fins;
        }
        // Sides of a regular polygon whose sagitta is the chord tolerance, on two circles
        // and both their faces.
        double fewest = 4 * M_PI / std::acos(1 - chord) * 2 * 0.5;
        // A polygon of n sides in a unit circle has sagitta 1 - cos(pi / n), so n = pi / acos(1 -
        // chord), and two circles on two faces each need 4n fins. The factors 2 and 0.5 cancel.
        // For a chord of 0.1, n is about 6.97 and 4n about 27.9, so with the tenth of slack at
        // least 26 fins are wanted.
        EXPECT_GE(fins, fewest * 0.9);
    }
}

TEST_F(FacetTest, PlacementsMoveEachBodyAndTablesFollowOneAnother) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_BODY_t other = MakeBlock(1, 1, 1);
    Facets one = Facet({block});
    // The tag 0 stands for no placement, so the first body stays where it is.
    Facets two = Facet({block, other}, AllTables(), {0, Translation(10, 0, 0)});
    EXPECT_EQ(two.facets, 2 * one.facets);
    EXPECT_EQ(two.PointCount(), 2 * one.PointCount());
    int moved = 0;
    // The block spans x from -0.5 to 0.5, and 9.5 to 10.5 once moved, so 9 parts the two bodies.
    for (int p = 0; p < two.PointCount(); ++p)
        moved += two.Point(p).X() > 9 ? 1 : 0;
    EXPECT_EQ(moved, one.PointCount()) << "the second body's points lie 10 along x";
    for (int fin = one.fins; fin < two.fins; ++fin) {
        // Fin and vertex indices run on from the first body's. An unmated fin, at -1, would fail
        // here too.
        EXPECT_GE(two.finMate[fin], one.fins) << "the second body's fins mate among themselves";
        EXPECT_GE(two.End(fin), one.VertexCount());
    }
}

// A reflection reverses the sense in which a triangle's corners turn, so the fin order has to be
// reversed along with it or the cross product would point into the block.
TEST_F(FacetTest, MirroredPlacementKeepsFacetsTurningAboutTheOutwardNormal) {
    PK_TRANSF_t mirror = 0;
    ASSERT_EQ(PK_TRANSF_create_reflection(PK_VECTOR_t{{0, 0, 0}}, PK_VECTOR_t{{1, 0, 0}}, &mirror),
              PK_ERROR_no_errors);
    Facets f = Facet({MakeBlock(1, 2, 3, Basis(5, 0, 0))}, AllTables(), {mirror});
    ASSERT_EQ(f.facets, 12);
    for (int facet = 0; facet < f.facets; ++facet) {
        int a = f.Start(3 * facet), b = f.End(3 * facet), c = f.End(3 * facet + 1);
        gp_Vec turn = gp_Vec(f.VertexPosition(a), f.VertexPosition(b))
                          .Crossed(gp_Vec(f.VertexPosition(a), f.VertexPosition(c)));
        EXPECT_GT(turn.Dot(f.Normal(a)), 0) << "facet " << facet;
        // The mirrored block stands about x = -5: its outward normals point away from there.
        gp_Vec out(gp_Pnt(-5, 0, 1.5), f.VertexPosition(a));
        // Needed beside the check above, which would still pass if winding and normals were both
        // turned inwards.
        EXPECT_GT(out.Dot(f.Normal(a)), 0) << "facet " << facet;
    }
}

// Starts from default options with two flags set. The facet count is still given although no fin
// table is asked for, and the points are still shared between faces.
TEST_F(FacetTest, OnlyTheRequestedTablesAreAnswered) {
    PK_TOPOL_facet_2_o_t options;
    options.choice.facet_face = PK_LOGICAL_true;
    options.choice.points = PK_LOGICAL_true;
    Facets f = Facet({MakeBlock(1, 1, 1)}, options);
    EXPECT_EQ(f.tokens, (std::set<int>{PK_facet_table_facet_face_c, PK_facet_table_points_c}));
    EXPECT_EQ(f.facets, 12);
    EXPECT_EQ(f.PointCount(), 8);
}

// Faces are meshed on several threads: whatever order they finish in, a body of many faces
// gives the same tables every time.
TEST_F(FacetTest, ManyFacedBodyGivesTheSameTablesEveryTime) {
    PK_BODY_t plate = MakePlate(100);
    const PK_TOPOL_facet_2_o_t options = AllTables(1e-3, 4e-3);
    const Facets first = Facet({plate}, options);
    ASSERT_GT(first.facets, 0);
    for (int run = 0; run < 3; ++run) {
        const Facets again = Facet({plate}, options);
        // The vectors are compared for exact equality, doubles included, so a change in the order
        // of the faces or in the last digit of a coordinate fails.
        EXPECT_EQ(again.facetFace, first.facetFace);
        EXPECT_EQ(again.finVertex, first.finVertex);
        EXPECT_EQ(again.finMate, first.finMate);
        EXPECT_EQ(again.finEdge, first.finEdge);
        EXPECT_EQ(again.vertexPoint, first.vertexPoint);
        EXPECT_EQ(again.points, first.points);
        EXPECT_EQ(again.params, first.params);
    }
}

// A plate with one round hole whose plane faces store no curves for their edges, as a face
// built on a plane from wires leaves them.
PK_BODY_t HoledPlateWithoutPlaneCurves() {
    BRepBuilderAPI_MakeFace face(gp_Pln(), -2, 2, -2, 2);
    // The axis points down so that the circle runs clockwise seen from above, against the outer
    // boundary, as the wire of a hole must.
    gp_Ax2 axis(gp::Origin(), -gp::DZ());
    face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(axis, 1)).Edge()).Wire());
    // The body is created beneath the PK calls, so the lock is taken here and held until the
    // function returns.
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return qzmodel::CreateBodyFromShape(
        BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 1)).Shape());
}

// Of a stored shape: per face and edge, whether a parameter curve is stored for the pair; and
// how many faces and edges carry a mesh.
struct StoredState {
    // One entry for each edge met on each face, in the explorer's order. An edge between two faces
    // is met twice, as it may have a curve on one and not on the other.
    std::vector<bool> curves;
    int meshes = 0;
};
StoredState StoredCurvesAndMeshes(PK_BODY_t body) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    StoredState state;
    TopLoc_Location location;
    for (TopExp_Explorer face(qzmodel::BodyOf(body).shape, TopAbs_FACE); face.More(); face.Next()) {
        const TopoDS_Face& f = TopoDS::Face(face.Current());
        state.meshes += BRep_Tool::Triangulation(f, location).IsNull() ? 0 : 1;
        for (TopExp_Explorer edge(f, TopAbs_EDGE); edge.More(); edge.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(edge.Current());
            // For a plane OpenCASCADE can compute the curve when none is stored, so a curve being
            // returned proves nothing. Only this flag tells the two cases apart.
            Standard_Boolean stored = Standard_False;
            double first, last;
            BRep_Tool::CurveOnSurface(e, f, first, last, &stored);
            state.curves.push_back(stored == Standard_True);
            state.meshes += BRep_Tool::Polygon3D(e, location).IsNull() ? 0 : 1;
        }
    }
    return state;
}

// The mesh, and the edge curves projected on plane faces for the mesher, go on a copy: the
// plate's planes have no stored edge curves, the block less a cylinder has them.
TEST_F(FacetTest, StoredShapeStaysUnmeshedAndItsTransmittedBytesUnchanged) {
    TempDirectory folder;
    const struct {
        PK_BODY_t body;
        bool planeCurvesStored;
    } rows[] = {{MakeBlockMinusCylinder(), true}, {HoledPlateWithoutPlaneCurves(), false}};
    for (const auto& row : rows) {
        PK_BODY_t body = row.body;
        SCOPED_TRACE(body);
        auto transmit = [&](const std::string& name) {
            // The name and the body's tag together make the key, so the files of both rows and
            // both moments stay apart.
            std::string key = (folder / (name + std::to_string(body))).string();
            PK_PART_transmit_o_t options;
            EXPECT_EQ(PK_PART_transmit(1, &body, key.c_str(), &options), PK_ERROR_no_errors);
            return TempDirectory::readFile(key + ".x_t");
        };
        const std::string before = transmit("before");
        const StoredState state = StoredCurvesAndMeshes(body);
        // Confirms each row's premise before faceting: the left side is true only when no pair
        // lacks a stored curve.
        EXPECT_EQ(std::find(state.curves.begin(), state.curves.end(), false) == state.curves.end(),
                  row.planeCurvesStored);
        // The whole faceting, including the freeing of its result, runs inside the comparison of
        // the partition.
        EXPECT_PARTITION_UNCHANGED(partition_, Facet({body}));
        EXPECT_EQ(transmit("after"), before);
        const StoredState after = StoredCurvesAndMeshes(body);
        EXPECT_EQ(after.curves, state.curves);
        // Counts both face triangulations and edge polygons, so a mesh left on either would show.
        EXPECT_EQ(after.meshes, 0);
    }
}

TEST_F(FacetTest, RefusalsChangeNothing) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_FACE_t face = FaceNear(block, 0, 0, 1);
    PK_TOPOL_facet_2_r_t result;
    PK_TOPOL_facet_2_o_t options = AllTables();
    // Changes a copy, so each row departs from options that are otherwise accepted and its refusal
    // can only come from that change.
    auto with = [&](auto change) {
        PK_TOPOL_facet_2_o_t changed = options;
        change(changed);
        return changed;
    };
    struct Row {
        const char* name;
        PK_ERROR_code_t code;
        PK_TOPOL_facet_2_o_t options;
    } rows[] = {
        {"old option version", PK_ERROR_bad_option_version,
         with([](auto& o) { o.o_t_version = 0; })},
        {"chord tolerance on and zero", PK_ERROR_bad_value,
         with([](auto& o) { o.control.curve_chord_tol = 0; })},
        {"plane tolerance on and not finite", PK_ERROR_bad_value,
         with([](auto& o) { o.control.surface_plane_tol = NAN; })},
        {"angle on and negative", PK_ERROR_bad_value, with([](auto& o) {
             // AllTables does not set the angle tolerance, so the row has to switch it on as well
             // for the negative value to count.
             o.control.is_curve_chord_ang = PK_LOGICAL_true;
             o.control.curve_chord_ang = -1;
         })},
        {"two sides a facet", PK_ERROR_bad_value,
         with([](auto& o) { o.control.max_facet_sides = 2; })},
        {"unknown match", PK_ERROR_bad_value, with([](auto& o) { o.control.match = 1; })},
        {"unknown strip choice", PK_ERROR_bad_value,
         with([](auto& o) { o.choice.split_strips = 22502; })},
        {"unknown parameter choice", PK_ERROR_bad_value,
         with([](auto& o) { o.choice.params = 22511; })},
    };
    const char* facet2 = "PK_TOPOL_facet_2";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_REFUSED(row.code, facet2,
                       PK_TOPOL_facet_2(1, &block, nullptr, &row.options, &result));
        // The same result is passed for every row, and each refusal must leave it empty.
        EXPECT_EQ(result.number_of_tables, 0);
        EXPECT_EQ(result.tables, nullptr);
    }
    PK_BODY_t dead = 999999;
    // A live tag of the wrong class, to tell this refusal from that of a tag naming nothing.
    PK_TRANSF_t notTransform = face;
    EXPECT_REFUSED(PK_ERROR_bad_tag, facet2,
                   PK_TOPOL_facet_2(1, &dead, nullptr, &options, &result));
    EXPECT_REFUSED(PK_ERROR_wrong_class, facet2,
                   PK_TOPOL_facet_2(1, &face, nullptr, &options, &result));
    EXPECT_REFUSED(PK_ERROR_wrong_class, facet2,
                   PK_TOPOL_facet_2(1, &block, &notTransform, &options, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, facet2,
                   PK_TOPOL_facet_2(0, &block, nullptr, &options, &result));
    EXPECT_REFUSED(PK_ERROR_null_argument, facet2,
                   PK_TOPOL_facet_2(1, nullptr, nullptr, &options, &result));
    EXPECT_REFUSED(PK_ERROR_null_argument, facet2,
                   PK_TOPOL_facet_2(1, &block, nullptr, &options, nullptr));
}

}  // namespace
