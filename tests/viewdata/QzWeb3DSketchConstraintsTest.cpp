// Constraint symbols of a shown sketch: the group made even when nothing is drawn, the records
// of drawn symbols only (one per kind the symbol table draws in 2D), the solver-result
// text at each anchor, and the log line of a sketch without constraints.
#include "document/QzPart.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "support/LogLines.h"
#include "support/SketchConstraints.h"
#include "viewdata/QzWeb3DBuilder.h"
#include "viewdata/SketchViewFixture.h"
#include "viewdata/ViewDataFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;
using ModelTransfer::JVRObject;

using vt::SketchBuilder;

// A 2D sketch in the document's part with three sides of a 0.04 by 0.02 rectangle and a circle in
// its middle. Tests attach constraints to these and read back what the builder shows for them.
class QzWeb3DSketchConstraintsTest : public vt::ViewDataTest {
protected:
    // The base class comes first, because the document it provides is used right after. The sketch
    // and its geometry are handed over to the part and the profile; the fixture keeps plain
    // pointers and does not delete them.
    void SetUp() override {
        ViewDataTest::SetUp();
        sketch_ = new QzSketch2d(zRcbPlane(P3(0, 0, 0), zRVector3<double>(0, 0, 1)));
        ASSERT_TRUE(dynamic_cast<QzPart*>(Document())->addSketch(sketch_));
        ASSERT_TRUE(sketch_->addProfile(new QzProfile2d()));
        bottom_ = AddLine(P2(0, 0), P2(0.04, 0));
        right_ = AddLine(P2(0.04, 0), P2(0.04, 0.02));
        top_ = AddLine(P2(0.04, 0.02), P2(0, 0.02));
        // With a radius of 0.005 about (0.02, 0.01) the circle touches none of the lines, so a
        // tangent symbol further down comes from the constraint and not from the position of the
        // curves.
        circle_ = new QzCircle2d(0.02, 0.01, 0.005);
        ASSERT_TRUE(sketch_->getValidProfiles().back()->addElement(circle_));
        circle_->setOwningSketch2d(sketch_);
    }
    // The line goes into the newest profile and is then told its sketch. A failed insertion is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    QzLine2d* AddLine(P2 from, P2 to) {
        auto* line = new QzLine2d(from, to);
        EXPECT_TRUE(sketch_->getValidProfiles().back()->addElement(line));
        line->setOwningSketch2d(sketch_);
        return line;
    }
    // The sketch node's constraint group record ids, or nothing without a group.
    struct Shown {
        // Kept apart from the records because a group can exist with no records at all.
        bool group = false;
        std::vector<std::int32_t> records;
        std::vector<std::string> texts;
    };
    // Builds the view data of the sketches and collects what belongs to constraints. The texts
    // come from the builder's whole model and not just from this call's nodes, and each test calls
    // this once.
    Shown Show() {
        JVRObject part;
        builder_.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
        Shown shown;
        // The part gets one child that holds the sketches, and the fixture's sketch is the first
        // of them. The checked access throws if either level is absent.
        const JVRObject& node = *part.children.at(0)->children.at(0);
        for (const auto& child : node.children) {
            if (child->name != "Sketch constraints Group")
                continue;
            shown.group = true;
            // The node does not know its records. They are found through the geometry id that the
            // node shares with one edge group of some body.
            for (const auto& body : builder_.Model().brepBodies)
                for (const auto& group : body->edgeGroups)
                    if (group->geometryId == child->geometryId)
                        for (const auto& info : group->infos)
                            shown.records.push_back(info->id);
        }
        for (const auto& geometry : builder_.Model().textGeometries)
            if (const auto* text =
                    dynamic_cast<const ModelTransfer::JVRTextGeometry*>(geometry.get()))
                shown.texts.push_back(text->text);
        return shown;
    }
    // Records carry a 32-bit id, so the entity's id is cut to its low 32 bits before the two are
    // compared.
    static std::int32_t Id(const QzEntity* entity) {
        return static_cast<std::int32_t>(entity->UUID() & 0xffffffff);
    }

    SketchBuilder builder_;
    QzSketch2d* sketch_ = nullptr;
    QzLine2d* bottom_ = nullptr;
    QzLine2d* right_ = nullptr;
    QzLine2d* top_ = nullptr;
    QzCircle2d* circle_ = nullptr;
};

// The cursor is set up before the sketch is processed, so that the line it looks for is written
// after it. With no constraints the list in that line is empty and the count is 0.
TEST_F(QzWeb3DSketchConstraintsTest, NoConstraintGivesNoGroupAndTheEmptyLogLine) {
    vt::LogCursor cursor;
    EXPECT_FALSE(Show().group);
    EXPECT_TRUE(cursor.Saw("\t\tConstraints: , n = 0"));
}

