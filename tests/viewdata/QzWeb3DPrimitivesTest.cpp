// The builder's line groups, text records, PMI nodes and dimension texts, dashed polylines,
// leader arrows, the symbol scale and the box and direction tests.
#include "viewdata/QzWeb3DBuilder.h"

#include "viewdata/ViewDataFixture.h"

#include <cmath>

using namespace ModelTransfer;

namespace {

// Adds nothing to the shared fixture beyond a suite name of its own for the tests that need a
// builder.
class QzWeb3DPrimitivesTest : public vt::ViewDataTest {};

using Point = zRPoint3<double>;

// The body is passed in and out: a null pointer asks for a new one, and the pointer from the first
// call makes the second call add to the same body. Group and geometry are pure results,
// overwritten by each call.
TEST_F(QzWeb3DPrimitivesTest, EdgeGroupMakesItsBodyOnceAndAnEmptyLineGeometryEachTime) {
    QzWeb3DBuilder builder("");
    JVRObject& root = builder.Root();
    JVRBrepBody* body = nullptr;
    JVREdgeGroup* group = nullptr;
    JVRGeometry* geometry = nullptr;
    // The counts are taken first and compared as differences, so the test does not depend on what
    // a new builder already holds.
    const std::size_t bodies = builder.Model().brepBodies.size();
    const std::size_t geometries = builder.Model().geometries.size();
    builder.CreateEdgeGroupGeometry(root, "Sketch1", "m7", body, group, geometry);
    ASSERT_NE(body, nullptr);
    JVRBrepBody* first = body;
    builder.CreateEdgeGroupGeometry(root, "Sketch2", "m8", body, group, geometry);
    EXPECT_EQ(body, first);
    EXPECT_EQ(builder.Model().brepBodies.size(), bodies + 1);
    EXPECT_EQ(body->nodeUuid, root.uuid);
    EXPECT_EQ(body->edgeGroups.size(), 2u);
    EXPECT_EQ(body->edgeGroups.back().get(), group);
    ASSERT_EQ(builder.Model().geometries.size(), geometries + 2);
    EXPECT_EQ(builder.Model().geometries.back().get(), geometry);

    // New nodes go to the end of the root's children, so the last one belongs to the second call.
    const JVRObject& node = *root.children.back();
    EXPECT_EQ(node.type, "LinePieces");
    EXPECT_EQ(node.name, "Sketch2");
    EXPECT_EQ(node.materialId, "m8");
    EXPECT_EQ(node.objectId.rfind("ee_", 0), 0u);
    // Node and edge group both point to the geometry by its id. That shared id is the link from a
    // node in the tree to the records of its edges.
    EXPECT_EQ(node.geometryId, geometry->uuid);
    EXPECT_EQ(group->geometryId, geometry->uuid);
    EXPECT_EQ(geometry->kind, 1);
    ASSERT_TRUE(geometry->vertexData);
    EXPECT_TRUE(geometry->vertexData->positions.empty());
    // The two nodes need ids of their own even though they share a parent and a body.
    EXPECT_NE(root.children[root.children.size() - 2]->uuid, node.uuid);
}

// The escape works on UTF-16 units, not on bytes or characters, so one character beyond U+FFFF
// gives two escapes.
TEST_F(QzWeb3DPrimitivesTest, TextRecordsEscapeEachUtf16UnitAndFlagCjk) {
    QzWeb3DBuilder builder("");
    struct Row {
        std::string text;
        std::string escaped;
        int cjk;
    };
    // U+1F600 shows the split: less 0x10000 it is 0xF600, whose upper ten bits give D83D and lower
    // ten bits DE00. In the row with the stray byte the valid A is lost too, since a single bad
    // byte empties the whole text.
    const Row rows[] = {
        {"A1", "\\u0041\\u0031", 0},
        {"\xE4\xB8\x80", "\\u4E00", 1},              // U+4E00, the first ideograph
        {"\xE9\xBE\xA5", "\\u9FA5", 1},              // U+9FA5, the last one
        {"\xE9\xBE\xA6", "\\u9FA6", 0},              // just past it
        {"12\xC2\xB0", "\\u0031\\u0032\\u00B0", 0},  // a degree sign
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00", 0},   // one character, two UTF-16 units
        {"", "", 0},
        {"A\xFF", "", 0},     // not UTF-8: the empty escape
        {"\xC0\xAF", "", 0},  // an overlong form
    };
    const std::size_t before = builder.Model().textGeometries.size();
    for (const Row& row : rows) {
        // These coordinates are exact in single precision, so the stored floats can be compared
        // for equality below.
        const double at[3] = {1.5, -2.0, 3.25};
        JVRTextGeometry* text = builder.CreateTextGeometry(row.text, at);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, row.escaped) << row.text;
        EXPECT_EQ(text->cjk, row.cjk) << row.text;
        EXPECT_EQ(text->type, "TextGeometry");
        EXPECT_EQ(text->vertexData->positions, (std::vector<float>{1.5f, -2.0f, 3.25f}));
        // A text is stored as one point: a single vertex with a single index.
        EXPECT_EQ(text->indices, (std::vector<std::uint32_t>{0}));
        EXPECT_EQ(text->indexCount, 1);
    }
    // The rows with an empty or unreadable text count as well, so a record is made for them too
    // and callers get a pointer they can use.
    EXPECT_EQ(builder.Model().textGeometries.size(), before + std::size(rows));
}

