// Body colours as materials: the kernel's colour and translucency system attributes of a body
// read into a QzMaterial, and the material a document takes from its first body. Reads answer
// false when there is nothing to read; nothing throws.
#pragma once

#include "entity/QzMaterial.h"

#include "QzModel/PK_types.h"

// The material of the entity's own colour (its one colour attribute, at least three doubles)
// and translucency; false when the entity has no colour of its own.
bool ReadBodyColour(PK_ENTITY_t entity, QzMaterial& material);

// Gives the target the body's material: its own colour (translucent for a sheet), the sheet
// material for a sheet without one, or the colour all faces of a solid share; a solid whose
// faces have no common colour leaves the target as it was.
void ApplyBodyColour(PK_BODY_t body, QzHasMaterial* target);
