// The view-file writer: the scene JSON with nlohmann's ordered_json (keys in the order written,
// so files compare stably), the arrays little-endian and 4-byte aligned in one binary buffer.
// Every malformed record is refused before anything is written; files are replaced atomically.
#include "SceneBundleWriter/JVRSceneBundleWriter.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>

using namespace ModelTransfer;
using Json = nlohmann::ordered_json;

namespace {

// Turns a model into two texts in memory and then puts them on disk as a pair of files. The write
// call checks its arguments and has ComposeSceneBundle run one SceneComposer, which walks the
// model once. While the JSON tree grows, each geometry's arrays go into a shared BufferBuilder,
// and the JSON keeps the byte offset that Append returned. The buffer can be taken only after the
// last geometry, text geometries included, because its length is part of the scene. A
// RefusedRecord thrown at any depth ends the composition, and Fail stores the reason in this
// per-thread string.
thread_local std::string lastError;

// A record the writer cannot lay out; caught at the top and answered with false.
struct RefusedRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The binary buffer: every array starts on a 4-byte boundary and is stored little-endian.
class BufferBuilder {
public:
    // Returns the byte offset of the first element, which the JSON must carry to find the array
    // again. An empty array adds no bytes, so its offset can equal that of the next array.
    template <class T>
    std::size_t Append(const std::vector<T>& values) {
        static_assert(sizeof(T) == 4, "the buffer holds 32-bit words");
        Align();
        const std::size_t offset = bytes_.size();
        bytes_.resize(offset + values.size() * 4);
        if constexpr (std::endian::native == std::endian::little) {
            // The data pointer of an empty vector may be null, and memcpy must not be given a null
            // pointer even for zero bytes.
            if (!values.empty()) {
                std::memcpy(bytes_.data() + offset, values.data(), values.size() * 4);
            }
        } else {
            for (std::size_t i = 0; i < values.size(); ++i) {
                std::uint32_t word;
                std::memcpy(&word, &values[i], 4);
                for (int byte = 0; byte < 4; ++byte) {
                    // The lowest byte goes first whatever the host's order: the word 0x11223344 is
                    // stored as 44 33 22 11.
                    bytes_[offset + i * 4 + byte] = static_cast<char>((word >> (8 * byte)) & 0xFF);
                }
            }
        }
        return offset;
    }
    // Moves the bytes out, so it belongs after the last Append; offsets handed out earlier refer
    // to the text returned here.
    std::string Take() { return std::move(bytes_); }

private:
    // Rounds the length up to a multiple of 4 with zero bytes: 6 would become 8, and 8 stays 8. A
    // JavaScript Float32Array or Uint32Array view can only start at a multiple of 4.
    void Align() { bytes_.resize((bytes_.size() + 3) & ~std::size_t(3), '\0'); }
    std::string bytes_;
};

// A float as the shortest decimal that reads back as the same float ("4.23", not the digits
// of its double widening).
Json FloatJson(float value) {
    // JSON has no infinity or NaN, so such a value becomes null.
    if (!std::isfinite(value)) {
        return nullptr;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, hence the string built from the exact range. Parsing
    // the short text as a double makes the JSON printer give the same short digits back.
    return std::strtod(std::string(text, written.ptr).c_str(), nullptr);
}

// A box that was never filled still has its minimum at +inf and its maximum at -inf, and is
// written as null instead of six numbers.
Json BoxJson(const JVRBox& box) {
    if (box.IsEmpty()) {
        return nullptr;
    }
    Json values = Json::array();
    for (float value : box.values) {
        values.push_back(FloatJson(value));
    }
    return values;
}

// A decimal colour text as a number; a text that is no such number is left to userData.
bool ColourNumber(const std::string& text, std::uint32_t& value) {
    // At most ten digits are let through, so strtoull cannot overflow. Signs, blanks and
    // hexadecimal forms fail the digit test, which strtoull alone would not ensure.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    // The largest 24-bit colour is 16777215; "16777216" has only digits but is turned down here.
    if (parsed > 0xFFFFFFu) {
        return false;
    }
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Accepts a text only if strtod consumes all of it and the result is finite and in range: "6.2"
// passes, "4.5.1" and "inf" do not. value may be overwritten even when the answer is false, so
// callers read it only after true.
bool DecimalNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so an older error would
    // otherwise look like a failure of this text.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Describes one vertex array. byteOffset is in bytes, while count is in vertices, not floats: nine
// position floats with an itemSize of 3 give a count of 3.
Json AttributeJson(int itemSize, const char* arrayType, std::size_t byteOffset, std::size_t count) {
    return Json{{"itemSize", itemSize},
                {"type", arrayType},
                {"normalized", false},
                {"byteOffset", byteOffset},
                {"count", count}};
}

// Fixed for a whole composition and applied to plain and text geometries alike.
struct WriteOptions {
    bool withNormals;
    bool withUvs;
};

// The buffer geometry of three.js, its arrays named by offset and count in the buffer.
Json GeometryJson(const JVRGeometry& geometry, const WriteOptions& options, BufferBuilder& buffer) {
    static const JVRVertexData kNoVertices;
    // A geometry without vertex data is treated as having zero vertices. It is written with an
    // empty position array, unless it has indices, since any index is then out of range.
    const JVRVertexData& data = geometry.vertexData ? *geometry.vertexData : kNoVertices;
    if (data.positions.size() % 3 != 0) {
        throw RefusedRecord("geometry " + geometry.uuid + ": positions are not whole vertices");
    }
    const std::size_t vertices = data.positions.size() / 3;
    // Normals that are switched off or missing are skipped before their size is compared, so a
    // mismatch refuses the model only when the normals would be written. The same holds for uvs.
    const bool normals = options.withNormals && !data.normals.empty();
    const bool uvs = options.withUvs && !data.uvs.empty();
    if (normals && data.normals.size() != data.positions.size()) {
        throw RefusedRecord("geometry " + geometry.uuid + ": normals do not match the vertices");
    }
    if (uvs && data.uvs.size() != vertices * 2) {
        throw RefusedRecord("geometry " + geometry.uuid + ": uvs do not match the vertices");
    }
    if (std::any_of(geometry.indices.begin(), geometry.indices.end(),
                    [&](std::uint32_t index) { return index >= vertices; })) {
        throw RefusedRecord("geometry " + geometry.uuid + ": an index points past the vertices");
    }
    // The arrays go into the buffer in the order position, normal, uv, index. One triangle with
    // normals and no uvs, first in the buffer, has positions at 0, normals at 36 and its three
    // indices at 72, ending at 84.
    Json attributes = Json::object();
    attributes["position"] =
        AttributeJson(3, "Float32Array", buffer.Append(data.positions), vertices);
    if (normals) {
        attributes["normal"] =
            AttributeJson(3, "Float32Array", buffer.Append(data.normals), vertices);
    }
    if (uvs) {
        attributes["uv"] = AttributeJson(2, "Float32Array", buffer.Append(data.uvs), vertices);
    }
    Json body{{"attributes", std::move(attributes)}};
    // The index entry is left out for a geometry without indices; three.js then draws the vertices
    // in their stored order.
    if (!geometry.indices.empty()) {
        body["index"] = Json{{"type", "Uint32Array"},
                             {"byteOffset", buffer.Append(geometry.indices)},
                             {"count", geometry.indices.size()}};
    }
    Json json{{"uuid", geometry.uuid}, {"type", geometry.type}, {"name", geometry.name}};
    json["data"] = std::move(body);
    json["userData"] = Json{{"kind", geometry.kind}, {"box", BoxJson(geometry.box)}};
    return json;
}

Json TextGeometryJson(const JVRTextGeometry& text, const WriteOptions& options,
                      BufferBuilder& buffer) {
    // The vertex checks and the buffer layout are those of a plain geometry; only userData is
    // extended. The text goes in as held, so the JSON printer escapes its backslashes and a reader
    // gets the same characters back.
    Json json = GeometryJson(text, options, buffer);
    json["userData"]["text"] = text.text;
    json["userData"]["font"] = text.fontId;
    json["userData"]["cjk"] = text.cjk != 0;
    return json;
}

// three.js keys for what three.js draws with; every text the record holds under userData.
Json MaterialJson(const JVRMaterial& material) {
    Json json{{"uuid", material.uuid}, {"type", material.type}};
    std::uint32_t colour = 0;
    // A colour that does not parse leaves its key out, so the default of three.js applies, while
    // the raw text still reaches userData below.
    if (ColourNumber(material.color, colour)) {
        json["color"] = colour;
    }
    if (ColourNumber(material.emissive, colour)) {
        json["emissive"] = colour;
    }
    double number = 0;
    if (DecimalNumber(material.opacity, number)) {
        json["opacity"] = number;
    }
    json["transparent"] = material.transparent != 0;
    if (DecimalNumber(material.lineWidth, number)) {
        json["linewidth"] = number;
    }
    Json texts = Json::object();
    // Pointers avoid copying the texts. Empty ones are skipped in the loop, so a missing key means
    // that the record held no text.
    const std::pair<const char*, const std::string*> named[] = {
        {"color", &material.color},         {"ambient", &material.ambient},
        {"specular", &material.specular},   {"emissive", &material.emissive},
        {"standardA", &material.standardA}, {"shininess", &material.shininess},
        {"opacity", &material.opacity},     {"lineWidth", &material.lineWidth},
        {"standardB", &material.standardB}, {"standardC", &material.standardC}};
    for (const auto& [key, text] : named) {
        if (!text->empty()) {
            texts[key] = *text;
        }
    }
    json["userData"] = Json{{"texts", std::move(texts)}, {"flag", material.firstFlag != 0}};
    return json;
}

class SceneComposer {
public:
    // Keeps a reference to the model, which must outlive the composer. Only the plain geometries
    // enter kinds_, not the text list; NodeClass relies on that to tell which nodes three.js can
    // draw. If a uuid occurs twice, the later kind wins.
    SceneComposer(const JVRModel& model, const WriteOptions& options)
        : model_(model), options_(options) {
        for (const auto& geometry : model.geometries) {
            kinds_[geometry->uuid] = geometry->kind;
        }
    }

    // To be called once per composer, as it moves the buffer out at the end. The order of the
    // assignments is the order of the keys in the file.
    Json Compose(const std::string& bufferFileName) {
        double version = 0;
        // The version becomes a JSON number when its text is one, as "6.2" is, and stays a string
        // otherwise. Both branches are wrapped in Json because the conditional operator needs a
        // common type.
        Json metadata{{"version", DecimalNumber(model_.version, version) ? Json(version)
                                                                         : Json(model_.version)},
                      {"type", model_.metadataType},
                      {"generator", model_.generator}};
        Json scene{{"metadata", std::move(metadata)}};
        Json geometries = Json::array();
        for (const auto& geometry : model_.geometries) {
            geometries.push_back(GeometryJson(*geometry, options_, buffer_));
        }
        scene["geometries"] = std::move(geometries);
        scene["materials"] = MaterialsJson(model_.materials);
        scene["object"] = NodeJson(model_.root);
        scene["sceneBox"] = BoxJson(model_.sceneBox);
        scene["pmi"] = NodeJson(model_.pmi);
        Json texts = Json::array();
        for (const auto& geometry : model_.textGeometries) {
            // The list mixes both types; the cast gives null for a plain geometry, which then goes
            // through GeometryJson without the text fields.
            const auto* text = dynamic_cast<const JVRTextGeometry*>(geometry.get());
            texts.push_back(text != nullptr ? TextGeometryJson(*text, options_, buffer_)
                                            : GeometryJson(*geometry, options_, buffer_));
        }
        scene["textGeometries"] = std::move(texts);
        scene["pmiMaterials"] = MaterialsJson(model_.pmiMaterials);
        scene["fonts"] = FontsJson();
        scene["brepBodies"] = BrepBodiesJson();
        // Must follow the text geometries, which still append to the buffer, and come before
        // byteLength is read.
        bufferBytes_ = buffer_.Take();
        scene["buffer"] = Json{{"uri", bufferFileName}, {"byteLength", bufferBytes_.size()}};
        return scene;
    }
    std::string TakeBuffer() { return std::move(bufferBytes_); }

private:
    static Json MaterialsJson(const std::vector<std::unique_ptr<JVRMaterial>>& materials) {
        Json json = Json::array();
        for (const auto& material : materials) {
            json.push_back(MaterialJson(*material));
        }
        return json;
    }

    // The three.js class that draws a node follows its geometry's kind, not its type text.
    std::string NodeClass(const JVRObject& node) const {
        const auto kind = kinds_.find(node.geometryId);
        if (node.geometryId.empty() || kind == kinds_.end()) {
            return "Object3D";
        }
        if (kind->second == 0) {
            return "Mesh";
        }
        return node.type == ViewDataVocabulary::kLineStrip ? "Line" : "LineSegments";
    }

    // Writes a node and, by recursion, its subtree, so the call depth equals the depth of the
    // tree. The node's own type text is kept in userData, because the class written as type may
    // differ from it.
    Json NodeJson(const JVRObject& node) const {
        const std::string nodeClass = NodeClass(node);
        Json json{{"uuid", node.uuid}, {"type", nodeClass}, {"name", node.name}};
        json["matrix"] = node.matrix;
        json["visible"] = node.visible != 0;
        // three.js looks up "geometry" in the scene's geometries list, so the key is written only
        // for ids found there. Other ids move to userData below, together with their material.
        if (nodeClass != "Object3D") {
            json["geometry"] = node.geometryId;
            if (!node.materialId.empty()) {
                json["material"] = node.materialId;
            }
        }
        Json user{{"type", node.type},
                  {"objectId", node.objectId},
                  {"matrixGiven", node.matrixGiven != 0},
                  {"suppressed", node.suppressed != 0},
                  {"pmiIds", node.pmiIds}};
        if (nodeClass == "Object3D" && !node.geometryId.empty()) {
            user["geometry"] = node.geometryId;  // a text or PMI geometry, drawn by the viewer
        }
        if (nodeClass == "Object3D" && !node.materialId.empty()) {
            user["material"] = node.materialId;
        }
        json["userData"] = std::move(user);
        if (!node.children.empty()) {
            Json children = Json::array();
            for (const auto& child : node.children) {
                children.push_back(NodeJson(*child));
            }
            json["children"] = std::move(children);
        }
        return json;
    }

    Json FontsJson() const {
        Json json = Json::array();
        for (const auto& font : model_.fonts) {
            json.push_back(Json{{"uuid", font->uuid},
                                {"file", font->file},
                                {"size", FloatJson(font->size)},
                                {"scale", FloatJson(font->scale)},
                                {"style", font->style},
                                {"weight", font->weight}});
        }
        return json;
    }

    // A descriptor: an int32 kind word and float32 words, written as kind and values.
    static Json DescriptorJson(const std::unique_ptr<std::vector<std::uint8_t>>& descriptor) {
        if (!descriptor) {
            return nullptr;
        }
        const std::vector<std::uint8_t>& bytes = *descriptor;
        // Four bytes are the least allowed: a kind with an empty list of values. Twelve bytes give
        // a kind and two values.
        if (bytes.size() < 4 || bytes.size() % 4 != 0) {
            throw RefusedRecord("a descriptor is not a kind word and whole float words");
        }
        const auto word = [&](std::size_t at) {
            // Assembles the word from its lowest byte, whatever the host's order. Each byte is
            // widened to unsigned first, so that the shift by 24 cannot run into a sign bit. Bytes
            // 00 00 80 3F give 0x3F800000, the float 1.0.
            return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                   std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        };
        Json values = Json::array();
        for (std::size_t at = 4; at < bytes.size(); at += 4) {
            values.push_back(FloatJson(std::bit_cast<float>(word(at))));
        }
        return Json{{"kind", static_cast<std::int32_t>(word(0))}, {"values", std::move(values)}};
    }

    template <class Info>
    static Json InfoJson(const Info& info) {
        Json value;
        // Edge records hold a float and face records a double, and only the float needs the short
        // form. decltype on the plain member access yields the declared type; an extra pair of
        // parentheses would yield a reference and miss this branch.
        if constexpr (std::is_same_v<decltype(info.value), float>) {
            value = FloatJson(info.value);
        } else {
            value = info.value;
        }
        return Json{{"id", info.id},
                    {"first", info.first},
                    {"last", info.last},
                    {"name", info.name},
                    {"value", std::move(value)},
                    {"descriptor", DescriptorJson(info.descriptor)}};
    }

    // Serves face and edge groups alike; key names the list of infos, "faces" or "edges".
    template <class Group>
    static Json GroupsJson(const std::vector<std::unique_ptr<Group>>& groups, const char* key) {
        Json json = Json::array();
        for (const auto& group : groups) {
            Json infos = Json::array();
            for (const auto& info : group->infos) {
                infos.push_back(InfoJson(*info));
            }
            json.push_back(Json{{"geometry", group->geometryId}, {key, std::move(infos)}});
        }
        return json;
    }

    Json BrepBodiesJson() const {
        Json json = Json::array();
        for (const auto& body : model_.brepBodies) {
            json.push_back(Json{{"node", body->nodeUuid},
                                {"faceGroups", GroupsJson(body->faceGroups, "faces")},
                                {"edgeGroups", GroupsJson(body->edgeGroups, "edges")}});
        }
        return json;
    }

    const JVRModel& model_;
    WriteOptions options_;
    std::map<std::string, std::int32_t> kinds_;
    BufferBuilder buffer_;
    std::string bufferBytes_;
};

// Returns false so that a caller can record the reason and leave in one statement.
bool Fail(const std::string& why) {
    lastError = why;
    return false;
}

bool WriteAll(zRSafeFiles::AtomicFileWrite& file, const std::string& bytes) {
    // A short count means failure. An empty buffer passes, since zero bytes written equal zero
    // bytes asked for.
    return std::fwrite(bytes.data(), 1, bytes.size(), file.File()) == bytes.size();
}

}  // namespace

bool JVRSceneBundleWriter::ComposeSceneBundle(const JVRModel& model,
                                              const std::string& bufferFileName, bool withNormals,
                                              bool withUvs, JVRSceneBundle& bundle) {
    try {
        SceneComposer composer(model, WriteOptions{withNormals, withUvs});
        // The bundle is assigned only after composing and printing have succeeded, so a refused
        // model leaves the caller's bundle as it was.
        bundle.scene = composer.Compose(bufferFileName).dump(1, '\t') + "\n";
        bundle.buffer = composer.TakeBuffer();
        return true;
    } catch (const RefusedRecord& refused) {
        return Fail(refused.what());
    } catch (const std::exception& error) {
        // Texts that are not UTF-8 make the JSON printer throw.
        return Fail(std::string("the scene cannot be printed: ") + error.what());
    }
}

bool JVRSceneBundleWriter::WriteSceneBundleFilesVersionBufferChunksBvh(
    const JVRModel& model, const std::string& folder, const std::string& sceneFileName,
    const std::string& bufferFileName, const std::string& /*thumbnailName*/, int formatVersion,
    int /*bufferFileCount*/, bool withNormals, bool withUvs, int /*chunkVertexLimit*/,
    bool /*withBvh*/) {
    // Drops the reason of an earlier call, so that LastError() is empty after a successful write.
    lastError.clear();
    if (formatVersion != kSceneFormatVersion) {
        return Fail("scene format " + std::to_string(formatVersion) + " is not written");
    }
    if (folder.empty() || sceneFileName.empty() || bufferFileName.empty()) {
        return Fail("a folder and both file names are needed");
    }
    JVRSceneBundle bundle;
    // Composing comes before any file is opened, so a refused model does not touch the folder. The
    // reason is already recorded at this point.
    if (!ComposeSceneBundle(model, bufferFileName, withNormals, withUvs, bundle)) {
        return false;
    }
    // Both temporaries are written before either replaces its file; the buffer goes first, so
    // that a scene on disk never names arrays its buffer does not hold yet.
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    zRSafeFiles::AtomicFileWrite buffer, scene;
    if (!buffer.Open(base + bufferFileName) || !scene.Open(base + sceneFileName)) {
        return Fail("cannot create the view files in " + folder + ": " + std::strerror(errno));
    }
    if (!WriteAll(buffer, bundle.buffer) || !WriteAll(scene, bundle.scene)) {
        return Fail("writing the view files in " + folder + " failed: " + std::strerror(errno));
    }
    if (!buffer.Commit()) {
        return Fail("replacing " + bufferFileName + " failed: " + std::strerror(errno));
    }
    if (!scene.Commit()) {
        return Fail("replacing " + sceneFileName + " failed: " + std::strerror(errno));
    }
    return true;
}

std::int32_t JVRSceneBundleWriter::ColorToInt(double red, double green, double blue) {
    const auto channel = [](double value) {
        // Written as a negated comparison because every comparison with NaN is false; zero,
        // negative values and NaN all end here, before lround could see a NaN.
        if (!(value > 0.0)) {
            return 0;
        }
        return static_cast<int>(std::lround(std::min(value, 1.0) * 255.0));
    };
    // The channels fill separate bytes, so OR simply joins them. Red 1, green 0.5 and blue 0 give
    // 255, 128 (127.5 rounds up) and 0, together 16744448.
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// The reference is to the calling thread's own string, which that thread's next write clears or
// replaces; copy the text to keep it longer.
const std::string& JVRSceneBundleWriter::LastError() {
    return lastError;
}
