// Topology edits: merged redundant topology, sheets and general bodies from faces, face and
// wireframe deletion, wire orientation, point imprints and faces filled into wires. Each case
// checks validity, counts, tags and attributes; refusals leave the partition as it was.
#include "ModellingFixture.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <array>

using namespace vt;

namespace {

// Applies topology edits to small blocks, sheets and wires whose counts and measures are known in
// advance. Helpers build the inputs and find edges by position, because a tag says nothing about
// where an entity lies. A typical test records the tag lists, makes the edit and asks again, so
// that equal lists prove the same entities survived and not merely the same number of them. The
// last test passes unsuitable entities, counts, versions and null pointers to these calls and
// expects a refusal each time.
class TopolEditTest : public ModellingTest {};

// Picks the edge whose bounding box centre is closest to the given position, which for a straight
// edge is its midpoint. Squared distances are enough for the comparison. On a tie the edge listed
// first wins, and a body without edges gives 0.
PK_EDGE_t EdgeNear(PK_BODY_t body, double x, double y, double z) {
    PK_EDGE_t best = 0;
    double bestDistance = 1e300;
    for (PK_EDGE_t edge : AskList(PK_BODY_ask_edges, body)) {
        PK_BOX_t box;
        // EXPECT is used here because ASSERT returns without a value and so does not compile in a
        // function that returns one.
        EXPECT_EQ(PK_TOPOL_find_box(edge, &box), PK_ERROR_no_errors);
        // The box holds its low corner in coord[0..2] and its high corner in coord[3..5], so each
        // centre coordinate averages entries three apart.
        double dx = (box.coord[0] + box.coord[3]) / 2 - x;
        double dy = (box.coord[1] + box.coord[4]) / 2 - y;
        double dz = (box.coord[2] + box.coord[5]) / 2 - z;
        if (dx * dx + dy * dy + dz * dz < bestDistance) {
            bestDistance = dx * dx + dy * dy + dz * dz;
            best = edge;
        }
    }
    return best;
}

PK_POINT_t Point(double x, double y, double z) {
    PK_POINT_sf_t sf{{{x, y, z}}};
    PK_POINT_t point = 0;
    EXPECT_EQ(PK_POINT_create(&sf, &point), PK_ERROR_no_errors);
    return point;
}

// A closed wire through the corners, each edge running from or to the next corner as `along`
// says, kept as loose edges so the directions stay mixed.
PK_BODY_t WireThrough(const std::vector<gp_Pnt>& corners, const std::vector<bool>& along) {
    // Each corner gets one vertex that both neighbouring edges reuse. Edges built straight from
    // the points would have separate vertices that merely coincide, and the wire would not be
    // joined.
    std::vector<TopoDS_Vertex> vertices;
    for (const gp_Pnt& corner : corners)
        vertices.push_back(BRepBuilderAPI_MakeVertex(corner).Vertex());
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (size_t i = 0; i < corners.size(); ++i) {
        const TopoDS_Vertex& a = vertices[i];
        // The remainder closes the loop: with four corners, i = 3 pairs vertex 3 with vertex 0.
        const TopoDS_Vertex& b = vertices[(i + 1) % corners.size()];
        // `along` needs an entry for every corner. With {true, false, true, false} the second edge
        // runs from corner 2 back to corner 1, against the loop.
        builder.Add(compound, along[i] ? BRepBuilderAPI_MakeEdge(a, b).Edge()
                                       : BRepBuilderAPI_MakeEdge(b, a).Edge());
    }
    return BodyOfShape(compound);
}

// Two unit squares side by side in z = 0, sewn along the edge at x = 1.
PK_BODY_t TwoFaceSheet() {
    gp_Pln plane(gp::Origin(), gp::DZ());
    BRepBuilderAPI_Sewing sewing;
    // The bounds are the u and v ranges on the plane, so this face covers x from 0 to 1 and the
    // next one x from 1 to 2.
    sewing.Add(BRepBuilderAPI_MakeFace(plane, 0, 1, 0, 1).Face());
    sewing.Add(BRepBuilderAPI_MakeFace(plane, 1, 2, 0, 1).Face());
    // Until this runs, each face has its own edge at x = 1. Sewing replaces the coincident pair
    // with one shared edge, leaving seven edges in all, and the sewn shape can be read only
    // afterwards.
    sewing.Perform();
    return BodyOfShape(sewing.SewedShape());
}

// Entry 0 is the vertex where the edge starts and entry 1 the one where it ends; the orientation
// tests depend on that order. Both are 0 before the query fills them.
std::array<PK_VERTEX_t, 2> Ends(PK_EDGE_t edge) {
    std::array<PK_VERTEX_t, 2> ends{};
    EXPECT_EQ(PK_EDGE_ask_vertices(edge, ends.data()), PK_ERROR_no_errors);
    return ends;
}

TEST_F(TopolEditTest, PointImprintAndDeleteRedundantMergeBack) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_ATTDEF_t name = IntAttdef("edge name");
    // The block spans -0.5 to 0.5 in x and y and 0 to 1 in z, so this is the bottom edge at x =
    // 0.5, running along y with its midpoint at (0.5, 0, 0).
    PK_EDGE_t edge = EdgeNear(block, 0.5, 0, 0);
    // The attribute goes on before the split, since the test is about how it passes to the new
    // piece and comes through the later merge.
    SetInt(edge, name, 7);
    Tags faces = AskList(PK_BODY_ask_faces, block);
    PK_VERTEX_t vertex = 0;
    PK_EDGE_t made = 0;
    ASSERT_EQ(PK_EDGE_imprint_point(edge, Point(0.5, 0, 0), &vertex, &made), PK_ERROR_no_errors);
    ASSERT_NE(made, 0);
    ASSERT_NE(vertex, 0);
    EXPECT_TRUE(IsAlive(edge)) << "the first piece keeps the tag";
    EXPECT_EQ(FirstInt(made, name), 7) << "the second piece carries a copy of the attribute";
    // A block has 12 edges, and splitting one of them in two adds one.
    EXPECT_EQ(AskList(PK_BODY_ask_edges, block).size(), 13u);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, block), faces);
    EXPECT_TRUE(IsValidBody(block));
    EXPECT_TRUE(HasVolume(block, 1));

    // The new vertex joins two collinear pieces of one edge, so it is redundant and the cleanup
    // undoes the imprint. The original edge is older than `made` and so has the lower tag, which
    // is why it is the one expected to survive.
    ASSERT_EQ(PK_TOPOL_delete_redundant(block), PK_ERROR_no_errors);
    Tags edges = AskList(PK_BODY_ask_edges, block);
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_TRUE(Contains(edges, edge)) << "the merged edge keeps the lowest tag";
    EXPECT_FALSE(IsAlive(made));
    EXPECT_FALSE(IsAlive(vertex));
    EXPECT_EQ(FirstInt(edge, name), 7);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, block), faces);
    EXPECT_TRUE(IsValidBody(block));
}

