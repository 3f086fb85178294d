// Kind texts and construction of entity references. Unknown kinds refer to nothing.
#include "assembly/QzEntityReference.h"

#include "entity/QzKindTexts.h"

#include <array>

namespace {
constexpr std::array<const char*, 6> kKindTexts{"",       "cvBody",   "cvFace",
                                                "cvEdge", "cvVertex", "qzEntity"};
}  // namespace

QzEntityReference::QzEntityReference(QzEntityRefType_e kind, PK_ENTITY_t item)
    : type_(IsKernelItemKind(kind) ? kind : QzEntityRef_None),
      item_(IsKernelItemKind(kind) ? item : 0) {}

QzEntityReference::QzEntityReference(QzEntity* entity)
    : type_(QzEntityRef_qzEntity), entity_(entity) {}

const char* QzEntityReference::GetRefTypeString() const {
    return QzKindText(kKindTexts, type_);
}

QzEntityRefType_e QzEntityReference::GetRefTypeFromString(const char* text) {
    return QzKindOfText<QzEntityRefType_e>(kKindTexts, text);
}
