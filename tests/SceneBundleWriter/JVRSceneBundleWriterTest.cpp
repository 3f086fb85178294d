// The view-file writer: the hand-built scene against its golden files, the buffer layout the
// scene names, the node classes, refused records and formats, a write that fails half-way, and
// the colour packing.
#include "SceneBundleWriter/JVRSceneBundleWriter.h"

#include "HandBuiltModel.h"
#include "support/Golden.h"
#include "support/FileSizeLimit.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

using namespace ModelTransfer;
using nlohmann::json;

namespace {

// Checks the scene writer at two levels: composing the scene text and its buffer in memory, and
// writing both as files into a folder. Cases take a new hand-built or blank model, often change
// one thing, then parse the JSON and copy arrays back out of the buffer. This helper fixes the
// file names and options and leaves only the format version open, of which 4 is the accepted one.
// The folder listing beside it shows exactly which files a write has left.
bool Write(const JVRModel& model, const std::filesystem::path& folder, int version = 4) {
    return JVRSceneBundleWriter::WriteSceneBundleFilesVersionBufferChunksBvh(
        model, folder.string(), "model.js", "geom.bin", "", version, 1, true, true, 60000, false);
}

// Directory iteration has no specified order, so the names are sorted before callers compare the
// whole list. A leftover temporary file would show up as an extra name.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SceneBundleWriterTest, HandBuiltSceneMatchesGoldenViewFolder) {
    vt::TempDirectory folder;
    ASSERT_TRUE(Write(*vt::MakeHandBuiltModel(), folder.path()))
        << JVRSceneBundleWriter::LastError();
    // The list is compared whole, so a third file fails the test as surely as a missing one.
    EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"geom.bin", "model.js"}));
    const std::string bytes = vt::TempDirectory::readFile(folder / "geom.bin");
    // The golden helper normalises numbers in what it compares: the buffer must hold no text
    // that reads as one, or its golden copy would not be the same bytes.
    ASSERT_EQ(vt::NormaliseFloats(bytes), bytes);
    vt::ExpectMatchesGolden("viewfiles/hand_built/0/model.js",
                            vt::TempDirectory::readFile(folder / "model.js"));
    vt::ExpectMatchesGolden("viewfiles/hand_built/0/geom.bin", bytes);
}

// Every array the scene names lies inside the buffer, 4-byte aligned, and holds the record's
// values; positions, normals, uvs and indices keep their order.
TEST(SceneBundleWriterTest, SceneNamesEachArrayByOffsetAndCountInTheBuffer) {
    const auto model = vt::MakeHandBuiltModel();
    JVRSceneBundle bundle;
    ASSERT_TRUE(JVRSceneBundleWriter::ComposeSceneBundle(*model, "geom.bin", true, true, bundle));
    const json scene = json::parse(bundle.scene);
    // The length stated in the scene must be the real one, as the offsets below are only
    // meaningful within it.
    EXPECT_EQ(scene["buffer"]["byteLength"], bundle.buffer.size());
    // The model holds the version as the text "4.5", while the scene must hold a JSON number; a
    // JSON string would not compare equal to 4.5.
    EXPECT_EQ(scene["metadata"]["version"], 4.5);
    // The count is in items, not floats: four positions of item size 3 are 12 floats, or 48 bytes.
    // Offsets must be multiples of 4 because a JavaScript Float32Array cannot start anywhere else
    // in its buffer.
    const auto floatsAt = [&](const json& ref, int itemSize) {
        const std::size_t offset = ref["byteOffset"], count = ref["count"];
        EXPECT_EQ(offset % 4, 0u);
        EXPECT_LE(offset + count * itemSize * 4, bundle.buffer.size());
        std::vector<float> values(count * itemSize);
        std::memcpy(values.data(), bundle.buffer.data() + offset, values.size() * 4);
        return values;
    };
    const JVRGeometry& square = *model->geometries[0];
    const json& data = scene["geometries"][0]["data"];
    EXPECT_EQ(floatsAt(data["attributes"]["position"], 3), square.vertexData->positions);
    EXPECT_EQ(floatsAt(data["attributes"]["normal"], 3), square.vertexData->normals);
    EXPECT_EQ(floatsAt(data["attributes"]["uv"], 2), square.vertexData->uvs);
    const std::size_t indexOffset = data["index"]["byteOffset"];
    // Here the count is of single indices, not triangles, so the square gives 6, each stored as a
    // 4-byte unsigned integer.
    std::vector<std::uint32_t> indices(data["index"]["count"].get<std::size_t>());
    std::memcpy(indices.data(), bundle.buffer.data() + indexOffset, indices.size() * 4);
    EXPECT_EQ(indices, square.indices);

    // Without normals and uvs asked for, only positions and indices are written.
    ASSERT_TRUE(JVRSceneBundleWriter::ComposeSceneBundle(*model, "geom.bin", false, false, bundle));
    // The same bundle is composed into a second time, so this also shows that the old scene text
    // is replaced: two scenes in a row would not parse.
    const json plain = json::parse(bundle.scene)["geometries"][0]["data"]["attributes"];
    EXPECT_TRUE(plain.contains("position"));
    EXPECT_FALSE(plain.contains("normal"));
    EXPECT_FALSE(plain.contains("uv"));
}

