// Sketch constraints for tests, made only through the sketch model's factory so that every test
// constraint has its geometries checked, ordered and measured as the model's own are. Header-only
// (it needs src/), for the folders that link the system. A refused constraint answers null.
#pragma once

#include "sketch/QzConstraint2d.h"
#include "sketch/QzSketchBase.h"

#include <optional>
#include <vector>

namespace vt {

// The factory's constraint, owned by the caller until a sketch adds it; null when refused.
inline QzConstraint2d* MakeConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                        const std::vector<QzGeom2d*>& geometries,
                                        std::optional<QzConstraint2dParam> param = std::nullopt) {
    return QzConstraint2d::MakeConstraint2d(sketch, type, geometries, param ? &*param : nullptr);
}

// Made and added to the sketch; null when the factory or the sketch refused it (a refused one
// is deleted).
inline QzConstraint2d* AddConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                       const std::vector<QzGeom2d*>& geometries,
                                       std::optional<QzConstraint2dParam> param = std::nullopt) {
    QzConstraint2d* constraint = MakeConstraint2d(sketch, type, geometries, param);
    if (constraint != nullptr && !sketch->addConstraint(constraint, true)) {
        return nullptr;
    }
    return constraint;
}

}  // namespace vt