// One call makes the node, the font and the text material together. A dimension text made later
// picks up the font and the material through the builder's named ids.
TEST_F(QzWeb3DPrimitivesTest, PmiNodeAndDimensionTextsWithTheirFontAndMaterialMadeOnce) {
    QzWeb3DBuilder builder("");
    JVRObject& parent = builder.Root();
    JVRObject* pmiNode = nullptr;
    const std::size_t fonts = builder.Model().fonts.size();
    builder.CreateOrGetPmiNode(parent, pmiNode, "9001", 1.0, 1.0);
    ASSERT_NE(pmiNode, nullptr);
    EXPECT_EQ(pmiNode->name, "PMI_dimensions");
    EXPECT_EQ(pmiNode->uuid, "9001");
    // The node is kept under the model's PMI root, not among the parent's children. The parent
    // just lists its id.
    EXPECT_EQ(builder.Model().pmi.children.back().get(), pmiNode);
    EXPECT_EQ(parent.pmiIds, (std::vector<std::string>{"9001"}));
    ASSERT_EQ(builder.Model().fonts.size(), fonts + 1);
    const JVRFont& font = *builder.Model().fonts.back();
    EXPECT_FLOAT_EQ(font.size, 0.004f);
    EXPECT_EQ(font.file, "msyh.ttf");
    EXPECT_EQ(font.uuid, builder.Named().fontId);
    const std::string material = builder.Named().pmiTextMaterial;
    ASSERT_FALSE(material.empty());
    EXPECT_EQ(builder.FindMaterial(material)->type, "MeshBasicMaterial");

    // Again with the node: nothing more is made.
    const std::size_t pmiChildren = builder.Model().pmi.children.size();
    // A pointer that is already set makes the call do nothing: the new id 9002 and the new scales
    // are ignored, and the node keeps id 9001.
    JVRObject* again = pmiNode;
    builder.CreateOrGetPmiNode(parent, again, "9002", 3.0, 2.0);
    EXPECT_EQ(again, pmiNode);
    EXPECT_EQ(builder.Model().pmi.children.size(), pmiChildren);
    EXPECT_EQ(parent.pmiIds.size(), 1u);
    EXPECT_EQ(builder.Model().fonts.size(), fonts + 1);
    EXPECT_EQ(builder.Named().pmiTextMaterial, material);

    // The plane is turned a quarter about Z, so a matrix with rows and columns swapped would not
    // match.
    const zRcbPlane plane(Point(0, 0, 0), zRVector3<double>(0, 1, 0), zRVector3<double>(-1, 0, 0));
    JVRObject* text = builder.CreateDimsionText(parent, pmiNode, "9001", "10.00mm", Point(1, 2, 3),
                                                plane, 1.0, 2.0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(pmiNode->children.back().get(), text);
    EXPECT_EQ(text->name, "dimension");
    EXPECT_EQ(text->type, "Mesh");
    EXPECT_EQ(text->materialId, material);
    EXPECT_EQ(text->matrixGiven, 1);
    // Four numbers per axis, in the order X, Y, Z and origin: (0, 1, 0), (-1, 0, 0), (0, 0, 1) and
    // the point. The scale of 2 applies to the point, (1, 2, 3) to (2, 4, 6), and leaves the axes
    // at unit length.
    const std::array<double, 16> matrix{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 4, 6, 1};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(text->matrix[i], matrix[i], 1e-12) << i;
    // The list holds the base type, so the font id can be reached just by way of a cast to the
    // text record.
    const auto* record =
        dynamic_cast<const JVRTextGeometry*>(builder.Model().textGeometries.back().get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uuid, text->geometryId);
    EXPECT_EQ(record->fontId, font.uuid);
    EXPECT_EQ(record->vertexData->positions, (std::vector<float>{2, 4, 6}));
}

// The factors multiply: 0.004 x 1000 x 2.0 x 0.5 = 4.0. The symbol scale is set before the node is
// made, because making the node also makes the font with its size.
TEST_F(QzWeb3DPrimitivesTest, FontSizeFollowsUnitSymbolScaleAndScale) {
    QzWeb3DBuilder builder("");
    builder.UpdateSymbolScale(2.0, 4.0);
    EXPECT_DOUBLE_EQ(builder.symbolScale, 2.0);
    JVRObject* pmiNode = nullptr;
    builder.CreateOrGetPmiNode(builder.Root(), pmiNode, "1", 1000.0, 0.5);
    EXPECT_FLOAT_EQ(builder.Model().fonts.back()->size, 4.0f);
}

// The list is taken by value because the split changes it in place. Returning X alone is enough,
// as the rows all lie on the X axis.
std::vector<double> SplitXs(std::vector<Point> points, double length) {
    QzWeb3DBuilder::SplitPointListByLength(points, length);
    std::vector<double> xs;
    for (const Point& p : points)
        xs.push_back(p.X());
    return xs;
}

// A segment is cut at the given length from its start and from its end, provided both pieces fit.
// Ten long with length 3 gives cuts at 3 and 7; with length 5 both cuts meet and leave one point.
TEST(SplitPointListByLength, PiecesRunFromBothEndsOfEachSegment) {
    struct Row {
        std::vector<Point> points;
        double length;
        std::vector<double> xs;
    };
    // In the third row the segment from 0 to 10 has room for 4 + 4 and is cut at 4 and 6. The way
    // back is 6 long, less than 8, and stays whole.
    const Row rows[] = {
        {{{0, 0, 0}, {10, 0, 0}}, 3, {0, 3, 7, 10}},
        {{{0, 0, 0}, {10, 0, 0}}, 5, {0, 5, 10}},
        {{{0, 0, 0}, {10, 0, 0}, {4, 0, 0}}, 4, {0, 4, 6, 10, 4}},  // 6 long: one piece
        {{{0, 0, 0}, {1, 0, 0}}, 3, {0, 1}},
        {{{2, 0, 0}}, 1, {2}},
        {{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 1, {0, 1, 2}},  // a zero-length segment adds none
        {{{0, 0, 0}, {10, 0, 0}}, 0, {0, 10}},              // no length: the list stays
        {{{0, 0, 0}, {10, 0, 0}}, -2, {0, 10}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitXs(row.points, row.length), row.xs) << row.length;
}

// A box that never received a point counts as empty, and so does one whose corners coincide.
TEST(IsBoxEmpty, FlagOrderAndExtent) {
    const zRBox3<double> none;
    EXPECT_TRUE(QzWeb3DBuilder::IsBoxEmpty(none));
    struct Row {
        Point min, max;
        bool empty;
    };
    // An extent in one direction is enough, as the second row shows with a box that is a mere line
    // along X.
    const Row rows[] = {
        {{0, 0, 0}, {1, 1, 1}, false},
        {{0, 0, 0}, {1, 0, 0}, false},  // flat boxes have an extent
        {{1, 1, 1}, {1, 1, 1}, true},   // a point has none
        {{0, 0, 0}, {1, 1, 1 - 1e-9}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QzWeb3DBuilder::IsBoxEmpty(zRBox3<double>(row.min, row.max)), row.empty);
}

// The first row's side equals the direction crossed with Z: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
// Along Z that product is zero, so the arrowhead needs another sideways direction, here X for both
// senses of Z.
TEST_F(QzWeb3DPrimitivesTest, PmiLeaderHasItsLineAndArrowHeadAlsoAlongZ) {
    QzWeb3DBuilder builder("");
    JVRObject& parent = builder.Root();
    struct Row {
        float direction[3];
        zRVector3<float> side;
    };
    const Row rows[] = {{{1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {1, 0, 0}}, {{0, 0, -2}, {1, 0, 0}}};
    for (const Row& row : rows) {
        const float start[3] = {1, 2, 3};
        const std::size_t children = parent.children.size();
        builder.CreatePmi(start, row.direction, 0.01f, 0x00FF00, parent);
        // Each call adds two children in a fixed order, the line and then its arrowhead, and their
        // geometries go to the end of the text geometry list in the same order.
        ASSERT_EQ(parent.children.size(), children + 2);
        const JVRObject& line = *parent.children[children];
        const JVRObject& arrow = *parent.children[children + 1];
        EXPECT_EQ(line.type, "LineStrip");
        EXPECT_EQ(arrow.name, "ArrowHeads");
        EXPECT_EQ(arrow.materialId, line.materialId);
        const auto& texts = builder.Model().textGeometries;
        const JVRGeometry& lineGeometry = *texts[texts.size() - 2];
        const JVRGeometry& head = *texts.back();
        EXPECT_EQ(lineGeometry.uuid, line.geometryId);
        EXPECT_EQ(lineGeometry.indices, (std::vector<std::uint32_t>{0, 1}));
        EXPECT_EQ(head.kind, 0);
        const auto& p = head.vertexData->positions;
        // Three vertices of three floats: the base corners start at entries 3 and 6.
        ASSERT_EQ(p.size(), 9u);
        for (float value : p)
            EXPECT_TRUE(std::isfinite(value));
        // The two base corners lie 0.0002 to either side.
        const zRVector3<float> across(p[3] - p[6], p[4] - p[7], p[5] - p[8]);
        // The product is signed, so corners in swapped order would give -0.0004 and fail. The
        // direction of length 2 gets the same width, so its length does not stretch the arrowhead.
        EXPECT_NEAR(across.Dot(row.side), 0.0004f, 1e-6f);
    }
}

// The directions differ by about 0.0001 radian in the first pair and 0.0002 in the second, with
// the limit between them. The second vector is three times longer, so the lengths must drop out of
// the comparison.
TEST(BuilderIsSameDirection, AtTheThreshold) {
    EXPECT_TRUE(QzWeb3DBuilder::IsSameDirection({1, 1e-4, 0}, {3, 0, 0}));
    EXPECT_FALSE(QzWeb3DBuilder::IsSameDirection({1, 2e-4, 0}, {3, 0, 0}));
}

}  // namespace