TEST_F(TopolEditTest, PointImprintAtAVertexAnswersThatVertex) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_EDGE_t edge = EdgeNear(block, 0, -0.5, 0);
    std::array<PK_VERTEX_t, 2> ends = Ends(edge);
    PK_POINT_t point = 0;
    // The end vertex's own point is used as the imprint position, so it coincides with the vertex
    // exactly and there is nothing to split.
    ASSERT_EQ(PK_VERTEX_ask_point(ends[1], &point), PK_ERROR_no_errors);
    PK_VERTEX_t vertex = 0;
    // Starts at -1 so that the 0 checked below must have been written by the call.
    PK_EDGE_t made = -1;
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        ASSERT_EQ(PK_EDGE_imprint_point(edge, point, &vertex, &made), PK_ERROR_no_errors));
    EXPECT_EQ(vertex, ends[1]);
    EXPECT_EQ(made, 0);
}

TEST_F(TopolEditTest, DeleteRedundantAtOneEdgeMergesOnlyThere) {
    PK_BODY_t sheet = TwoFaceSheet();
    Tags faces = AskList(PK_BODY_ask_faces, sheet);
    ASSERT_EQ(faces.size(), 2u);
    PK_EDGE_t between = EdgeNear(sheet, 1, 0.5, 0);
    // Passing the edge instead of the body limits the cleanup to that edge. The faces on its two
    // sides lie in one plane, so removing it joins them into a single face of area 2.
    ASSERT_EQ(PK_TOPOL_delete_redundant(between), PK_ERROR_no_errors);
    Tags after = AskList(PK_BODY_ask_faces, sheet);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], std::min(faces[0], faces[1])) << "the lowest-tagged piece's tag";
    EXPECT_FALSE(IsAlive(between));
    EXPECT_TRUE(IsValidBody(sheet));
    EXPECT_TRUE(HasArea(sheet, 2));
}

