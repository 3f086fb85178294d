// QzGeom3d, the base of 3D sketch geometry and mate entities: the entity it belongs to (a 3D
// sketch, a document, or a 3D constraint), its undoable construction, fixed and system flags and
// the solver's constraint status. setOwner refuses to replace one owner by another; nothing
// else fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbBoundedSurface.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <cstdint>
#include <functional>
#include <string>

class QzSketch3d;

// Written by the solver library: 1 well constrained, 2 over constrained, anything else under.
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

    // The geometry as a new base-library point, curve or surface; empty where it has none.
    virtual zRPtrWrapper<zRPoint3<double>*> Get3DPoint(bool own) const = 0;
    virtual zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const = 0;
    virtual zRPtrWrapper<zRcbBoundedSurface*> Get3DSurface() const = 0;
    // A geometry with no children answers 0 and clears the text.
    virtual int IndexOfChild(const QzEntity* child, std::string* text) const;

    // The owner while it is alive; null when there is none or it has been destroyed.
    virtual QzEntity* getOwner() const { return owner_.LiveOrNull(); }
    // Sets the owner when there is none, when the new one is null or when both are the same;
    // otherwise changes nothing and answers false. Not undoable.
    virtual bool setOwner(QzEntity* owner);

    virtual bool getIsConstruction() const { return isConstruction_.Value(); }
    virtual void setIsConstruction(bool value) { isConstruction_.SetValue(value); }
    virtual bool getIsFixed() const { return isFixed_.Value(); }
    virtual void setIsFixed(bool value) { isFixed_.SetValue(value); }
    virtual bool getIsSysDefined() const { return isSysDefined_.Value(); }
    virtual void setIsSysDefined(bool value) { isSysDefined_.SetValue(value); }
    virtual QzGeom3d_CS_Status get_cs_Status() const { return csStatus_.Value(); }
    virtual void set_cs_Status(QzGeom3d_CS_Status status) { csStatus_.SetValue(status); }

    // Adds the automatic constraints of a freshly drawn geometry to its 3D sketch.
    virtual void AutoConstraintOnSketching(double tolerance) = 0;

    // Whether what the geometry stands for still exists. Sketch geometry is all its own, so it
    // is valid while it is; a mate entity also needs the topology it refers to.
    virtual bool IsValid() const { return true; }
    // Whether the two stand for the same thing: the same object, or for mate entities the same
    // target.
    virtual bool IsSameGeometry(const QzGeom3d* other) const { return other == this; }

    // The owner when it is a 3D sketch; null otherwise.
    QzSketch3d* getOwningSketch3d() const;

    // Type 40: the owning 3D sketch's constraints, which are those of each of its geometries.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

private:
    QzEntityRecord<QzEntity> owner_;
    QzSimpleProperty<bool> isConstruction_{this, false};
    QzSimpleProperty<bool> isFixed_{this, false};
    QzSimpleProperty<bool> isSysDefined_{this, false};
    QzSimpleProperty<QzGeom3d_CS_Status> csStatus_{this, QzGeom3d_CS_Unknown};
};
