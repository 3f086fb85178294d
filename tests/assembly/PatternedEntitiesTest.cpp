// The edges and faces of a part's bodies found under the transforms of a pattern: copies of an
// input edge or face at each linear step, a coincident one without moving, the inputs themselves
// on request, faces a quarter and a half turn away on a circular pattern, the refusals of a bad
// count and of a near-zero axis, and items of bodies outside the part skipped; every lookup
// leaves the part as it was.
#include "assembly/QzEntityReference.h"
#include "document/QzPart.h"
#include "kernel/QzFacePatterns.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"
#include "kernel/QzBooleans.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

std::string AddressOf(int tag) {
    return std::to_string(-static_cast<long long>(tag));
}

std::vector<cvEnt> Topology(cvBody body, bool faces) {
    cvEntArray<cvEnt> items;
    EXPECT_EQ(faces ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
                    : PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()),
              PK_ERROR_no_errors);
    return std::vector<cvEnt>(items.begin(), items.end());
}

// The edge (face) whose middle point lies at the point.
cvEnt ItemAt(cvBody body, bool faces, const P3& at) {
    for (const cvEnt item : Topology(body, faces)) {
        P3 point;
        V3 normal;
        const bool found =
            faces ? GetFacePointAndNormal(item, point, normal) : GetEdgeMidPoint(item, point);
        if (found && (point - at).Length() < 1e-6)
            return item;
    }
    return 0;
}

// The modelling layer makes an edge's curve or a face's surface the first time it is asked for;
// asking once up front leaves the images of the lookups only what they could change themselves.
void AskGeometryOfAll(cvBody body) {
    cvEntArray<cvEnt> items;
    if (PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()) == PK_ERROR_no_errors)
        for (const cvEnt edge : items) {
            PK_CURVE_t curve = 0;
            PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, nullptr, nullptr,
                                 nullptr);
        }
    if (PK_BODY_ask_faces(body, items.CountOut(), items.DataOut()) == PK_ERROR_no_errors)
        for (const cvEnt face : items) {
            PK_SURF_t surface = 0;
            PK_FACE_ask_surf(face, &surface);
        }
}

class PatternedEntitiesTest : public vt::EngineSessionTest {
protected:
    // One body of four 2 x 2 x 2 blocks (z from 0 to 2): at x = 0, 5 and 10, and at x = 0,
    // y = 5. Its first edge along X is the pattern's axis.
    void SetUp() override {
        EngineSessionTest::SetUp();
        OpenLogger(nullptr);
        part_ = std::make_unique<QzPart>();
        current_.emplace(part_->Partition().MakeCurrent());
        body_ = vt::MakeBlock(2, 2, 2);
        const std::vector<cvEnt> faces = Topology(body_, true);
        ASSERT_TRUE(PatternFaces(
            body_, static_cast<int>(faces.size()), faces.data(),
            {zRXform(), zRXform::TranslateXform(V3(5, 0, 0)), zRXform::TranslateXform(V3(10, 0, 0)),
             zRXform::TranslateXform(V3(0, 5, 0))},
            0, nullptr));
        ASSERT_TRUE(part_->AddBody(body_));
        AskGeometryOfAll(body_);
        axisEdge_ = ItemAt(body_, false, P3(0, -1, 0));
        ASSERT_NE(axisEdge_, 0);
        zRcbAxis axis;
        ASSERT_TRUE(
            QzModeler::GetAxisFromObject(part_.get(), AddressOf(axisEdge_).c_str(), axis, false));
        step_ = axis.Direction()[0] > 0 ? 5 : -5;
    }
    void TearDown() override {
        current_.reset();
        part_.reset();
        EngineSessionTest::TearDown();
    }

    std::set<int> Lookup(const std::vector<std::string>& ids, int backward, int forward,
                         bool includeInputs) {
        std::vector<const char*> texts;
        for (const std::string& id : ids)
            texts.push_back(id.c_str());
        std::set<int> found;
        EXPECT_DOCUMENT_UNCHANGED(
            *part_, found = QzModeler::GetPatternedEdgesFaces(
                        part_.get(), false, static_cast<int>(texts.size()), texts.data(),
                        AddressOf(axisEdge_).c_str(), 5, backward, forward, includeInputs));
        return found;
    }

    std::unique_ptr<QzPart> part_;
    std::optional<PartitionSwitch> current_;
    cvBody body_ = 0;
    cvEdge axisEdge_ = 0;
    int step_ = 5;
};

TEST_F(PatternedEntitiesTest, EdgeCopiesAreFoundAtEachStepAndACoincidentOneWithoutMoving) {
    // The top edge along Y at x = 1 of the first block.
    const cvEdge input = ItemAt(body_, false, P3(1, 0, 2));
    ASSERT_NE(input, 0);
    const cvEdge ahead = ItemAt(body_, false, P3(1 + step_, 0, 2));
    const cvEdge twoAhead = ItemAt(body_, false, P3(1 + 2 * step_, 0, 2));
    // On the same line in the block at y = 5 (the identity step finds it).
    const cvEdge inLine = ItemAt(body_, false, P3(1, 5, 2));
    ASSERT_NE(inLine, 0);

    vt::LogCursor cursor;
    // Backward 1 and forward 2: four steps, -1 to 2.
    const std::set<int> found = Lookup({AddressOf(input)}, 1, 2, false);
    // The axis is logged by its persistent address: the only body, the edge's place in its list.
    const std::vector<cvEnt> edges = Topology(body_, false);
    const auto place = std::find(edges.begin(), edges.end(), axisEdge_) - edges.begin() + 1;
    EXPECT_TRUE(cursor.Saw("\tAxis object : Body#1-Edge#" + std::to_string(place)));
    std::set<int> expected{-inLine};
    if (ahead != 0)
        expected.insert(-ahead);
    if (twoAhead != 0)
        expected.insert(-twoAhead);
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(found, expected);

    expected.insert(-input);
    EXPECT_EQ(Lookup({AddressOf(input)}, 1, 2, true), expected);
}

