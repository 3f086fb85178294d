// Kind texts and construction of entity references. Unknown kinds refer to nothing.
#include "assembly/QzEntityReference.h"

#include <array>
#include <cstring>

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
    return type_ >= 1 && type_ < static_cast<int>(kKindTexts.size()) ? kKindTexts[type_] : "";
}

QzEntityRefType_e QzEntityReference::GetRefTypeFromString(const char* text) {
    if (text == nullptr) {
        return QzEntityRef_None;
    }
    for (std::size_t kind = 1; kind < kKindTexts.size(); ++kind) {
        if (std::strcmp(kKindTexts[kind], text) == 0) {
            return static_cast<QzEntityRefType_e>(kind);
        }
    }
    return QzEntityRef_None;
}
