// Wires, sheets and trimmed sheets from trimmed curves: chains that run head to tail whatever
// the order and direction of their curves, end vertices, closed curves, the option blocks, the
// tolerance clamp seen in the journal, the sheet roads, and refusals that leave nothing behind
// (the geometry converted for a call included).
#include "kernel/QzCurveBodies.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzModeler.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/TempDirectory.h"

#include "SeriousKernelErrors.h"
#include "TrimmedCurveLists.h"

#include "QzModel/QzModelLibrary.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>

namespace {

using vt::CurveList;
using vt::P3;
using vt::V3;

// Keeps the process-wide engine type from leaking between tests: one test switches it, so
// savedEngineType_ copies the value when the fixture object is built, before SetUp or a test body
// runs, and TearDown writes it back.
class CurveBodiesTest : public vt::EngineSessionTest {
protected:
    // Runs after a failed ASSERT too, which a restore at the end of a test body would not. The
    // engine type goes back first, so the base class tears down under the type that was in force
    // when the fixture was built.
    void TearDown() override {
        QzEngineConfig::gsGMEngineTye = savedEngineType_;
        vt::EngineSessionTest::TearDown();
    }

    // Copies the kernel's edge array into a vector and frees the array before returning, so
    // callers own nothing of the kernel's. The count starts at 0 and std::max guards against a
    // negative one, so the copied range can never run backwards.
    static std::vector<PK_EDGE_t> Edges(PK_BODY_t body) {
        int n = 0;
        PK_EDGE_t* edges = nullptr;
        PK_BODY_ask_edges(body, &n, &edges);
        std::vector<PK_EDGE_t> list(edges, edges + std::max(n, 0));
        PK_MEMORY_free(edges);
        return list;
    }

    // How many edges start and how many end at each vertex.
    static std::map<PK_VERTEX_t, std::array<int, 2>> StartsAndEnds(PK_BODY_t body) {
        // Slot 0 counts the edges that start at the vertex and slot 1 those that end there; a new
        // key begins at {0, 0}. A square whose sides all run one way gives {1, 1} at each corner,
        // while two sides that both leave a corner give {2, 0}.
        std::map<PK_VERTEX_t, std::array<int, 2>> uses;
        for (PK_EDGE_t edge : Edges(body)) {
            // The kernel answers the start vertex first and the end vertex second, and the two
            // counters below depend on that order.
            PK_VERTEX_t ends[2] = {0, 0};
            EXPECT_EQ(PK_EDGE_ask_vertices(edge, ends), PK_ERROR_no_errors);
            ++uses[ends[0]][0];
            ++uses[ends[1]][1];
        }
        return uses;
    }

