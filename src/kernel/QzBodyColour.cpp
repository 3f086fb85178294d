// Body colours as materials, read from the kernel's colour and translucency system attributes.
// Every read that the kernel refuses counts as no colour; nothing throws.
#include "kernel/QzBodyColour.h"

#include "kernel/QzBooleans.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK_attrib.h"
#include "QzModel/PK_topol.h"

#include <optional>

namespace {

// Replaces value 4, the translucency slot filled by MaterialOf, when a sheet has a colour of its
// own.
constexpr double kSheetTranslucency = 0.5;
constexpr double kSheetMaterial[QzMaterial::kValueCount] = {
    0.6666666666666666, 0.47843137254901963, 0.5294117647058824, 1.0, 0.5, 0.0, 1.0, 0.5, 0.4};

// Reads three doubles from colour, so the caller must have checked the count. The other values are
// fixed, so two materials made here can differ only in colour and translucency.
QzMaterial MaterialOf(const double* colour, double translucency) {
    const double values[QzMaterial::kValueCount] = {
        colour[0], colour[1], colour[2], 1.0, translucency, 0.0, 1.0, 0.5, 0.4};
    QzMaterial material;
    material.Set(values);
    return material;
}

// The first double of the entity's first attribute of the definition.
std::optional<double> FirstDouble(PK_ENTITY_t entity, PK_ATTDEF_t definition) {
    PK_ATTRIB_t attribute = 0;
    double value = 0.0;
    // The order matters: each step uses the result of the one before, and a query that succeeds
    // with attribute 0 still means there is no value.
    if (definition == 0 || PK_ENTITY_ask_first_attrib(entity, definition, &attribute) != 0 ||
        attribute == 0 || PK_ATTRIB_ask_nth_double(attribute, 0, 0, &value) != 0) {
        return std::nullopt;
    }
    return value;
}

// The colour every face of the body has, when all of them have one and they agree.
std::optional<QzMaterial> CommonFaceColour(PK_BODY_t body) {
    cvEntArray<PK_FACE_t> faces;
    if (PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()) != 0 || faces.Count() == 0) {
        return std::nullopt;
    }
    QzMaterial common;
    // Each face is compared with the one before it, which is enough for all to agree. Faces
    // coloured A, A, B end the loop at index 2, and a single uncoloured face ends it too.
    for (int index = 0; index < faces.Count(); ++index) {
        QzMaterial material;
        if (!ReadBodyColour(faces.Data()[index], material) || (index > 0 && material != common)) {
            return std::nullopt;
        }
        common = material;
    }
    return common;
}

}  // namespace

// Serves bodies and single faces alike. No attribute, or more than one, counts as no colour, and
// the material is written only on success.
bool ReadBodyColour(PK_ENTITY_t entity, QzMaterial& material) {
    const PK_ATTDEF_t definition = GetColourAttributeDefinition(entity);
    if (definition == 0) {
        return false;
    }
    cvEntArray<PK_ATTRIB_t> attributes;
    if (PK_ENTITY_ask_attribs(entity, definition, attributes.CountOut(), attributes.DataOut()) !=
            0 ||
        attributes.Count() != 1) {
        return false;
    }
    pkMemory<double> colour;
    if (PK_ATTRIB_ask_doubles(attributes.Data()[0], 0, colour.CountOut(), colour.DataOut()) != 0 ||
        colour.Count() < 3) {
        return false;
    }
    // A missing translucency does not spoil the colour; it counts as 0.0.
    const double translucency =
        FirstDouble(entity, GetTranslucencyAttributeDefinition(entity)).value_or(0.0);
    material = MaterialOf(colour.Data(), translucency);
    return true;
}

// The entity's own colour comes first. A sheet without one takes kSheetMaterial even when its
// faces are coloured, because face colours are consulted only for closed bodies.
void ApplyBodyColour(PK_BODY_t body, QzHasMaterial* target) {
    if (target == nullptr) {
        return;
    }
    const bool closed = IsBodyClosed(body);
    QzMaterial material;
    if (ReadBodyColour(body, material)) {
        if (!closed) {
            double values[QzMaterial::kValueCount];
            material.Get(values);
            // Only this slot changes: a sheet coloured with translucency 0.1 ends at 0.5, while a
            // closed body keeps its 0.1.
            values[4] = kSheetTranslucency;
            material.Set(values);
        }
    } else if (!closed) {
        material.Set(kSheetMaterial);
    } else if (const std::optional<QzMaterial> common = CommonFaceColour(body)) {
        material = *common;
    } else {
        return;
    }
    target->SetMaterial(material);
}
