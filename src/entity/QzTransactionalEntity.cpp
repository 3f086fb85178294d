// QzTransactionalEntity: the owner link and the recording of property edits into the owner's
// open transaction. Nothing here fails; an edit that cannot be recorded is simply applied.
#include "entity/QzTransactionalEntity.h"

#include "entity/QzTransactionDoc.h"
#include "entity/QzEntityRegistry.h"

QzTransactionDoc* QzTransactionalEntity::OwnerDoc() const {
    return QzEntityRegistry::IsLive(owner_, ownerId_) ? owner_ : nullptr;
}

void QzTransactionalEntity::SetOwnerDoc(QzTransactionDoc* owner) {
    owner_ = owner;
    ownerId_ = owner == nullptr ? 0 : owner->UUID();
}

void QzTransactionalEntity::onBeforeChangeProperty(const QzProperty* property) {
    if (QzTransactionDoc* owner = OwnerDoc()) {
        owner->onBeforeChangeProperty(this, property);
    }
}