    zRcbPlane xyPlane_{P3(0, 0, 0), V3(0, 0, 1)};

private:
    // Initialised with the fixture object, which the test framework builds anew for each test, so
    // the value is the one that test began with.
    QzEngineConfig::QZ_GM_EngineType savedEngineType_ = QzEngineConfig::gsGMEngineTye;
};

// The square's four sides in a given order, each given forwards, on the reversed line, or with a
// falling interval.
enum class Side {
    Forwards,
    // Still runs from corner a to corner b, but on a line drawn from b to a with a falling
    // interval, such as [4, 0] for a side of length 4.
    Backwards,
    // Runs from b to a with a rising interval, so the curve itself goes against the square's
    // direction.
    ReversedLine
};

// order[i] names the side placed at position i, and how[i] belongs to that position, not to the
// side's number. With order {2, 0, 3, 1} the list begins with side 2, from (4, 4, 0) to (0, 4, 0),
// drawn as how[0] says.
CurveList SquareSides(const std::array<int, 4>& order, const std::array<Side, 4>& how) {
    const P3 corners[4] = {P3(0, 0, 0), P3(4, 0, 0), P3(4, 4, 0), P3(0, 4, 0)};
    CurveList list;
    for (int i = 0; i < 4; ++i) {
        const P3& a = corners[order[i]];
        // The remainder closes the square: side 3 runs from corner 3 at (0, 4, 0) back to corner
        // 0.
        const P3& b = corners[(order[i] + 1) % 4];
        if (how[i] == Side::Forwards)
            list.Segment(a, b);
        else if (how[i] == Side::Backwards)
            list.Segment(a, b, true);
        else
            list.Segment(b, a);
    }
    return list;
}

TEST_F(CurveBodiesTest, SquareInAnyOrderAndDirectionChainsItsEdgesHeadToTail) {
    using S = Side;
    // The last three orders begin with two opposite sides, which share no corner, so a maker that
    // only joined each curve to the one before it would fail on them.
    const struct {
        std::array<int, 4> order;
        std::array<Side, 4> how;
    } cases[] = {
        {{0, 1, 2, 3}, {S::Forwards, S::Forwards, S::Forwards, S::Forwards}},
        {{0, 1, 2, 3}, {S::ReversedLine, S::Forwards, S::ReversedLine, S::Forwards}},
        {{2, 0, 3, 1}, {S::Forwards, S::ReversedLine, S::Backwards, S::Forwards}},
        {{3, 1, 0, 2}, {S::Backwards, S::Backwards, S::ReversedLine, S::ReversedLine}},
        {{1, 3, 2, 0}, {S::ReversedLine, S::ReversedLine, S::ReversedLine, S::ReversedLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.order));
        const CurveList sides = SquareSides(c.order, c.how);
        // A tolerance of 0.0 has to be accepted as well; WireBodyOptions turns such a value into
        // 1e-6.
        const cvBody wire = QzModeler::CreateWireFromSketch(sides, false, 0.0);
        ASSERT_NE(wire, 0);
        // No faces, four edges and four vertices: the eight ends of the separate sides must have
        // been merged in pairs at the corners.
        EXPECT_TRUE(vt::HasTopology(wire, 0, 4, 4));
        // In a closed chain that runs one way, every vertex starts one edge and ends one.
        for (const auto& [vertex, uses] : StartsAndEnds(wire))
            EXPECT_EQ(uses, (std::array<int, 2>{1, 1})) << "vertex " << vertex;
    }
}

TEST_F(CurveBodiesTest, UnderCorvidTheWireKeepsTheKernelsOrientation) {
    // The local and the cloud type are both tried, since both have to count as Corvid here.
    for (auto modeller : {QzEngineConfig::QZ_GM_Corvid, QzEngineConfig::QZ_GM_CorvidCloud}) {
        SCOPED_TRACE(modeller);
        // Set before the wire is made, because the orientation step depends on it. TearDown
        // restores the old value, so a failing ASSERT further down may leave the test early.
        QzEngineConfig::gsGMEngineTye = modeller;
        // Two sides on reversed lines: the kernel's edges run along their lines, so the chain is
        // not turned head to tail.
        const CurveList sides = SquareSides(
            {0, 1, 2, 3}, {Side::ReversedLine, Side::Forwards, Side::ReversedLine, Side::Forwards});
        cvVertex first = 0, last = 0;
        // Called directly instead of through QzModeler::CreateWireFromSketch, because only this
        // function hands back the end vertices checked below.
        const cvBody wire = MakeWireBodyFromCurves(sides, false, &first, &last, 0.0);
        ASSERT_NE(wire, 0);
        EXPECT_TRUE(vt::HasTopology(wire, 0, 4, 4));
        // Sides 0 and 2 are reversed, so the edges run (4,0,0) to (0,0,0), (4,0,0) to (4,4,0),
        // (0,4,0) to (4,4,0) and (0,4,0) to (0,0,0). Two corners thus count {2, 0} and the other
        // two {0, 2}. Reversing only one side would leave some corners at {1, 1} and break this
        // check.
        for (const auto& [vertex, uses] : StartsAndEnds(wire))
            EXPECT_NE(uses, (std::array<int, 2>{1, 1})) << "vertex " << vertex;
        // The edge of curve 0 runs from (4, 0, 0) along its line.
        EXPECT_TRUE(vt::Near(vt::VertexPosition(first), P3(4, 0, 0)));
    }
}

TEST_F(CurveBodiesTest, EndVerticesFollowTheIntervalsAndTheChain) {
    const struct {
        const char* name;
        // Each case builds its own list when it is called. Segment hands back a reference to the
        // temporary list, so std::move in the lambdas lets the returned list take over the
        // contents before that temporary ends.
        std::function<CurveList()> curves;
        P3 first, last;
    } cases[] = {
        {"one segment, rising interval",
         [] { return std::move(CurveList().Segment(P3(0, 0, 0), P3(5, 0, 0))); }, P3(0, 0, 0),
         P3(5, 0, 0)},
        // On the line from (0, 0, 0) to (5, 0, 0) with the interval [5, 0].
        {"one segment, falling interval",
         [] { return std::move(CurveList().Segment(P3(5, 0, 0), P3(0, 0, 0), true)); }, P3(5, 0, 0),
         P3(0, 0, 0)},
        {"open chain of three",
         [] {
             return std::move(CurveList()
                                  .Segment(P3(0, 0, 0), P3(1, 0, 0))
                                  .Segment(P3(1, 0, 0), P3(1, 2, 0))
                                  .Segment(P3(1, 2, 0), P3(1, 2, 3)));
         },
         P3(0, 0, 0), P3(1, 2, 3)},
        {"open chain with its middle reversed",
         [] {
             // The middle segment runs from (1, 2, 0) to (1, 0, 0), against the chain. The
             // expected ends are the same as in the case before: the chain decides them, not the
             // direction of a curve inside it.
             return std::move(CurveList()
                                  .Segment(P3(0, 0, 0), P3(1, 0, 0))
                                  .Segment(P3(1, 2, 0), P3(1, 0, 0))
                                  .Segment(P3(1, 2, 0), P3(1, 2, 3)));
         },
         P3(0, 0, 0), P3(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CurveList curves = c.curves();
        // Starting at -1, which is no vertex, means the position checks can only pass if the call
        // has written both values.
        cvVertex first = -1, last = -1;
        ASSERT_NE(MakeWireBodyFromCurves(curves, false, &first, &last, 1e-6), 0);
        // The first vertex is where the interval starts, not where the line does: with the
        // interval [5, 0] on the line from the origin it lies at (5, 0, 0).
        EXPECT_TRUE(vt::Near(vt::VertexPosition(first), c.first));
        EXPECT_TRUE(vt::Near(vt::VertexPosition(last), c.last));
    }
}

TEST_F(CurveBodiesTest, ClosedCircleHasOneVertexAtItsStartWithOrWithoutTheImprint) {
    // Both settings must give the same result, so an imprint at the start of a closed curve may
    // neither split the edge nor add a second vertex.
    for (bool imprintStart : {false, true}) {
        SCOPED_TRACE(imprintStart);
        // The circle's start lies one radius along its first axis from the centre: (1, 2, 3) + 2 *
        // (0, 1, 0) = (1, 4, 3), the position expected below.
        const CurveList circle =
            std::move(CurveList().Circle(P3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1), 2.0));
        cvVertex first = 0, last = 0;
        const cvBody wire = MakeWireBodyFromCurves(circle, imprintStart, &first, &last, 1e-6);
        ASSERT_NE(wire, 0);
        EXPECT_TRUE(vt::HasTopology(wire, 0, 1, 1));
        EXPECT_NE(first, 0);
        // A closed curve begins and ends at one vertex, so both outputs must name it; the check
        // before this one rules out that they agree only by both being 0.
        EXPECT_EQ(first, last);
        EXPECT_TRUE(vt::Near(vt::VertexPosition(first), P3(1, 4, 3)));
    }
}

TEST_F(CurveBodiesTest, ImprintSplitsTheEdgeAtAPointInsideAndAnswersAVertexAtAnEnd) {
    const CurveList segment = std::move(CurveList().Segment(P3(0, 0, 0), P3(4, 0, 0)));
    const cvBody wire = MakeWireBodyFromCurves(segment, false, nullptr, nullptr, 1e-6);
    ASSERT_NE(wire, 0);
    // The wire comes from a single segment, so its first edge is its only one.
    const PK_EDGE_t edge = Edges(wire).front();
    // Counts the live entities of class point in the partition. A tag whose class cannot be asked
    // adds 0, since the class is compared only after the query succeeded.
    auto pointCount = [this] {
        int points = 0;
        for (PK_ENTITY_t tag : vt::TakePartitionImage(partition_).LiveTags()) {
            PK_CLASS_t cls = 0;
            points += PK_ENTITY_ask_class(tag, &cls) == PK_ERROR_no_errors && cls == PK_CLASS_point;
        }
        return points;
    };
    // Taken after the wire is made, so that what the wire itself brought along is part of the
    // baseline.
    const int pointsBefore = pointCount();
    int vertex = 0, newEdge = 0;
    ASSERT_TRUE(ImprintPointOnEdge(edge, P3(1, 0, 0), &vertex, &newEdge));
    // The kernel point made for the imprint does not stay.
    EXPECT_EQ(pointCount(), pointsBefore);
    EXPECT_NE(newEdge, 0);
    EXPECT_TRUE(vt::Near(vt::VertexPosition(vertex), P3(1, 0, 0)));
    // Splitting the segment from 0 to 4 at x = 1 leaves two edges, 0 to 1 and 1 to 4, with three
    // vertices.
    EXPECT_TRUE(vt::HasTopology(wire, 0, 2, 3));
    // The edge asked again is the original one, which must still end at (0, 0, 0) after the split.
    // At an end nothing is split, so the call succeeds, answers the existing vertex and has to
    // overwrite -1 with 0 for the new edge.
    int again = 0, none = -1;
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_TRUE(ImprintPointOnEdge(edge, P3(0, 0, 0), &again, &none)));
    EXPECT_EQ(none, 0);
    EXPECT_TRUE(vt::Near(vt::VertexPosition(again), P3(0, 0, 0)));
    // (1, 5, 0) lies 5 away from the line, so the call must answer false and leave the edge whole.
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_FALSE(ImprintPointOnEdge(edge, P3(1, 5, 0), &again, &none)));
}

