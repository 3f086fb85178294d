// Face surface replacement: a block's raised top keeps every tag, an empty face list applies
// nothing, a shared edge of two changed faces is projected once for the first face and tried
// again only when that fails, an edge given a curve is never projected, the tolerance grows over
// three attempts, the option token, and refused changes leave the body exactly as it was.
#include "kernel/QzFaceSurfaceReplacement.h"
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
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <memory>
#include <vector>

namespace {

using vt::P3;
using vt::V3;

class FaceSurfaceReplacementTest : public vt::EngineSessionTest {
protected:
    // The plane z = height with its normal up.
    static zRcbPlane Level(double height) { return zRcbPlane(P3(0, 0, height), V3(0, 0, 1)); }

    // A 2 x 1 sheet at z = 0 split by an imprinted line at x = 1 into two faces.
    static PK_BODY_t SplitSheet() {
        vt::CurveList outline;
        outline.Segment(P3(0, 0, 0), P3(2, 0, 0))
            .Segment(P3(2, 0, 0), P3(2, 1, 0))
            .Segment(P3(2, 1, 0), P3(0, 1, 0))
            .Segment(P3(0, 1, 0), P3(0, 0, 0));
        const PK_BODY_t sheet = QzModeler::CreateSheetFromSketch(outline, 1e-6);
        EXPECT_NE(sheet, 0);
        const PK_LINE_sf_t form{{{{1, 0, 0}}, {{0, 1, 0}}}};
        PK_LINE_t line = 0;
        EXPECT_EQ(PK_LINE_create(&form, &line), PK_ERROR_no_errors);
        const PK_INTERVAL_t across{{0, 1}};
        const PK_FACE_imprint_curves_2_o_t options;
        EXPECT_EQ(
            PK_FACE_imprint_curves_2(vt::FacesOf(sheet)[0], 1, &line, &across, &options, nullptr),
            PK_ERROR_no_errors);
        PK_ENTITY_delete(1, &line);
        return sheet;
    }
};

TEST_F(FaceSurfaceReplacementTest, RaisedTopFaceKeepsEveryTagAndGrowsTheVolume) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const PK_FACE_t top = vt::FaceFacing(block, 0, 0, 1);
    const std::vector<PK_ENTITY_t> faces0 = vt::FacesOf(block), edges0 = vt::EdgesOf(block);
    const vt::PartitionImage before = vt::TakePartitionImage(partition_);
    const zRcbPlane raised = Level(1.5);
    const std::vector<QzFaceSurfaceChange> changes = {{top, &raised, false, true}};
    const QzFaceChangeOptions options{false, true, false};
    ASSERT_TRUE(ApplyFaceParameterChanges(block, &changes, nullptr, nullptr, &options));
    EXPECT_TRUE(vt::IsValidBody(block));
    EXPECT_TRUE(vt::HasVolume(block, 1.5));
    EXPECT_TRUE(vt::HasTopology(block, 6, 12, 8));
    EXPECT_EQ(vt::FacesOf(block), faces0);
    EXPECT_EQ(vt::EdgesOf(block), edges0);
    // Every new entity is the block's own geometry: the converted plane was deleted.
    EXPECT_TRUE(vt::NewEntitiesOutside(before, block).empty());
}

TEST_F(FaceSurfaceReplacementTest, EmptyFaceListAppliesNothing) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const zRcbLine line(P3(0, 0, 5), V3(1, 0, 0));
    const std::vector<QzEdgeCurveChange> edges = {{vt::EdgesOf(block)[0], &line, false, true}};
    QzVertexPositionChange moved;
    cvEntArray<cvVertex> vertices;
    PK_BODY_ask_vertices(block, vertices.CountOut(), vertices.DataOut());
    moved.vertex = vertices[0];
    moved.position[2] = 9;
    const std::vector<QzVertexPositionChange> points = {moved};
    const std::vector<QzFaceSurfaceChange> none;
    EXPECT_PARTITION_UNCHANGED(partition_, {
        EXPECT_TRUE(ApplyFaceParameterChanges(block, &none, &edges, &points, nullptr));
        EXPECT_TRUE(ApplyFaceParameterChanges(block, nullptr, &edges, &points, nullptr));
    });
}

