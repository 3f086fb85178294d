// Booleans and splits on real bodies: the option bytes of every kind, the general-topology
// setting put back however a call ends, the driver's attempts for each closure case as the
// journal shows them, the closure test, splits by a closed tool and by a sheet, sections,
// region merging, and refusals that leave the partition as it was.
#include "kernel/QzBooleans.h"

#include "kernel/QzTopologyQueries.h"

#include "KernelOperationSupport.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

using vt::BlockMember;
using vt::EngineSessionTest;

namespace {

using Sides = std::pair<int, int>;

// Turns a side token from the journal back into the 1, -1 or 0 that the tests pass in. A token
// that is none of these three gives 99, which no expected list contains, so an unexpected side
// shows up as a mismatch instead of passing for 0.
int SideValueOfToken(int token) {
    if (token == PK_boolean_side_positive_c)
        return 1;
    if (token == PK_boolean_side_negative_c)
        return -1;
    return token == PK_boolean_side_none_c ? 0 : 99;
}

// The side values of every boolean in the journal lines, in order.
std::vector<Sides> AttemptSides(const std::vector<std::string>& lines) {
    std::vector<Sides> sides;
    for (const std::string& line : lines) {
        int target, n, tool, function, targetSide, toolSide;
        // The ints are left unset until sscanf fills them, so they are read only when all six
        // conversions succeed. The format has room for a single tool tag between the count and the
        // function, which suits the driver tests because they pass one tool each time.
        if (std::sscanf(line.c_str(), "PK_BODY_boolean_2(%d, %d, %d, %d, %d, %d", &target, &n,
                        &tool, &function, &targetSide, &toolSide) == 6)
            sides.emplace_back(SideValueOfToken(targetSide), SideValueOfToken(toolSide));
    }
    return sides;
}

bool GeneralTopology() {
    PK_LOGICAL_t general = PK_LOGICAL_false;
    EXPECT_EQ(PK_SESSION_ask_general_topology(&general), PK_ERROR_no_errors);
    return general == PK_LOGICAL_true;
}

// Two blocks side by side far apart: their intersection is empty, so every intersecting
// attempt fails.
PK_BODY_t FarBlock() {
    // The centre of the base sits at x = 50, so the block covers x from 49.5 to 50.5 and stays
    // clear of NearBlock and NearSheet, which both end at x = 0.5.
    return vt::MakeBlock(1, 1, 1, vt::Basis(50, 0, 0));
}
PK_BODY_t NearBlock() {
    return vt::MakeBlock(1, 1, 1);
}
PK_BODY_t FarSheet() {
    // Covers x from 60 to 61, so it meets neither the near bodies nor FarBlock.
    return vt::PlaneSheet(0.5, PK_UVBOX_t{{60, 0, 61, 1}});
}
PK_BODY_t NearSheet() {
    return vt::PlaneSheet(0.5, PK_UVBOX_t{{-0.5, -0.5, 0.5, 0.5}});
}

// A serious error raised from inside the boolean, as the engine's error handler raises it.
PK_ERROR_code_t ThrowOnBoolean(PK_ERROR_sf_t* error) {
    // Errors from other kernel calls keep their own code and return normally, so the throw hits
    // the boolean itself and not the calls around it.
    if (std::string(error->function) == "PK_BODY_boolean_2")
        throw std::runtime_error("PKSeriousError");
    return error->code;
}

// Swaps in an error handler for the life of the object. The callbacks in force are read before the
// new ones are registered, since afterwards they could no longer be asked for; the destructor puts
// them back even when a test leaves its block early.
class ErrorHandlerScope {
public:
    explicit ErrorHandlerScope(PK_ERROR_handler_f handler) {
        PK_ERROR_ask_callbacks(&previous_);
        PK_ERROR_frustrum_t callbacks;
        callbacks.handler_fn = handler;
        PK_ERROR_register_callbacks(callbacks);
    }
    ~ErrorHandlerScope() { PK_ERROR_register_callbacks(previous_); }

private:
    PK_ERROR_frustrum_t previous_;
};

}  // namespace