TEST_F(TopolEditTest, SheetsFromFacesCarryCopiesOfAttributes) {
    struct Case {
        const char* name;
        PK_LOGICAL_t connected;
        size_t sheets;
    } cases[] = {{"one sheet per connected set", PK_LOGICAL_true, 1},
                 {"one sheet per face", PK_LOGICAL_false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t block = MakeBlock(1, 1, 1);
        // The definition takes the case's name, so each pass through the loop works with a
        // definition of its own.
        PK_ATTDEF_t name = IntAttdef(c.name);
        // The top face and the side at x = 0.5 share an edge. That makes them one connected set,
        // so the option alone decides between one sheet and two.
        PK_FACE_t faces[] = {FaceNear(block, 0, 0, 1), FaceNear(block, 0.5, 0, 0.5)};
        SetInt(faces[0], name, 1);
        SetInt(faces[1], name, 2);
        Tags before = AskList(PK_BODY_ask_faces, block);
        PK_FACE_make_sheet_bodies_o_t options;
        options.connected = c.connected;
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        PK_TOPOL_track_r_t tracking;
        ASSERT_EQ(PK_FACE_make_sheet_bodies(2, faces, &options, &n, &bodies, &tracking),
                  PK_ERROR_no_errors);
        Tags sheets = TakeArray(n, bodies);
        ASSERT_EQ(sheets.size(), c.sheets);
        // There is one record per source face in both cases, even when the two copies end up in
        // the same sheet.
        ASSERT_EQ(tracking.n_track_records, 2);
        for (int i = 0; i < 2; ++i) {
            const PK_TOPOL_track_record_t& record = tracking.track_records[i];
            ASSERT_EQ(record.n_original_topols, 1);
            ASSERT_EQ(record.n_product_topols, 1);
            // The faces carry 1 and 2, so a record that paired a face with the wrong copy would
            // fail here.
            EXPECT_EQ(FirstInt(record.product_topols[0], name),
                      FirstInt(record.original_topols[0], name));
        }
        // The records are released only after the loop above has finished reading them.
        PK_TOPOL_track_r_f(&tracking);
        size_t faceCount = 0;
        for (PK_BODY_t sheet : sheets) {
            EXPECT_EQ(TypeOf(sheet), PK_BODY_type_sheet_c);
            EXPECT_TRUE(IsValidBody(sheet));
            faceCount += AskList(PK_BODY_ask_faces, sheet).size();
        }
        EXPECT_EQ(faceCount, 2u);
        if (c.connected) {
            // Two squares have 4 + 4 = 8 sides, and the side they have in common counts once,
            // giving 7.
            EXPECT_EQ(AskList(PK_BODY_ask_edges, sheets[0]).size(), 7u) << "the shared edge once";
        }
        EXPECT_EQ(AskList(PK_BODY_ask_faces, block), before) << "the source is untouched";
        EXPECT_TRUE(HasVolume(block, 1));
    }
}

TEST_F(TopolEditTest, DisjointFacesGiveAGeneralBodyOfTwoManifoldPieces) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    // The top and bottom of the block have no edge or vertex in common, so the body built from
    // them falls into two separate pieces.
    PK_FACE_t faces[] = {FaceNear(block, 0, 0, 1), FaceNear(block, 0, 0, 0)};
    PK_BODY_t general = 0;
    int n_statuses = 0;
    int* statuses = nullptr;
    ASSERT_EQ(PK_TOPOL_make_general_body(2, faces, &general, &n_statuses, &statuses),
              PK_ERROR_no_errors);
    EXPECT_EQ(n_statuses, 2);
    // The status array is handed to the caller, who has to free it.
    PK_MEMORY_free(statuses);
    EXPECT_EQ(TypeOf(general), PK_BODY_type_general_c);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, general).size(), 2u);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_make_manifold_bodies(general, &n, &bodies), PK_ERROR_no_errors);
    Tags pieces = TakeArray(n, bodies);
    ASSERT_EQ(pieces.size(), 2u);
    for (PK_BODY_t piece : pieces) {
        EXPECT_EQ(TypeOf(piece), PK_BODY_type_sheet_c);
        EXPECT_EQ(AskList(PK_BODY_ask_faces, piece).size(), 1u);
        EXPECT_TRUE(HasArea(piece, 1));
    }
    // Splitting builds new bodies from the general one and does not use it up.
    EXPECT_TRUE(IsAlive(general));
}

