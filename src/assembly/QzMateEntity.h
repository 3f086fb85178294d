// QzMateEntity, a mate connector or topology proxy: a reference to a kernel body, face, edge
// or vertex, or to a program entity, of a component or of the document itself. Lookups answer
// false or null; nothing throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "assembly/QzEntityReference.h"
#include "document/QzEntityRecord.h"
#include "entity/QzWeb3dObjId.h"
#include "sketch/QzGeom3d.h"

#include "QzModel/PK_types.h"

class QzHasSubDocRefProxies;

class VARNHOLT_API QzMateEntity : public QzGeom3d,
                                  public QzHasWeb3dObjId,
                                  public QzEntityReference {
public:
    // A reference to a kernel item (kind 1 to 4) of the component; a null component means the
    // document itself. A kind outside 1 to 4 refers to nothing.
    QzMateEntity(QzHasSubDocRefProxies* component, QzEntityRefType_e kind, PK_ENTITY_t item);
    // A reference to a program entity of the component.
    QzMateEntity(QzHasSubDocRefProxies* component, QzEntity* entity);
    ~QzMateEntity() override = default;

    QZ_ENTITY_TYPE(QzEntityType_MateEntity)

    QzHasSubDocRefProxies* Component() const { return component_; }
    QzEntityRefType_e RefType() const { return getRefType(); }
    // The referenced entity while it is alive; null otherwise.
    QzEntity* RefEntity() const { return entity_.LiveOrNull(); }

    // The same component, kind and target.
    bool IsSame(const QzMateEntity* other) const;
    // Whether the target still exists: a kernel item the kernel still knows, or a valid entity.
    bool IsValid() const override;
    bool IsSameGeometry(const QzGeom3d* other) const override {
        const auto* mate = dynamic_cast<const QzMateEntity*>(other);
        return other == this || (mate != nullptr && IsSame(mate));
    }

    // Points and curves of the referenced topology come with the connectors' frames; until then
    // a mate entity answers none.
    zRPtrWrapper<zRPoint3<double>*> Get3DPoint(bool) const override { return {}; }
    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override { return {}; }
    // The surface of the target of the document itself: a face's surface over its uv box,
    // marked reversed by its orientation; the plane of a reference plane, a 2D sketch or a 2D
    // sketch geometry's sketch, over -10 to 10 in u and v. Null for any other target, and for a
    // target of a component (its placement comes with the connectors' frames).
    zRPtrWrapper<zRcbBoundedSurface*> Get3DSurface() const override;
    // A mate entity takes no part in sketching.
    void AutoConstraintOnSketching(double) override {}

private:
    QzHasSubDocRefProxies* component_ = nullptr;
    // The entity target with its id, so that its life can be checked.
    QzEntityRecord<QzEntity> entity_;
};
