// Mate entities: construction for each kind of target, sameness and the target's existence.
// Kernel refusals count as a missing target.
#include "assembly/QzMateEntity.h"

#include "QzModel/PK_entity.h"

namespace {
constexpr const char* kMateEntityPrefix = "MateEntity";
}  // namespace

QzMateEntity::QzMateEntity(QzHasSubDocRefProxies* component, QzEntityRefType_e kind,
                           PK_ENTITY_t item)
    : QzHasWeb3dObjId(kMateEntityPrefix), QzEntityReference(kind, item), component_(component) {}

QzMateEntity::QzMateEntity(QzHasSubDocRefProxies* component, QzEntity* entity)
    : QzHasWeb3dObjId(kMateEntityPrefix),
      QzEntityReference(entity),
      component_(component),
      entity_(entity) {}

bool QzMateEntity::IsSame(const QzMateEntity* other) const {
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    return component_ == other->component_ && getRefType() == other->getRefType() &&
           RefItem() == other->RefItem() && entity_.Get() == other->entity_.Get() &&
           entity_.Id() == other->entity_.Id();
}

bool QzMateEntity::IsValid() const {
    if (getRefType() == QzEntityRef_qzEntity) {
        return entity_.Valid();
    }
    if (!IsKernelItemKind(getRefType())) {
        return false;
    }
    PK_CLASS_t kernelClass = 0;
    return PK_ENTITY_ask_class(RefItem(), &kernelClass) == 0 && kernelClass != PK_CLASS_null;
}
