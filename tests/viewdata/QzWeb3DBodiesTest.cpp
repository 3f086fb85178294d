// Body meshes and edge lines: the records of a block, a cylinder, a block less a cylinder, a
// sheet, a body without edges and an empty list; and the per-document cache as component
// displays and the part's own display use it, rebuilt after an undo.
#include "viewdata/QzWeb3DBuilder.h"

#include "QzModel/PK.h"
#include "document/QzModelDoc.h"
#include "kernel/QzModeler.h"
#include "support/ShapeFactory.h"
#include "viewdata/QzTessellation.h"
#include "viewdata/QzWeb3DViewData.h"
#include "viewdata/ViewDataFixture.h"

#include <cstring>

using namespace ModelTransfer;

namespace {

// Kernel bodies are built, sent through the builder's body pass, and the nodes, records and log
// lines that come out are checked. BodiesBuilder runs the pass under its own root and returns the
// new bodies node; ViewOf then follows uuids from a body's node to its mesh, lines and brep
// record, and ExpectConsistentRanges compares these with the face and edge tags the kernel
// reports. The pointers handed around belong to the builder's model, so a builder has to outlive
// the views taken from it. The cache test instead uses a new builder for each display and lets
// only the part carry records from one to the next.
class QzWeb3DBodiesTest : public vt::ViewDataTest {};

// A builder that writes nothing and lets the tests call the body pass as a part node does.
struct BodiesBuilder : QzWeb3DBuilder {
    BodiesBuilder() : QzWeb3DBuilder("") {}
    using QzWeb3DBuilder::ProcessPartBodies;

