// The owner rule of 3D geometry and its walk to the owning sketch's constraints. A refused
// owner change answers false and changes nothing.
#include "sketch/QzGeom3d.h"

#include "entity/QzEntityLinks.h"
#include "sketch/QzSketchBase.h"

#include <string>

int QzGeom3d::IndexOfChild(const QzEntity*, std::string* text) const {
    if (text != nullptr) {
        text->clear();
    }
    return 0;
}

bool QzGeom3d::setOwner(QzEntity* owner) {
    QzEntity* current = getOwner();
    if (current != nullptr && owner != nullptr && current != owner) {
        return false;
    }
    // The 3D sketch's constraints take only the sketch's own geometries.
    if (owner != current) {
        QzEntityLinks::Changed();
    }
    owner_ = QzEntityRecord<QzEntity>(owner);
    return true;
}

QzSketch3d* QzGeom3d::getOwningSketch3d() const {
    QzEntity* owner = getOwner();
    if (owner == nullptr || !owner->IsKindOf(QzEntityType_Sketch3d)) {
        return nullptr;
    }
    return dynamic_cast<QzSketch3d*>(owner);
}

bool QzGeom3d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                 QzEntity* parent) const {
    if (type != QzEntityType_Constraint3d) {
        return false;
    }
    const QzSketch3d* sketch = getOwningSketch3d();
    return sketch != nullptr && sketch->EnumerateChildren(type, std::move(callback), parent);
}
