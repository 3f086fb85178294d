// The view-file writer: lays a JVRModel out as "model.js" (a three.js JSON object scene) and
// "geom.bin" (its arrays) in one folder, and the colour packing the materials use. A refused
// model or a failed write answers false with LastError() saying why; files already there stay
// whole, as each file is replaced only after it was written completely.
#pragma once

#include "SceneBundleWriter/ModelTransfer.h"

#include <cstdint>
#include <string>

// The two texts of one bundle before they reach files, for the writer's own checks and for
// callers that measure.
struct JVRSceneBundle {
    std::string scene;   // "model.js"
    std::string buffer;  // "geom.bin"
};

class JVRSceneBundleWriter {
public:
    // The only scene format written: three.js JSON object format 4.
    static constexpr int kSceneFormatVersion = 4;

    // Writes `sceneFileName` and `bufferFileName` into `folder`, which must exist.
    //   thumbnailName     a preview image to write beside them; none is written, so the name is
    //                     not used.
    //   formatVersion     the scene format; anything but 4 is refused.
    //   bufferFileCount   how many binary files the arrays go into; all go into the one
    //                     `bufferFileName`, whatever the count.
    //   withNormals       writes the normals of the geometries that have them.
    //   withUvs           writes the texture coordinates of the geometries that have them.
    //   chunkVertexLimit  not used: a geometry is never split, because face and edge records
    //                     index a geometry as a whole.
    //   withBvh           not used: no bounding-volume hierarchy is written; each geometry
    //                     carries its box.
    // Refused: a geometry whose positions are not whole vertices, whose normals or uvs do not
    // match its vertex count, or whose indices point past its vertices; a descriptor that is not
    // a kind word and whole float words.
    static bool WriteSceneBundleFilesVersionBufferChunksBvh(
        const ModelTransfer::JVRModel& model, const std::string& folder,
        const std::string& sceneFileName, const std::string& bufferFileName,
        const std::string& thumbnailName, int formatVersion, int bufferFileCount, bool withNormals,
        bool withUvs, int chunkVertexLimit, bool withBvh);

    // The texts the write would put into the two files; false as the write is for the model.
    static bool ComposeSceneBundle(const ModelTransfer::JVRModel& model,
                                   const std::string& bufferFileName, bool withNormals,
                                   bool withUvs, JVRSceneBundle& bundle);

    // One 24-bit colour, red in the high byte: each channel round(clamp(x, 0, 1) * 255); a NaN
    // channel counts as 0.
    static std::int32_t ColorToInt(double red, double green, double blue);

    // Why the calling thread's last refused or failed write failed.
    static const std::string& LastError();
};
