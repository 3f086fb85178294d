// Lofts with matched vertices: the neighbour match on small hand-made node lists (ties, the
// second pass), the matching of real square and triangle profiles, a frustum lofted through two
// squares with its match segments, and refused lofts that leave the partition as it was.
#include "kernel/QzCurveBodies.h"
#include "kernel/QzLoft.h"
#include "kernel/QzModeler.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "KernelOperationSupport.h"
#include "SeriousKernelErrors.h"
#include "TrimmedCurveLists.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using vt::CurveList;
using vt::P3;
using vt::V3;

// A closed polygon through the points, in order.
CurveList Polygon(const std::vector<P3>& corners) {
    CurveList list;
    // The modulo closes the ring: with four corners, i = 3 gives (3 + 1) % 4 = 0, so the last
    // segment runs from corner 3 back to corner 0. With no corners the loop body is skipped, so
    // the modulo is not evaluated with zero.
    for (std::size_t i = 0; i < corners.size(); ++i)
        list.Segment(corners[i], corners[(i + 1) % corners.size()]);
    return list;
}

// The square is centred on the z axis and its corners run counterclockwise seen from above, from
// (-h, -h). Squares of different sides are therefore scaled copies of each other, which lets the
// tests work out the upper corner from the lower one.
std::vector<P3> SquareCorners(double side, double z) {
    const double h = side / 2;
    return {P3(-h, -h, z), P3(h, -h, z), P3(h, h, z), P3(-h, h, z)};
}

class LoftMatchTest : public vt::EngineSessionTest {
protected:
    // A body of edges without a face. gtest's ASSERT macros need a void function, so a failed
    // build is recorded by EXPECT and 0 goes back to the caller.
    static PK_BODY_t Wire(const std::vector<P3>& corners) {
        const PK_BODY_t wire =
            MakeWireBodyFromCurves(Polygon(corners), false, nullptr, nullptr, 1e-6);
        EXPECT_NE(wire, 0);
        return wire;
    }
    static PK_BODY_t Sheet(const std::vector<P3>& corners) {
        const PK_BODY_t sheet = QzModeler::CreateSheetFromSketch(Polygon(corners), 1e-6);
        EXPECT_NE(sheet, 0);
        return sheet;
    }
    // Copies the tags so that they outlive the local array. They stay in the order the kernel gave
    // them, which the test of an unusable start vertex compares against.
    static std::vector<PK_VERTEX_t> Vertices(PK_BODY_t body) {
        cvEntArray<cvVertex> vertices;
        EXPECT_EQ(PK_BODY_ask_vertices(body, vertices.CountOut(), vertices.DataOut()),
                  PK_ERROR_no_errors);
        return std::vector<PK_VERTEX_t>(vertices.begin(), vertices.end());
    }
    // Searches by position, since vertex tags are not known in advance. A miss must be reported
    // here: 0 is also what the tests pass for a profile without a start vertex, so it would
    // otherwise go on as a valid choice.
    static PK_VERTEX_t VertexAt(PK_BODY_t body, const P3& at) {
        for (PK_VERTEX_t vertex : Vertices(body))
            if (vt::Near(vt::VertexPosition(vertex), at))
                return vertex;
        ADD_FAILURE() << "no vertex at " << at.X() << "," << at.Y() << "," << at.Z();
        return 0;
    }
};

// Node lists with their neighbours given by hand: no kernel call is made.
struct HandMadeProfiles {
    LoftNodeList a, b;
    // One index serves both lists and maps a vertex to its position in its own list. Vertex
    // numbers must therefore differ between A and B, or the later Add would overwrite the earlier
    // entry.
    LoftVertexIndex index;
    // Neighbours by vertex number. Their order within an entry matters, because it settles ties.
    LoftNeighbourCache cache;

