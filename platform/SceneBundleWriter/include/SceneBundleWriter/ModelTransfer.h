// The scene records a view build fills and the view-file writer reads: one JVRModel with its
// node trees, geometries, materials, fonts and per-body selection records, and the view-data
// vocabulary. Plain structures: constructors set the defaults, nothing here can fail.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ModelTransfer {

// Six floats: minimum x, y, z, then maximum x, y, z; empty (+inf / -inf) when made.
struct JVRBox {
    std::array<float, 6> values{
        std::numeric_limits<float>::infinity(),  std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::infinity(),  -std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    bool IsEmpty() const { return values[0] > values[3]; }
};

// The buffers of one geometry. Made only through Make(), held through shared pointers and
// freed with its last geometry.
struct JVRVertexData {
    static std::shared_ptr<JVRVertexData> Make() { return std::make_shared<JVRVertexData>(); }

    std::vector<float> positions;  // x, y, z per vertex
    std::vector<std::uint8_t> spareBytes;
    std::vector<float> normals;  // x, y, z per vertex (meshes)
    std::vector<float> uvs;      // u, v per vertex (meshes)
};

// A drawn geometry: triangles (kind 0) or line pieces and strips (kind 1), indexing its own
// positions. The count fields are the builders' bookkeeping; the writer goes by the vectors.
struct JVRGeometry {
    JVRGeometry() = default;
    JVRGeometry(const JVRGeometry&) = default;
    JVRGeometry& operator=(const JVRGeometry&) = default;
    // A model's text list holds text geometries and plain ones side by side.
    virtual ~JVRGeometry() = default;

    std::string uuid;
    std::int32_t spareInt = 0;
    std::string name;
    std::string type = "BufferGeometry";
    std::shared_ptr<JVRVertexData> vertexData;
    std::vector<std::uint32_t> indices;
    std::int32_t kind = 0;
    JVRBox box;
    std::int32_t primitiveCount = 0;
    std::int32_t indexCount = 0;
    std::uint32_t spareWord = 0;
    std::uint16_t spareShort = 0;
};

struct JVRTextGeometry : JVRGeometry {
    JVRTextGeometry() { type = "TextGeometry"; }

    std::string text;  // "\\u%04X" per UTF-16 code unit
    std::string fontId;
    std::int32_t spareTextInt = 0;
    std::uint8_t cjk = 0;
    std::uint16_t spareTextShort = 0;
};

// A scene node. It owns its children and names its geometry and material by uuid.
struct JVRObject {
    std::string uuid;
    std::string objectId = "_0";
    std::string name;  // UTF-8
    std::string spareText1;
    std::string type = "Object3D";
    std::array<std::string, 3> spareTexts2;
    // Columns one after another: the translation is in elements 12, 13 and 14 (0-based).
    std::array<double, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint8_t matrixGiven = 0;
    std::uint8_t spareFlag1 = 0;
    std::uint8_t visible = 1;
    std::uint8_t suppressed = 0;
    std::array<std::string, 2> spareTexts3;
    std::vector<std::unique_ptr<JVRObject>> children;
    std::array<std::string, 2> spareTexts4;
    std::array<double, 2> totals{0, 0};
    std::int32_t spareInt = 0;
    std::array<std::uint8_t, 2> spareFlags2{0, 0};
    std::string geometryId;
    std::string materialId;
    std::vector<std::string> pmiIds;
    std::array<std::uint8_t, 2> spareFlags3{0, 0};
    std::uint8_t spareFlag4 = 0;
    std::map<std::string, std::string> spareMap;
    std::string spareText5;
    std::vector<std::uint32_t> spareWords;
    std::string spareText6;
    std::uint64_t spareValue = 0;

