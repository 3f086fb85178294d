// The view builder: the empty part of a new engine in the files, its 26 fixed materials, the
// materials of material values and their transparent twins, the id makers across builds and
// threads, and borrowed cache records coming back whole.
#include "viewdata/QzWeb3DBuilder.h"

#include "SceneBundleWriter/JVRSceneBundleWriter.h"
#include "document/QzModelDoc.h"
#include "entity/QzMaterial.h"
#include "support/Golden.h"
#include "viewdata/QzWeb3DViewData.h"
#include "viewdata/ViewDataFixture.h"

#include <set>
#include <thread>

using namespace ModelTransfer;

namespace {

// Materials, ids and lent cache records are checked both in the written files and in the builder's
// model. The material makers return ids, which FindMaterial turns back into records, and the sizes
// of the model's lists show whether a call added anything. The id counters outlive a builder, so
// the tests compare ids with earlier ones and never with fixed numbers. The cache test depends on
// order: records are lent before the files are written, and come back after the write or when the
// builder is destroyed.
class QzWeb3DBuilderTest : public vt::ViewDataTest {};

// Drops the two characters of the prefix and reads the rest as a number: "o_41" gives 41.
std::uint64_t ObjectNumber(const nlohmann::json& scene) {
    const std::string id = scene["object"]["userData"]["objectId"];
    EXPECT_EQ(id.rfind("o_", 0), 0u) << id;
    return std::stoull(id.substr(2));
}

TEST_F(QzWeb3DBuilderTest, EmptyPartOfANewEngineWritesItsNodeMaterialsAndGoldenConfigurations) {
    ASSERT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), false));
    const nlohmann::json scene = ReadScene(views_.path());
    const nlohmann::json& root = scene["object"];
    EXPECT_EQ(root["type"], "Object3D");
    EXPECT_EQ(root["userData"]["type"], "Part");
    EXPECT_EQ(root["name"], Document()->Name() + " (" + QzModeler::KernelInfo() + ", mm)");
    // The root node carries the document's own uuid in decimal, not a new one.
    EXPECT_EQ(root["uuid"], std::to_string(Document()->UUID()));
    EXPECT_EQ(scene["metadata"]["version"], 4.5);
    EXPECT_EQ(scene["metadata"]["generator"], "JVR Larkspur Generator");
    EXPECT_EQ(scene["pmi"]["name"], "PMI_Model1");
    EXPECT_EQ(scene["pmi"]["userData"]["type"], "PMI");

    // The palette, then the named materials, in the order the builder makes them.
    struct Expected {
        const char* type;
        std::uint32_t colour;
        double opacity;
    };
    const char* mesh = "MeshStandardMaterial";
    const char* line = "LineBasicMaterial";
    // Compared by position, so a material added or moved in the builder shifts the rows after it.
    // Colours are red, green and blue packed into one integer: 0x7AAA87 is stored as 8039047.
    const Expected expected[] = {
        {mesh, 0x7AAA87, 1},   {mesh, 0x93644F, 1},   {mesh, 0x298829, 1},   {mesh, 0x85A885, 1},
        {mesh, 0xCC0000, 1},   {mesh, 0x818167, 1},   {mesh, 0xAF8888, 1},   {mesh, 0x833294, 1},
        {mesh, 0x646464, 1},   {mesh, 0xC0C0C0, 1},   {line, 0x333333, 1},   {line, 0x7F7F7F, 1},
        {line, 0x0000C8, 1},   {line, 0x008000, 1},   {line, 0x000000, 1},   {line, 0xFF7D00, 1},
        {mesh, 0x008000, 0.1}, {mesh, 0x000080, 0.1}, {mesh, 0x800000, 0.1}, {mesh, 0x008000, 0.1},
        {mesh, 0xFF0000, 1},   {line, 0xFF0000, 1},   {mesh, 0x00FF00, 1},   {line, 0x00FF40, 1},
        {mesh, 0x0000FF, 1},   {line, 0x00A2E8, 1},
    };
    const nlohmann::json& materials = scene["materials"];
    // Fatal, because the loop below indexes the materials by the length of the table.
    ASSERT_EQ(materials.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("material " + std::to_string(i));
        EXPECT_EQ(materials[i]["type"], expected[i].type);
        EXPECT_EQ(materials[i]["color"], expected[i].colour);
        EXPECT_DOUBLE_EQ(materials[i]["opacity"].get<double>(), expected[i].opacity);
        // The file holds a JSON boolean here, while the record in the model holds 0 or 1.
        EXPECT_EQ(materials[i]["transparent"], expected[i].opacity < 0.7);
    }
    const std::string configurations =
        vt::TempDirectory::readFile(views_.path() / "Configurations.json");
    // The length is fixed here as well, independent of the golden file.
    EXPECT_EQ(configurations.size(), 85u);
    vt::ExpectMatchesGolden("viewfiles/Configurations.json", configurations);

    // Ids keep counting from the earlier build, into the same files.
    const std::uint64_t first = ObjectNumber(scene);
    ASSERT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), false));
    // Greater and not exactly one more, since a build may use several object ids.
    EXPECT_GT(ObjectNumber(ReadScene(views_.path())), first);
}

