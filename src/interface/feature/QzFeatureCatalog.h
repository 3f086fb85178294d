// The feature requests with the names their frame gives them: the operation id of each, the
// name of the feature it records and the name of its transaction. Nothing here fails; an
// operation that is no feature request has no entry.
#pragma once

#include "interface/QzWebAPI.h"

#include <cstddef>
#include <iterator>

struct QzFeatureKind {
    QzWebAPI_ID operation;
    // Null for a request that records no feature.
    const char* featureName;
    // The transaction's name; for a reference entity the kind ("Plane", "Axis", "Point") follows.
    const char* transaction;
};

inline constexpr QzFeatureKind kQzFeatureKinds[] = {
    {QzWebAPI_CreateSolidSphere, "Sphere", "Create Sphere"},
    {QzWebAPI_CreateSolidBox, "Box", "Create Box"},
    {QzWebAPI_CreateSolidCylinder, "Cylinder", "Create Cylinder"},
    {QzWebAPI_BlendEdges, "Blend", "Blend Edges"},
    {QzWebAPI_ChamferEdges, "Chamfer", "Chamfer Edges"},
    {QzWebAPI_BooleanBodies, "Boolean", "Boolean Bodies"},
    {QzWebAPI_Extrude, "Extrude", "Make Extrusion"},
    {QzWebAPI_Extrude2, "Extrude", "Make Extrusion"},
    {QzWebAPI_Extrude3, "Extrude_Adv", "Make Extrusion3"},
    {QzWebAPI_Spin, "Spin", "Make Spin"},
    {QzWebAPI_Spin2, "Spin", "Make Spin"},
    {QzWebAPI_LinearPattern, "LinearPattern", "Linear Pattern"},
    {QzWebAPI_LinearPattern2, "LinearPattern", "Linear Pattern"},
    {QzWebAPI_CircularPattern, "CircularPattern", "Circular Pattern"},
    {QzWebAPI_CircularPattern2, "CircularPattern", "Circular Pattern"},
    {QzWebAPI_Sweep, "Sweep", "Make Sweep"},
    {QzWebAPI_Hollow, "Hollow", "Make Hollow"},
    {QzWebAPI_Route, "Route", "Make Route"},
    {QzWebAPI_CreateSketchFromEntities, nullptr, "Create Sketch"},
    {QzWebAPI_CreateRefEntity, "RefEntity", "Create Ref-"},
    {QzWebAPI_MirrorEntities, "Mirror", "Mirror Entities"},
    {QzWebAPI_CreateHelix, "Helix", "Make Helix"},
    {QzWebAPI_Loft, "Loft", "Make Loft"},
    {QzWebAPI_Taper, "Taper", "Taper Body"},
};

namespace qz_feature_detail {
// Called only at compile time, where it stops the build: the operation has no entry.
inline void NotAFeatureRequest() {}
}  // namespace qz_feature_detail

// The entry of a feature request, at compile time: an operation without one does not build.
consteval QzFeatureKind QzFeatureKindOf(QzWebAPI_ID operation) {
    for (const QzFeatureKind& kind : kQzFeatureKinds) {
        if (kind.operation == operation) {
            return kind;
        }
    }
    qz_feature_detail::NotAFeatureRequest();
    return {QzWebAPI_Unknown, nullptr, nullptr};
}
