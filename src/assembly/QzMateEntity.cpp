// Mate entities: construction for each kind of target, sameness and the target's existence.
// Kernel refusals count as a missing target.
#include "assembly/QzMateEntity.h"

#include "QzModel/PK_entity.h"

namespace {
constexpr const char* kMateEntityName = "MateEntity";

bool IsKernelItemKind(QzEntityRefType_e kind) {
    return kind >= QzEntityRef_cvBody && kind <= QzEntityRef_cvVertex;
}
} // namespace

QzMateEntity::QzMateEntity(QzHasSubDocRefProxies* component, QzEntityRefType_e kind, PK_ENTITY_t item)
    : QzGeom3d(kMateEntityName), component_(component), refType_(IsKernelItemKind(kind) ? kind : QzEntityRef_None),
      item_(IsKernelItemKind(kind) ? item : 0) {
    SetName(kMateEntityName);
}

QzMateEntity::QzMateEntity(QzHasSubDocRefProxies* component, QzEntity* entity)
    : QzGeom3d(kMateEntityName), component_(component), refType_(QzEntityRef_qzEntity), entity_(entity) {
    SetName(kMateEntityName);
}

bool QzMateEntity::IsSame(const QzMateEntity* other) const {
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    return component_ == other->component_ && refType_ == other->refType_ && item_ == other->item_ &&
           entity_.Get() == other->entity_.Get() && entity_.Id() == other->entity_.Id();
}

bool QzMateEntity::IsValid() const {
    if (refType_ == QzEntityRef_qzEntity) {
        return entity_.Valid();
    }
    if (!IsKernelItemKind(refType_)) {
        return false;
    }
    PK_CLASS_t kernelClass = 0;
    return PK_ENTITY_ask_class(item_, &kernelClass) == 0 && kernelClass != PK_CLASS_null;
}
