// The materials of a view build: fixed ones, those of entities' own material values, their
// transparent twins and the plain materials of texts and PMI marks. Nothing here fails: an
// unusable material value falls back to the id the caller gives.
#include "viewdata/QzWeb3DBuilder.h"

#include "SceneBundleWriter/JVRSceneBundleWriter.h"
#include "entity/QzFormatString.h"
#include "entity/QzMaterial.h"

#include <algorithm>
#include <cstdlib>

using namespace ModelTransfer;

namespace {

// Kept as a string object: g++ 12 warns falsely on assigning a one-letter literal.
const std::string kLineWidth = "1";

// The text has six decimals, 0.5 becoming "0.500000"; GetTransparentMaterial reads it back as a
// number.
std::string OpacityText(double opacity) {
    return FormatString("%f", opacity);
}

std::string ColourText(double red, double green, double blue, double factor) {
    // The factor scales the three components before they are packed into one integer, which is
    // stored as decimal text.
    return std::to_string(
        JVRSceneBundleWriter::ColorToInt(red * factor, green * factor, blue * factor));
}

}  // namespace

JVRMaterial& QzWeb3DBuilder::AddMaterial(std::unique_ptr<JVRMaterial> material, bool pmi) {
    // The id is assigned here whatever the material held before, so a copied material does not
    // keep its original's id.
    material->uuid = CreateGuid();
    // The reference is taken before the pointer is moved. The material itself stays at its heap
    // address when the list grows, so the map's pointers hold for as long as the model keeps the
    // material.
    JVRMaterial& added = *material;
    (pmi ? model_->pmiMaterials : model_->materials).push_back(std::move(material));
    // PMI and ordinary materials share this map, so FindMaterial finds both.
    materialsById_[added.uuid] = &added;
    return added;
}

JVRMaterial* QzWeb3DBuilder::FindMaterial(const std::string& materialId) const {
    const auto found = materialsById_.find(materialId);
    return found != materialsById_.end() ? found->second : nullptr;
}

std::string QzWeb3DBuilder::CreateMaterial(int kind, std::uint32_t colour, double opacity) {
    auto material = std::make_unique<JVRMaterial>();
    // Kind 0 makes a surface material and any other kind a line material. Nothing is looked up
    // first, so two equal calls give two materials.
    if (kind != 0) {
        material->lineWidth = kLineWidth;
        material->type = ViewDataVocabulary::kLineBasicMaterial;
    } else {
        material->ambient = "12632256";
        material->specular = "12632256";
        material->shininess = "20";
        material->standardA = "0.6";
        // An opacity of 0.69 sets the flag and 0.7 does not, the same bound GetTransparentMaterial
        // uses.
        material->transparent = opacity < 0.7 ? 1 : 0;
        material->type = ViewDataVocabulary::kMeshStandardMaterial;
        material->standardB = "0.5";
        material->standardC = "0.5";
    }
    material->color = std::to_string(colour);
    material->opacity = OpacityText(opacity);
    return AddMaterial(std::move(material), false).uuid;
}

std::string QzWeb3DBuilder::GetMaterial(const QzMaterial* value, bool transparent,
                                        const std::string& fallbackId) {
    if (value == nullptr || !value->IsVaid()) {
        return fallbackId;
    }
    double v[QzMaterial::kValueCount];
    value->Get(v);
    auto made = std::make_unique<JVRMaterial>();
    made->type = ViewDataVocabulary::kMeshPhongMaterial;
    made->firstFlag = 1;
    // The first three values are the base colour, and the other colours are that base scaled by a
    // factor of their own.
    made->color = ColourText(v[0], v[1], v[2], v[6]);
    made->ambient = ColourText(v[0], v[1], v[2], v[3]);
    made->emissive = ColourText(v[0], v[1], v[2], v[5]);
    // A factor of 0.29 or less is not applied; the specular colour then repeats the main one.
    made->specular = v[7] > 0.29 ? ColourText(v[0], v[1], v[2], v[7]) : made->color;
    // The value is a transparency, so 0.3 is stored as an opacity of 0.7. The flag below follows
    // the caller's argument and not this number.
    made->opacity = OpacityText(1.0 - v[4]);
    made->transparent = transparent ? 1 : 0;
    // The cap at 0.2 limits the result to 20: a value of 0.1 gives 10 and a value of 0.5 gives 20.
    made->shininess = FormatString("%f", std::min(v[8], 0.2) * 100.0);
    JVRMaterial& material = AddMaterial(std::move(made), false);
    // The reference leads to the stored material, so these changes reach the model and replace the
    // type set above.
    material.type = ViewDataVocabulary::kMeshStandardMaterial;
    material.standardA = "0.6";
    material.standardB = "0.5";
    material.standardC = "0.5";
    return material.uuid;
}

std::string QzWeb3DBuilder::GetTransparentMaterial(const std::string& materialId) {
    // Twins are remembered by the original's id, so repeated requests share one copy.
    const auto twin = transparentTwins_.find(materialId);
    if (twin != transparentTwins_.end()) {
        return twin->second;
    }
    const JVRMaterial* original = FindMaterial(materialId);
    // An unknown id and a material already below 0.7 come back unchanged. A twin has 0.5, so
    // asking for the twin of a twin returns the same id.
    if (original == nullptr || std::atof(original->opacity.c_str()) < 0.7) {
        return materialId;
    }
    auto copy = std::make_unique<JVRMaterial>();
    CopyJVRMaterial(*original, *copy);
    copy->opacity = "0.5";
    copy->transparent = 1;
    // The twin goes into the ordinary list, even when its original is a PMI material.
    const std::string copyId = AddMaterial(std::move(copy), false).uuid;
    transparentTwins_[materialId] = copyId;
    return copyId;
}

std::string QzWeb3DBuilder::CreatePmiMaterial(int kind, std::uint32_t colour) {
    auto material = std::make_unique<JVRMaterial>();
    // Kinds other than 1 and 3 leave the type as JVRMaterial sets it up.
    if (kind == 1) {
        material->lineWidth = kLineWidth;
        material->type = ViewDataVocabulary::kLineBasicMaterial;
    } else if (kind == 3) {
        material->type = "MeshBasicMaterial";
    }
    material->color = std::to_string(colour);
    return AddMaterial(std::move(material), true).uuid;
}

void QzWeb3DBuilder::ChangeFaceColor(JVRObject& node, std::uint32_t colour) {
    if (node.type == ViewDataVocabulary::kMesh) {
        // Each mesh node gets a new material of its own, and the one it had stays in the model for
        // others that may use it.
        node.materialId = CreateMaterial(0, colour, 1.0);
    }
    // Children are visited below nodes of any type, so meshes nested in groups are recoloured too.
    for (const auto& child : node.children) {
        ChangeFaceColor(*child, colour);
    }
}

void QzWeb3DBuilder::CopyJVRMaterial(const JVRMaterial& from, JVRMaterial& to) {
    // This copies the id as well; GetTransparentMaterial relies on AddMaterial to replace it.
    to = from;
}