    static void Add(LoftNodeList& nodes, LoftVertexIndex& index, int vertex, const P3& at) {
        // Taken before the push, when the size is still the position the new node is about to get.
        // The node starts without matches in either direction.
        index[vertex] = static_cast<int>(nodes.size());
        nodes.push_back({vertex, at, {}, {}});
    }
    // Sets the seed pair from which the matching grows. A match is held on both sides, as vertex
    // numbers and not as positions, so both sets must be filled. Call it once both lists have a
    // node.
    void MatchFirst() {
        a[0].next.insert(b[0].vertex);
        b[0].previous.insert(a[0].vertex);
    }
};

TEST(LoftNeighbourMatchTest, TiesGoToTheFirstListedCandidate) {
    // From vertex 1 the neighbours 2 and 3 of A look at the neighbours 11 and 12 of B, both at
    // the same distance from each: 2 takes the first listed, 3 the one left unmatched.
    for (bool elevenFirst : {true, false}) {
        SCOPED_TRACE(elevenFirst ? "11 listed first" : "12 listed first");
        HandMadeProfiles p;
        // Each of 2 and 3 differs from each of 11 and 12 by one unit in x, y and z, so all four
        // distances are the square root of 3 and distance alone cannot decide.
        p.Add(p.a, p.index, 1, P3(0, 0, 0));
        p.Add(p.a, p.index, 2, P3(1, 0, 0));
        p.Add(p.a, p.index, 3, P3(-1, 0, 0));
        p.Add(p.b, p.index, 10, P3(0, 0, 1));
        p.Add(p.b, p.index, 11, P3(0, 1, 1));
        p.Add(p.b, p.index, 12, P3(0, -1, 1));
        p.cache[1] = {2, 3};
        // Only the neighbour list is turned round; the nodes of B keep their order. The expected
        // result changes with it, so the tie is settled by this list and not by the node list.
        p.cache[10] = elevenFirst ? std::vector<int>{11, 12} : std::vector<int>{12, 11};
        p.MatchFirst();
        ASSERT_TRUE(MatchNeighbourVertices(p.a, p.b, 0, 0, p.index, p.cache));
        const int first = elevenFirst ? 11 : 12, second = elevenFirst ? 12 : 11;
        EXPECT_EQ(p.a[1].next, std::set<int>{first});
        EXPECT_EQ(p.a[2].next, std::set<int>{second});
        EXPECT_EQ(p.b[p.index[first]].previous, std::set<int>{2});
        // Nothing is left to grow about the same pair.
        EXPECT_FALSE(MatchNeighbourVertices(p.a, p.b, 0, 0, p.index, p.cache));
    }
}

TEST(LoftNeighbourMatchTest, SecondPassMatchesAnAlreadyMatchedVertex) {
    // A has one neighbour of its start, B two: the backward side finds no unmatched vertex in A
    // for the second one and takes the nearest matched one, which then carries two matches.
    HandMadeProfiles p;
    // Vertex 2 is nearer to 11 (squared distance 0.01 + 1 = 1.01) than to 12 (0.25 + 1 = 1.25), so
    // 11 is taken first and 12 is the one left over.
    p.Add(p.a, p.index, 1, P3(0, 0, 0));
    p.Add(p.a, p.index, 2, P3(1, 0, 0));
    p.Add(p.b, p.index, 10, P3(0, 0, 1));
    p.Add(p.b, p.index, 11, P3(1, 0.1, 1));
    p.Add(p.b, p.index, 12, P3(1, -0.5, 1));
    p.cache[1] = {2};
    p.cache[10] = {11, 12};
    p.MatchFirst();
    ASSERT_TRUE(MatchNeighbourVertices(p.a, p.b, 0, 0, p.index, p.cache));
    EXPECT_EQ(p.a[1].next, (std::set<int>{11, 12}));
    EXPECT_EQ(p.b[2].previous, std::set<int>{2});
    // The pairs are 1-10, 2-11 and 2-12. They are read from the forward matches of A alone, so a
    // vertex with two matches gives two pairs.
    EXPECT_EQ(LoftMatchPairs(p.a).size(), 3u);
}