TEST_F(FaceSurfaceReplacementTest, SharedEdgeIsTriedAgainForTheNextFaceWhenItsProjectionFails) {
    // Two coplanar faces of one sheet raised together: every edge is a projection edge. A plane
    // has no bounded parameter box, so no temporary sheet of it can be made and each projection
    // fails: the kernel rebuilds the edges itself, and the shared edge is tried again for the
    // second face (seven edges, eight tries). An edge given a curve is never tried.
    const PK_BODY_t sheet = SplitSheet();
    const std::vector<PK_FACE_t> faces = vt::FacesOf(sheet);
    ASSERT_EQ(faces.size(), 2u);
    const std::vector<PK_EDGE_t> edges = vt::EdgesOf(sheet);
    ASSERT_EQ(edges.size(), 7u);
    PK_EDGE_t shared = 0;
    for (PK_EDGE_t edge : edges) {
        PK_EDGE_type_t type{};
        ASSERT_EQ(PK_EDGE_ask_type(edge, &type), PK_ERROR_no_errors);
        EXPECT_EQ(type.curve, PK_EDGE_curve_project_c);
        if (type.fins == PK_EDGE_fins_manifold_c)
            shared = edge;
    }
    ASSERT_NE(shared, 0);
    const zRcbPlane first = Level(0.5), second = Level(0.5);
    const std::vector<QzFaceSurfaceChange> changes = {{faces[0], &first, false, true},
                                                      {faces[1], &second, false, true}};
    std::size_t sheetsWithoutCurve = 0;
    {
        vt::JournalRecorder journal;
        ASSERT_TRUE(ApplyFaceParameterChanges(sheet, &changes, nullptr, nullptr, nullptr));
        sheetsWithoutCurve = journal.Lines("PK_SURF_make_sheet_body").size();
    }
    EXPECT_EQ(sheetsWithoutCurve, 8u);
    EXPECT_TRUE(vt::HasArea(sheet, 2.0));
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(sheet, &box), PK_ERROR_no_errors);
    EXPECT_NEAR(box.coord[2], 0.5, 1e-7);
    EXPECT_NEAR(box.coord[5], 0.5, 1e-7);

    // The shared edge given its own curve is never projected.
    const zRcbPlane back = Level(0.0), backToo = Level(0.0);
    const zRcbLine sharedLine(P3(1, 0, 0), V3(0, 1, 0));
    const std::vector<QzFaceSurfaceChange> down = {{faces[0], &back, false, true},
                                                   {faces[1], &backToo, false, true}};
    const std::vector<QzEdgeCurveChange> given = {{shared, &sharedLine, false, true}};
    vt::JournalRecorder journal;
    ASSERT_TRUE(ApplyFaceParameterChanges(sheet, &down, &given, nullptr, nullptr));
    EXPECT_EQ(journal.Lines("PK_SURF_make_sheet_body").size(), 6u);
}

TEST_F(FaceSurfaceReplacementTest, SharedEdgeOnASphereIsProjectedOnceForTheFirstFace) {
    // A unit hemisphere split at z = 0.5 into a band and a cap, both grown onto a sphere of
    // radius 1.2. A sphere's parameter box is bounded, so each projection succeeds: the band's
    // equator and the shared circle are projected for the band (two imprints), and the cap
    // finds its only edge done already.
    const PK_BODY_t sheet = vt::HemisphereSheet(1.0);
    const double r = std::sqrt(0.75);
    const PK_CIRCLE_sf_t form{{{{0, 0, 0.5}}, {{0, 0, 1}}, {{1, 0, 0}}}, r};
    PK_CIRCLE_t latitude = 0;
    ASSERT_EQ(PK_CIRCLE_create(&form, &latitude), PK_ERROR_no_errors);
    const PK_INTERVAL_t round{{0, 2 * M_PI}};
    const PK_FACE_imprint_curves_2_o_t imprint;
    ASSERT_EQ(
        PK_FACE_imprint_curves_2(vt::FacesOf(sheet)[0], 1, &latitude, &round, &imprint, nullptr),
        PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &latitude);
    const std::vector<PK_FACE_t> faces = vt::FacesOf(sheet);
    ASSERT_EQ(faces.size(), 2u);
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(faces[0], &box), PK_ERROR_no_errors);
    const bool firstIsCap = box.coord[2] > 0.4;
    const PK_FACE_t band = faces[firstIsCap ? 1 : 0], cap = faces[firstIsCap ? 0 : 1];
    const zRcbFrame centred(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), true);
    const zRcbSphere grown(centred, 1.2), grownToo(centred, 1.2);
    const std::vector<QzFaceSurfaceChange> changes = {{band, &grown, false, true},
                                                      {cap, &grownToo, false, true}};
    const vt::PartitionImage before = vt::TakePartitionImage(partition_);
    vt::JournalRecorder journal;
    const bool replaced = ApplyFaceParameterChanges(sheet, &changes, nullptr, nullptr, nullptr);
    EXPECT_EQ(journal.Lines("PK_FACE_imprint_cus_normal").size(), 2u);
    // The imprinted curves must lie on the new sphere within the listed accuracy; where the
    // modelling layer's projection is coarser the replacement is refused, and then nothing of
    // it stays, the projected curves included.
    if (replaced) {
        EXPECT_TRUE(vt::IsValidBody(sheet));
        EXPECT_TRUE(vt::HasArea(sheet, 2 * M_PI * 1.44, 1e-4));
    } else {
        EXPECT_TRUE(vt::SameImage(before, vt::TakePartitionImage(partition_)));
    }
}

