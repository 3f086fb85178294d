// The builder's line groups, text records, dimension texts under "PMI_dimensions" nodes, dashed
// polylines, leader arrows and small geometric tests. Nothing here fails: a text that is not
// valid UTF-8 gets the empty escape, a piece length that is not positive leaves a polyline whole.
#include "viewdata/QzWeb3DBuilder.h"

#include "entity/QzFormatString.h"
#include "viewdata/QzArcBetweenLines.h"
#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRStringConverter.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <cmath>

using namespace ModelTransfer;

namespace {

// The range is half-open: 0x9FA5 is the last unit that counts and 0x9FA6 is already outside.
constexpr char16_t kFirstCjk = 0x4E00;
constexpr char16_t kPastLastCjk = 0x9FA6;
constexpr double kFontSizePerUnit = 0.004;
// The arrow sizes are in the coordinates CreatePmi is given. No unit factor or scale is applied to
// them, so a head is 0.0005 long and 0.0004 wide at its base however long the leader is.
constexpr float kArrowLength = 0.0005f;
constexpr float kArrowHalfWidth = 0.0002f;

void AppendPosition(JVRVertexData& data, float x, float y, float z) {
    data.positions.insert(data.positions.end(), {x, y, z});
}

// Each UTF-16 unit as "\\uXXXX"; cjk is set by a unit of the unified ideographs block.
std::string EscapedText(const std::string& utf8, bool& cjk) {
    cjk = false;
    if (utf8.empty() || !zRStringConverter::IsValidUtf8(utf8))
        return {};
    std::string escaped;
    // A character outside the basic plane arrives as two surrogate units and gives two escapes.
    // Surrogates lie above the tested range, so such a character leaves cjk as it was.
    for (const char16_t unit : zRStringConverter::Utf8ToUtf16(utf8)) {
        if (unit >= kFirstCjk && unit < kPastLastCjk)
            cjk = true;
        escaped += FormatString("\\u%04X", static_cast<unsigned>(unit));
    }
    return escaped;
}

// A zero vector comes back unchanged instead of being divided by zero. CreatePmi relies on this
// when it tests its side vector with IsZero.
zRVector3<float> UnitFloat(const zRVector3<float>& v) {
    const float length = v.Length();
    return length > 0.0f ? v / length : v;
}

}  // namespace

// Makes a line node under parent, an edge group and an empty geometry, tied together by the
// geometry's uuid. A null brepBody is replaced by a new body bound to parent, while a given one is
// reused, so several groups can share one body. The pointers handed back are not owned by the
// caller: the body, its group list and the model keep the objects.
void QzWeb3DBuilder::CreateEdgeGroupGeometry(JVRObject& parent, const std::string& name,
                                             const std::string& materialId, JVRBrepBody*& brepBody,
                                             JVREdgeGroup*& edgeGroup, JVRGeometry*& geometry) {
    if (!brepBody) {
        auto body = std::make_unique<JVRBrepBody>();
        body->nodeUuid = parent.uuid;
        model_->brepBodies.push_back(std::move(body));
        brepBody = model_->brepBodies.back().get();
    }
    auto node = std::make_unique<JVRObject>();
    node->uuid = CreateGuid();
    node->objectId = CreateEdgeObjId();
    node->type = ViewDataVocabulary::kLinePieces;
    node->name = name;
    node->materialId = materialId;
    node->spareFlags2[0] = 0;
    JVRObject& line = *parent.AddChild(std::move(node));

    brepBody->edgeGroups.push_back(std::make_unique<JVREdgeGroup>());
    edgeGroup = brepBody->edgeGroups.back().get();

    auto made = std::make_unique<JVRGeometry>();
    made->uuid = CreateGuid();
    made->vertexData = JVRVertexData::Make();
    made->kind = 1;
    // The edge group and the line node must carry the same geometry id, since nothing else links
    // the two.
    edgeGroup->geometryId = made->uuid;
    line.geometryId = made->uuid;
    model_->geometries.push_back(std::move(made));
    geometry = model_->geometries.back().get();
}

// Stores a text as a geometry of one point. The font id is read from named_ at this moment, so
// CreateOrGetPmiNode has to run first or the record keeps an empty id.
JVRTextGeometry* QzWeb3DBuilder::CreateTextGeometry(const std::string& text,
                                                    const double position[3]) {
    auto record = std::make_unique<JVRTextGeometry>();
    record->uuid = CreateGuid();
    record->fontId = named_.fontId;
    record->vertexData = JVRVertexData::Make();
    bool cjk = false;
    record->text = EscapedText(text, cjk);
    record->cjk = cjk ? 1 : 0;
    // The index is taken before the append, when the number of stored points equals the place the
    // new one will get. With no points yet that is 0.
    record->indices.push_back(static_cast<std::uint32_t>(record->vertexData->positions.size() / 3));
    AppendPosition(*record->vertexData, static_cast<float>(position[0]),
                   static_cast<float>(position[1]), static_cast<float>(position[2]));
    record->indexCount += 1;
    JVRTextGeometry* made = record.get();
    model_->textGeometries.push_back(std::move(record));
    return made;
}