    JVRObject* AddChild(std::unique_ptr<JVRObject> child) {
        children.push_back(std::move(child));
        return children.back().get();
    }
};

// A material; colours are decimal texts of 24-bit RGB numbers, the opacity a "%f" text.
struct JVRMaterial {
    std::string spareText1;
    std::string type;
    std::string uuid;
    std::string spareText2;
    std::string color = "16777215";
    std::string ambient;
    std::string specular;
    std::string spareText3;
    std::string emissive;
    std::string spareText4;
    std::string standardA;  // "0.6" on standard materials
    std::string spareText5;
    std::string shininess;
    std::string opacity;
    std::uint8_t firstFlag = 1;
    std::array<std::string, 3> spareTexts6;
    std::string lineWidth;
    std::array<std::string, 3> spareTexts7;
    std::string standardB;  // "0.5" on standard materials
    std::string standardC;  // "0.5" on standard materials
    std::uint8_t transparent = 0;
    std::array<std::string, 14> spareTexts8;
};

struct JVRFont {
    std::string uuid;
    std::string spareText;
    std::string file = "msyh.ttf";
    float size = 4.23f;
    float scale = 1.0f;
    std::string style = "normal";
    std::string weight = "normal";
};

// The face or edge ranges of one body inside one geometry; last is inclusive, -1 when unset.
struct JVRFaceInfo {
    std::int32_t id = 0;
    std::int32_t first = -1;
    std::int32_t last = -1;
    std::uint32_t spareWord = 0;
    std::string name;
    double value = 0;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> blocks;
    // An owned surface descriptor: an int32 kind word, then float32 words.
    std::unique_ptr<std::vector<std::uint8_t>> descriptor;
};

struct JVREdgeInfo {
    std::int32_t id = 0;
    std::int32_t first = -1;
    std::int32_t last = -1;
    float value = 0;
    std::string name;
    // An owned curve descriptor: an int32 kind word, then float32 words.
    std::unique_ptr<std::vector<std::uint8_t>> descriptor;
};

struct JVRFaceGroup {
    std::string geometryId;
    std::vector<std::unique_ptr<JVRFaceInfo>> infos;
};

struct JVREdgeGroup {
    std::string geometryId;
    std::vector<std::unique_ptr<JVREdgeInfo>> infos;
};

struct JVRSpareRecord {};

// The selection record of one drawn body or mark group.
struct JVRBrepBody {
    std::string nodeUuid;
    std::string spareText;
    std::array<double, 2> spareValues{0, 0};
    std::vector<std::unique_ptr<JVRFaceGroup>> faceGroups;
    std::vector<std::unique_ptr<JVREdgeGroup>> edgeGroups;
    std::vector<std::unique_ptr<JVRSpareRecord>> spareRecords;
};

struct JVRNamedValue {
    std::string text1;
    std::uint64_t value = 0;
    std::string text2;
};

struct JVRIdTexts {
    std::uint64_t value = 0;
    std::array<std::string, 3> texts;
};

// One build's scene. It owns everything reachable from it; records a cache lends are taken out
// of its lists again (released, not destroyed) before it goes.
struct JVRModel {
    std::string metadataType = "Object";
    std::string version = "6.2";
    std::string generator;
    std::string spareMetadata;
    std::array<std::int32_t, 3> headerInts{1, 1, 1};
    JVRNamedValue spareNamedValue;
    std::vector<std::string> spareList1;
    std::vector<std::string> spareList2;
    std::array<std::int32_t, 2> spareInts{5, 2};
    JVRObject root;
    std::vector<std::uint64_t> spareValues;
    std::vector<JVRIdTexts> spareIdTexts;
    JVRBox sceneBox;
    std::vector<std::unique_ptr<JVRGeometry>> geometries;
    std::vector<std::unique_ptr<JVRMaterial>> materials;
    std::vector<void*> spareLists1[2];
    std::vector<std::string> spareTexts;
    std::vector<void*> spareList3;
    JVRObject pmi;
    // Text geometries and the plain geometries of PMI marks.
    std::vector<std::unique_ptr<JVRGeometry>> textGeometries;
    std::vector<std::unique_ptr<JVRMaterial>> pmiMaterials;
    std::vector<std::unique_ptr<JVRFont>> fonts;
    std::vector<std::unique_ptr<JVRBrepBody>> brepBodies;
    std::vector<void*> spareLists4[2];
    std::uint8_t spareFlag1 = 0;
    std::int32_t tailInt = 2;
    std::array<std::string, 2> spareTailTexts;
    std::uint8_t spareFlag2 = 0;
    std::uint16_t spareShort = 0;
    float spareFloat = 380.0f;
    std::uint32_t spareWord1 = 0;
    std::array<std::uint64_t, 11> spareWords{};
    std::uint32_t spareWord2 = 0;
};

// The texts the view-data code shares. Only some are read; the rest are kept as the
// vocabulary's full set.
namespace ViewDataVocabulary {
inline constexpr const char* kElement = "Element";
inline constexpr const char* kObj = "obj";
inline constexpr const char* kGeom = "geom";
inline constexpr const char* kUserData = "userdata";
inline constexpr const char* kTex = "tex";
inline constexpr const char* kLinks = "links";
inline constexpr const char* kBufferChunks = "bufferchunks";
inline constexpr const char* kObject = "Object";
inline constexpr const char* kVersionAtStart = "6.2";
inline constexpr const char* kVersion44 = "4.4";
inline constexpr const char* kVersion = "4.5";
inline constexpr const char* kJVR = "JVR";
inline constexpr const char* kMesh = "Mesh";
inline constexpr const char* kLineStrip = "LineStrip";
inline constexpr const char* kLinePieces = "LinePieces";
inline constexpr const char* kPoints = "Points";
inline constexpr const char* kText = "Text";
inline constexpr const char* kLink = "Link";
inline constexpr const char* kGeometry = "Geometry";
inline constexpr const char* kBufferGeometry = "BufferGeometry";
inline constexpr const char* kTextGeometry = "TextGeometry";
inline constexpr const char* kPointGeometry = "PointGeometry";
inline constexpr const char* kRawMeshGeometry = "RawMeshGeometry";
inline constexpr const char* kThumbnail = "thumbnail";
inline constexpr const char* kMeshPhongMaterial = "MeshPhongMaterial";
inline constexpr const char* kMeshStandardMaterial = "MeshStandardMaterial";
inline constexpr const char* kLineBasicMaterial = "LineBasicMaterial";
inline constexpr const char* kPointMaterial = "PointMaterial";
inline constexpr const char* kScriptExtension = ".js";
inline constexpr const char* kBinaryExtension = ".bin";
inline constexpr const char* kImageExtension = ".jpg";
inline constexpr const char* kRefPoint = "RefPoint";
inline constexpr const char* kRefAxis = "RefAxis";
inline constexpr const char* kRefPlane = "RefPlane";
}  // namespace ViewDataVocabulary

}  // namespace ModelTransfer
