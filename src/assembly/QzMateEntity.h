// QzMateEntity, a mate connector or topology proxy: a reference to a kernel body, face, edge
// or vertex, or to a program entity, of a component or of the document itself. Lookups answer
// false or null; nothing throws.
#pragma once

#include "Varnholt/QzWeb.h"
#include "document/QzEntityRecord.h"
#include "sketch/QzGeom3d.h"

#include "QzModel/PK_types.h"

#include <cstdint>
#include <string>

class QzHasSubDocRefProxies;

// What a reference names. The values are stored in document files.
enum QzEntityRefType_e : std::int32_t {
    QzEntityRef_None = 0,
    QzEntityRef_cvBody = 1,
    QzEntityRef_cvFace = 2,
    QzEntityRef_cvEdge = 3,
    QzEntityRef_cvVertex = 4,
    QzEntityRef_qzEntity = 5,
};

class VARNHOLT_API QzMateEntity : public QzGeom3d {
public:
    // A reference to a kernel item (kind 1 to 4) of the component; a null component means the
    // document itself. A kind outside 1 to 4 refers to nothing.
    QzMateEntity(QzHasSubDocRefProxies* component, QzEntityRefType_e kind, PK_ENTITY_t item);
    // A reference to a program entity of the component.
    QzMateEntity(QzHasSubDocRefProxies* component, QzEntity* entity);
    ~QzMateEntity() override = default;

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_MateEntity; }

    QzHasSubDocRefProxies* Component() const { return component_; }
    QzEntityRefType_e RefType() const { return refType_; }
    // The referenced kernel item; 0 for an entity reference.
    PK_ENTITY_t RefItem() const { return item_; }
    // The referenced entity while it is alive; null otherwise.
    QzEntity* RefEntity() const { return entity_.LiveOrNull(); }

    // The same component, kind and target.
    bool IsSame(const QzMateEntity* other) const;
    // Whether the target still exists: a kernel item the kernel still knows, or a live entity.
    bool IsValid() const;

private:
    QzHasSubDocRefProxies* component_ = nullptr;
    QzEntityRefType_e refType_ = QzEntityRef_None;
    PK_ENTITY_t item_ = 0;
    QzEntityRecord<QzEntity> entity_;
};