// Checks the option block by byte offset: an expected entry gives the member's type, its offset
// and its value. Offsets a row does not list are not compared, so the later rows name just the
// members they are about.
TEST(BooleanOptions, BlockBytesFollowKindSidesAndFlags) {
    using M = BlockMember;
    struct Row {
        const char* name;
        int kind;
        bool general, flag40;
        int targetSide, toolSide;
        bool flag32, keepTolerance, flag33;
        std::vector<BlockMember> expected;
    };
    // Read together, the rows give the rules. Kinds 0 and 1 have their own function tokens, while
    // 2, 7 and -1 share 15901. Only the sign of a side counts: 3 gives the same token as 1, and -2
    // the same as -1. With general topology both sides become 22832 whatever was passed. Offsets
    // 33 and 34 are 1 only when general topology and flag33 are both set. The double at 48 is 1e-5
    // with keepTolerance and 0 without it.
    const Row rows[] = {
        {"unite, sides positive and negative",
         0,
         false,
         false,
         1,
         -1,
         false,
         true,
         false,
         {{M::Token, 4, 15903},
          {M::Logical, 32, 0},
          {M::Logical, 33, 0},
          {M::Logical, 34, 0},
          {M::Logical, 40, 0},
          {M::Double, 48, 1e-5},
          {M::Token, 76, 22831},
          {M::Token, 80, 22833},
          {M::Token, 84, 22922}}},
        {"subtract, no side, exact, flag33 ignored without general topology",
         1,
         false,
         true,
         0,
         3,
         true,
         false,
         true,
         {{M::Token, 4, 15902},
          {M::Logical, 32, 1},
          {M::Logical, 33, 0},
          {M::Logical, 34, 0},
          {M::Logical, 40, 1},
          {M::Double, 48, 0.0},
          {M::Token, 76, 22830},
          {M::Token, 80, 22831},
          {M::Token, 84, 22922}}},
        {"intersect with general topology keeps both sides at the default",
         2,
         true,
         false,
         1,
         -1,
         false,
         true,
         true,
         {{M::Token, 4, 15901},
          {M::Logical, 33, 1},
          {M::Logical, 34, 1},
          {M::Token, 76, 22832},
          {M::Token, 80, 22832},
          {M::Token, 84, 22922}}},
        {"kind 7 intersects",
         7,
         false,
         false,
         -2,
         0,
         false,
         true,
         false,
         {{M::Token, 4, 15901}, {M::Token, 76, 22833}, {M::Token, 80, 22830}}},
        {"a negative kind intersects",
         -1,
         true,
         true,
         0,
         0,
         true,
         false,
         false,
         {{M::Token, 4, 15901},
          {M::Logical, 33, 0},
          {M::Logical, 34, 0},
          {M::Logical, 40, 1},
          {M::Double, 48, 0.0},
          {M::Token, 76, 22832},
          {M::Token, 80, 22832}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PK_BODY_boolean_o_t options =
            MakeBooleanOptions(row.kind, row.general, row.flag40, row.targetSide, row.toolSide,
                               row.flag32, row.keepTolerance, row.flag33);
        EXPECT_EQ(options.o_t_version, 19);
        EXPECT_TRUE(vt::BlockHas(options, row.expected));
    }
}

TEST(BooleanOptions, SectionBlockAndRequestRecord) {
    using M = BlockMember;
    // The token at offset 20 is 21810 in both calls, so it does not depend on the flags, while the
    // double at 24 switches between 1e-5 and 0.
    EXPECT_TRUE(vt::BlockHas(MakeSectionOptions(true, true), {{M::Token, 0, 5},
                                                              {M::Logical, 16, 1},
                                                              {M::Logical, 17, 1},
                                                              {M::Token, 20, 21810},
                                                              {M::Double, 24, 1e-5}}));
    EXPECT_TRUE(vt::BlockHas(
        MakeSectionOptions(false, false),
        {{M::Logical, 16, 0}, {M::Logical, 17, 0}, {M::Token, 20, 21810}, {M::Double, 24, 0.0}}));
    const BooleanDriverOptions request = BooleanRequestDriverOptions();
    // Compares the raw record, so this pins the layout as well as the values: the first eight
    // bytes are 0 and the two after them are 1. Reordering or widening a member of the record
    // breaks this test even if the named values stay the same.
    const unsigned char expected[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(std::memcmp(&request, expected, sizeof expected), 0);
}

// Runs all twelve combinations of the setting before the call, the setting asked for and the way
// the call ends. The cases where the two settings differ matter most, because there a missed
// restore becomes visible.
TEST_F(EngineSessionTest, GeneralTopologySettingIsPutBackHoweverTheBooleanEnds) {
    enum Ending {
        Succeeds,
        Refused,
        HandlerThrows
    };
    for (bool before : {false, true})
        for (bool asked : {false, true})
            for (Ending ending : {Succeeds, Refused, HandlerThrows}) {
                SCOPED_TRACE(testing::Message() << "before " << before << ", asked " << asked
                                                << ", ending " << ending);
                // The setting belongs to the session and outlives a round, so each round sets its
                // own starting value.
                ASSERT_EQ(PK_SESSION_set_general_topology(before), PK_ERROR_no_errors);
                const PK_BODY_t target = NearBlock();
                // The cylinder runs from z = -1 to 2, right through the unit block, so subtracting
                // it removes 0.04 pi and leaves about 0.874. The far block makes the intersection
                // (kind 2) empty, which is what produces the refusal.
                const PK_BODY_t tool =
                    ending == Succeeds ? vt::MakeCylinder(0.2, 3, vt::Basis(0, 0, -1)) : FarBlock();
                if (ending == Succeeds) {
                    EXPECT_TRUE(BooleanWithOptions(target, nullptr, &tool, 1, asked, false, 1, 1,
                                                   true, false, true, false));
                    EXPECT_TRUE(vt::HasVolume(target, 1 - 0.04 * M_PI * 1));
                } else {
                    // Declared outside the if so that the throwing handler stays installed during
                    // the boolean below. It is removed at the end of this block, before the
                    // setting is read back. The call is expected to return false here, so the
                    // exception must not escape from it.
                    std::optional<ErrorHandlerScope> throwing;
                    if (ending == HandlerThrows)
                        throwing.emplace(ThrowOnBoolean);
                    EXPECT_PARTITION_UNCHANGED(
                        partition_,
                        EXPECT_FALSE(BooleanWithOptions(target, nullptr, &tool, 2, asked, false, 1,
                                                        1, false, false, true, false)));
                }
                EXPECT_EQ(GeneralTopology(), before);
            }
}

TEST_F(EngineSessionTest, BooleanWithAFailedResultOrAnOpenResultRollsBack) {
    // A sheet subtracted from nothing it meets leaves an open target when closure is required.
    const PK_BODY_t sheet = NearSheet();
    // The block covers x from 0 to 1 and the sheet x from -0.5 to 0.5, so the cut would leave half
    // a sheet. That still has free boundary edges, and the call has to answer false and restore
    // the sheet.
    const PK_BODY_t tool = vt::MakeBlock(1, 1, 1, vt::Basis(0.5, 0, 0));
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_FALSE(BooleanWithOptions(sheet, nullptr, &tool, 1, false, true, 1, 1,
                                                    true, false, true, true)));
    // A tag that stands for no live body, so the refusal comes from the tool and not from the
    // shape of the target.
    const PK_BODY_t dead = 999999;
    const PK_BODY_t block = NearBlock();
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_FALSE(BooleanWithOptions(block, nullptr, &dead, 0, false, true, 1, 1,
                                                    false, false, true, true)));
}

// Every row is built to fail, because the driver stops at its first success and the later attempts
// would then never reach the journal. In the closure-driven rows that retry, (1, 1) comes first,
// then an open body is also tried with -1, and (0, 0) comes last and only where allowRelaxed is
// set. The one-attempt rows choose by closure instead: for intersect a closed target gives 1 and
// an open tool 0; for the single subtract an open target gives 0 and a closed tool -1.
TEST_F(EngineSessionTest, DriverTriesTheSidesInTheProgramsOrderForEachClosureCase) {
    BooleanDriverOptions closure;
    closure.closureDriven = true;
    BooleanDriverOptions relaxed = closure;
    relaxed.allowRelaxed = true;
    BooleanDriverOptions single = closure;
    single.singleSubtract = true;
    struct Row {
        const char* name;
        // Factories rather than bodies, so that each row builds a fresh pair inside its own loop
        // round.
        PK_BODY_t (*target)();
        PK_BODY_t (*tool)();
        int kind;
        BooleanDriverOptions options;
        std::vector<Sides> attempts;
    };
    const Row rows[] = {
        {"both closed: one attempt", NearBlock, FarBlock, 7, relaxed, {{1, 1}}},
        {"only the tool closed", NearSheet, FarBlock, 7, relaxed, {{1, 1}, {-1, 1}, {0, 0}}},
        {"only the target closed", NearBlock, FarSheet, 7, relaxed, {{1, 1}, {1, -1}, {0, 0}}},
        {"neither closed",
         NearSheet,
         FarSheet,
         7,
         relaxed,
         {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {0, 0}}},
        {"neither closed, no relaxed attempt",
         NearSheet,
         FarSheet,
         0,
         closure,
         {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}},
        {"intersect: one attempt by closure", NearBlock, FarSheet, 2, relaxed, {{1, 0}}},
        {"single subtract: one attempt by closure", NearSheet, FarBlock, 1, single, {{0, -1}}},
        {"simple mode: one attempt", NearBlock, FarBlock, 2, BooleanDriverOptions{}, {{1, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PK_BODY_t target = row.target();
        const PK_BODY_t tool = row.tool();
        vt::JournalRecorder journal;
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_FALSE(BooleanBodiesDriver(target, tool, row.kind, &row.options)));
        // Compares the whole list, so an extra attempt, a missing one or a changed order fails the
        // row.
        EXPECT_EQ(AttemptSides(journal.Lines("PK_BODY_boolean_2(")), row.attempts);
    }
}

TEST_F(EngineSessionTest, DriverStopsAtTheFirstSuccessfulAttempt) {
    BooleanDriverOptions closure;
    closure.closureDriven = true;
    const PK_BODY_t target = NearBlock();
    // Overlaps the target by half its width, x from 0 to 0.5, so the united volume is 1 + 1 - 0.5
    // = 1.5.
    const PK_BODY_t tool = vt::MakeBlock(1, 1, 1, vt::Basis(0.5, 0, 0));
    vt::JournalRecorder journal;
    EXPECT_TRUE(BooleanBodiesDriver(target, tool, 0, &closure));
    EXPECT_EQ(AttemptSides(journal.Lines("PK_BODY_boolean_2(")), (std::vector<Sides>{{1, 1}}));
    EXPECT_TRUE(vt::HasVolume(target, 1.5));
    EXPECT_FALSE(vt::IsAlive(tool));
    // A tool tag of 0 is refused, and the target united above must stay as it is.
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_FALSE(BooleanBodiesDriver(target, 0, 0, &closure)));
}

// An edge is laminar when it bounds a single face. The sphere has no edges at all and so counts as
// closed, while the hemisphere's one edge is its open rim. Asking must not alter the partition,
// which each row checks too.
TEST_F(EngineSessionTest, BodyIsClosedWhenNoEdgeIsLaminar) {
    struct Row {
        const char* name;
        PK_BODY_t (*make)();
        bool closed;
    };
    const Row rows[] = {
        {"block", NearBlock, true},
        {"sphere (no edges)", [] { return vt::SolidSphere(1); }, true},
        {"hemisphere sheet (one laminar edge)", [] { return vt::HemisphereSheet(1); }, false},
        {"square sheet", NearSheet, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PK_BODY_t body = row.make();
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(IsBodyClosed(body), row.closed));
    }
    // Confirms that the hemisphere sheet has exactly one edge, so its row shows that a single
    // laminar edge is enough to make a body open.
    EXPECT_EQ(vt::EdgesOf(vt::HemisphereSheet(1)).size(), 1u);
    EXPECT_FALSE(IsBodyClosed(0));
}

// These bodies get the same answers as in the edge-based test above, including false for tag 0, so
// callers see no difference here between the two ways of deciding.
TEST_F(EngineSessionTest, UnderTheCorvidCloudModellerOnlySolidsAreClosed) {
    vt::ModellerTypeScope cloud(QzEngineConfig::QZ_GM_CorvidCloud);
    EXPECT_TRUE(IsBodyClosed(NearBlock()));
    EXPECT_TRUE(IsBodyClosed(vt::SolidSphere(1)));
    EXPECT_FALSE(IsBodyClosed(NearSheet()));
    EXPECT_FALSE(IsBodyClosed(0));
}

TEST_F(EngineSessionTest, SplitByAClosedToolKeepsTheInsideAndCopiesTheOutside) {
    const PK_BODY_t target = vt::MakeBlockMinusCylinder();
    // The hole removes 40 pi from the 10 x 10 x 10 block. The tool's face at x = 0 cuts block and
    // hole through the middle, so each half should hold 500 - 20 pi, about 437.2.
    const double whole = 1000 - 40 * M_PI;
    // A block over the half x > 0, taller than the target.
    const PK_BODY_t tool = vt::MakeBlock(10, 20, 20, vt::Basis(5, 0, -5));
    ASSERT_TRUE(SplitBodyWithTool(target, tool, false, nullptr, 1, 1, false, false, true));
    std::vector<PK_BODY_t> after = vt::BodiesOf(partition_);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(vt::IsAlive(tool));
    // The partition's order is not relied on: whichever of the two bodies is not the target is the
    // new piece.
    const PK_BODY_t outside = after[0] == target ? after[1] : after[0];
    EXPECT_TRUE(vt::IsValidBody(target));
    EXPECT_TRUE(vt::IsValidBody(outside));
    EXPECT_TRUE(vt::HasVolume(target, whole / 2));
    EXPECT_TRUE(vt::HasVolume(outside, whole / 2));
}

TEST_F(EngineSessionTest, SplitByASheetLeavesThePiecesInThePartition) {
    const PK_BODY_t target = vt::MakeBlock(10, 10, 10);
    // The sheet reaches well past the block on all sides and cuts it at z = 3 of 10. The target
    // keeps the upper part, 7 x 100 = 700, and the new piece holds the other 300.
    const PK_BODY_t sheet = vt::PlaneSheet(3, PK_UVBOX_t{{-20, -20, 20, 20}});
    ASSERT_TRUE(SplitBodyWithTool(target, sheet, false, nullptr, 1, 1, false, false, true));
    const std::vector<PK_BODY_t> bodies = vt::BodiesOf(partition_);
    ASSERT_EQ(bodies.size(), 3u);  // the target, its other piece and the sheet
    EXPECT_TRUE(vt::IsAlive(sheet));
    double total = 0;
    // The sheet survives this kind of split, unlike the closed tool in the test before, so it has
    // to be left out of the volume sum.
    for (PK_BODY_t body : bodies)
        if (body != sheet) {
            EXPECT_TRUE(vt::IsValidBody(body));
            total += GetTopolAmount(body);
        }
    EXPECT_NEAR(total, 1000, 1e-6);
    EXPECT_TRUE(vt::HasVolume(target, 700));
}

TEST_F(EngineSessionTest, SplitsThatCannotCutChangeNothing) {
    const PK_BODY_t target = vt::MakeBlock(10, 10, 10);
    const PK_BODY_t farTool = vt::MakeBlock(1, 1, 1, vt::Basis(50, 0, 0));
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(SplitBodyWithTool(target, farTool, false, nullptr, 1, 1, false, false, true)));
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(SplitBodyWithSolid(target, 0, false, nullptr, 1, 1, false, false, true)));
    // At z = 3 this sheet is within the block's height, but it lies at x and y from 40 to 50, far
    // outside the block's sides, so it cuts nothing.
    const PK_BODY_t farSheet = vt::PlaneSheet(3, PK_UVBOX_t{{40, 40, 50, 50}});
    EXPECT_PARTITION_UNCHANGED(
        partition_,
        EXPECT_FALSE(SplitBodyWithSheet(target, farSheet, nullptr, nullptr, true, false, true)));
}

