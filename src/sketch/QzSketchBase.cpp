// The sketch base: its view-object prefix and its (so far empty) child walk.
// Nothing fails.
#include "sketch/QzSketchBase.h"

QzSketchBase::QzSketchBase() : QzHasWeb3dObjId("sketch") {}

bool QzSketchBase::EnumerateChildren(QzEntityType_e, std::function<bool(QzEntity*)>, QzEntity*) const {
    // Curves, profiles and constraints join the walk as the sketch model gains them.
    return false;
}