TEST_F(TopolEditTest, FaceDeletionKeepsTheRestsTags) {
    // One face of a two-face sheet goes.
    PK_BODY_t sheet = TwoFaceSheet();
    PK_FACE_t gone = FaceNear(sheet, 1.5, 0.5, 0), kept = FaceNear(sheet, 0.5, 0.5, 0);
    // These four edges include the one shared with the face about to go. It has to survive,
    // because the kept face is still bounded by it.
    Tags keptEdges = AskList(PK_FACE_ask_edges, kept);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_FACE_delete_from_sheet(1, &gone, nullptr, &n, &bodies), PK_ERROR_no_errors);
    // The sheet stays in one piece, so the returned list names just the original body under its
    // old tag.
    EXPECT_EQ(TakeArray(n, bodies), Tags{sheet});
    EXPECT_EQ(AskList(PK_BODY_ask_faces, sheet), Tags{kept});
    EXPECT_EQ(AskList(PK_BODY_ask_edges, sheet), keptEdges);
    EXPECT_TRUE(IsValidBody(sheet));
    EXPECT_TRUE(HasArea(sheet, 1));

    // Every face of a general body goes, leaving wireframe edges that are then deleted.
    PK_BODY_t general = TwoFaceSheet();
    PK_BODY_set_type_o_t typeOptions;
    // The type has to change first: PK_FACE_delete_from_gen_body refuses the faces of a sheet, as
    // RefusalsChangeNothing checks.
    ASSERT_EQ(PK_BODY_set_type(general, PK_BODY_type_general_c, &typeOptions), PK_ERROR_no_errors);
    EXPECT_EQ(TypeOf(general), PK_BODY_type_general_c);
    Tags faces = AskList(PK_BODY_ask_faces, general), edges = AskList(PK_BODY_ask_edges, general);
    ASSERT_EQ(PK_FACE_delete_from_gen_body(int(faces.size()), faces.data()), PK_ERROR_no_errors);
    EXPECT_TRUE(AskList(PK_BODY_ask_faces, general).empty());
    EXPECT_EQ(AskList(PK_BODY_ask_edges, general), edges) << "the edges stay, with their tags";
    // This works only now that the faces are gone, since an edge that still bounds faces is
    // refused. The list taken before the deletion can be reused because the tags did not change.
    ASSERT_EQ(PK_EDGE_delete_wireframe(int(edges.size()), edges.data()), PK_ERROR_no_errors);
    EXPECT_TRUE(AskList(PK_BODY_ask_edges, general).empty());

    // The face of a one-face sheet goes, leaving the wire of its boundary.
    PK_BODY_t square = SquareSheet(1);
    PK_FACE_t face = AskList(PK_BODY_ask_faces, square)[0];
    Tags boundary = AskList(PK_BODY_ask_edges, square);
    ASSERT_EQ(PK_FACE_delete_from_sheet_body(face), PK_ERROR_no_errors);
    // The body changes from sheet to wire in place, so the same body tag and the same four edge
    // tags still answer.
    EXPECT_EQ(TypeOf(square), PK_BODY_type_wire_c);
    EXPECT_EQ(AskList(PK_BODY_ask_edges, square), boundary);
    EXPECT_TRUE(IsValidBody(square));
}

