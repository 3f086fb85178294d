// 3D constraints: kind texts, the owner rule, geometry validity and sameness.
// Unknown kinds and texts answer "" and 0.
#include "sketch/QzConstraint3d.h"

#include "entity/QzKindTexts.h"

#include <algorithm>
#include <array>

namespace {
constexpr std::array<const char*, 15> kTypeTexts{"",
                                                 "Coincident",
                                                 "Concentric",
                                                 "Tangent",
                                                 "Parallel",
                                                 "Perpendicular",
                                                 "Symmetric",
                                                 "Equal",
                                                 "Angle",
                                                 "Radius",
                                                 "Distance",
                                                 "Pattern",
                                                 "KinematicPair",
                                                 "CurveProperties",
                                                 "GeometrySet"};
}  // namespace

QzConstraint3d::QzConstraint3d(QzConstraint3dType_e kind, const std::vector<QzGeom3d*>& geometries,
                               const QzConstraint3dParam& params)
    : QzHasWeb3dObjId("Constraint3d"),
      kind_(kind),
      params_(this, params),
      geometries_(RecordsOf(geometries)) {}

bool QzConstraint3d::TryMakeConstraint3d(QzEntity*, QzConstraint3dType_e,
                                         const std::vector<QzGeom3d*>&, const QzConstraint3dParam*,
                                         QzConstraint3d*& out, bool) {
    out = nullptr;
    return false;
}

const char* QzConstraint3d::GetTypeString(QzConstraint3dType_e kind) {
    return QzKindText(kTypeTexts, kind);
}

QzConstraint3dType_e QzConstraint3d::GetTypeFromString(const char* text) {
    return QzKindOfText<QzConstraint3dType_e>(kTypeTexts, text);
}

bool QzConstraint3d::setOwner(QzEntity* owner) {
    QzEntity* current = getOwner();
    if (current != nullptr && owner != nullptr && current != owner) {
        return false;
    }
    owner_ = QzEntityRecord<QzEntity>(owner);
    return true;
}

std::vector<QzGeom3d*> QzConstraint3d::ValidGeometries() const {
    std::vector<QzGeom3d*> valid;
    for (const auto& geometry : geometries_) {
        if (geometry.Valid()) {
            valid.push_back(geometry.Get());
        }
    }
    return valid;
}

void QzConstraint3d::RemoveDeadGeometries() {
    std::erase_if(geometries_,
                  [](const QzEntityRecord<QzGeom3d>& geometry) { return !geometry.Live(); });
}

bool QzConstraint3d::IsSame(const QzConstraint3d* other) const {
    if (other == this) {
        return true;
    }
    if (other == nullptr || !QzModeler::ValidEntity(other, true)) {
        return false;
    }
    if (kind_ != other->kind_) {
        return false;
    }
    if (kind_ >= QzConstraint3d_Tangent && Params().Type() != other->Params().Type()) {
        return false;
    }
    if (kind_ == QzConstraint3d_Distance) {
        int mine = 0;
        int theirs = 0;
        const bool hasMine = Params().GetIValue(mine, 0);
        const bool hasTheirs = other->Params().GetIValue(theirs, 0);
        if (hasMine != hasTheirs || mine != theirs) {
            return false;
        }
    }
    return ValidGeometries() == other->ValidGeometries();
}