TEST_F(QzWeb3DBuilderTest, MaterialValuesGiveStandardMaterialsOrTheFallback) {
    QzWeb3DBuilder builder("");
    const std::size_t before = builder.Model().materials.size();
    // An id that already exists, so getting it back means that no new material was made.
    const std::string fallback = builder.PeekPaletteMaterial();

    QzMaterial standard;
    const std::string id = builder.GetMaterial(&standard, false, fallback);
    ASSERT_NE(id, fallback);
    const JVRMaterial& made = *builder.FindMaterial(id);
    // Records keep colours as the decimal text of the packed integer. Going through the writer's
    // own conversion keeps its rounding out of the expected values.
    const auto colour = [](double r, double g, double b) {
        return std::to_string(JVRSceneBundleWriter::ColorToInt(r, g, b));
    };
    EXPECT_EQ(made.type, "MeshStandardMaterial");
    EXPECT_EQ(made.color, colour(0.7529, 0.7529, 0.7529));
    EXPECT_EQ(made.ambient, colour(0.7529, 0.7529, 0.7529));
    // With default values the specular colour is half the base colour; the dull material below
    // takes the full colour instead.
    EXPECT_EQ(made.specular, colour(0.7529 * 0.5, 0.7529 * 0.5, 0.7529 * 0.5));
    EXPECT_EQ(made.emissive, colour(0, 0, 0));
    // Compared as text, so a change of number format fails as surely as a change of value.
    EXPECT_EQ(made.opacity, "1.000000");
    EXPECT_EQ(made.shininess, "20.000000");
    EXPECT_EQ(made.standardA, "0.6");
    EXPECT_EQ(made.standardB, "0.5");
    EXPECT_EQ(made.transparent, 0);
    EXPECT_EQ(builder.Model().materials.size(), before + 1);

    // A low specular factor copies the colour; opacity is 1 less the transparency.
    QzMaterial dull;
    // The 0.25 is the transparency, which gives the opacity 1 - 0.25 = 0.75 below.
    const double values[] = {1, 0, 0, 1, 0.25, 0, 1, 0.2, 0.1};
    dull.Set(values);
    const JVRMaterial& red = *builder.FindMaterial(builder.GetMaterial(&dull, true, fallback));
    EXPECT_EQ(red.specular, red.color);
    EXPECT_EQ(red.opacity, "0.750000");
    EXPECT_EQ(red.shininess, "10.000000");
    // An opacity of 0.75 is above the 0.7 limit that CreateMaterial applies, yet this material is
    // marked transparent: that limit does not decide here.
    EXPECT_EQ(red.transparent, 1);

    QzMaterial negative;
    // One negative entry, the last, is enough to have the whole material refused.
    const double spoilt[] = {0.5, 0.5, 0.5, 1, 0, 0, 1, 0.5, -0.1};
    negative.Set(spoilt);
    // Counted after the two materials above were made, so an equal count later shows that the
    // fallback adds nothing.
    const std::size_t count = builder.Model().materials.size();
    EXPECT_EQ(builder.GetMaterial(&negative, false, fallback), fallback);
    // A null material is accepted and treated like a spoilt one.
    EXPECT_EQ(builder.GetMaterial(nullptr, false, fallback), fallback);
    EXPECT_EQ(builder.Model().materials.size(), count);
}