// Whether the group is made depends on the sketch having constraints; visibility decides about the
// records alone. A viewer then finds the group even if everything in it is hidden.
TEST_F(QzWeb3DSketchConstraintsTest, OnlyInvisibleConstraintsStillGiveAnEmptyGroup) {
    QzConstraint2d* horizontal = vt::AddConstraint2d(sketch_, QzConstraint2d_Horizontal, {bottom_});
    ASSERT_NE(horizontal, nullptr);
    horizontal->SetVisible(false);
    const Shown shown = Show();
    EXPECT_TRUE(shown.group);
    EXPECT_TRUE(shown.records.empty());
}

TEST_F(QzWeb3DSketchConstraintsTest, EachDrawnKindHasItsRecord) {
    struct Row {
        QzConstraint2dType_e kind;
        std::vector<QzGeom2d*> geometries;
        bool drawn;
    };
    // The coincident row joins the end of the bottom line and the start of the right line, both at
    // (0.04, 0). The concentric row pairs the circle with its own centre point, so one circle is
    // enough.
    const std::vector<Row> rows = {
        {QzConstraint2d_Horizontal, {bottom_}, true},
        {QzConstraint2d_Vertical, {right_}, true},
        {QzConstraint2d_Coincident,
         {bottom_->getKeyPoint(QzPoint2d_CurveEnd), right_->getKeyPoint(QzPoint2d_CurveStart)},
         true},
        {QzConstraint2d_Concentric, {circle_->getKeyPoint(QzPoint2d_CurveCenter), circle_}, true},
        {QzConstraint2d_Tangent, {bottom_, circle_}, true},
        {QzConstraint2d_Perpendicular, {bottom_, right_}, true},
    };
    // Filled in the order of the rows, so the same index leads to a row and to its constraint in
    // the check below.
    std::vector<QzConstraint2d*> made;
    for (const Row& row : rows) {
        made.push_back(vt::AddConstraint2d(sketch_, row.kind, row.geometries));
        ASSERT_NE(made.back(), nullptr) << row.kind;
    }
    // The sketch is processed once, after the last constraint was added, so the symbols are made
    // side by side in one group.
    const Shown shown = Show();
    ASSERT_TRUE(shown.group);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        // Looked up by id, so the order of the records in the group does not matter.
        const bool found = std::find(shown.records.begin(), shown.records.end(), Id(made[at])) !=
                           shown.records.end();
        EXPECT_EQ(found, rows[at].drawn) << "row " << at;
    }
}

TEST_F(QzWeb3DSketchConstraintsTest, SolverResultShowsAtEachParallelLine) {
    QzConstraint2d* parallel =
        vt::AddConstraint2d(sketch_, QzConstraint2d_Parallel, {bottom_, top_});
    ASSERT_NE(parallel, nullptr);
    // The result starts with the value 1, and the next line puts a 2 at index 1, the second place.
    // Together they read [1,2].
    QzParam result(1);
    result.SetIValue(2, 1);
    parallel->SetResultData(result);
    const Shown shown = Show();
    // One record stands for the constraint although its symbol is drawn at two lines, so picking
    // either symbol leads to the same id.
    ASSERT_EQ(shown.records, std::vector<std::int32_t>{Id(parallel)});
    // "[1,2]" once beside each line, as UTF-16 escapes.
    EXPECT_EQ(
        std::count(shown.texts.begin(), shown.texts.end(), "\\u005B\\u0031\\u002C\\u0032\\u005D"),
        2);
}

