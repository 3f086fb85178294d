// The sketch display of a part: folders by use, sketch nodes of a component left empty, the
// four curve groups with curves sorted by fixed state, constraint status and system axes,
// construction dashes, key-point marks and the symbol scale kept across an empty sketch.
#include "document/QzPart.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "support/LogLines.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DBuilder.h"
#include "viewdata/SketchViewFixture.h"
#include "viewdata/ViewDataFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;
using ModelTransfer::JVRObject;

using vt::SketchBuilder;

// Builds sketches in the fixture's document, has SketchBuilder turn them into a tree of JVRObject
// nodes, and checks what the tree and the drawn edges hold. A test fills the part first and then
// calls ProcessPart2d3dSketches, which hangs folders, sketch nodes and curve groups under the root
// it is given. The helpers walk the same path back: folder by name, sketch by UUID, group by
// position, curve by record id. Group nodes do not carry the edge records themselves, so the
// builder that ran the build must still exist when they are looked up.
class QzWeb3DSketchesTest : public vt::ViewDataTest {
protected:
    QzPart& Part() { return *dynamic_cast<QzPart*>(Document()); }
    // The sketch lies in the XY plane and gets one profile at once, which Add needs.
    QzSketch2d* AddSketch() {
        auto* sketch = new QzSketch2d(zRcbPlane(P3(0, 0, 0), zRVector3<double>(0, 0, 1)));
        EXPECT_TRUE(Part().addSketch(sketch));
        EXPECT_TRUE(sketch->addProfile(new QzProfile2d()));
        return sketch;
    }
    // Puts the curve into the last valid profile, so the sketch must have one already. The
    // caller's own type comes back, which lets a test set flags or ask for key points without a
    // cast.
    template <class Geom>
    Geom* Add(QzSketch2d* sketch, Geom* geom) {
        EXPECT_TRUE(sketch->getValidProfiles().back()->addElement(geom));
        geom->setOwningSketch2d(sketch);
        return geom;
    }
    // Looks at direct children only and gives the first match, or null when there is none. The
    // pointer is valid only as long as the node keeps that child.
    static const JVRObject* Child(const JVRObject& node, const std::string& name) {
        for (const auto& child : node.children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }
    // Keeps the order of the children, so comparing the result also checks the order in which
    // folders and groups were made.
    static std::vector<std::string> Names(const JVRObject& node) {
        std::vector<std::string> names;
        for (const auto& child : node.children)
            names.push_back(child->name);
        return names;
    }
    static const ModelTransfer::JVREdgeGroup* EdgeGroup(QzWeb3DBuilder& builder,
                                                        const JVRObject& groupNode) {
        return vt::EdgeGroupOf(builder, groupNode);
    }
    // A record's id is the low 32 bits of the entity's UUID, read as a signed number: 0x100000005
    // is sought as 5, and a low half of 0xffffffff as -1. Entities whose low halves agree cannot
    // be told apart here.
    static bool HasRecord(const ModelTransfer::JVREdgeGroup& group, const QzEntity* entity) {
        const auto id = static_cast<std::int32_t>(entity->UUID() & 0xffffffff);
        return std::any_of(group.infos.begin(), group.infos.end(),
                           [&](const auto& info) { return info->id == id; });
    }
    // Compares the whole UUID as decimal text, unlike the shortened ids of edge records. Null
    // means that either the folder or the sketch in it is absent.
    const JVRObject* SketchNode(JVRObject& partNode, const char* folder, const QzEntity* sketch) {
        const JVRObject* folderNode = Child(partNode, folder);
        if (folderNode == nullptr)
            return nullptr;
        for (const auto& child : folderNode->children)
            if (child->uuid == std::to_string(sketch->UUID()))
                return child.get();
        return nullptr;
    }
};

TEST_F(QzWeb3DSketchesTest, FoldersFollowWhetherAnySketchIsUsed) {
    SketchBuilder builder;
    JVRObject none;
    // A part without sketches still counts as a successful build, and no empty folder is left
    // behind.
    EXPECT_TRUE(builder.ProcessPart2d3dSketches(Document(), none, true, 1.0, 1.0));
    EXPECT_TRUE(none.children.empty());

    QzSketch2d* free = AddSketch();
    JVRObject unused;
    builder.ProcessPart2d3dSketches(Document(), unused, true, 1.0, 1.0);
    EXPECT_EQ(Names(unused), std::vector<std::string>{"草图绘制"});
    EXPECT_EQ(unused.children[0]->type, "Sketches");

    QzSketch2d* used = AddSketch();
    used->SetIsUsed(true);
    // Each build gets a fresh root, so the names compared come from that build alone, while
    // builder and document carry over from one build to the next.
    JVRObject both;
    builder.ProcessPart2d3dSketches(Document(), both, true, 1.0, 1.0);
    EXPECT_EQ(Names(both), (std::vector<std::string>{"草图绘制", "使用的草图"}));
    EXPECT_NE(SketchNode(both, "草图绘制", free), nullptr);
    EXPECT_NE(SketchNode(both, "使用的草图", used), nullptr);
    EXPECT_EQ(SketchNode(both, "草图绘制", used), nullptr);
    // The folders live on in the document, found again rather than made twice.
    EXPECT_NE(Document()->GetFolder("草图绘制"), nullptr);
}

TEST_F(QzWeb3DSketchesTest, AComponentsSketchNodesAreHiddenAndEmpty) {
    QzSketch2d* sketch = AddSketch();
    Add(sketch, new QzLine2d(P2(0, 0), P2(1, 0)));
    SketchBuilder builder;
    JVRObject component;
    // The false argument asks for the component form. The sketch does have a line to draw, so the
    // empty node and model below result from that argument and not from an empty sketch.
    builder.ProcessPart2d3dSketches(Document(), component, false, 1.0, 1.0);
    const JVRObject* node = SketchNode(component, "草图绘制", sketch);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->visible, 0);
    EXPECT_EQ(node->type, "Body");
    EXPECT_TRUE(node->children.empty());
    EXPECT_TRUE(builder.Model().brepBodies.empty());
}