TEST_F(CurveBodiesTest, OptionBlocksHoldTheGivenMembers) {
    const PK_CURVE_make_wire_body_o_t wire = WireBodyOptions(1e-4);
    EXPECT_EQ(wire.o_t_version, 3);
    // A tolerance above the floor is used with 1e-7 added, so 1e-4 becomes 0.0001001.
    EXPECT_DOUBLE_EQ(wire.tolerance, 1e-4 + 1e-7);
    // Gathered into one array so that a failure prints all five values together. The single 0 is
    // allow_disjoint: curves that do not connect may not become one wire, as the refusal test
    // below confirms.
    const std::array<PK_LOGICAL_t, 5> logicals = {
        wire.check, wire.allow_disjoint, wire.allow_general, wire.want_edges, wire.want_indices};
    EXPECT_EQ(logicals, (std::array<PK_LOGICAL_t, 5>{1, 0, 1, 1, 1}));
    EXPECT_EQ(wire.tolerance_mode, 23460);
    const struct {
        // Zero, negative and tiny values are raised to 1e-6. 5e-7 belongs to them, as even with
        // 1e-7 added it stays below that floor, while 1e-3 becomes 0.0010001.
        double given, used;
    } tolerances[] = {{0.0, 1e-6}, {-1.0, 1e-6}, {5e-7, 1e-6}, {1e-3, 1e-3 + 1e-7}};
    for (const auto& t : tolerances)
        EXPECT_DOUBLE_EQ(WireBodyOptions(t.given).tolerance, t.used) << t.given;

    // The flag reaches allow_disjoint alone; the other fields must be the same for one loop and
    // for several. Two separate squares in one sheet need it set.
    for (bool several : {false, true}) {
        const PK_SURF_make_sheet_trimmed_o_t sheet = TrimmedSheetOptions(several);
        EXPECT_EQ(sheet.o_t_version, 2);
        const std::array<PK_LOGICAL_t, 4> fields = {sheet.allow_disjoint, sheet.check_loops,
                                                    sheet.check_body, sheet.heal_loops};
        EXPECT_EQ(fields, (std::array<PK_LOGICAL_t, 4>{several, 1, 1, 0})) << several;
    }
}