// 3D symbols: coincident lines marked from the first line's middle, parallel curves of any kind,
// nothing for symmetric and equal constraints, and no solver-result text.
TEST_F(QzWeb3DSketchConstraintsTest, A3dSketchDrawsTheFirstFiveKindsOnly) {
    auto* sketch = new QzSketch3d();
    ASSERT_TRUE(dynamic_cast<QzPart*>(Document())->addSketch(sketch));
    ASSERT_TRUE(sketch->addProfile(new QzProfile3d()));
    // Adds an element to the newest profile and sets its owner. It returns the pointer with its
    // own type, so the circle's key point can be asked for later.
    auto add = [&](auto* geom) {
        EXPECT_TRUE(sketch->getValidProfiles().back()->addElement(geom));
        EXPECT_TRUE(geom->setOwner(sketch));
        return geom;
    };
    using V3 = zRVector3<double>;
    // The two lines run parallel, 0.01 apart. The coincident constraint between them is therefore
    // drawn at two separate places, which the last part of the test measures.
    auto* first = add(new QzLine3d(P3(0, 0, 0), P3(0.04, 0, 0)));
    auto* second = add(new QzLine3d(P3(0, 0.01, 0), P3(0.04, 0.01, 0)));
    auto* upright = add(new QzLine3d(P3(0, 0, 0), P3(0, 0, 0.03)));
    auto* circle = add(new QzCircle3d(zRcbFrame(P3(0.02, 0.03, 0), V3(0, 0, 1), true), 0.005));
    struct Row {
        QzConstraint3dType_e kind;
        std::vector<QzGeom3d*> geometries;
        bool drawn;
    };
    // Circles stand in for lines in the parallel row, and a line stands upright to the circle's
    // plane in the tangent row: the symbols do not depend on the geometry fulfilling the
    // constraint.
    const std::vector<Row> rows = {
        {QzConstraint3d_Coincident, {first, second}, true},
        {QzConstraint3d_Concentric, {circle->getKeyPoint(QzPoint2d_CurveCenter), circle}, true},
        {QzConstraint3d_Tangent, {upright, circle}, true},
        {QzConstraint3d_Parallel, {second, circle}, true},
        {QzConstraint3d_Perpendicular, {first, upright}, true},
        {QzConstraint3d_Symmetric, {upright, first, second}, false},
        {QzConstraint3d_Equal, {upright, second}, false},
    };
    std::vector<QzConstraint3d*> made;
    for (const Row& row : rows) {
        made.push_back(vt::AddConstraint3d(sketch, row.kind, row.geometries));
        ASSERT_NE(made.back(), nullptr) << QzConstraint3d::GetTypeString(row.kind);
        // The kinds all receive a solver result, those that are not drawn included. Without it,
        // the check for no texts further down would prove nothing.
        QzParam result(1);
        made.back()->SetResultData(result);
    }
    SketchBuilder builder;
    JVRObject part;
    builder.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
    // The fixture's 2D sketch takes place 0, so the 3D sketch is at place 1. The id check on the
    // next line confirms it.
    const JVRObject* node = part.children.at(0)->children.at(1).get();
    ASSERT_EQ(node->uuid, std::to_string(sketch->UUID()));
    const JVRObject* groupNode = nullptr;
    for (const auto& child : node->children)
        if (child->name == "Sketch constraints Group")
            groupNode = child.get();
    ASSERT_NE(groupNode, nullptr);
    const auto* group = vt::EdgeGroupOf(builder, *groupNode);
    const auto* geometry = vt::GeometryOf(builder, *groupNode);
    // Both are dereferenced below, the group for its records and the geometry for its points, so
    // the test has to stop if one is null.
    ASSERT_TRUE(group && geometry);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const auto found =
            std::find_if(group->infos.begin(), group->infos.end(),
                         [&](const auto& info) { return info->id == vt::RecordId(made[at]); });
        EXPECT_EQ(found != group->infos.end(), rows[at].drawn) << "row " << at;
    }
    EXPECT_TRUE(vt::DimensionTexts(builder).empty());
    // The coincidence's two squares stand at the first line's middle and the point of the
    // second nearest to it: their box is centred between the two.
    const auto& coincident = *group->infos.front();
    // The first record has to be the coincidence, whose constraint was added first; the id makes
    // sure that the box is not measured on another symbol.
    ASSERT_EQ(coincident.id, vt::RecordId(made[0]));
    zRBox3<double> box;
    // The record names its segments by a range that includes the last one, hence the <= in the
    // condition.
    for (auto segment = coincident.first; segment <= coincident.last; ++segment)
        for (int end = 0; end < 2; ++end) {
            // A segment has two entries in the index list and a vertex three in the positions:
            // segment 5 uses entries 10 and 11, and vertex 4 starts at position 12.
            const std::uint32_t vertex = geometry->indices.at(2 * segment + end);
            const float* p = &geometry->vertexData->positions.at(3 * vertex);
            box.Add(P3(p[0], p[1], p[2]));
        }
    // The squares are centred at (0.02, 0, 0) and (0.02, 0.01, 0), so the middle of their common
    // box is (0.02, 0.005, 0), whatever the size of the squares.
    const P3 middle = box.Min() + (box.Max() - box.Min()) * 0.5;
    EXPECT_NEAR(middle.X(), 0.02, 1e-6);
    EXPECT_NEAR(middle.Y(), 0.005, 1e-6);
    EXPECT_NEAR(middle.Z(), 0.0, 1e-6);
}

}  // namespace
