// Sketch constraints for tests, made through the sketch model's factories so that every test
// constraint has its geometries checked, ordered and measured as the model's own are. Header-only
// (it needs src/), for the folders that link the system. A refused constraint answers null; the
// Expect form also fails the test.
#pragma once

#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzSketchBase.h"

#include <gtest/gtest.h>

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

// Made and added to the sketch, with a test failure naming the type when it was refused.
inline QzConstraint2d* ExpectAddConstraint2d(
    QzSketch2d* sketch, QzConstraint2dType_e type, const std::vector<QzGeom2d*>& geometries,
    std::optional<QzConstraint2dParam> param = std::nullopt) {
    QzConstraint2d* made = AddConstraint2d(sketch, type, geometries, param);
    EXPECT_NE(made, nullptr) << QzConstraint2d::GetTypeString(type);
    return made;
}

// The 3D factory's constraint for a 3D sketch, part or assembly, owned by the caller until the
// owner adds it; null when refused.
inline QzConstraint3d* MakeConstraint3d(QzEntity* owner, QzConstraint3dType_e type,
                                        const std::vector<QzGeom3d*>& geometries,
                                        std::optional<QzConstraint3dParam> param = std::nullopt) {
    return QzConstraint3d::MakeConstraint3d(owner, type, geometries, param ? &*param : nullptr);
}

// Made and added to the 3D sketch; null when the factory or the sketch refused it (a refused one
// is deleted).
inline QzConstraint3d* AddConstraint3d(QzSketch3d* sketch, QzConstraint3dType_e type,
                                       const std::vector<QzGeom3d*>& geometries,
                                       std::optional<QzConstraint3dParam> param = std::nullopt) {
    QzConstraint3d* constraint = MakeConstraint3d(sketch, type, geometries, param);
    if (constraint != nullptr && !sketch->addConstraint(constraint, true)) {
        return nullptr;
    }
    return constraint;
}

// A 3D constraint whose geometries nobody checked, as a document file may hold one (dead
// targets, no geometries): for the tests of the lists that keep constraints, not of the factory.
class UncheckedConstraint3d : public QzConstraint3d {
public:
    UncheckedConstraint3d(QzConstraint3dType_e type, const std::vector<QzGeom3d*>& geometries,
                          const QzConstraint3dParam& param = QzConstraint3dParam::None)
        : QzConstraint3d(type, geometries, param) {}
};

}  // namespace vt