TEST_F(EngineSessionTest, SectionOfAOneFaceTargetSucceedsAndReportsItsPieces) {
    const PK_BODY_t sphere = vt::SolidSphere(2);
    // Guards the case the test is for: a target whose whole surface is one face.
    ASSERT_EQ(vt::FacesOf(sphere).size(), 1u);
    const PK_BODY_t sheet = vt::PlaneSheet(0, PK_UVBOX_t{{-5, -5, 5, 5}});
    std::vector<std::int64_t> pieces;
    ASSERT_TRUE(SectionBodyWithSheet(sphere, sheet, nullptr, nullptr, false, true, &pieces));
    // The list names the new piece alone; the target keeps its own tag and the other half. A ball
    // of radius 2 has volume 32 pi / 3, so each half is 16 pi / 3, about 16.76.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NE(pieces[0], sphere);
    EXPECT_TRUE(vt::HasVolume(sphere, 16 * M_PI / 3, 1e-4));
    EXPECT_TRUE(vt::HasVolume(static_cast<PK_BODY_t>(pieces[0]), 16 * M_PI / 3, 1e-4));
}

TEST_F(EngineSessionTest, SectionRefusalsChangeNothingAndReportNoPieces) {
    const PK_BODY_t block = vt::MakeBlock(10, 10, 10);
    const PK_BODY_t missing = vt::PlaneSheet(3, PK_UVBOX_t{{40, 40, 50, 50}});
    // Lies wholly inside the target, from z = 2 to 3, so its refusal cannot come from a lack of
    // contact; the target passed as its own sheet is the other solid in the list.
    const PK_BODY_t solid = vt::MakeBlock(1, 1, 1, vt::Basis(0, 0, 2));
    for (PK_BODY_t sheet : {0, missing, solid, block}) {
        SCOPED_TRACE(sheet);
        std::vector<std::int64_t> pieces;
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_FALSE(SectionBodyWithSheet(block, sheet, nullptr, nullptr, true,
                                                          true, &pieces)));
        EXPECT_TRUE(pieces.empty());
    }
}

