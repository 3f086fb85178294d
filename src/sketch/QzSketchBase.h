// Sketches: QzSketchBase with the 2D sketch (QzSketch2d, on a plane) and the 3D sketch
// (QzSketch3d). A part keeps them by id; while one is edited its requests undo as one step.
// Nothing here fails.
#pragma once

#include "Varnholt/QzWeb.h"
#include "entity/QzEntityAspects.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"

#include "zRCommonBase/zRcbPlane.h"

#include <functional>
#include <string>

class VARNHOLT_API QzSketchBase : public QzTransactionalEntity,
                                  public QzHasVisibility,
                                  public QzHasChildren,
                                  public QzHasName,
                                  public QzHasWeb3dObjId {
public:
    // Each kind names its view objects: "sketch2d", "sketch3d".
    explicit QzSketchBase(const std::string& web3dObjIdPrefix = "sketch");
    QzSketchBase(const QzSketchBase&) = delete;
    QzSketchBase& operator=(const QzSketchBase&) = delete;
    ~QzSketchBase() override = default;

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_SketchBase; }

    // Set once a body has been made from the sketch; an undoable change.
    bool IsUsed() const { return isUsed_.Value(); }
    void SetIsUsed(bool used) { isUsed_.SetValue(used); }

    // Re-links the sketch's own sub-entities to it after a document was read.
    virtual bool WalkthroughUpdateSubs() { return true; }
    // Offers the sketch's children of `type` (0: every type); true when one was accepted.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

private:
    QzSimpleProperty<bool> isUsed_{this, false};
};

class VARNHOLT_API QzSketch2d : public QzSketchBase {
public:
    // On the default plane.
    QzSketch2d() : QzSketchBase("sketch2d") {}
    explicit QzSketch2d(const zRcbPlane& plane) : QzSketchBase("sketch2d"), plane_(plane) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Sketch2d; }

    // The stored name, or while none is stored "2d草图_" followed by the view-object number.
    std::string Name() const override;

    // The plane in whose u, v coordinates the sketch's geometry lives.
    zRcbPlane getPlane() const { return plane_; }

private:
    zRcbPlane plane_;
};

class VARNHOLT_API QzSketch3d : public QzSketchBase {
public:
    QzSketch3d() : QzSketchBase("sketch3d") {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Sketch3d; }

    // The stored name, or while none is stored "3d草图_" followed by the view-object number.
    std::string Name() const override;
};