    // Returns the child appended last to the root, which is the bodies node just made. The
    // reference stays good only as long as the builder, which owns the tree.
    JVRObject& Bodies(QzModelDoc* document, const std::vector<cvBody>& bodies, bool fullDetail) {
        // The material is peeked, not taken: the block test compares the mesh with a later peek,
        // which works only while neither the peek nor the pass moves the palette on.
        ProcessPartBodies(document, Root(), bodies, PeekPaletteMaterial(), Named().line, 1.0,
                          fullDetail);
        return *Root().children.back();
    }
    // Linear search by uuid. The pointer is borrowed from the model, and null means that no
    // geometry has this uuid.
    JVRGeometry* Geometry(const std::string& uuid) {
        for (const auto& geometry : Model().geometries) {
            if (geometry->uuid == uuid) {
                return geometry.get();
            }
        }
        return nullptr;
    }
};

// The kind is the first four bytes of a descriptor. A missing or shorter descriptor gives -1, so a
// comparison fails on the value and nothing is read past the end.
std::int32_t Kind(const std::unique_ptr<std::vector<std::uint8_t>>& descriptor) {
    std::int32_t kind = -1;
    if (descriptor && descriptor->size() >= 4) {
        std::memcpy(&kind, descriptor->data(), 4);
    }
    return kind;
}

// Keeps the kernel's own order, because the callers compare ranges with tags by position. With no
// faces or edges the count is 0 and the list is empty.
std::vector<int> Tags(PK_BODY_t body, bool faces) {
    int count = 0;
    int* tags = nullptr;
    const PK_ERROR_code_t code =
        faces ? PK_BODY_ask_faces(body, &count, &tags) : PK_BODY_ask_edges(body, &count, &tags);
    EXPECT_EQ(code, 0);
    std::vector<int> list(tags, tags + count);
    // The kernel allocated this array and the caller must release it, so the tags are copied
    // first.
    PK_MEMORY_free(tags);
    return list;
}

// What one body's node and records hold, checked against the faceting's own counts.
struct BodyView {
    // A pointer stays null when its item was not found, which is how the tests check that a body
    // has no edge lines.
    const JVRObject* node = nullptr;
    const JVRObject* mesh = nullptr;
    const JVRObject* lines = nullptr;
    const JVRBrepBody* brep = nullptr;
    const JVRGeometry* meshGeometry = nullptr;
    const JVRGeometry* lineGeometry = nullptr;
};

// EXPECT_LT does not leave the function, so an index out of range is recorded as a failure and
// then answered with a view of null pointers.
BodyView ViewOf(BodiesBuilder& builder, const JVRObject& bodiesNode, std::size_t at) {
    BodyView view;
    EXPECT_LT(at, bodiesNode.children.size());
    if (at >= bodiesNode.children.size()) {
        return view;
    }
    view.node = bodiesNode.children[at].get();
    // A child whose type is not "Mesh" counts as the edge lines; with two children of one sort the
    // later would replace the earlier.
    for (const auto& child : view.node->children) {
        (child->type == "Mesh" ? view.mesh : view.lines) = child.get();
    }
    // Brep records sit in one list of the model, not below the node, and nodeUuid is the link back
    // to the body.
    for (const auto& brep : builder.Model().brepBodies) {
        if (brep->nodeUuid == view.node->uuid) {
            view.brep = brep.get();
        }
    }
    view.meshGeometry = view.mesh ? builder.Geometry(view.mesh->geometryId) : nullptr;
    view.lineGeometry = view.lines ? builder.Geometry(view.lines->geometryId) : nullptr;
    return view;
}

// Face ranges follow one another over the whole mesh; every edge has segments.
void ExpectConsistentRanges(const BodyView& view, PK_BODY_t body) {
    ASSERT_NE(view.brep, nullptr);
    ASSERT_EQ(view.brep->faceGroups.size(), 1u);
    const std::vector<int> faces = Tags(body, true);
    const auto& infos = view.brep->faceGroups[0]->infos;
    ASSERT_EQ(infos.size(), faces.size());
    // The first triangle the next face must start at. As last is inclusive, the next start is last
    // + 1: a block's faces run 0 to 1, 2 to 3 and so on to 10 to 11, leaving next at 12.
    int next = 0;
    for (std::size_t at = 0; at < faces.size(); ++at) {
        // Ids are the negated kernel tags, so a face with tag 57 is written as -57.
        EXPECT_EQ(infos[at]->id, -faces[at]);
        EXPECT_EQ(infos[at]->first, next);
        EXPECT_GE(infos[at]->last, infos[at]->first);
        next = infos[at]->last + 1;
    }
    ASSERT_NE(view.meshGeometry, nullptr);
    // After the loop next is the triangle total, with three indices to a triangle: 12 triangles
    // give 36 indices.
    EXPECT_EQ(view.meshGeometry->primitiveCount, next);
    EXPECT_EQ(view.meshGeometry->indices.size(), 3u * next);
    EXPECT_EQ(view.meshGeometry->indexCount, 3 * next);
    // Positions and normals take three numbers a vertex and uvs two, so 24 vertices mean 72, 72
    // and 48.
    const std::size_t vertices = view.meshGeometry->vertexData->positions.size() / 3;
    EXPECT_EQ(view.meshGeometry->vertexData->normals.size(), 3 * vertices);
    EXPECT_EQ(view.meshGeometry->vertexData->uvs.size(), 2 * vertices);
    for (std::uint32_t index : view.meshGeometry->indices) {
        EXPECT_LT(index, vertices);
    }
    const std::vector<int> edges = Tags(body, false);
    // A sphere ends here: without edges there is neither an edge group nor a line geometry to
    // compare.
    if (edges.empty()) {
        return;
    }
    ASSERT_EQ(view.brep->edgeGroups.size(), 1u);
    const auto& edgeInfos = view.brep->edgeGroups[0]->infos;
    ASSERT_EQ(edgeInfos.size(), edges.size());
    // Counted like the triangles above, but with two indices to a segment: twelve one-segment
    // edges give 24 indices.
    int segments = 0;
    for (std::size_t at = 0; at < edges.size(); ++at) {
        EXPECT_EQ(edgeInfos[at]->id, -edges[at]);
        EXPECT_EQ(edgeInfos[at]->first, segments);
        EXPECT_GE(edgeInfos[at]->last, edgeInfos[at]->first);
        segments = edgeInfos[at]->last + 1;
    }
    ASSERT_NE(view.lineGeometry, nullptr);
    EXPECT_EQ(view.lineGeometry->kind, 1);
    EXPECT_EQ(view.lineGeometry->indices.size(), 2u * segments);
    EXPECT_EQ(view.lineGeometry->primitiveCount, segments);
}

TEST_F(QzWeb3DBodiesTest, BlockGivesOneMeshOfTwelveTrianglesAndTwelveOneSegmentEdges) {
    BodiesBuilder builder;
    const PK_BODY_t block = vt::MakeBlock(1, 2, 3);
    ASSERT_NE(block, 0);
    // Made before the body pass, so that the lines checked at the end of the test are the ones the
    // pass writes.
    vt::LogCursor log;
    const JVRObject& bodies = builder.Bodies(nullptr, {block}, true);
    EXPECT_EQ(bodies.type, "Bodies");
    EXPECT_EQ(bodies.name, "设计体");
    EXPECT_EQ(bodies.visible, 1);
    ASSERT_EQ(bodies.children.size(), 1u);
    const BodyView view = ViewOf(builder, bodies, 0);
    EXPECT_EQ(view.node->type, "Body");
    // The node's uuid is the modeler's id of the body in decimal; the log line checked last shows
    // the same number.
    EXPECT_EQ(view.node->uuid, std::to_string(QzModeler::UUID(block)));
    EXPECT_EQ(view.node->visible, 1);
    ASSERT_NE(view.mesh, nullptr);
    EXPECT_EQ(view.mesh->name, "Face Group");
    EXPECT_EQ(view.mesh->materialId, builder.PeekPaletteMaterial());
    ASSERT_NE(view.lines, nullptr);
    EXPECT_EQ(view.lines->name, "Non-Tangent Edge Group");
    EXPECT_EQ(view.lines->type, "LinePieces");
    EXPECT_EQ(view.lines->materialId, builder.Named().line);
    ExpectConsistentRanges(view, block);

    const auto& faces = view.brep->faceGroups[0]->infos;
    for (std::size_t at = 0; at < faces.size(); ++at) {
        // A flat four-sided face takes two triangles, so the face at position 3 covers triangles 6
        // to 7.
        EXPECT_EQ(faces[at]->first, static_cast<int>(2 * at));
        EXPECT_EQ(faces[at]->last, static_cast<int>(2 * at + 1));
        EXPECT_EQ(Kind(faces[at]->descriptor), 0);
        EXPECT_EQ(faces[at]->descriptor->size(), 28u);
    }
    EXPECT_EQ(view.meshGeometry->primitiveCount, 12);
    // Six faces with four corners each: vertices are not shared between faces, since each face
    // needs its own normal at a corner.
    EXPECT_EQ(view.meshGeometry->vertexData->positions.size(), 24u * 3);
    const auto& edges = view.brep->edgeGroups[0]->infos;
    ASSERT_EQ(edges.size(), 12u);
    for (std::size_t at = 0; at < edges.size(); ++at) {
        EXPECT_EQ(edges[at]->first, static_cast<int>(at));
        EXPECT_EQ(edges[at]->last, static_cast<int>(at));
        EXPECT_EQ(Kind(edges[at]->descriptor), 0);
    }
    // The lines have no normals to keep apart, so the twelve edges share the block's eight
    // corners.
    EXPECT_EQ(view.lineGeometry->vertexData->positions.size(), 8u * 3);

    const std::vector<int> faceTags = Tags(block, true);
    // The expected log line lists the ids as the records do, negated and in kernel order: tags 5
    // and 9 would read "-5, -9".
    std::string faceLine = "\t\tfaces: n = 6 : (";
    for (std::size_t at = 0; at < faceTags.size(); ++at) {
        faceLine += (at ? ", " : "") + std::to_string(-faceTags[at]);
    }
    EXPECT_TRUE(log.Saw("\tbodys: n = 1"));
    EXPECT_TRUE(log.Saw(faceLine + ")"));
    EXPECT_EQ(
        log.Count("\tbody " + std::to_string(block) + " (Assigned Id = " + view.node->uuid + ")"),
        1);
}

TEST_F(QzWeb3DBodiesTest, CylinderAndBlockLessCylinderKeepTheirRangesAndDescriptors) {
    BodiesBuilder builder;
    const PK_BODY_t cylinder = vt::MakeCylinder(1, 2);
    const PK_BODY_t holed = vt::MakeBlockMinusCylinder();
    ASSERT_NE(cylinder, 0);
    ASSERT_NE(holed, 0);
    const JVRObject& bodies = builder.Bodies(nullptr, {cylinder, holed}, true);
    ASSERT_EQ(bodies.children.size(), 2u);
    const BodyView round = ViewOf(builder, bodies, 0);
    ExpectConsistentRanges(round, cylinder);
    const auto& faces = round.brep->faceGroups[0]->infos;
    ASSERT_EQ(faces.size(), 3u);
    // A multiset leaves the order of the faces open: two flat ends of kind 0 and one round side of
    // kind 1.
    std::multiset<int> kinds;
    for (const auto& face : faces) {
        kinds.insert(Kind(face->descriptor));
    }
    EXPECT_EQ(kinds, (std::multiset<int>{0, 0, 1}));
    const auto& edges = round.brep->edgeGroups[0]->infos;
    ASSERT_EQ(edges.size(), 2u);
    for (const auto& edge : edges) {
        // The circles at the two ends have kind 1, where the block's straight edges have kind 0.
        EXPECT_EQ(Kind(edge->descriptor), 1);
        EXPECT_EQ(edge->descriptor->size(), 32u);
        // A circle needs more than one segment, so its range must be longer than a single entry.
        EXPECT_GT(edge->last, edge->first);
    }
    const BodyView block = ViewOf(builder, bodies, 1);
    // Only the ranges are checked here; how finely the hole is faceted is left open.
    ExpectConsistentRanges(block, holed);
}

TEST_F(QzWeb3DBodiesTest, SheetTakesTheTransparentTwinAndABodyWithoutEdgesHasNoEdgeGroup) {
    BodiesBuilder builder;
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    const std::vector<int> faces = Tags(block, true);
    PK_FACE_make_sheet_bodies_o_t options;
    int count = 0;
    PK_BODY_t* sheets = nullptr;
    // Just the first face of the block is passed, which gives one open body with a single face.
    ASSERT_EQ(PK_FACE_make_sheet_bodies(1, faces.data(), &options, &count, &sheets, nullptr), 0);
    ASSERT_EQ(count, 1);
    // The tag is copied out before the kernel's array is released.
    const PK_BODY_t sheet = sheets[0];
    PK_MEMORY_free(sheets);
    PK_AXIS2_sf_t basis = vt::Basis();
    PK_BODY_t ball = 0;
    ASSERT_EQ(PK_BODY_create_solid_sphere(1.0, &basis, &ball), 0);

    const JVRObject& bodies = builder.Bodies(nullptr, {sheet, ball}, true);
    ASSERT_EQ(bodies.children.size(), 2u);
    const BodyView open = ViewOf(builder, bodies, 0);
    ASSERT_NE(open.mesh, nullptr);
    // Asking again for the twin of a known material returns the one already made, so equal ids
    // show that the pass used that twin.
    EXPECT_EQ(open.mesh->materialId, builder.GetTransparentMaterial(builder.PeekPaletteMaterial()));
    EXPECT_NE(open.mesh->materialId, builder.PeekPaletteMaterial());
    ExpectConsistentRanges(open, sheet);

    const BodyView round = ViewOf(builder, bodies, 1);
    ASSERT_NE(round.mesh, nullptr);
    EXPECT_EQ(round.lines, nullptr);
    EXPECT_TRUE(round.brep->edgeGroups.empty());
    // Kind 3 is the sphere's one surface, beside 0 for flat and 1 for cylindrical faces.
    EXPECT_EQ(Kind(round.brep->faceGroups[0]->infos[0]->descriptor), 3);
    ExpectConsistentRanges(round, ball);
}

TEST_F(QzWeb3DBodiesTest, EmptyListStillMakesTheBodiesNodeAndTheLooseListOverloadWritesIt) {
    BodiesBuilder builder;
    const JVRObject& bodies = builder.Bodies(Document(), {}, true);
    EXPECT_EQ(bodies.type, "Bodies");
    EXPECT_TRUE(bodies.children.empty());
    const QzFolder* folder = Document()->GetFolder("设计体");
    ASSERT_NE(folder, nullptr);
    // With a document the node takes its uuid from the document's folder of the same name.
    EXPECT_EQ(bodies.uuid, std::to_string(folder->UUID()));

    QzWeb3DBuilder writer(views_.path().c_str());
    // Starts as a pointer that is not null, so the check for null below proves that the call set
    // it. It is never read through.
    char* text = reinterpret_cast<char*>(&writer);
    ASSERT_TRUE(writer.CreateDisplayData(std::vector<cvBody>{vt::MakeBlock(1, 1, 1)}, &text, 1.0));
    EXPECT_EQ(text, nullptr);
    const nlohmann::json scene = ReadScene(views_.path());
    ASSERT_EQ(scene["object"]["children"].size(), 1u);
    EXPECT_EQ(scene["object"]["children"][0]["userData"]["type"], "Bodies");
}

// The kind of the first face descriptor of the part's cached record: 6 for a component
// display (no surfaces read), 0 for the part's own.
int CachedDescriptorKind(QzModelDoc& document, cvBody body) {
    const QzBodyTessData* record = document.GetCachedTessData(QzModeler::UUID(body));
    // -1 stands for no usable record and cannot be mistaken for the expected kinds 0 and 6.
    if (record == nullptr || !record->brepBody || record->brepBody->faceGroups.empty()) {
        return -1;
    }
    return Kind(record->brepBody->faceGroups[0]->infos[0]->descriptor);
}

TEST_F(QzWeb3DBodiesTest, ComponentDisplaysShareOneFacetingUntilThePartIsShownOrUndone) {
    QzModelDoc& part = *Document();
    ASSERT_TRUE(part.AddBody(vt::MakeBlock(1, 2, 3)));
    const std::vector<cvBody> bodies = part.AliveBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Every call makes a new builder, so a display without faceting can only have found its record
    // in the part. The builder is destroyed on return, which gives lent records back before the
    // next call.
    auto displays = [&](bool fullDetail) {
        vt::LogCursor log;
        BodiesBuilder builder;
        const JVRObject& node = builder.Bodies(&part, bodies, fullDetail);
        EXPECT_EQ(node.children.size(), 1u);
        long facetings = 0;
        for (const std::string& line : log.NewLines()) {
            // Searching backwards from position 0 matches only at the start of the line, so this
            // counts lines with that prefix.
            facetings += line.rfind("Tessellate Body: ", 0) == 0 ? 1 : 0;
        }
        return facetings;
    };
    EXPECT_EQ(displays(false), 1);
    EXPECT_EQ(CachedDescriptorKind(part, bodies[0]), 6);
    EXPECT_EQ(displays(false), 0);
    // The part's own display rebuilds at full detail and replaces the record.
    EXPECT_EQ(displays(true), 1);
    EXPECT_EQ(CachedDescriptorKind(part, bodies[0]), 0);
    // A record of full detail also serves component displays, so nothing is faceted and the kind
    // stays 0.
    EXPECT_EQ(displays(false), 0);
    EXPECT_EQ(CachedDescriptorKind(part, bodies[0]), 0);
    // An edit and its undo leave the record stale: the next component display rebuilds.
    part.BeginTransaction("grow");
    // The edit adds a second body and leaves the block alone, yet the block's record goes stale: a
    // change of the part is enough.
    ASSERT_TRUE(part.AddBody(vt::MakeCylinder(1, 1)));
    part.EndTransaction();
    ASSERT_TRUE(part.Undo());
    EXPECT_EQ(displays(false), 1);
    // Back to 6, so the old record of full detail was replaced and not reused.
    EXPECT_EQ(CachedDescriptorKind(part, bodies[0]), 6);
    EXPECT_EQ(displays(false), 0);
}

}  // namespace