TEST_F(CurveBodiesTest, TrimmedSheetToleranceIsClampedAsTheJournalShows) {
    // The range kept is 1e-8 to 1e-4: 1.0 and 2e-4 come down to its upper end, 0.0 goes up to its
    // lower end, and 5e-5 passes unchanged.
    const struct {
        double given;
        const char* journaled;
    } cases[] = {{1.0, "1e-04"}, {0.0, "1e-08"}, {5e-5, "5e-05"}, {2e-4, "1e-04"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_DOUBLE_EQ(ClampTrimmedSheetTolerance(c.given), std::stod(c.journaled));
        // A new folder for each case, so the text searched below holds the journal of this call
        // only.
        vt::TempDirectory folder;
        const std::string path = (folder / "sheet.journal").string();
        const std::u16string wide(path.begin(), path.end());
        ASSERT_NE(InitializeQzModelLog(wide.c_str()), 0);
        const CurveList square = vt::Square(0, 0, 2);
        const cvBody sheet = QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, square, c.given);
        // Closed before the file is read, and before the next case opens a journal of its own.
        CloseQzModelLog();
        EXPECT_NE(sheet, 0);
        const std::string text = vt::TempDirectory::readFile(path);
        // The text sought ends in the clamped tolerance, the result and a line end, for example
        // "1e-04) -> 0" for a given 1.0. This shows the value that went into the call and not just
        // what the clamp function answers.
        EXPECT_NE(text.find(std::string(", 4, ") + c.journaled + ") -> 0\n"), std::string::npos)
            << text;
    }
}

