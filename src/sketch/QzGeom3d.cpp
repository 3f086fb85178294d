// The owner rule of 3D geometry. A refused owner change answers false and changes nothing.
#include "sketch/QzGeom3d.h"

bool QzGeom3d::setOwner(QzEntity* owner) {
    QzEntity* current = getOwner();
    if (current != nullptr && owner != nullptr && current != owner) {
        return false;
    }
    owner_ = QzEntityRecord<QzEntity>(owner);
    return true;
}