TEST_F(LoftMatchTest, SquaresMatchCornerOverCorner) {
    const PK_BODY_t lower = Wire(SquareCorners(1, 0)), upper = Wire(SquareCorners(2, 1));
    // The start is the third corner handed to Polygon. Finding it at position 0 below shows that
    // each node list begins at the requested vertex.
    const PK_VERTEX_t lowerStart = VertexAt(lower, P3(0.5, 0.5, 0));
    const PK_VERTEX_t upperStart = VertexAt(upper, P3(1, 1, 1));
    const LoftMatching matching = MatchLoftProfiles({{lower, lowerStart}, {upper, upperStart}});
    ASSERT_EQ(matching.profiles.size(), 2u);
    EXPECT_EQ(matching.profiles[0][0].vertex, lowerStart);
    EXPECT_EQ(matching.profiles[1][0].vertex, upperStart);
    const std::vector<PK_VERTEX_pair_t> pairs = LoftMatchPairs(matching.profiles[0]);
    ASSERT_EQ(pairs.size(), 4u);
    for (const PK_VERTEX_pair_t& pair : pairs) {
        const P3 below = vt::VertexPosition(pair.vertices[0]);
        const P3 above = vt::VertexPosition(pair.vertices[1]);
        // The upper side is twice the lower one, so (0.5, -0.5, 0) must meet (1, -1, 1).
        EXPECT_TRUE(vt::Near(P3(2 * below.X(), 2 * below.Y(), 1), above))
            << below.X() << "," << below.Y() << " -> " << above.X() << "," << above.Y();
    }
    // Each vertex's edges were asked once: the cache holds every vertex of both squares.
    EXPECT_EQ(matching.neighbours.size(), 8u);
}

TEST_F(LoftMatchTest, StartVertexOffTheProfileKeepsTheKernelOrder) {
    const PK_BODY_t lower = Wire(SquareCorners(1, 0)), upper = Wire(SquareCorners(1, 1));
    // This vertex belongs to the upper wire but is offered as the start of the lower one. It must
    // have the same effect as 0, no start at all.
    const PK_VERTEX_t elsewhere = Vertices(upper)[2];
    for (PK_VERTEX_t start : {0, elsewhere}) {
        SCOPED_TRACE(start);
        const LoftMatching matching = MatchLoftProfiles({{lower, start}, {upper, 0}});
        EXPECT_EQ(matching.profiles[0][0].vertex, Vertices(lower)[0]);
        EXPECT_EQ(matching.profiles[0][0].next, std::set<int>{matching.profiles[1][0].vertex});
        EXPECT_EQ(matching.profiles[0][1].vertex, Vertices(lower)[1]);
    }
}

TEST_F(LoftMatchTest, SquareToTriangleSharesOneTriangleCorner) {
    const PK_BODY_t square = Wire(SquareCorners(2, 0));
    const PK_BODY_t triangle = Wire({P3(-1, -1, 1), P3(1, -1, 1), P3(0, 1, 1)});
    const LoftMatching matching = MatchLoftProfiles(
        {{square, VertexAt(square, P3(-1, -1, 0))}, {triangle, VertexAt(triangle, P3(-1, -1, 1))}});
    // Four square corners share three triangle corners, so one of these is used twice. The far
    // corner (1, 1, 0) is the square root of 2 from the apex (0, 1, 1), but the square root of 5
    // from (1, -1, 1).
    const std::vector<PK_VERTEX_pair_t> pairs = LoftMatchPairs(matching.profiles[0]);
    std::map<int, int> squareUses, triangleUses;
    for (const PK_VERTEX_pair_t& pair : pairs) {
        ++squareUses[pair.vertices[0]];
        ++triangleUses[pair.vertices[1]];
    }
    EXPECT_EQ(pairs.size(), 4u);
    EXPECT_EQ(squareUses.size(), 4u);
    // Checked before the lookup below, because operator[] on a map adds an entry for a key it does
    // not find.
    ASSERT_EQ(triangleUses.size(), 3u);
    // The apex above the square's far side takes both of its corners.
    EXPECT_EQ(triangleUses[VertexAt(triangle, P3(0, 1, 1))], 2);
}