TEST_F(TopolEditTest, WireFollowsItsFirstEdgeAfterPropagation) {
    // The second and fourth edges run against the loop, so propagation has two edges to turn.
    PK_BODY_t wire =
        WireThrough({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {true, false, true, false});
    Tags edges = AskList(PK_BODY_ask_edges, wire);
    PK_EDGE_t first = EdgeNear(wire, 0.5, 0, 0);
    // Read before the call, because the first edge sets the direction for the others and must not
    // be turned itself.
    std::array<PK_VERTEX_t, 2> start = Ends(first);
    ASSERT_EQ(PK_EDGE_propagate_orientation(first), PK_ERROR_no_errors);
    EXPECT_EQ(AskList(PK_BODY_ask_edges, wire), edges) << "tags are kept";
    EXPECT_EQ(Ends(first), start) << "the first edge stays as it runs";
    // Around the loop each edge starts where the one before it ends.
    PK_EDGE_t chain[] = {first, EdgeNear(wire, 1, 0.5, 0), EdgeNear(wire, 0.5, 1, 0),
                         EdgeNear(wire, 0, 0.5, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Ends(chain[i])[1], Ends(chain[(i + 1) % 4])[0]) << "edge " << i;
    EXPECT_TRUE(IsValidBody(wire));

    std::array<PK_VERTEX_t, 2> before = Ends(chain[1]);
    // After propagation this edge runs from (1, 0, 0) to (1, 1, 0). Reversing it swaps its two
    // ends and deliberately breaks the chain, so it comes after the loop check.
    ASSERT_EQ(PK_EDGE_reverse(chain[1]), PK_ERROR_no_errors);
    EXPECT_EQ(Ends(chain[1]), (std::array<PK_VERTEX_t, 2>{before[1], before[0]}));
    EXPECT_EQ(AskList(PK_BODY_ask_edges, wire), edges);
}

TEST_F(TopolEditTest, FacesFilledIntoClosedWires) {
    // A planar square gives a sheet that passes the check.
    PK_BODY_t square =
        WireThrough({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {true, true, true, true});
    Tags edges = AskList(PK_BODY_ask_edges, square);
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    int loop = -1, n = 0;
    PK_FACE_t* faces = nullptr;
    // A single edge is enough to name the whole closed wire: the count is 1, yet the face made is
    // bounded by all four edges.
    ASSERT_EQ(PK_EDGE_make_faces_from_wire(1, edges.data(), &sense, &loop, &n, &faces),
              PK_ERROR_no_errors);
    Tags made = TakeArray(n, faces);
    ASSERT_EQ(made.size(), 1u);
    int check = 0;
    ASSERT_EQ(PK_FACE_attach_surf_fitting(made[0], PK_LOGICAL_true, &check), PK_ERROR_no_errors);
    EXPECT_EQ(check, PK_check_passed_c);
    // The wire body itself has become the sheet; no second body is made to hold the face.
    EXPECT_EQ(TypeOf(square), PK_BODY_type_sheet_c);
    EXPECT_EQ(AskList(PK_BODY_ask_edges, square), edges) << "edges keep their tags";
    EXPECT_TRUE(HasArea(square, 1));

    // A saddle gives a valid fitted face, or a clean refusal.
    PK_BODY_t saddle =
        WireThrough({{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}}, {true, true, true, true});
    Tags saddleEdges = AskList(PK_BODY_ask_edges, saddle);
    // Taken before the attempt because either outcome is accepted, and a refusal has to be
    // compared with the state that came before it.
    PartitionImage before = TakePartitionImage(partition_);
    PK_ERROR_code_t code =
        PK_EDGE_make_faces_from_wire(1, saddleEdges.data(), nullptr, nullptr, &n, &faces);
    if (code == PK_ERROR_no_errors) {
        EXPECT_EQ(TakeArray(n, faces).size(), 1u);
        EXPECT_TRUE(IsValidBody(saddle));
        EXPECT_EQ(AskList(PK_BODY_ask_edges, saddle), saddleEdges);
    } else {
        EXPECT_EQ(code, PK_ERROR_modelling_failed);
        EXPECT_TRUE(SameImage(before, TakePartitionImage(partition_), "refused saddle"));
    }
}

// Geometry entities asked of a wire's edges before the wire is filled either stay with their
// edges or go: none is left alive without an owner once the body is deleted.
TEST_F(TopolEditTest, EdgeCurvesAskedBeforeAFillDoNotOutliveTheBody) {
    // The image is taken before the wire exists, so any curve left over after the body's deletion
    // shows up as a difference.
    const PartitionImage before = TakePartitionImage(partition_);
    PK_BODY_t square =
        WireThrough({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {true, false, true, false});
    Tags edges = AskList(PK_BODY_ask_edges, square);
    for (PK_EDGE_t edge : edges) {
        PK_CURVE_t curve = 0;
        // The curve's tag is not kept. Asking for it is the point, since the wire then has curve
        // entities before it is filled.
        ASSERT_EQ(PK_EDGE_ask_curve(edge, &curve), PK_ERROR_no_errors);
    }
    int n = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_EDGE_make_faces_from_wire(1, edges.data(), nullptr, nullptr, &n, &faces),
              PK_ERROR_no_errors);
    ASSERT_EQ(TakeArray(n, faces).size(), 1u);
    // The edge tags from before the fill are used again, so this also shows that they still answer
    // and lead to live curves.
    for (PK_EDGE_t edge : edges) {
        PK_CURVE_t curve = 0;
        ASSERT_EQ(PK_EDGE_ask_curve(edge, &curve), PK_ERROR_no_errors);
        EXPECT_TRUE(IsAlive(curve)) << "edge " << edge;
    }
    ASSERT_EQ(PK_ENTITY_delete(1, &square), PK_ERROR_no_errors);
    EXPECT_TRUE(SameImage(before, TakePartitionImage(partition_), "after the body went"));
}

TEST_F(TopolEditTest, ReversedSheetFlipsItsNormalAndKeepsTags) {
    PK_BODY_t sheet = SquareSheet(1);
    Tags all = AskList(PK_BODY_ask_faces, sheet), edges = AskList(PK_BODY_ask_edges, sheet);
    PK_FACE_t face = all[0];
    PK_SURF_t surf = 0;
    PK_LOGICAL_t before = PK_LOGICAL_false, after = PK_LOGICAL_false;
    ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &before), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_reverse_orientation(sheet), PK_ERROR_no_errors);
    ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &after), PK_ERROR_no_errors);
    // The flag says how the face lies relative to its surface, so a flipped normal shows as a
    // changed flag. The second query overwrites `surf`, and the surface tags are not compared.
    EXPECT_NE(before, after);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, sheet), all);
    EXPECT_EQ(AskList(PK_BODY_ask_edges, sheet), edges);
    EXPECT_TRUE(IsValidBody(sheet));
}