namespace {

// Makes a straight wire along x from 0 to 1. The checks are EXPECT because a fatal assertion needs
// a void function; after a failure the caller's own check of the tag stops the test.
PK_BODY_t MakeWire() {
    PK_LINE_sf_t form{};
    form.basis_set.location = PK_VECTOR_t{{0, 0, 0}};
    form.basis_set.axis = PK_VECTOR1_t{{1, 0, 0}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&form, &line), 0);
    const PK_INTERVAL_t interval{{0, 1}};
    PK_CURVE_make_wire_body_o_t options;
    PK_BODY_t wire = 0;
    int count = 0;
    EXPECT_EQ(
        PK_CURVE_make_wire_body_2(1, &line, &interval, &options, &wire, &count, nullptr, nullptr),
        0);
    return wire;
}

// A wire has no faces, and its faceting fails: the body keeps its node and its empty mesh node,
// geometry and face group, and gets no edge lines.
TEST_F(QzWeb3DBodiesTest, BodyWhoseFacetingFailsKeepsItsEmptyMeshAndGetsNoEdgeGroup) {
    BodiesBuilder builder;
    const PK_BODY_t wire = MakeWire();
    ASSERT_NE(wire, 0);
    // Facets the wire directly first, to prove that it fails before the builder's handling of the
    // failure is tested.
    cvTessellation faceting(wire);
    ASSERT_FALSE(faceting.Tessellate());
    // Placed after the direct attempt above, so that only the builder's faceting is counted.
    vt::LogCursor log;
    const JVRObject& bodies = builder.Bodies(nullptr, {wire}, true);
    ASSERT_EQ(bodies.children.size(), 1u);
    const BodyView view = ViewOf(builder, bodies, 0);
    ASSERT_NE(view.brep, nullptr);
    ASSERT_NE(view.mesh, nullptr);
    ASSERT_NE(view.meshGeometry, nullptr);
    EXPECT_TRUE(view.meshGeometry->vertexData->positions.empty());
    ASSERT_EQ(view.brep->faceGroups.size(), 1u);
    EXPECT_TRUE(view.brep->faceGroups[0]->infos.empty());
    // The wire does have an edge, but edge lines are made only from a faceting that succeeded.
    EXPECT_EQ(view.lines, nullptr);
    EXPECT_TRUE(view.brep->edgeGroups.empty());
    EXPECT_EQ(view.node->children.size(), 1u);
    long facetings = 0;
    for (const std::string& line : log.NewLines()) {
        facetings += line.rfind("Tessellate Body: ", 0) == 0 ? 1 : 0;
    }
    // One line means the failed faceting was tried once and not repeated.
    EXPECT_EQ(facetings, 1);
}

}  // namespace