// The class three.js builds follows the geometry's kind; a node with a text geometry or none
// is a plain object. Count fields that disagree with the vectors do not matter.
TEST(SceneBundleWriterTest, NodeClassFollowsTheGeometryKind) {
    struct Case {
        const char* nodeType;
        const char* geometryId;
        const char* expectedClass;
    };
    const Case cases[] = {
        {"Mesh", "200", "Mesh"},      {"LinePieces", "201", "LineSegments"},
        {"LineStrip", "201", "Line"}, {"Mesh", "201", "LineSegments"},
        {"Part", "", "Object3D"},     {"PMI_dimensions", "202", "Object3D"},
        {"Mesh", "999", "Object3D"},
    };
    for (const Case& c : cases) {
        auto model = vt::MakeHandBuiltModel();
        // Emptied so that the node added below is child 0, the one read back.
        model->root.children.clear();
        model->geometries[0]->primitiveCount = 99;
        model->geometries[1]->indexCount = -5;
        auto node = std::make_unique<JVRObject>();
        node->uuid = "900";
        node->type = c.nodeType;
        node->geometryId = c.geometryId;
        model->root.AddChild(std::move(node));
        JVRSceneBundle bundle;
        ASSERT_TRUE(
            JVRSceneBundleWriter::ComposeSceneBundle(*model, "geom.bin", true, true, bundle));
        const json child = json::parse(bundle.scene)["object"]["children"][0];
        EXPECT_EQ(child["type"], c.expectedClass) << c.nodeType << " " << c.geometryId;
        // The node's own type is kept in the user data even where the class differs, as with
        // PMI_dimensions written as an Object3D.
        EXPECT_EQ(child["userData"]["type"], c.nodeType);
    }
}