TEST_F(CurveBodiesTest, SheetRoadsGiveTheAreaTheLoopsBound) {
    const CurveList square = vt::Square(0, 0, 2);
    const cvBody plain = QzModeler::CreateSheetFromSketch(square, 1e-6);
    // With a single list of curves a null surface is allowed and must give the same sheet as the
    // plane does; with a list of loops it is refused.
    const cvBody noSurface = QzModeler::CreateTrimmedSheetFromSketch(nullptr, square, 1e-6);
    const cvBody onPlane = QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, square, 1e-6);
    const CurveList circle =
        std::move(CurveList().Circle(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 1));
    const cvBody disc = QzModeler::CreateSheetFromSketch(circle, 1e-6);
    for (cvBody sheet : {plain, noSurface, onPlane}) {
        ASSERT_NE(sheet, 0);
        EXPECT_TRUE(vt::IsValidBody(sheet));
        EXPECT_TRUE(vt::HasArea(sheet, 4.0));
        EXPECT_TRUE(vt::HasTopology(sheet, 1, 4, 4));
    }
    ASSERT_NE(disc, 0);
    EXPECT_TRUE(vt::HasArea(disc, M_PI));
}

TEST_F(CurveBodiesTest, SeveralLoopsMakeAHoleOrSeparateFaces) {
    const CurveList outer = vt::Square(0, 0, 4);
    // Spans 1 to 3 in both directions, so it lies wholly inside the outer square, which spans 0 to
    // 4.
    const CurveList inner = vt::Square(1, 1, 2);
    const CurveList apart = vt::Square(10, 0, 1);
    const struct {
        const char* name;
        // The loops hold plain pointers to the curves, so the CurveLists above have to outlive
        // this table.
        std::vector<std::vector<const zRcbTrimmedCurve*>> loops;
        int faces;
        double area;
    } cases[] = {
        {"square with a square hole", {outer, inner}, 1, 16.0 - 4.0},
        {"two separate squares", {outer, apart}, 2, 16.0 + 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cvBody sheet = QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, c.loops, 1e-6);
        ASSERT_NE(sheet, 0);
        EXPECT_TRUE(vt::IsValidBody(sheet));
        // A hole stays within the one face, giving 16 - 4 = 12, while the squares that do not
        // touch become two faces of one body with 16 + 1 = 17.
        EXPECT_EQ(vt::BodyTopology(sheet).faces, c.faces);
        EXPECT_TRUE(vt::HasArea(sheet, c.area));
    }
}

TEST_F(CurveBodiesTest, MadeBodiesLeaveNoConvertedGeometryBehind) {
    const CurveList square = vt::Square(0, 0, 2);
    const CurveList hole = vt::Square(0.5, 0.5, 1);
    const std::vector<std::vector<const zRcbTrimmedCurve*>> loops = {square, hole};
    const struct {
        const char* name;
        // The lambdas capture by reference and run only in the loop below, while the lists and
        // loops are still alive.
        std::function<cvBody()> make;
    } cases[] = {
        {"wire",
         [&] {
             // The imprint is switched on here so that anything made for it is covered by the
             // comparison too.
             return QzModeler::CreateWireFromSketch(square, true, 1e-6);
         }},
        {"sheet",
         [&] {
             return QzModeler::CreateSheetFromSketch(square, 1e-6);
         }},
        {"trimmed sheet",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, square, 1e-6);
         }},
        {"several loops",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, loops, 1e-6);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the new body deleted again, the partition is what it was.
        EXPECT_PARTITION_UNCHANGED(partition_, {
            cvBody body = c.make();
            ASSERT_NE(body, 0);
            EXPECT_EQ(PK_ENTITY_delete(1, &body), PK_ERROR_no_errors);
        });
    }
}

