// The sketch base: its view-object prefix and its (so far empty) child walk.
// Nothing fails.
#include "sketch/QzSketchBase.h"

QzSketchBase::QzSketchBase(const std::string& web3dObjIdPrefix) : QzHasWeb3dObjId(web3dObjIdPrefix) {}

bool QzSketchBase::EnumerateChildren(QzEntityType_e, std::function<bool(QzEntity*)>, QzEntity*) const {
    // Curves, profiles and constraints join the walk as the sketch model gains them.
    return false;
}

namespace {
std::string NameOrDefault(const std::string& stored, const char* prefix, int number) {
    return stored.empty() ? prefix + std::to_string(number) : stored;
}
} // namespace

std::string QzSketch2d::Name() const { return NameOrDefault(QzHasName::Name(), "2d草图_", getWeb3dObjId()); }

std::string QzSketch3d::Name() const { return NameOrDefault(QzHasName::Name(), "3d草图_", getWeb3dObjId()); }
