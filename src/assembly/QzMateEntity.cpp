// Mate entities: construction for each kind of target, sameness and the target's existence.
// Kernel refusals count as a missing target.
#include "assembly/QzMateEntity.h"

#include "document/QzRefGeometry.h"
#include "kernel/QzGeometryConversion.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK_entity.h"

#include <optional>

namespace {

constexpr const char* kMateEntityPrefix = "MateEntity";
// Half the side of the square that stands for an unbounded plane.
constexpr double kPlaneHalfSide = 10;

// The plane a reference plane, a 2D sketch or a 2D sketch geometry lies in.
std::optional<zRcbPlane> PlaneOfEntity(const QzEntity& entity) {
    if (entity.IsKindOf(QzEntityType_RefPlane))
        return static_cast<const QzRefPlane&>(entity).getGeometry();
    if (entity.IsKindOf(QzEntityType_Sketch2d))
        return static_cast<const QzSketch2d&>(entity).getPlane();
    // A 2D geometry without an owning sketch falls through to the empty answer, which Get3DSurface
    // turns into a null surface.
    if (entity.IsKindOf(QzEntityType_Geom2d))
        if (const QzSketch2d* sketch = static_cast<const QzGeom2d&>(entity).getOwningSketch2d())
            return sketch->getPlane();
    return std::nullopt;
}

}  // namespace

QzMateEntity::QzMateEntity(QzHasSubDocRefProxies* component, QzEntityRefType_e kind,
                           PK_ENTITY_t item)
    : QzHasWeb3dObjId(kMateEntityPrefix), QzEntityReference(kind, item), component_(component) {}

// The entity is stored twice: the base keeps it for the kind and the text address, while entity_
// is the record that RefEntity and IsValid ask whether it is still alive.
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
    // Pointer and id are both compared, because a new entity may be created where a dead one
    // stood, and then the pointers alone would agree. For kernel kinds both records are empty, so
    // component, kind and tag decide.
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
    // A failing call and a null class both count as a missing target. The class found is not
    // compared with the stored kind.
    PK_CLASS_t kernelClass = 0;
    return PK_ENTITY_ask_class(RefItem(), &kernelClass) == 0 && kernelClass != PK_CLASS_null;
}

zRPtrWrapper<zRcbBoundedSurface*> QzMateEntity::Get3DSurface() const {
    if (component_ != nullptr)
        return {};
    if (getRefType() == QzEntityRef_cvFace)
        return FaceToBoundedSurface(RefItem());
    // RefEntity gives null for a dead target, so PlaneOfEntity, which reads the entity, runs only
    // on a live one.
    const QzEntity* entity = RefEntity();
    if (getRefType() != QzEntityRef_qzEntity || entity == nullptr)
        return {};
    const std::optional<zRcbPlane> plane = PlaneOfEntity(*entity);
    if (!plane)
        return {};
    // The box spans 20 by 20 in the plane's own u and v, whatever the extent of the sketch.
    const zRcbBoxUV box(-kPlaneHalfSide, kPlaneHalfSide, -kPlaneHalfSide, kPlaneHalfSide);
    return zRPtrWrapper<zRcbBoundedSurface*>(new zRcbBoundedSurface(*plane, box));
}