TEST_F(LoftMatchTest, SquaresOfSidesOneAndTwoLoftToTheFrustum) {
    const PK_BODY_t lower = Sheet(SquareCorners(1, 0)), upper = Sheet(SquareCorners(2, 1));
    std::vector<zRcbLineSegment> segments;
    const int loft = LoftBodies(
        {{lower, VertexAt(lower, P3(-0.5, -0.5, 0))}, {upper, VertexAt(upper, P3(-1, -1, 1))}}, {},
        &segments);
    ASSERT_NE(loft, 0);
    EXPECT_TRUE(vt::IsValidBody(loft));
    // A frustum of height 1 between areas 1 and 4 has the volume (1 + 4 + sqrt(1 * 4)) / 3 = 7/3.
    EXPECT_TRUE(vt::HasVolume(loft, 7.0 / 3.0, 1e-6));
    // Two squares and four sides make 6 faces; 4 + 4 rim edges and 4 joining ones make 12; the
    // corners are 4 + 4.
    EXPECT_TRUE(vt::HasTopology(loft, 6, 12, 8));
    ASSERT_EQ(segments.size(), 4u);
    for (const zRcbLineSegment& segment : segments) {
        const P3 from = segment.StartPoint(), to = segment.EndPoint();
        EXPECT_TRUE(vt::Near(P3(2 * from.X(), 2 * from.Y(), 1), to));
    }
}

TEST_F(LoftMatchTest, RefusedLoftChangesNothing) {
    const PK_BODY_t lower = Sheet(SquareCorners(1, 0)), upper = Sheet(SquareCorners(2, 1));
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    // Same corners and height as the lower sheet, but a body of its own, so the row tests the
    // place and not a repeated tag.
    const PK_BODY_t coincident = Sheet(SquareCorners(1, 0));
    const std::vector<std::int64_t> threeGuides = {
        Wire(SquareCorners(3, 0)), Wire(SquareCorners(3, 1)), Wire(SquareCorners(3, 2))};
    struct Row {
        const char* name;
        std::vector<LoftProfile> profiles;
        std::vector<std::int64_t> guides;
        bool serious;
    };
    const Row rows[] = {
        {"no profiles", {}, {}, false},
        {"one profile", {{lower, 0}}, {}, false},
        {"a missing profile", {{lower, 0}, {999999, 0}}, {}, false},
        {"a solid profile", {{lower, 0}, {block, 0}}, {}, false},
        {"two profiles in one place", {{lower, 0}, {coincident, 0}}, {}, false},
        {"three guides", {{lower, 0}, {upper, 0}}, threeGuides, false},
        {"a missing profile under serious errors", {{lower, 0}, {999999, 0}}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An entry put in beforehand reveals a refused loft that clears or overwrites the caller's
        // list.
        std::vector<zRcbLineSegment> segments = {zRcbLineSegment(P3(0, 0, 0), P3(1, 0, 0))};
        // The serious-errors object is local to the braces, so it ends with its row and does not
        // affect the next one.
        EXPECT_PARTITION_UNCHANGED(partition_, {
            std::unique_ptr<vt::SeriousKernelErrors> serious;
            if (row.serious)
                serious = std::make_unique<vt::SeriousKernelErrors>();
            EXPECT_EQ(LoftBodies(row.profiles, row.guides, &segments), 0);
        });
        // The list is only appended to.
        EXPECT_GE(segments.size(), 1u);
        EXPECT_TRUE(vt::Near(segments[0].EndPoint(), P3(1, 0, 0)));
    }
}

}  // namespace