TEST_F(QzWeb3DBuilderTest, TransparentTwinsAndTheTransparencyOfNewMaterials) {
    QzWeb3DBuilder builder("");
    const std::string opaque = builder.PeekPaletteMaterial();
    const std::size_t before = builder.Model().materials.size();
    const std::string twin = builder.GetTransparentMaterial(opaque);
    EXPECT_NE(twin, opaque);
    // The twin is remembered for its source: the second request returns the same id and the list
    // has grown by one, not two.
    EXPECT_EQ(builder.GetTransparentMaterial(opaque), twin);
    EXPECT_EQ(builder.Model().materials.size(), before + 1);
    const JVRMaterial& copy = *builder.FindMaterial(twin);
    EXPECT_EQ(copy.opacity, "0.5");
    EXPECT_EQ(copy.transparent, 1);
    EXPECT_EQ(copy.color, builder.FindMaterial(opaque)->color);

    // The plane material is its own twin, and an unknown id comes back as it was given; neither
    // adds a record.
    EXPECT_EQ(builder.GetTransparentMaterial(builder.Named().plane), builder.Named().plane);
    EXPECT_EQ(builder.GetTransparentMaterial("no such id"), "no such id");
    EXPECT_EQ(builder.Model().materials.size(), before + 1);

    struct Case {
        int kind;
        double opacity;
        std::uint8_t transparent;
        const char* type;
    };
    // The limit is strict: 0.69 is transparent and 0.7 is not. Line materials stay opaque even at
    // 0.1.
    const Case cases[] = {{0, 0.1, 1, "MeshStandardMaterial"},
                          {0, 0.69, 1, "MeshStandardMaterial"},
                          {0, 0.7, 0, "MeshStandardMaterial"},
                          {1, 0.1, 0, "LineBasicMaterial"},
                          {2, 1.0, 0, "LineBasicMaterial"}};
    for (const Case& c : cases) {
        const JVRMaterial& made =
            *builder.FindMaterial(builder.CreateMaterial(c.kind, 0x123456, c.opacity));
        EXPECT_EQ(made.transparent, c.transparent) << c.kind << " " << c.opacity;
        EXPECT_EQ(made.type, c.type);
        // 0x123456 in decimal: 18 * 65536 + 52 * 256 + 86 = 1193046.
        EXPECT_EQ(made.color, "1193046");
    }

    // PMI materials go to their own list and are found by id like the others.
    const std::string lineId = builder.CreatePmiMaterial(1, 0xFF7D00);
    const std::string meshId = builder.CreatePmiMaterial(3, 0xFF7D00);
    // Kind 2 makes a line material in CreateMaterial, but here it gives a record with an empty
    // type, which is still added and found by its id.
    const std::string otherId = builder.CreatePmiMaterial(2, 0xFF7D00);
    ASSERT_EQ(builder.Model().pmiMaterials.size(), 3u);
    EXPECT_EQ(builder.FindMaterial(lineId)->type, "LineBasicMaterial");
    EXPECT_EQ(builder.FindMaterial(lineId)->lineWidth, "1");
    EXPECT_EQ(builder.FindMaterial(meshId)->type, "MeshBasicMaterial");
    EXPECT_EQ(builder.FindMaterial(otherId)->type, "");
}

TEST_F(QzWeb3DBuilderTest, ChangeFaceColorGivesEveryMeshOfTheSubtreeANewMaterial) {
    QzWeb3DBuilder builder("");
    // Stands outside the builder's own tree, so the walk has to start at the node it is given.
    JVRObject group;
    group.type = "Part";
    JVRObject* mesh = group.AddChild(std::make_unique<JVRObject>());
    mesh->type = "Mesh";
    JVRObject* lines = group.AddChild(std::make_unique<JVRObject>());
    lines->type = "LinePieces";
    lines->materialId = "kept";
    // A mesh below a mesh shows that the walk goes on beneath a node it has already changed.
    JVRObject* inner = mesh->AddChild(std::make_unique<JVRObject>());
    inner->type = "Mesh";
    builder.ChangeFaceColor(group, 0x00FF00);
    EXPECT_TRUE(group.materialId.empty());
    EXPECT_EQ(lines->materialId, "kept");
    for (const JVRObject* node : {mesh, inner}) {
        ASSERT_NE(builder.FindMaterial(node->materialId), nullptr);
        // 0x00FF00 in decimal is 255 * 256 = 65280.
        EXPECT_EQ(builder.FindMaterial(node->materialId)->color, "65280");
    }
    // Same colour but separate materials, so a later change to one mesh's material leaves the
    // other alone.
    EXPECT_NE(mesh->materialId, inner->materialId);
}