// Font and text material are made once and kept in named_, so the first call settles the font size
// and later calls with another unitFactor or scale do not change it. The node is made only when
// pmiNode is null, which also keeps its uuid from being added to the parent's pmiIds again.
void QzWeb3DBuilder::CreateOrGetPmiNode(JVRObject& parent, JVRObject*& pmiNode,
                                        const std::string& uuid, double unitFactor, double scale) {
    if (named_.fontId.empty()) {
        auto font = std::make_unique<JVRFont>();
        font->uuid = CreateGuid();
        font->scale = 1.0f;
        const float unitSize =
            static_cast<float>(static_cast<float>(unitFactor) * kFontSizePerUnit * symbolScale);
        font->size = static_cast<float>(unitSize * scale);
        named_.fontId = font->uuid;
        model_->fonts.push_back(std::move(font));
    }
    if (named_.pmiTextMaterial.empty())
        named_.pmiTextMaterial = CreatePmiMaterial(3, named_.pmiColour);
    if (pmiNode)
        return;
    auto node = std::make_unique<JVRObject>();
    node->name = "PMI_dimensions";
    node->uuid = uuid;
    pmiNode = model_->pmi.AddChild(std::move(node));
    parent.pmiIds.push_back(uuid);
}

// Expects the font and material of CreateOrGetPmiNode to be in place. Only the position is
// multiplied by scale; the plane's axes go into the matrix as they are, so scale moves the text
// without resizing it.
JVRObject* QzWeb3DBuilder::DoCreateDimsionText(JVRObject& pmiNode, const std::string& text,
                                               const zRPoint3<double>& position,
                                               const zRcbPlane& plane, double scale) {
    const zRPoint3<double> at(position.X() * scale, position.Y() * scale, position.Z() * scale);
    const zRcbFrame frame(at, plane.DirX(), plane.DirY(), true);
    auto node = std::make_unique<JVRObject>();
    node->uuid = CreateGuid();
    node->materialId = named_.pmiTextMaterial;
    node->name = "dimension";
    node->type = ViewDataVocabulary::kMesh;
    const zRVector3<double> axes[] = {frame.DirX(), frame.DirY(), frame.DirZ()};
    // The matrix is stored column by column: the Z component of DirY, for example, goes to 4 * 1 +
    // 2 = 6, and the origin fills 12 to 14.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            node->matrix[4 * column + row] = axes[column][row];
    for (int row = 0; row < 3; ++row)
        node->matrix[12 + row] = at[row];
    node->matrixGiven = 1;
    const double translation[3] = {node->matrix[12], node->matrix[13], node->matrix[14]};
    node->geometryId = CreateTextGeometry(text, translation)->uuid;
    return pmiNode.AddChild(std::move(node));
}

JVRObject* QzWeb3DBuilder::CreateDimsionText(JVRObject& parent, JVRObject*& pmiNode,
                                             const std::string& uuid, const std::string& text,
                                             const zRPoint3<double>& position,
                                             const zRcbPlane& plane, double unitFactor,
                                             double scale) {
    CreateOrGetPmiNode(parent, pmiNode, uuid, unitFactor, scale);
    return DoCreateDimsionText(*pmiNode, text, position, plane, scale);
}

// Cuts each segment from both ends at once, so that any odd remainder falls in the middle. A
// segment of 10 with length 3 gives 0, 3, 7, 10; one of 6 gives 0, 3, 6. The original corners stay
// in the list.
void QzWeb3DBuilder::SplitPointListByLength(std::vector<zRPoint3<double>>& points, double length) {
    // A length that is not positive would never end the walk.
    if (points.size() < 2 || !(length > 0.0) || !std::isfinite(length))
        return;
    std::vector<zRPoint3<double>> split{points.front()};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const zRPoint3<double>& p = points[i - 1];
        const zRVector3<double> step = points[i] - p;
        const double total = step.Length();
        const zRVector3<double> e = total > 0.0 ? step / total : step;
        std::vector<double> forward;
        std::vector<double> backward;
        // The walk ends once the two positions have passed each other. The finite test is needed
        // because an infinite segment would keep b - a infinite and never end.
        for (double a = 0.0, b = total;
             !zRcbGeoAccuracy::LengthIsNegative(b - a) && std::isfinite(b);
             a += length, b -= length) {
            forward.push_back(a);
            // Where both walks meet, as at 3 in a segment of 6, the point is kept once. A
            // zero-length segment meets at once and adds nothing, which drops repeated points.
            if (!zRcbGeoAccuracy::EqualLengths(a, b))
                backward.push_back(b);
        }
        // Entry 0 is the segment's start, already in the list as the end of the one before.
        for (std::size_t k = 1; k < forward.size(); ++k)
            split.push_back(p + e * forward[k]);
        // These were gathered from the end towards the start, so they are read in reverse to keep
        // the points in order.
        for (auto b = backward.rbegin(); b != backward.rend(); ++b)
            split.push_back(p + e * *b);
    }
    points = std::move(split);
}

