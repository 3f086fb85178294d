// QzTransactionalEntity: an entity whose changes its document's transactions record and undo;
// its undone flag marks a deletion that is still reversible. Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"
#include "entity/QzEntityLinks.h"
#include "entity/QzProperty.h"

#include <cstdint>

class QzTransactionDoc;

// Bases QzEntity then QzPropertyContainer: each property of a derived class is constructed with
// the entity as its container, so every assignment reaches onBeforeChangeProperty first.
class VARNHOLT_API QzTransactionalEntity : public QzEntity, public QzPropertyContainer {
public:
    QzTransactionalEntity() = default;
    ~QzTransactionalEntity() override = default;
    // A copy takes the owner and the undone flag; like every entity copy it is not registered.
    QzTransactionalEntity(const QzTransactionalEntity& other) = default;
    QzTransactionalEntity& operator=(const QzTransactionalEntity& other) = default;

    QZ_ENTITY_TYPE(QzEntityType_TransactionalEntity)

    // The owner document while it is alive; null when there is none or it has been destroyed
    // (the owner is kept with its id, so a stale owner pointer is never followed).
    QzTransactionDoc* OwnerDoc() const;
    void SetOwnerDoc(QzTransactionDoc* owner);

    bool Undone() const { return undone_; }
    bool SetUndone(bool undone) {
        if (undone != undone_) {
            QzEntityLinks::Changed();
        }
        undone_ = undone;
        return true;
    }

    // Records the property's value from before the change in the owner's open transaction (the
    // first change of it in that transaction only); an entity without an owner or an owner
    // without an open transaction records nothing.
    void onBeforeChangeProperty(const QzProperty* property) override;

private:
    QzTransactionDoc* owner_ = nullptr;
    std::int64_t ownerId_ = 0;
    bool undone_ = false;
};