// The counters are shared by every build and thread: no id is given twice.
TEST_F(QzWeb3DBuilderTest, IdMakersCountOnAcrossBuildsAndThreads) {
    // Kept outside the block, so that ids from a destroyed builder can be compared with those of
    // the next one.
    std::string firstObject, firstEdge;
    {
        QzWeb3DBuilder builder("");
        firstObject = builder.CreateObjectId();
        firstEdge = builder.CreateEdgeObjId();
    }
    QzWeb3DBuilder builder("");
    // Exactly one more: "o_41" is followed by "o_42". This holds only while making or destroying a
    // builder takes no object id, and the edge check below needs the same for edge ids.
    EXPECT_EQ(builder.CreateObjectId(),
              "o_" + std::to_string(std::stoul(firstObject.substr(2)) + 1));
    EXPECT_EQ(builder.CreateEdgeObjId(),
              "ee_" + std::to_string(std::stoul(firstEdge.substr(3)) + 1));
    EXPECT_EQ(builder.CreateBodyObjId().rfind("b_", 0), 0u);
    EXPECT_EQ(builder.CreateFaceGroupObjId().rfind("fg_", 0), 0u);
    EXPECT_EQ(builder.CreateFaceObjId().rfind("ff_", 0), 0u);
    EXPECT_NE(QzWeb3DBuilder::CreateGuid(), QzWeb3DBuilder::CreateGuid());

    // One list for each thread, sized before the threads start, so they append without a lock and
    // the references they hold stay good. The builder's counter is what they contend for.
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made) {
        threads.emplace_back([&builder, &ids] {
            for (int i = 0; i < 2000; ++i) {
                ids.push_back(builder.CreateObjectId());
            }
        });
    }
    for (std::thread& thread : threads) {
        // The lists may be read only after every thread has finished.
        thread.join();
    }
    std::set<std::string> distinct;
    for (const auto& ids : made) {
        distinct.insert(ids.begin(), ids.end());
    }
    // Four threads with 2000 ids each; a single repeated id would make the set smaller.
    EXPECT_EQ(distinct.size(), 8000u);
}

// Records a body cache lends are written with the model and survive the builder.
TEST_F(QzWeb3DBuilderTest, BorrowedCacheRecordsAreWrittenAndComeBackWhole) {
    // A small but linked record: "77" ties the brep body to the node, and "78" ties the node to
    // its geometry.
    QzBodyTessData cache;
    cache.node = std::make_unique<JVRObject>();
    cache.node->uuid = "77";
    cache.node->type = "Mesh";
    cache.node->geometryId = "78";
    cache.brepBody = std::make_unique<JVRBrepBody>();
    cache.brepBody->nodeUuid = "77";
    cache.geometries.push_back(std::make_unique<JVRGeometry>());
    cache.geometries[0]->uuid = "78";
    cache.geometries[0]->vertexData = JVRVertexData::Make();
    cache.geometries[0]->vertexData->positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    {
        // The inner scope destroys the builder before the cache is checked at the end.
        QzWeb3DBuilder builder(views_.path().c_str());
        ASSERT_TRUE(QzModeler::ValidEntity(Document()));
        // Lent before the display data is made, so that the records are in the model when the
        // files are written.
        builder.BorrowCachedData(cache, builder.Root());
        ASSERT_TRUE(builder.CreateDisplayData(Document(), 1.0, 0));
        // The write has already given the lent geometry back, and the empty part has none of its
        // own.
        EXPECT_TRUE(builder.Model().geometries.empty());
        // Only the part's own (empty) "Bodies" node is left.
        ASSERT_EQ(builder.Root().children.size(), 1u);
        EXPECT_EQ(builder.Root().children[0]->type, "Bodies");
        builder.BorrowCachedData(cache, builder.Root());  // lent again, returned by the destructor
    }
    const nlohmann::json scene = ReadScene(views_.path());
    // The lent mesh comes first because it was put under the root before the part's own nodes.
    EXPECT_EQ(scene["object"]["children"][0]["uuid"], "77");
    EXPECT_EQ(scene["object"]["children"][0]["type"], "Mesh");
    EXPECT_EQ(scene["brepBodies"][0]["node"], "77");
    // The smallest and then the largest coordinates of the points (0,0,0), (1,0,0) and (0,1,0).
    EXPECT_EQ(scene["geometries"][0]["userData"]["box"],
              nlohmann::json::parse("[0, 0, 0, 1, 1, 0]"));
    // Null means the records are not on loan, so another builder can borrow them.
    EXPECT_EQ(cache.lentTo, nullptr);
    EXPECT_EQ(cache.node->uuid, "77");
    // Three points of three numbers each: the geometry returned with its vertices and not as an
    // emptied shell.
    EXPECT_EQ(cache.geometries[0]->vertexData->positions.size(), 9u);
}

}  // namespace
