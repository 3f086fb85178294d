// QzGeom3d, the base of 3D sketch geometry and mate entities: the entity it belongs to (a 3D
// sketch, a document, or a 3D constraint) and its construction, fixed and solver flags.
// setOwner refuses to replace one owner by another; nothing else fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"

#include <cstdint>
#include <functional>

enum QzGeom3d_CS_Status : std::int32_t {
    QzGeom3d_CS_Unknown = 0,
};

class VARNHOLT_API QzGeom3d : public QzTransactionalEntity,
                              public QzHasVisibility,
                              public QzHasChildren,
                              public QzHasSavedUuid {
public:
    explicit QzGeom3d(QzEntity* owner = nullptr) : owner_(owner) {}
    QzGeom3d(const QzGeom3d&) = delete;
    QzGeom3d& operator=(const QzGeom3d&) = delete;
    ~QzGeom3d() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Geom3d)

    // The owner while it is alive; null when there is none or it has been destroyed.
    virtual QzEntity* getOwner() const { return owner_.LiveOrNull(); }
    // Sets the owner when there is none, when the new one is null or when both are the same;
    // otherwise changes nothing and answers false.
    virtual bool setOwner(QzEntity* owner);

    virtual bool getIsConstruction() const { return isConstruction_.Value(); }
    virtual void setIsConstruction(bool value) { isConstruction_.SetValue(value); }
    virtual bool getIsFixed() const { return isFixed_.Value(); }
    virtual void setIsFixed(bool value) { isFixed_.SetValue(value); }
    virtual bool getIsSysDefined() const { return isSysDefined_.Value(); }
    virtual void setIsSysDefined(bool value) { isSysDefined_.SetValue(value); }
    virtual QzGeom3d_CS_Status get_cs_Status() const { return csStatus_.Value(); }
    virtual void set_cs_Status(QzGeom3d_CS_Status status) { csStatus_.SetValue(status); }

    // Key points join the walk as the curve family gains them.
    bool EnumerateChildren(QzEntityType_e, std::function<bool(QzEntity*)>,
                           QzEntity*) const override {
        return false;
    }

private:
    QzEntityRecord<QzEntity> owner_;
    QzSimpleProperty<bool> isConstruction_{this, false};
    QzSimpleProperty<bool> isFixed_{this, false};
    QzSimpleProperty<bool> isSysDefined_{this, false};
    QzSimpleProperty<QzGeom3d_CS_Status> csStatus_{this, QzGeom3d_CS_Unknown};
};
