// The sketch-display tests' builder, which reaches the protected sketch pass, and what they read
// back of a build: the edge records of a group node and the dimension texts with their places.
// Lookups that find nothing answer null or nothing; the tests decide whether that fails.
#pragma once

#include "viewdata/QzWeb3DBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class SketchBuilder : public QzWeb3DBuilder {
public:
    SketchBuilder() : QzWeb3DBuilder("") {}
    using QzWeb3DBuilder::ProcessPart2d3dSketches;
};

inline std::int32_t RecordId(const QzEntity* entity) {
    return static_cast<std::int32_t>(entity->UUID() & 0xffffffff);
}

// The edge group that a group node draws, found through its geometry.
inline const ModelTransfer::JVREdgeGroup* EdgeGroupOf(QzWeb3DBuilder& builder,
                                                      const ModelTransfer::JVRObject& groupNode) {
    for (const auto& body : builder.Model().brepBodies)
        for (const auto& group : body->edgeGroups)
            if (group->geometryId == groupNode.geometryId)
                return group.get();
    return nullptr;
}

inline const ModelTransfer::JVRGeometry* GeometryOf(QzWeb3DBuilder& builder,
                                                    const ModelTransfer::JVRObject& groupNode) {
    for (const auto& geometry : builder.Model().geometries)
        if (geometry->uuid == groupNode.geometryId)
            return geometry.get();
    return nullptr;
}

// The UTF-8 text of a text record's "\\uXXXX" escapes (code units of the basic plane).
inline std::string DecodeTextEscapes(const std::string& escaped) {
    std::string text;
    for (std::size_t at = 0; at + 6 <= escaped.size(); at += 6) {
        const auto unit =
            static_cast<std::uint32_t>(std::stoul(escaped.substr(at + 2, 4), nullptr, 16));
        if (unit < 0x80) {
            text += static_cast<char>(unit);
        } else if (unit < 0x800) {
            text += static_cast<char>(0xC0 | (unit >> 6));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (unit >> 12));
            text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return text;
}

// One dimension text of the build: its words and where its node stands (position times scale).
struct ShownText {
    std::string text;
    zRPoint3<double> at;
    const ModelTransfer::JVRObject* node = nullptr;
};

inline std::vector<ShownText> DimensionTexts(QzWeb3DBuilder& builder) {
    std::vector<ShownText> texts;
    for (const auto& pmiNode : builder.Model().pmi.children)
        for (const auto& node : pmiNode->children)
            for (const auto& geometry : builder.Model().textGeometries)
                if (geometry->uuid == node->geometryId)
                    if (const auto* text =
                            dynamic_cast<const ModelTransfer::JVRTextGeometry*>(geometry.get()))
                        texts.push_back(
                            {DecodeTextEscapes(text->text),
                             zRPoint3<double>(node->matrix[12], node->matrix[13], node->matrix[14]),
                             node.get()});
    return texts;
}

}  // namespace vt