TEST_F(PatternedEntitiesTest, FaceCopiesAreFoundWithTheInputsOnRequest) {
    // The +X face of the first block; its copies one and two steps along lie on the other two.
    const cvFace input = ItemAt(body_, true, P3(1, 0, 1));
    ASSERT_NE(input, 0);
    const std::set<int> found = Lookup({AddressOf(input)}, 2, 2, true);
    EXPECT_TRUE(found.count(-input));
    EXPECT_TRUE(found.count(-ItemAt(body_, true, P3(6, 0, 1))));
    EXPECT_TRUE(found.count(-ItemAt(body_, true, P3(11, 0, 1))));
    EXPECT_FALSE(found.count(-ItemAt(body_, true, P3(-1, 0, 1))));
}

TEST_F(PatternedEntitiesTest, BadCountsAndOtherBodiesGiveNothing) {
    const cvEdge input = ItemAt(body_, false, P3(1, 0, 2));
    struct Row {
        int backward;
        int forward;
    };
    for (const Row row : {Row{0, 0}, Row{-1, 2}, Row{1, -1}}) {
        SCOPED_TRACE(row.backward * 10 + row.forward);
        vt::LogCursor cursor;
        EXPECT_TRUE(Lookup({AddressOf(input)}, row.backward, row.forward, true).empty());
        EXPECT_TRUE(cursor.Saw("\tWrong left/right number input."));
    }

    // A body that is not the part's: its items are neither inputs nor answers.
    const cvBody stray = vt::MakeBlock(2, 2, 2, vt::Basis(0, 0, 10));
    const cvEdge strayEdge = ItemAt(stray, false, P3(1, 0, 12));
    ASSERT_NE(strayEdge, 0);
    AskGeometryOfAll(stray);
    EXPECT_TRUE(Lookup({AddressOf(strayEdge), "nothing"}, 1, 1, true).empty());

    vt::LogCursor cursor;
    std::set<int> found;
    const char* ids[] = {"x"};
    EXPECT_DOCUMENT_UNCHANGED(*part_, found = QzModeler::GetPatternedEdgesFaces(
                                          part_.get(), true, 1, ids, "nothing", 30, 1, 1, true));
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(cursor.Saw("\tInput invlid axis: nothing"));
}

TEST_F(PatternedEntitiesTest, CircularPatternFindsTheFaceAQuarterTurnAway) {
    // Blocks at (5, 0) and (0, 5) and a cylinder on the z axis, whose circular edge names the
    // axis: the +X face of the first block turned a quarter turn lies on the +Y face of the
    // second; its -X face at x = -6, on a block at (-5, 0), is half a turn away, two steps.
    const cvBody wheel = vt::MakeBlock(2, 2, 2, vt::Basis(5, 0, 0));
    const std::vector<int> others = {vt::MakeBlock(2, 2, 2, vt::Basis(0, 5, 0)),
                                     vt::MakeBlock(2, 2, 2, vt::Basis(-5, 0, 0)),
                                     vt::MakeCylinder(1, 2)};
    ASSERT_TRUE(CombineBodyRegions(wheel, static_cast<int>(others.size()), others.data()));
    ASSERT_TRUE(part_->AddBody(wheel));
    AskGeometryOfAll(wheel);
    const cvEdge rim = ItemAt(wheel, false, P3(-1, 0, 2));
    const cvFace input = ItemAt(wheel, true, P3(6, 0, 1));
    const cvFace quarter = ItemAt(wheel, true, P3(0, 6, 1));
    const cvFace half = ItemAt(wheel, true, P3(-6, 0, 1));
    ASSERT_NE(rim, 0);
    ASSERT_NE(input, 0);
    ASSERT_NE(quarter, 0);
    ASSERT_NE(half, 0);
    const std::string id = AddressOf(input), axis = AddressOf(rim);
    const char* ids[] = {id.c_str()};
    struct Row {
        int steps;
        std::set<int> expected;
    };
    for (const Row& row : {Row{1, {-quarter}}, Row{2, {-quarter, -half}}}) {
        SCOPED_TRACE(row.steps);
        std::set<int> found;
        EXPECT_DOCUMENT_UNCHANGED(
            *part_, found = QzModeler::GetPatternedEdgesFaces(
                        part_.get(), true, 1, ids, axis.c_str(), 90, row.steps, row.steps, false));
        EXPECT_EQ(found, row.expected);
    }
}

TEST_F(PatternedEntitiesTest, NearZeroAxisIsRefused) {
    // A sketch line a nanometre long names an axis whose direction is too short to normalise.
    auto* sketch = new QzSketch2d(zRcbPlane(P3(0, 0, 0), V3(0, 0, 1)));
    ASSERT_TRUE(part_->addSketch(sketch));
    auto* profile = new QzProfile2d();
    ASSERT_TRUE(sketch->addProfile(profile));
    auto* speck = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1e-9, 0));
    ASSERT_TRUE(profile->addElement(speck));
    speck->setOwningSketch2d(sketch);
    const std::string input = AddressOf(ItemAt(body_, false, P3(1, 0, 2)));
    const std::string axis = std::to_string(speck->UUID());
    const char* ids[] = {input.c_str()};
    vt::LogCursor cursor;
    std::set<int> found;
    EXPECT_DOCUMENT_UNCHANGED(*part_, found = QzModeler::GetPatternedEdgesFaces(
                                          part_.get(), false, 1, ids, axis.c_str(), 5, 1, 1, true));
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(cursor.Saw("\tWrong axis input."));
}

}  // namespace