// Draws a leader and an arrow head with its tip at start, as two children of parent sharing one
// material. The direction is not normalised: (2, 0, 0) with length 3 ends 6 away.
void QzWeb3DBuilder::CreatePmi(const float start[3], const float direction[3], float length,
                               std::uint32_t colour, JVRObject& parent) {
    const zRVector3<float> s(start[0], start[1], start[2]);
    const zRVector3<float> v(direction[0], direction[1], direction[2]);
    const zRVector3<float> e = s + v * length;
    const std::string material = CreatePmiMaterial(3, colour);

    auto lineGeometry = std::make_unique<JVRGeometry>();
    lineGeometry->uuid = CreateGuid();
    lineGeometry->vertexData = JVRVertexData::Make();
    lineGeometry->kind = 1;
    AppendPosition(*lineGeometry->vertexData, e.X(), e.Y(), e.Z());
    AppendPosition(*lineGeometry->vertexData, s.X(), s.Y(), s.Z());
    lineGeometry->indices = {0, 1};
    lineGeometry->indexCount = 2;
    lineGeometry->primitiveCount = 1;
    auto line = std::make_unique<JVRObject>();
    line->uuid = CreateGuid();
    line->type = ViewDataVocabulary::kLineStrip;
    line->geometryId = lineGeometry->uuid;
    line->materialId = material;
    parent.AddChild(std::move(line));
    model_->textGeometries.push_back(std::move(lineGeometry));

    const zRVector3<float> d = UnitFloat(e - s);
    // The side vector is square to both the leader and Z. For a leader along X it is (0, -1, 0),
    // which puts the base corners at (0.0005, -0.0002, 0) and (0.0005, 0.0002, 0) from the tip.
    zRVector3<float> w = UnitFloat(d.Cross({0.0f, 0.0f, 1.0f}));
    if (w.IsZero()) {
        // An arrow along Z: its side is the X direction of the plane normal to it.
        const zRUnitVector3<double> x = zRcbFrame::DefaultDirX({d.X(), d.Y(), d.Z()});
        w = zRVector3<float>(float(x.X()), float(x.Y()), float(x.Z()));
    }
    const zRVector3<float> m = s + d * kArrowLength;
    const zRVector3<float> left = m + w * kArrowHalfWidth;
    const zRVector3<float> right = m - w * kArrowHalfWidth;
    auto arrowGeometry = std::make_unique<JVRGeometry>();
    arrowGeometry->uuid = CreateGuid();
    arrowGeometry->vertexData = JVRVertexData::Make();
    arrowGeometry->kind = 0;
    AppendPosition(*arrowGeometry->vertexData, s.X(), s.Y(), s.Z());
    AppendPosition(*arrowGeometry->vertexData, left.X(), left.Y(), left.Z());
    AppendPosition(*arrowGeometry->vertexData, right.X(), right.Y(), right.Z());
    arrowGeometry->indices = {0, 1, 2};
    arrowGeometry->indexCount = 3;
    auto arrow = std::make_unique<JVRObject>();
    arrow->uuid = CreateGuid();
    arrow->name = "ArrowHeads";
    arrow->type = ViewDataVocabulary::kMesh;
    arrow->geometryId = arrowGeometry->uuid;
    arrow->materialId = material;
    parent.AddChild(std::move(arrow));
    model_->textGeometries.push_back(std::move(arrowGeometry));
}

bool QzWeb3DBuilder::IsSameDirection(const zRVector3<double>& a, const zRVector3<double>& b) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::IsSameDirection(a, b);
}

// Also counts a box as empty when it is inverted on one axis or has no extent on any. A flat or
// line-like box, such as (0, 0, 0) to (5, 0, 0), is not empty.
bool QzWeb3DBuilder::IsBoxEmpty(const zRBox3<double>& box) {
    if (box.IsEmpty())
        return true;
    bool someSmaller = false;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const int order = zRMathEx::CompareLength(box.Min()[axis], box.Max()[axis]);
        if (order > 0)
            return true;
        someSmaller = someSmaller || order < 0;
    }
    return !someSmaller;
}