TEST(FaceReplacementAttemptsTest, ToleranceGrowsTenfoldOverThreeAttempts) {
    struct Row {
        const char* name;
        int refusals;  // attempts answering an error before the first that answers none
        int status;    // the local status of that attempt
        bool success;
        int attempts;
    };
    const Row rows[] = {
        {"accepted at once", 0, PK_local_status_ok_c, true, 1},
        {"accepted at ten times the accuracy", 1, PK_local_status_ok_c, true, 2},
        {"accepted at a hundred times", 2, PK_local_status_ok_c, true, 3},
        {"refused three times", 3, PK_local_status_ok_c, false, 3},
        {"failed status, not tried again", 0, PK_local_status_failed_c, false, 1},
        {"mended status counts as failure", 1, PK_local_status_repaired_c, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> tolerances;
        const bool success =
            ReplaceWithGrowingTolerance([&](double tolerance, PK_TOPOL_local_r_t* local) {
                tolerances.push_back(tolerance);
                if (static_cast<int>(tolerances.size()) <= row.refusals)
                    return PK_ERROR_modelling_failed;
                local->status = row.status;
                return PK_ERROR_no_errors;
            });
        EXPECT_EQ(success, row.success);
        ASSERT_EQ(static_cast<int>(tolerances.size()), row.attempts);
        for (std::size_t i = 0; i < tolerances.size(); ++i)
            EXPECT_NEAR(tolerances[i], 1e-8 * std::pow(10.0, double(i)), 1e-20);
    }
}

TEST(FaceReplacementOptionsTest, TokenFollowsTheSecondFlagOnlyWhenOptionsAreGiven) {
    const QzFaceChangeOptions cleared{true, false, true}, set{false, true, false};
    EXPECT_EQ(FaceReplacementOptions(nullptr).option4, 18341);
    EXPECT_EQ(FaceReplacementOptions(&cleared).option4, 18340);
    EXPECT_EQ(FaceReplacementOptions(&set).option4, 18341);
    using M = vt::BlockMember;
    EXPECT_TRUE(vt::BlockHas(FaceReplacementOptions(nullptr), {{M::Token, 8, 0},
                                                               {M::Token, 40, 22660},
                                                               {M::Token, 48, 0},
                                                               {M::Token, 128, 22300},
                                                               {M::Token, 132, 22651},
                                                               {M::Token, 136, 24330},
                                                               {M::Token, 144, 23280}}));
}

TEST_F(FaceSurfaceReplacementTest, RefusedChangeLeavesTheBodyExactlyAsItWas) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const PK_FACE_t top = vt::FaceFacing(block, 0, 0, 1);
    const zRcbPlane raised = Level(1.5), tilted(P3(0, 0, 1), V3(1, 0, 1));
    cvEntArray<cvVertex> vertices;
    PK_BODY_ask_vertices(block, vertices.CountOut(), vertices.DataOut());
    QzVertexPositionChange farAway;
    farAway.vertex = vertices[0];
    farAway.position[0] = 40;
    const zRcbLine offLine(P3(7, 7, 7), V3(1, 0, 0));
    struct Row {
        const char* name;
        std::vector<QzFaceSurfaceChange> faces;
        std::vector<QzEdgeCurveChange> edges;
        std::vector<QzVertexPositionChange> vertices;
        bool serious = false;
    };
    const Row rows[] = {
        {"a face without a surface", {{top, nullptr, false, true}}, {}, {}},
        {"an edge without a curve",
         {{top, &raised, false, true}},
         {{vt::EdgesOf(block)[0], nullptr, false, true}},
         {}},
        {"a missing face", {{999999, &raised, false, true}}, {}, {}},
        {"an edge curve far from its faces",
         {{top, &raised, false, true}},
         {{vt::EdgesOf(block)[0], &offLine, false, true}},
         {}},
        {"a vertex moved off its edges", {{top, &raised, false, true}}, {}, {farAway}},
        {"the same face twice", {{top, &raised, false, true}, {top, &tilted, false, true}}, {}, {}},
        {"a missing face under serious errors", {{999999, &raised, false, true}}, {}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_PARTITION_UNCHANGED(partition_, {
            std::unique_ptr<vt::SeriousKernelErrors> serious;
            if (row.serious)
                serious = std::make_unique<vt::SeriousKernelErrors>();
            EXPECT_FALSE(
                ApplyFaceParameterChanges(block, &row.faces, &row.edges, &row.vertices, nullptr));
        });
    }
}

}  // namespace
