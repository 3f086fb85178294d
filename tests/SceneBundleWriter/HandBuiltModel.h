// A small scene made by hand: a two-triangle mesh with normals and uvs, one line segment, a
// text, a material of each kind and a body record with a face and an edge that carry
// descriptors. Its uuids are fixed texts, so its files compare with golden ones.
#pragma once

#include "SceneBundleWriter/ModelTransfer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vt {

// Builds one fixed scene in memory for the writer's tests to compose, write and spoil. Geometries,
// materials and the font come first, then the nodes that name them by uuid text, then the body
// record that names a node and its geometries; two helpers pack descriptor bytes and fill the
// fields that materials share. The links are plain strings and nothing here checks them, so a
// changed uuid must be changed at both ends. Each call returns a new model owned by the caller, so
// a test may alter its own copy freely.
inline std::unique_ptr<std::vector<std::uint8_t>> Descriptor(std::int32_t kind,
                                                             const std::vector<float>& values) {
    // Layout is a 4-byte kind followed by 4-byte floats in the machine's own byte order: six
    // values give 4 + 24 = 28 bytes. The length is therefore a multiple of four, which the refusal
    // test breaks by dropping one byte.
    auto bytes = std::make_unique<std::vector<std::uint8_t>>(4 + 4 * values.size());
    std::memcpy(bytes->data(), &kind, 4);
    std::memcpy(bytes->data() + 4, values.data(), 4 * values.size());
    return bytes;
}

inline std::unique_ptr<ModelTransfer::JVRMaterial> HandMaterial(const char* uuid, const char* type,
                                                                const char* colour) {
    auto material = std::make_unique<ModelTransfer::JVRMaterial>();
    material->uuid = uuid;
    material->type = type;
    material->color = colour;
    material->opacity = "1.000000";
    return material;
}

inline std::unique_ptr<ModelTransfer::JVRModel> MakeHandBuiltModel() {
    using namespace ModelTransfer;
    auto model = std::make_unique<JVRModel>();
    model->version = "4.5";
    model->generator = "JVR Larkspur Generator";
    model->root.uuid = "100";
    model->root.objectId = "o_1";
    model->root.name = "Hand (OCC, mm)";
    model->root.type = "Part";

    auto square = std::make_unique<JVRGeometry>();
    square->uuid = "200";
    square->vertexData = JVRVertexData::Make();
    // Three floats per vertex, so these 12 make four corners of a 1 by 2 rectangle in the plane z
    // = 0. Normals must then hold 12 floats and uvs 8.
    square->vertexData->positions = {0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0};
    square->vertexData->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    square->vertexData->uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    // The two triangles share the diagonal 0-2 and both run counter-clockwise seen from +z, which
    // agrees with the normals. Six indices over three give the primitive count of 2.
    square->indices = {0, 1, 2, 0, 2, 3};
    square->box.values = {0, 0, 0, 1, 2, 0};
    square->primitiveCount = 2;
    model->geometries.push_back(std::move(square));

    auto line = std::make_unique<JVRGeometry>();
    line->uuid = "201";
    // Marks the geometry as lines: even a Mesh node on it comes out as LineSegments. The square
    // keeps the default kind.
    line->kind = 1;
    line->vertexData = JVRVertexData::Make();
    line->vertexData->positions = {0, 0, 0, 1, 0, 0};
    line->indices = {0, 1};
    line->box.values = {0, 0, 0, 1, 0, 0};
    model->geometries.push_back(std::move(line));

    model->materials.push_back(HandMaterial("300", "MeshStandardMaterial", "8039047"));
    // Decimal text of a packed colour: 12632256 is 0xC0C0C0.
    model->materials.back()->ambient = "12632256";
    model->materials.back()->standardA = "0.6";
    model->materials.back()->standardB = "0.5";
    model->materials.back()->standardC = "0.5";
    model->materials.push_back(HandMaterial("301", "LineBasicMaterial", "3355443"));
    model->materials.back()->lineWidth = "1";
    model->pmiMaterials.push_back(HandMaterial("302", "MeshBasicMaterial", "16743680"));

    auto font = std::make_unique<JVRFont>();
    font->uuid = "400";
    model->fonts.push_back(std::move(font));
    auto text = std::make_unique<JVRTextGeometry>();
    text->uuid = "202";
    // The doubled backslashes keep the escapes as text, so the string holds twelve characters and
    // not the two letters they stand for.
    text->text = "\\u0041\\u0032";
    text->fontId = "400";
    text->vertexData = JVRVertexData::Make();
    text->vertexData->positions = {0.5f, 1, 0};
    model->textGeometries.push_back(std::move(text));

    auto face = std::make_unique<JVRObject>();
    face->uuid = "101";
    face->objectId = "fg_1";
    face->name = "Face";
    face->type = "Mesh";
    face->geometryId = "200";
    face->materialId = "300";
    auto edges = std::make_unique<JVRObject>();
    edges->uuid = "102";
    edges->objectId = "ee_1";
    edges->type = "LinePieces";
    edges->geometryId = "201";
    edges->materialId = "301";
    // The pointers are given away here, so a node's fields must be set before this point.
    model->root.AddChild(std::move(face));
    model->root.AddChild(std::move(edges));

    model->pmi.uuid = "103";
    model->pmi.name = "PMI_Model1";
    model->pmi.type = "PMI";
    auto label = std::make_unique<JVRObject>();
    label->uuid = "104";
    label->type = "PMI_dimensions";
    label->geometryId = "202";
    label->materialId = "302";
    label->matrixGiven = 1;
    // In the column-major layout of three.js, element 12 is the x translation; the other elements
    // keep their identity defaults.
    label->matrix[12] = 0.25;
    model->pmi.AddChild(std::move(label));

    auto body = std::make_unique<JVRBrepBody>();
    body->nodeUuid = "101";
    auto faces = std::make_unique<JVRFaceGroup>();
    faces->geometryId = "200";
    auto faceInfo = std::make_unique<JVRFaceInfo>();
    faceInfo->id = -7;
    faceInfo->first = 0;
    // Both ends of the range are included: 0 to 1 covers the square's two triangles, as 0 to 0
    // covers the single segment below.
    faceInfo->last = 1;
    faceInfo->name = "Face#1";
    faceInfo->descriptor = Descriptor(1, {0, 0, 0, 0, 0, 1});
    faces->infos.push_back(std::move(faceInfo));
    body->faceGroups.push_back(std::move(faces));
    auto edgeGroup = std::make_unique<JVREdgeGroup>();
    edgeGroup->geometryId = "201";
    auto edgeInfo = std::make_unique<JVREdgeInfo>();
    edgeInfo->id = -9;
    edgeInfo->first = 0;
    edgeInfo->last = 0;
    edgeInfo->value = 1.5f;
    edgeInfo->name = "Edge#1";
    edgeInfo->descriptor = Descriptor(2, {0, 0, 0, 1, 0, 0});
    edgeGroup->infos.push_back(std::move(edgeInfo));
    body->edgeGroups.push_back(std::move(edgeGroup));
    model->brepBodies.push_back(std::move(body));
    return model;
}

}  // namespace vt