TEST_F(EngineSessionTest, PlainBooleansUniteAndSubtractAndRefuseWithoutChange) {
    const PK_BODY_t block = NearBlock();
    PK_BODY_t tool = vt::MakeBlock(1, 1, 1, vt::Basis(0.5, 0, 0));
    cvEntArray<cvBody> bodies;
    ASSERT_TRUE(UniteBodies(block, nullptr, &tool, bodies.CountOut(), bodies.DataOut()));
    EXPECT_EQ(bodies.Size(), 1);
    EXPECT_TRUE(vt::HasVolume(block, 1.5));
    // The cylinder stands inside the united block, which now covers x from -0.5 to 1, and passes
    // through its full height of 1, so it removes 0.04 pi.
    tool = vt::MakeCylinder(0.2, 3, vt::Basis(0, 0, -1));
    ASSERT_TRUE(SubtractBodies(block, nullptr, &tool, bodies.CountOut(), bodies.DataOut()));
    EXPECT_TRUE(vt::HasVolume(block, 1.5 - 0.04 * M_PI));
    // Two tools that must be refused: the target itself and a tag with no body behind it. Both
    // operations have to leave the united and drilled block untouched.
    for (PK_BODY_t refused : {block, PK_BODY_t(999999)}) {
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_FALSE(UniteBodies(block, nullptr, &refused, bodies.CountOut(),
                                                 bodies.DataOut())));
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_FALSE(SubtractBodies(block, nullptr, &refused, bodies.CountOut(),
                                                    bodies.DataOut())));
    }
}

TEST_F(EngineSessionTest, CombineRegionsMovesOtherBodiesAndSkipsTheRest) {
    const PK_BODY_t body = NearBlock();
    const PK_FACE_t face = vt::FacesOf(body)[0];
    // The body itself, a face tag and 0 are passed over without an error, so a list holding
    // nothing else succeeds and changes nothing, just like an empty list.
    const int onlySkipped[] = {body, face, 0};
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_TRUE(CombineBodyRegions(body, 3, onlySkipped)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_TRUE(CombineBodyRegions(body, 0, nullptr)));

    const int other = FarBlock();
    const int others[] = {face, other};
    // The face is skipped and the far block is taken in. The two blocks do not touch, so the
    // volumes simply add to 2 and the body ends up with two separate solid parts, while the other
    // block's tag dies.
    EXPECT_TRUE(CombineBodyRegions(body, 2, others));
    EXPECT_FALSE(vt::IsAlive(other));
    EXPECT_TRUE(vt::HasVolume(body, 2));

    const int another = FarBlock();
    const int refused[] = {another};
    // Here the receiving body is the bad one. The call fails, and the block it was offered must
    // survive.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(CombineBodyRegions(999999, 1, refused)));
}