TEST_F(QzWeb3DSketchesTest, CurvesGoToTheirGroups) {
    QzSketch2d* sketch = AddSketch();
    auto* plain = Add(sketch, new QzLine2d(P2(0, 0), P2(0.04, 0)));
    auto* fixed = Add(sketch, new QzLine2d(P2(0.04, 0), P2(0.04, 0.02)));
    fixed->setIsFixed(true);
    auto* solvedFixed = Add(sketch, new QzLine2d(P2(0.04, 0.02), P2(0, 0.02)));
    // The status alone must move this line to the fixed group, since its fixed flag is never set.
    // The line with status 2 below shows that other values do not do so.
    solvedFixed->set_cs_Status(static_cast<QzGeom2d_CS_Status>(1));
    auto* otherStatus = Add(sketch, new QzLine2d(P2(0, 0.02), P2(0, 0)));
    otherStatus->set_cs_Status(static_cast<QzGeom2d_CS_Status>(2));
    auto* thirdAxis = Add(sketch, new QzLine2d(P2(-1, -1), P2(1, 1)));
    thirdAxis->setIsSysDefined(true);
    auto* circle = Add(sketch, new QzCircle2d(0.02, 0.01, 0.005));

    SketchBuilder builder;
    JVRObject part;
    part.uuid = "1";
    builder.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
    const JVRObject* node = SketchNode(part, "草图绘制", sketch);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(Names(*node),
              (std::vector<std::string>{"Sketch curves Group", "Fixed sketch curves Group",
                                        "X axisGroup", "Y axis Group"}));
    std::vector<const ModelTransfer::JVREdgeGroup*> groups;
    for (const auto& child : node->children) {
        groups.push_back(EdgeGroup(builder, *child));
        ASSERT_NE(groups.back(), nullptr);
    }
    // The group numbers are positions in the list of names checked above: 0 ordinary, 1 fixed, 2
    // and 3 the axes.
    struct Row {
        const QzEntity* curve;
        std::size_t group;
    } rows[] = {{plain, 0},
                {fixed, 1},
                {solvedFixed, 1},
                {otherStatus, 0},
                {circle, 0},
                // the profile's own two axis lines take the axis groups, a third system curve
                // stays with the ordinary ones
                {thirdAxis, 0}};
    // Every curve is looked up in every group, so it must be in its own and in no other. For the
    // fixed line the four lookups have to give false, true, false, false.
    for (const Row& row : rows) {
        for (std::size_t at = 0; at < groups.size(); ++at)
            EXPECT_EQ(HasRecord(*groups[at], row.curve), at == row.group)
                << "curve " << row.curve->UUID() << " group " << at;
    }
    EXPECT_FALSE(groups[2]->infos.empty());
    EXPECT_FALSE(groups[3]->infos.empty());
    // A fixed curve's key points are fixed with it; a circle's centre is marked in its group.
    for (QzPoint2d* point : fixed->getKeyPoints())
        EXPECT_TRUE(HasRecord(*groups[1], point));
    for (QzPoint2d* point : circle->getKeyPoints())
        EXPECT_TRUE(HasRecord(*groups[0], point));
}

