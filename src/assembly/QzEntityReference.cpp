// Kind texts, construction and text addresses of entity references. Unknown kinds refer to nothing.
#include "assembly/QzEntityReference.h"

#include "document/QzModelDoc.h"
#include "entity/QzEntity.h"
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

std::string QzEntityReference::GetIndexString(QzModelDoc* document) const {
    switch (type_) {
        case QzEntityRef_cvBody: {
            std::string name;
            if (document == nullptr || document->IndexOfBody(item_, &name) == 0)
                return "";
            return name;
        }
        case QzEntityRef_cvFace:
        case QzEntityRef_cvEdge:
        case QzEntityRef_cvVertex:
            return item_ != 0 ? std::to_string(-static_cast<std::int64_t>(item_)) : "";
        case QzEntityRef_qzEntity:
            return entity_ != nullptr ? std::to_string(entity_->UUID()) : "";
        default:
            return "";
    }
}
