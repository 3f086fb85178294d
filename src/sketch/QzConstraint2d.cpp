// 2D constraints: kind texts, valid geometries and sameness. Unknown kinds and texts answer ""
// and 0.
#include "sketch/QzConstraint2d.h"

#include "entity/QzKindTexts.h"
#include "sketch/QzSketchBase.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<const char*, 15> kTypeTexts{"",
                                                 "Coincident",
                                                 "Concentric",
                                                 "Tangent",
                                                 "Parallel",
                                                 "Perpendicular",
                                                 "Horizontal",
                                                 "Vertical",
                                                 "Angle",
                                                 "Radius",
                                                 "Distance",
                                                 "HorizonDistance",
                                                 "VerticalDistance",
                                                 "CurveProperties",
                                                 "GeometrySet"};

bool IsValidGeometry(const QzGeom2d* geometry) {
    if (geometry == nullptr || !QzModeler::ValidEntity(geometry)) {
        return false;
    }
    const auto* point = dynamic_cast<const QzPoint2d*>(geometry);
    return point == nullptr || point->Kind() == QzPoint2d_Simple || point->RefCurve() == nullptr ||
           !point->RefCurve()->Undone();
}

// The first two valid geometries, the lower type code first; a missing first takes the second.
std::pair<const QzGeom2d*, const QzGeom2d*> OrderedPair(const std::vector<QzGeom2d*>& geometries) {
    const QzGeom2d* a = geometries.size() > 0 ? geometries[0] : nullptr;
    const QzGeom2d* b = geometries.size() > 1 ? geometries[1] : nullptr;
    if (a != nullptr && b != nullptr && a->GetEntityType() > b->GetEntityType()) {
        std::swap(a, b);
    }
    return {a, b};
}

}  // namespace

QzConstraint2d::QzConstraint2d(QzConstraint2dType_e kind, const std::vector<QzGeom2d*>& geometries,
                               const QzConstraint2dParam& params)
    : kind_(kind), geometries_(RecordsOf(geometries)), params_(this, params) {}

bool QzConstraint2d::TryMakeConstraint2d(QzSketch2d*, QzConstraint2dType_e,
                                         const std::vector<QzGeom2d*>&, const QzConstraint2dParam*,
                                         QzConstraint2d*& out, bool) {
    out = nullptr;
    return false;
}

QzSketch2d* QzConstraint2d::getOwningSketch2d() const {
    return owningSketch_.LiveOrNull();
}

void QzConstraint2d::setOwningSketch2d(QzSketch2d* sketch) {
    owningSketch_ = QzEntityRecord<QzSketch2d>(sketch);
}

const char* QzConstraint2d::GetTypeString(QzConstraint2dType_e kind) {
    return QzKindText(kTypeTexts, kind);
}

QzConstraint2dType_e QzConstraint2d::GetTypeFromString(const char* text) {
    return QzKindOfText<QzConstraint2dType_e>(kTypeTexts, text);
}

std::vector<QzGeom2d*> QzConstraint2d::ValidGeometries() const {
    std::vector<QzGeom2d*> valid;
    for (const auto& geometry : geometries_) {
        if (geometry.Live() && IsValidGeometry(geometry.Get())) {
            valid.push_back(geometry.Get());
        }
    }
    return valid;
}

bool QzConstraint2d::IsSame(const QzConstraint2d* other) const {
    if (other == this) {
        return true;
    }
    if (other == nullptr || !QzModeler::ValidEntity(other) || other->kind_ != kind_) {
        return false;
    }
    const auto mine = OrderedPair(ValidGeometries());
    const auto theirs = OrderedPair(other->ValidGeometries());
    if (kind_ == QzConstraint2d_Horizontal || kind_ == QzConstraint2d_Vertical ||
        kind_ == QzConstraint2d_Radius) {
        return mine.first == theirs.first;
    }
    const bool sameOrder = mine.first == theirs.first && mine.second == theirs.second;
    // Two geometries of one type keep the order they were given in, so either order counts.
    const bool swapped = mine.first == theirs.second && mine.second == theirs.first;
    return sameOrder || swapped;
}