TEST_F(QzWeb3DSketchesTest, ConstructionCurvesAreDashedAndEmptySketchesKeepTheScale) {
    QzSketch2d* solid = AddSketch();
    auto* line = Add(solid, new QzLine2d(P2(0, 0), P2(0.1, 0)));
    QzSketch2d* dashed = AddSketch();
    auto* construction = Add(dashed, new QzLine2d(P2(0, 0), P2(0.1, 0)));
    construction->setIsConstruction(true);
    // Added last, so the scale read after the build is the one in force once the empty sketch has
    // been handled.
    QzSketch2d* empty = AddSketch();

    SketchBuilder builder;
    JVRObject part;
    builder.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
    // The segments of the curve's own record in the ordinary group.
    auto segments = [&](const QzEntity* sketch, const QzEntity* curve) -> int {
        const JVRObject* node = SketchNode(part, "草图绘制", sketch);
        const auto* group = node ? EdgeGroup(builder, *node->children.at(0)) : nullptr;
        if (group == nullptr)
            return 0;
        const auto id = static_cast<std::int32_t>(curve->UUID() & 0xffffffff);
        // Both ends of the range belong to the record, hence the added one: first 3 and last 5 are
        // three segments. A curve without a record gives 0, which fails each check below.
        for (const auto& info : group->infos)
            if (info->id == id)
                return info->last - info->first + 1;
        return 0;
    };
    // 0.1 in dashes of 0.001, every other one drawn: about fifty against one segment.
    EXPECT_EQ(segments(solid, line), 1);
    // The margin of five either way leaves room for how the dashes fall at the ends of the line.
    EXPECT_GE(segments(dashed, construction), 45);
    EXPECT_LE(segments(dashed, construction), 55);
    // The empty sketch still gets its four groups and leaves the scale of the one before.
    EXPECT_EQ(SketchNode(part, "草图绘制", empty)->children.size(), 4u);
    // The sketch is 0.1 long, and its size divided by 0.25 gives a scale of 0.4.
    EXPECT_DOUBLE_EQ(builder.symbolScale, 0.1 / 0.25);
}

TEST_F(QzWeb3DSketchesTest, A3dSketchHasFiveGroupsWithItsThreeAxes) {
    auto* sketch = new QzSketch3d();
    ASSERT_TRUE(Part().addSketch(sketch));
    auto* profile = new QzProfile3d();
    ASSERT_TRUE(sketch->addProfile(profile));
    auto* line = new QzLine3d(P3(0, 0, 0), P3(0.02, 0.01, 0.03));
    ASSERT_TRUE(profile->addElement(line));
    auto* arc = new QzArc3d(zRcbFrame(), 0.01, 0.0, 1.5, true);
    ASSERT_TRUE(profile->addElement(arc));

    SketchBuilder builder;
    JVRObject part;
    // Must be set before the build, because it sees only lines logged after it was made.
    vt::LogCursor cursor;
    builder.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
    EXPECT_TRUE(cursor.Saw("\tsketches: n = 1"));
    EXPECT_TRUE(cursor.Saw("\tsketch " + std::to_string(sketch->UUID())));
    const JVRObject* node = SketchNode(part, "草图绘制", sketch);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(Names(*node),
              (std::vector<std::string>{"Sketch curves Group", "Fixed sketch curves Group",
                                        "X axisGroup", "Y axis Group", "Z axis Group"}));
    EXPECT_EQ(node->children[0]->materialId, builder.Named().curve3d);
    std::vector<const ModelTransfer::JVREdgeGroup*> groups;
    for (const auto& child : node->children)
        groups.push_back(EdgeGroup(builder, *child));
    // Positions 2 to 4 are the X, Y and Z groups. The test adds no axis lines itself, so their
    // records come from the sketch's own axes.
    for (std::size_t axis = 2; axis < 5; ++axis)
        EXPECT_FALSE(groups[axis]->infos.empty()) << axis;
    EXPECT_TRUE(HasRecord(*groups[0], line));
    EXPECT_TRUE(HasRecord(*groups[0], arc));
    for (QzPoint3d* point : arc->getKeyPoints())
        EXPECT_TRUE(HasRecord(*groups[0], point));
}