TEST(SceneBundleWriterTest, NewRecordsHaveTheirDefaultsAndAnEmptyBoxIsWrittenAsNull) {
    JVRModel model;
    EXPECT_EQ(model.root.type, "Object3D");
    EXPECT_EQ(model.root.visible, 1);
    EXPECT_EQ(model.root.matrix,
              (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(model.metadataType, "Object");
    EXPECT_EQ(model.version, "6.2");
    auto empty = std::make_unique<JVRGeometry>();
    empty->uuid = "1";
    EXPECT_TRUE(empty->box.IsEmpty());
    model.geometries.push_back(std::move(empty));
    JVRSceneBundle bundle;
    // A geometry without vertices is not an error: composing succeeds, the position attribute is
    // still written with a count of 0, and both boxes are null.
    ASSERT_TRUE(JVRSceneBundleWriter::ComposeSceneBundle(model, "geom.bin", true, true, bundle));
    const json scene = json::parse(bundle.scene);
    EXPECT_TRUE(scene["geometries"][0]["userData"]["box"].is_null());
    EXPECT_TRUE(scene["sceneBox"].is_null());
    EXPECT_EQ(scene["geometries"][0]["data"]["attributes"]["position"]["count"], 0);
}

// A refused model or format writes nothing at all.
TEST(SceneBundleWriterTest, RefusedModelsAndFormatsWriteNothing) {
    // The spoil function changes a valid model in place, and the version is given apart from it,
    // so each row has a single reason to be refused.
    struct Case {
        const char* what;
        std::function<void(JVRModel&)> spoil;
        int version;
    };
    // Dropping one of 12 floats leaves 11, which is not a multiple of three. The line has vertices
    // 0 and 1, so index 2 is the first one outside. Six normal floats cover two of the four
    // vertices, and three uv floats do not even make whole pairs. The descriptor shrinks from 28
    // to 27 bytes. The byte 0xFF occurs nowhere in UTF-8.
    const Case cases[] = {
        {"format 3", [](JVRModel&) {}, 3},
        {"format 5", [](JVRModel&) {}, 5},
        {"positions not whole vertices",
         [](JVRModel& m) { m.geometries[0]->vertexData->positions.pop_back(); }, 4},
        {"index past the vertices", [](JVRModel& m) { m.geometries[1]->indices[1] = 2; }, 4},
        {"normals of another count",
         [](JVRModel& m) { m.geometries[0]->vertexData->normals.resize(6); }, 4},
        {"uvs of another count", [](JVRModel& m) { m.geometries[0]->vertexData->uvs.resize(3); },
         4},
        {"descriptor cut inside a word",
         [](JVRModel& m) { m.brepBodies[0]->faceGroups[0]->infos[0]->descriptor->pop_back(); }, 4},
        {"name that is not UTF-8", [](JVRModel& m) { m.root.name = "\xff\xfe"; }, 4},
    };
    for (const Case& c : cases) {
        // A new folder and model for each row keep one row's damage or files from reaching the
        // next.
        vt::TempDirectory folder;
        auto model = vt::MakeHandBuiltModel();
        c.spoil(*model);
        EXPECT_FALSE(Write(*model, folder.path(), c.version)) << c.what;
        EXPECT_FALSE(JVRSceneBundleWriter::LastError().empty()) << c.what;
        // The listing must be empty of temporaries too, not only of the two named files.
        EXPECT_TRUE(FilesIn(folder.path()).empty()) << c.what;
    }
    // The model is valid here, so the refusal comes from the folder, which must not exist on the
    // machine running the test.
    EXPECT_FALSE(Write(*vt::MakeHandBuiltModel(), "/nonexistent-view-folder/0"));
}

// A file that cannot be written to its end (the process may write only a few bytes more)
// leaves the files of the earlier write as they were, and no temporary behind.
TEST(SceneBundleWriterTest, WriteFailingHalfWayLeavesEarlierFilesWhole) {
    vt::TempDirectory folder;
    ASSERT_TRUE(Write(*vt::MakeHandBuiltModel(), folder.path()));
    // Both contents are read now, because the next write aims at the same folder and the same
    // names.
    const std::string sceneBefore = vt::TempDirectory::readFile(folder / "model.js");
    const std::string bufferBefore = vt::TempDirectory::readFile(folder / "geom.bin");

    auto larger = vt::MakeHandBuiltModel();
    larger->geometries[0]->vertexData->positions.resize(30000 * 3, 0.5f);
    // Starts as true, so the check below passes only if the call was really made and returned
    // false.
    bool written = true;
    vt::WithFileSizeLimit(4096, [&] { written = Write(*larger, folder.path()); });

    EXPECT_FALSE(written);
    EXPECT_EQ(vt::TempDirectory::readFile(folder / "model.js"), sceneBefore);
    EXPECT_EQ(vt::TempDirectory::readFile(folder / "geom.bin"), bufferBefore);
    EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"geom.bin", "model.js"}));
}

TEST(SceneBundleWriterTest, ColorToIntClampsRoundsAndPutsRedHigh) {
    struct Case {
        double red, green, blue;
        std::int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At a scale of 255, 0.5 gives 127.5 and rounds up to 128, 0x80; 0.7529 gives 191.99 and
    // rounds to 192, 0xC0, where cutting off would give 0xBF. Values outside 0 to 1 are clamped
    // first, so 1.2 gives 0xFF. A NaN channel counts as 0 and leaves the others alone: 0x00, 0x80,
    // 0xFF.
    const Case cases[] = {
        {0, 0, 0, 0x000000},     {0.5, 0.5, 0.5, 0x808080},
        {1, 1, 1, 0xFFFFFF},     {-0.3, -1, -1e9, 0},
        {1.2, 7, 1e9, 0xFFFFFF}, {1, 0, 0, 0xFF0000},
        {0, 0, 1, 0x0000FF},     {0.7529, 0.7529, 0.7529, 0xC0C0C0},
        {nan, 0.5, 1, 0x0080FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JVRSceneBundleWriter::ColorToInt(c.red, c.green, c.blue), c.expected)
            << c.red << " " << c.green << " " << c.blue;
    }
}

}  // namespace