TEST_F(CurveBodiesTest, RefusedCallsAnswerZeroAndChangeNothing) {
    const CurveList square = vt::Square(0, 0, 2);
    // Two sides of a corner: a chain good enough for a wire, but with nothing enclosed for a
    // sheet.
    const CurveList open =
        std::move(CurveList().Segment(P3(0, 0, 0), P3(2, 0, 0)).Segment(P3(2, 0, 0), P3(2, 2, 0)));
    // The gap between x = 1 and x = 5 is far beyond the tolerance, so these can never join into
    // one chain.
    const CurveList apart =
        std::move(CurveList().Segment(P3(0, 0, 0), P3(1, 0, 0)).Segment(P3(5, 0, 0), P3(6, 0, 0)));
    const CurveList point = std::move(CurveList().Segment(P3(1, 1, 1), P3(1, 1, 1)));
    const CurveList withNull = std::move(CurveList().Segment(P3(0, 0, 0), P3(1, 0, 0)).AddNull());
    // One closed unit square and a stray segment from (5, 0, 0) to (6, 0, 0), all in a single
    // loop. The line's interval is 0 to 1 along the x direction.
    const CurveList twoSquares = std::move(
        vt::Square(0, 0, 1).Add(zRcbTrimmedCurve(zRcbLine(P3(5, 0, 0), V3(1, 0, 0)), 0.0, 1.0)));
    const std::vector<const zRcbTrimmedCurve*> none;
    const std::vector<std::vector<const zRcbTrimmedCurve*>> withOpenLoop = {square, open};
    // The loop itself is good, so a refusal in the case that uses it can only come from the
    // missing surface.
    const std::vector<std::vector<const zRcbTrimmedCurve*>> squareLoops = {square};
    const struct {
        const char* name;
        std::function<cvBody()> call;
    } cases[] = {
        {"wire of no curves",
         [&] {
             return QzModeler::CreateWireFromSketch(none, false, 1e-6);
         }},
        {"wire with a null curve",
         [&] {
             return QzModeler::CreateWireFromSketch(withNull, false, 1e-6);
         }},
        {"wire of a zero-length curve",
         [&] {
             return QzModeler::CreateWireFromSketch(point, false, 1e-6);
         }},
        {"wire of two separate pieces",
         [&] {
             return QzModeler::CreateWireFromSketch(apart, false, 1e-6);
         }},
        {"sheet of an open chain",
         [&] {
             return QzModeler::CreateSheetFromSketch(open, 1e-6);
         }},
        {"trimmed sheet of no curves",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, none, 1e-6);
         }},
        {"trimmed sheet of an open chain",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, open, 1e-6);
         }},
        {"trimmed sheet with a stray segment in its loop",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, twoSquares, 1e-6);
         }},
        {"no surface and an open chain",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(nullptr, open, 1e-6);
         }},
        {"several loops, no surface",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(nullptr, squareLoops, 1e-6);
         }},
        {"several loops, one open",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, withOpenLoop, 1e-6);
         }},
        {"no loops",
         [&] {
             // The type is spelled out to select the overload that takes several loops.
             return QzModeler::CreateTrimmedSheetFromSketch(
                 &xyPlane_, std::vector<std::vector<const zRcbTrimmedCurve*>>{}, 1e-6);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(c.call(), 0));
    }
    // On a refusal the outputs must be reset to 0; left at -1 they could be taken for vertices.
    cvVertex first = -1, last = -1;
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(MakeWireBodyFromCurves(apart, false, &first, &last, 0), 0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(CurveBodiesTest, KernelExceptionsMidwayAnswerZeroAndChangeNothing) {
    const CurveList square = vt::Square(0, 0, 2);
    const CurveList open =
        std::move(CurveList().Segment(P3(0, 0, 0), P3(2, 0, 0)).Segment(P3(2, 0, 0), P3(2, 2, 0)));
    const std::vector<std::vector<const zRcbTrimmedCurve*>> withOpenLoop = {square, open};
    // Each of these calls fails only after kernel entities have been made for it, so there is
    // something to clear away on the error path.
    const struct {
        const char* name;
        std::function<cvBody()> call;
    } cases[] = {
        {"wire made, then the fill throws",
         [&] {
             return QzModeler::CreateSheetFromSketch(open, 1e-6);
         }},
        {"geometry converted, then the trim throws",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, open, 1e-6);
         }},
        {"several loops converted, then the trim throws",
         [&] {
             return QzModeler::CreateTrimmedSheetFromSketch(&xyPlane_, withOpenLoop, 1e-6);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so it is gone again before the closing call that has to
        // succeed.
        vt::SeriousKernelErrors serious;
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(c.call(), 0));
    }
    // The session still works afterwards.
    EXPECT_NE(QzModeler::CreateSheetFromSketch(square, 1e-6), 0);
}

}  // namespace