TEST_F(QzWeb3DSketchesTest, KeyPointMarksTellTheirKinds) {
    QzSketch2d* sketch = AddSketch();
    auto* line = Add(sketch, new QzLine2d(P2(0, 0), P2(0.04, 0)));
    auto* circle = Add(sketch, new QzCircle2d(0.02, 0.02, 0.01));
    SketchBuilder builder;
    JVRObject part;
    builder.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
    const JVRObject* node = SketchNode(part, "草图绘制", sketch);
    ASSERT_NE(node, nullptr);
    const auto* group = EdgeGroup(builder, *node->children[0]);
    ASSERT_NE(group, nullptr);
    std::map<std::int32_t, int> segments;
    for (const auto& info : group->infos) {
        segments[info->id] = info->last - info->first + 1;
        // Curves and key-point marks alike carry -1 as their value.
        EXPECT_EQ(info->value, -1.0f);
    }
    // An id that is not in the map reads as 0 segments, so a missing end mark fails the last check
    // of this test instead of passing unnoticed.
    auto marks = [&](QzPoint2d* point) {
        return segments[static_cast<std::int32_t>(point->UUID() & 0xffffffff)];
    };
    QzPoint2d* start = line->getKeyPoint(QzPoint2d_CurveStart);
    QzPoint2d* end = line->getKeyPoint(QzPoint2d_CurveEnd);
    QzPoint2d* centre = circle->getKeyPoint(QzPoint2d_CurveCenter);
    ASSERT_TRUE(start && end && centre);
    // A start point has a second, smaller circle; a centre a circle with a cross.
    EXPECT_GT(marks(start), marks(end));
    EXPECT_GT(marks(centre), marks(end));
    // Also sets a floor for the other two marks, which must have more segments than this one.
    EXPECT_GT(marks(end), 2);
}

TEST_F(QzWeb3DSketchesTest, AStandaloneSketchPointIsNotShown) {
    QzSketch2d* sketch = AddSketch();
    Add(sketch, new QzLine2d(P2(0, 0), P2(0.04, 0)));
    auto* point = Add(sketch, new QzPoint2d(0.02, 0.01));
    SketchBuilder builder;
    JVRObject part;
    builder.ProcessPart2d3dSketches(Document(), part, true, 1.0, 1.0);
    const JVRObject* node = SketchNode(part, "草图绘制", sketch);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children.size(), 4u);
    // All four groups are searched, so the point cannot have landed among the fixed curves or the
    // axes instead.
    for (const auto& child : node->children)
        EXPECT_FALSE(HasRecord(*EdgeGroup(builder, *child), point)) << child->name;
}

// The marks' size follows the sketch's size, not the unit: the same sketch in a millimetre and
// in a metre document is drawn with the same lines.
TEST_F(QzWeb3DSketchesTest, MarksAreAlikeInAMillimetreAndAMetreDocument) {
    QzSketch2d* sketch = AddSketch();
    Add(sketch, new QzLine2d(P2(0, 0), P2(0.04, 0)));
    Add(sketch, new QzCircle2d(0.02, 0.01, 0.005));
    // Changes the unit of the shared document but builds with a new builder each time, so no
    // symbol scale from the first build reaches the second.
    auto positions = [&](const QzUnit& unit) {
        Document()->SetLengthUnit(unit);
        SketchBuilder builder;
        JVRObject part;
        // The factor follows the unit just set: a scale of 0.001 gives 1, a scale of 1 gives 1000.
        builder.ProcessPart2d3dSketches(Document(), part, true,
                                        1000.0 * Document()->LengthUnit().ScaleToSys(), 1.0);
        const JVRObject* node = SketchNode(part, "草图绘制", sketch);
        const auto* geometry = node ? vt::GeometryOf(builder, *node->children.at(0)) : nullptr;
        // A missing node or geometry gives an empty list. The check for emptiness below keeps two
        // failed builds from passing as alike.
        return geometry ? geometry->vertexData->positions : std::vector<float>{};
    };
    const std::vector<float> millimetres = positions(QzUnit::MetricMM);
    const std::vector<float> metres = positions(QzUnit::MetricM);
    ASSERT_FALSE(millimetres.empty());
    ASSERT_EQ(millimetres.size(), metres.size());
    // The sizes were found equal above, so one index serves both lists. The tolerance is tight for
    // floats: near 0.04 neighbouring values lie about 4e-9 apart, so there only identical ones
    // pass.
    for (std::size_t at = 0; at < metres.size(); ++at)
        EXPECT_NEAR(millimetres[at], metres[at], 1e-9) << at;
}

}  // namespace
