// Edge-chain and connected-face selection on real bodies: a tangent slot outline on a block, a
// plain block edge, a laminar sheet edge, a two-piece sheet; every answer is read-only and
// names entities by negated tags.
#include "kernel/QzBooleans.h"
#include "kernel/QzModeler.h"

#include "TrimmedCurveLists.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include "zRCommonBase/zRcbPlane.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>

using vt::KernelSessionTest;

namespace {

using vt::P3;
using vt::V3;

// Answers one loop of the fin's edge as negated edge tags, the same form GetLoopedEdges returns,
// so the sets can be compared directly. A failed kernel call is reported but does not stop the
// test.
std::set<int> LoopIdsOfFin(PK_FIN_t fin) {
    PK_LOOP_t loop = 0;
    EXPECT_EQ(PK_FIN_ask_loop(fin, &loop), PK_ERROR_no_errors);
    cvEntArray<cvEdge> edges;
    EXPECT_EQ(PK_LOOP_ask_edges(loop, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    std::set<int> ids;
    for (cvEdge edge : edges)
        ids.insert(-edge);
    return ids;
}

// Gives one loop per fin, in the order the kernel lists the fins. The tests rely on that order,
// because the cycle is expected to give loops[0] before loops[1]. An edge between two faces gives
// two entries, a laminar edge gives one.
std::vector<std::set<int>> FinLoops(cvEdge edge) {
    cvEntArray<PK_FIN_t> fins;
    EXPECT_EQ(PK_EDGE_ask_fins(edge, fins.CountOut(), fins.DataOut()), PK_ERROR_no_errors);
    std::vector<std::set<int>> loops;
    for (PK_FIN_t fin : fins)
        loops.push_back(LoopIdsOfFin(fin));
    return loops;
}

// A stadium outline (two lines of length 2, two half circles of radius 0.5) in the plane z.
vt::CurveList Stadium(double z) {
    vt::CurveList list;
    const V3 x(1, 0, 0), y(0, 1, 0);
    // The four curves run head to tail and counter-clockwise: (0, -0.5) to (2, -0.5), the arc
    // about (2, 0) from -90 to 90 degrees ending at (2, 0.5), back to (0, 0.5), then the arc about
    // the origin from 90 to 270 degrees ending at (0, -0.5). Each arc leaves its line
    // tangentially, which is what makes the outline one smooth chain.
    list.Segment(P3(0, -0.5, z), P3(2, -0.5, z))
        .Arc(P3(2, 0, z), x, y, 0.5, -std::numbers::pi / 2, std::numbers::pi / 2)
        .Segment(P3(2, 0.5, z), P3(0, 0.5, z))
        .Arc(P3(0, 0, z), x, y, 0.5, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
    return list;
}

cvBody ExtrudeSheet(cvBody sheet, double height) {
    PK_BODY_extrude_o_t options;
    options.end_bound.distance = height;
    PK_BODY_t body = 0;
    PK_TOPOL_track_r_t tracking{};
    PK_TOPOL_local_r_t local{};
    EXPECT_EQ(PK_BODY_extrude(sheet, PK_VECTOR_t{{0, 0, 1}}, &options, &body, &tracking, &local),
              PK_ERROR_no_errors);
    // The tracking and local results are not read, but both own kernel memory and have to be
    // released.
    PK_TOPOL_track_r_f(&tracking);
    PK_TOPOL_local_r_f(&local);
    return body;
}

// A block 4 x 3 x 1 under a stadium boss 0.5 high; the boss's top outline is the tangent slot.
cvBody BlockWithSlotBoss() {
    const vt::CurveList outline = Stadium(0.0);
    const cvBody sheet = QzModeler::CreateSheetFromSketch(outline, 1e-7);
    EXPECT_NE(sheet, 0);
    const cvBody boss = ExtrudeSheet(sheet, 0.5);
    // The basis puts the block at x -1 to 3, y -1.5 to 1.5 and z -1 to 0, so the sheet at z = 0
    // lies on its top face. The stadium spans x -0.5 to 2.5 and stays inside that face, and the
    // boss top ends at z = 0.5.
    const cvBody block = vt::MakeBlock(4, 3, 1, vt::Basis(1, 0, -1));
    int count = 0;
    int* bodies = nullptr;
    // The block is the target of the unite, so its tag goes on naming the joined body and is the
    // one returned. The array of result bodies is only freed.
    EXPECT_TRUE(UniteBodies(block, nullptr, &boss, &count, &bodies));
    PK_MEMORY_free(bodies);
    return block;
}

// The straight edge of the body whose middle is the given point.
cvEdge EdgeThrough(cvBody body, const P3& middle) {
    cvEntArray<cvEdge> edges;
    EXPECT_EQ(PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    for (cvEdge edge : edges) {
        PK_VECTOR_t ends[2];
        PK_CURVE_t curve = 0;
        if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, ends, nullptr, nullptr) !=
            PK_ERROR_no_errors) {
            continue;
        }
        // The middle is taken between the two end points, so for an arc this is the middle of its
        // chord, not a point on the curve. Callers must ask for a straight edge.
        const P3 mid((ends[0].coord[0] + ends[1].coord[0]) / 2,
                     (ends[0].coord[1] + ends[1].coord[1]) / 2,
                     (ends[0].coord[2] + ends[1].coord[2]) / 2);
        if (vt::Near(mid, middle, 1e-6))
            return edge;
    }
    // This failure is not fatal and the caller gets 0, so a test that goes on to use the edge
    // should check it first.
    ADD_FAILURE() << "no edge through the point";
    return 0;
}

// The kernel layer tags an edge's curve when it is first asked for; asking every curve of the
// body once beforehand keeps that first tagging out of the nothing-changed check.
void TagEdgeCurves(cvEdge edge) {
    PK_BODY_t body = 0;
    ASSERT_EQ(PK_EDGE_ask_body(edge, &body), PK_ERROR_no_errors);
    cvEntArray<cvEdge> edges;
    ASSERT_EQ(PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    for (cvEdge each : edges) {
        PK_CURVE_t curve = 0;
        // The answer is dropped on purpose: only the tagging that the question causes is wanted.
        PK_EDGE_ask_curve(each, &curve);
    }
}

// Calls GetLoopedEdges repeatedly, each under the nothing-changed check.
std::vector<std::set<int>> Cycle(cvEdge edge, int calls) {
    TagEdgeCurves(edge);
    std::vector<std::set<int>> answers;
    // Successive calls with the same id step through a cycle, so answers[i] is the answer of call
    // i + 1 and an extra call in between would shift all later ones.
    for (int i = 0; i < calls; ++i) {
        EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                                   answers.push_back(QzModeler::GetLoopedEdges(-edge)));
    }
    return answers;
}

void ExpectAllNegative(const std::set<int>& ids) {
    for (int id : ids)
        EXPECT_LT(id, 0);
}

}  // namespace

TEST_F(KernelSessionTest, SlotOutlineCyclesChainThenEachLoop) {
    const cvBody body = BlockWithSlotBoss();
    // This is the middle of the line from (0, -0.5) to (2, -0.5), raised to the boss top at z =
    // 0.5.
    const cvEdge edge = EdgeThrough(body, P3(1, -0.5, 0.5));
    ASSERT_NE(edge, 0);
    const std::vector<std::set<int>> loops = FinLoops(edge);
    ASSERT_EQ(loops.size(), 2u);
    // The cycle has three steps here: the tangent chain, the loop of the first fin, the loop of
    // the second. The fourth call shows that it wraps round to the chain.
    const std::vector<std::set<int>> answers = Cycle(edge, 4);
    // Two lines and two half circles make four edges.
    EXPECT_EQ(answers[0].size(), 4u);
    EXPECT_TRUE(answers[0].count(-edge));
    EXPECT_EQ(answers[1], loops[0]);
    EXPECT_EQ(answers[2], loops[1]);
    EXPECT_EQ(answers[3], answers[0]);
    for (const std::set<int>& answer : answers)
        ExpectAllNegative(answer);
    // The top outline is the top face's loop: the chain holds the two arcs as well.
    EXPECT_TRUE(answers[0] == loops[0] || answers[0] == loops[1]);
}

TEST_F(KernelSessionTest, BlockEdgeWithoutTangentNeighbourCyclesItsLoops) {
    const cvBody block = vt::MakeBlock(1, 1, 1);
    const cvEdge edge = EdgeThrough(block, P3(0, -0.5, 1));
    ASSERT_NE(edge, 0);
    const std::vector<std::set<int>> loops = FinLoops(edge);
    ASSERT_EQ(loops.size(), 2u);
    // The neighbours meet this edge at right angles, so no tangent chain is offered and the cycle
    // has two steps only. The third call is already back at the first loop.
    const std::vector<std::set<int>> answers = Cycle(edge, 3);
    EXPECT_EQ(answers[0], loops[0]);
    EXPECT_EQ(answers[1], loops[1]);
    EXPECT_EQ(answers[2], loops[0]);
    ExpectAllNegative(answers[0]);
}

TEST_F(KernelSessionTest, AnotherEdgeRestartsTheCycle) {
    const cvBody block = vt::MakeBlock(1, 1, 1);
    const cvEdge first = EdgeThrough(block, P3(0, -0.5, 1));
    const cvEdge second = EdgeThrough(block, P3(0, 0.5, 1));
    const std::vector<std::set<int>> loops = FinLoops(first);
    Cycle(first, 1);
    Cycle(second, 1);
    // The first call for this edge answered loops[0], so without the restart caused by the second
    // edge this one would move on to loops[1].
    EXPECT_EQ(Cycle(first, 1)[0], loops[0]);
}

TEST_F(KernelSessionTest, LaminarSheetEdgeCyclesBetweenChainAndItsLoop) {
    const vt::CurveList outline = vt::Square(0, 0, 1);
    const cvBody sheet = QzModeler::CreateSheetFromSketch(outline, 1e-7);
    ASSERT_NE(sheet, 0);
    const cvEdge edge = EdgeThrough(sheet, P3(0.5, 0, 0));
    const std::vector<std::set<int>> loops = FinLoops(edge);
    // Only one face borders a laminar edge, so it has a single fin and a single loop.
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<std::set<int>> answers = Cycle(edge, 4);
    // Chain and loop hold the same edges on this sheet, so the loop checks that no call strays
    // from that set; it cannot tell the two steps apart.
    for (const std::set<int>& answer : answers)
        EXPECT_EQ(answer, loops[0]);
}

TEST_F(KernelSessionTest, IdsThatNameNoEdgeOrFaceGiveEmptySets) {
    const cvBody block = vt::MakeBlock(1, 1, 1);
    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(block, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    // The ids cover zero, a positive number (which is no negated tag), a tag that names nothing,
    // and live entities of the wrong class. The second list leaves out the face, because
    // GetConnectedFaces accepts it.
    for (int id : {0, 7, -999999, -block, -faces[0]}) {
        SCOPED_TRACE(id);
        EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                                   EXPECT_TRUE(QzModeler::GetLoopedEdges(id).empty()));
    }
    for (int id : {0, 7, -999999, -block}) {
        SCOPED_TRACE(id);
        EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                                   EXPECT_TRUE(QzModeler::GetConnectedFaces(id).empty()));
    }
}

TEST_F(KernelSessionTest, ConnectedFacesOfBlockAndOfOnePieceOfSheet) {
    const cvBody block = vt::MakeBlock(1, 1, 1);
    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(block, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    std::set<int> all;
    for (cvFace face : faces)
        all.insert(-face);
    std::set<int> answer;
    // Which face is asked does not matter: from any face of the block the other five can be
    // reached across shared edges.
    EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                               answer = QzModeler::GetConnectedFaces(-faces[2]));
    EXPECT_EQ(answer.size(), 6u);
    EXPECT_EQ(answer, all);

    std::vector<std::vector<const zRcbTrimmedCurve*>> loops;
    // The squares span x 0 to 1 and x 3 to 4, so they share neither edge nor vertex. The loops
    // take plain curve pointers, and both lists stay in scope while the sheet is built.
    const vt::CurveList left = vt::Square(0, 0, 1), right = vt::Square(3, 0, 1);
    loops.push_back(left);
    loops.push_back(right);
    const zRcbPlane plane(zRPoint3<double>(0, 0, 0), zRVector3<double>(0, 0, 1));
    const cvBody sheet = QzModeler::CreateTrimmedSheetFromSketch(&plane, loops, 1e-7);
    ASSERT_NE(sheet, 0);
    cvEntArray<cvFace> sheetFaces;
    ASSERT_EQ(PK_BODY_ask_faces(sheet, sheetFaces.CountOut(), sheetFaces.DataOut()),
              PK_ERROR_no_errors);
    ASSERT_EQ(sheetFaces.Size(), 2);
    // Both faces belong to one body, yet each answers only itself: being connected goes by shared
    // topology, not by membership in the same body.
    EXPECT_EQ(QzModeler::GetConnectedFaces(-sheetFaces[0]), std::set<int>{-sheetFaces[0]});
    EXPECT_EQ(QzModeler::GetConnectedFaces(-sheetFaces[1]), std::set<int>{-sheetFaces[1]});
}