TEST_F(TopolEditTest, RefusalsChangeNothing) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_BODY_t sheet = TwoFaceSheet();
    PK_BODY_t wire = LineWire({0, 0, 0}, {1, 0, 0});
    PK_FACE_t blockFace = FaceNear(block, 0, 0, 1);
    PK_FACE_t sheetFaces[] = {FaceNear(sheet, 0.5, 0.5, 0), FaceNear(sheet, 1.5, 0.5, 0)};
    // One face of the block and one of the sheet: a request that mixes two bodies is refused.
    PK_FACE_t mixed[] = {blockFace, sheetFaces[0]};
    PK_EDGE_t blockEdge = EdgeNear(block, 0.5, 0, 0);
    PK_EDGE_t wireEdge = AskList(PK_BODY_ask_edges, wire)[0];
    // The wire runs along the x axis from 0 to 1, so this point lies 0.3 away from it and cannot
    // be imprinted.
    PK_POINT_t off = Point(0.5, 0.3, 0);
    PK_BODY_set_type_o_t badType;
    // The version is the one field changed, so the refusal cannot come from another option.
    badType.o_t_version = 9;
    PK_FACE_make_sheet_bodies_o_t badSheets;
    badSheets.o_t_version = 3;
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_VERTEX_t vertex = 0;
    PK_EDGE_t edge = 0;
    int check = 0;
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_TOPOL_delete_redundant",
                   PK_TOPOL_delete_redundant(blockFace));
    EXPECT_REFUSED(PK_ERROR_bad_tag, "PK_TOPOL_delete_redundant", PK_TOPOL_delete_redundant(0));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, "PK_BODY_set_type",
                   PK_BODY_set_type(block, PK_BODY_type_general_c, &badType));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_BODY_set_type",
                   PK_BODY_set_type(block, PK_BODY_type_wire_c, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, "PK_FACE_make_sheet_bodies",
                   PK_FACE_make_sheet_bodies(1, &blockFace, &badSheets, &n, &bodies, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_make_sheet_bodies",
                   PK_FACE_make_sheet_bodies(2, mixed, nullptr, &n, &bodies, nullptr));
    // The pointer is good and the count is zero, which is reported as a bad value and not as a
    // null argument.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_make_sheet_bodies",
                   PK_FACE_make_sheet_bodies(0, &blockFace, nullptr, &n, &bodies, nullptr));
    EXPECT_REFUSED(PK_ERROR_null_argument, "PK_TOPOL_make_general_body",
                   PK_TOPOL_make_general_body(1, &blockFace, nullptr, nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_BODY_make_manifold_bodies",
                   PK_BODY_make_manifold_bodies(wire, &n, &bodies));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_delete_from_sheet",
                   PK_FACE_delete_from_sheet(1, &blockFace, nullptr, &n, &bodies));
    // A count of 1 passes just the first sheet face. It is refused because its body is a sheet and
    // not a general body.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_delete_from_gen_body",
                   PK_FACE_delete_from_gen_body(1, sheetFaces));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_FACE_delete_from_sheet_body",
                   PK_FACE_delete_from_sheet_body(blockFace));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_delete_wireframe",
                   PK_EDGE_delete_wireframe(1, &blockEdge));
    // The reversal that works on a wire edge is refused for the edge of a solid.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_reverse", PK_EDGE_reverse(blockEdge));
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_EDGE_propagate_orientation",
                   PK_EDGE_propagate_orientation(blockFace));
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_imprint_point",
                   PK_EDGE_imprint_point(wireEdge, off, &vertex, &edge));
    EXPECT_REFUSED(PK_ERROR_null_argument, "PK_EDGE_imprint_point",
                   PK_EDGE_imprint_point(wireEdge, off, nullptr, &edge));
    // One straight segment is an open wire and bounds nothing that could be filled.
    EXPECT_REFUSED(PK_ERROR_bad_value, "PK_EDGE_make_faces_from_wire",
                   PK_EDGE_make_faces_from_wire(1, &wireEdge, nullptr, nullptr, &n, &bodies));
    EXPECT_REFUSED(PK_ERROR_null_argument, "PK_FACE_attach_surf_fitting",
                   PK_FACE_attach_surf_fitting(blockFace, PK_LOGICAL_true, nullptr));
    EXPECT_REFUSED(PK_ERROR_wrong_class, "PK_BODY_reverse_orientation",
                   PK_BODY_reverse_orientation(blockFace));
    (void)check;
}

}  // namespace
