// zRXform: a similarity transform p -> s * R * p + t (rotation or general linear part R,
// uniform scale s, translation t). A singular transform cannot be inverted: the inversion
// reports it and answers the identity.
#pragma once

#include "zRCommonBase/zRMatrix.h"
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbFrame.h"

#include <array>

// Angles are in radians; rotations follow the right-hand rule about their direction.
// Products compose right to left: (a * b) * p == a * (b * p).
class zRXform {
public:
    // The identity.
    zRXform() = default;
    zRXform(const zRMatrix3& rotation, const zRVector3<double>& translation, double scale = 1.0);
    // From a 4 x 4 affine matrix: R is its upper-left block, t its last column, s is 1. The
    // bottom row is taken to be (0, 0, 0, 1).
    explicit zRXform(const zRMatrix4& matrix);
    // The placement of a frame: local coordinates (x, y, z) go to origin + x X + y Y + z Z.
    // The directions are completed as zRcbFrame(origin, dirX, dirY, true) completes them.
    zRXform(const zRPoint3<double>& origin, const zRVector3<double>& dirX,
            const zRVector3<double>& dirY);
    explicit zRXform(const zRcbFrame& frame);

    static zRXform Identity() { return zRXform(); }
    static zRXform TranslateXform(const zRVector3<double>& translation);
    // Rotation by angle about the line through the global origin along direction; a zero
    // direction gives the identity.
    static zRXform RotateAboutAxis(double angle, const zRVector3<double>& direction);
    // Mirror in the plane through origin with the given normal; a zero normal gives the identity.
    static zRXform PlaneReflection(const zRPoint3<double>& origin, const zRVector3<double>& normal);
    static zRXform Scaling(double scale);

    const zRMatrix3& GetRotation() const { return rotation_; }
    const zRVector3<double>& GetTranslation() const { return translation_; }
    double GetScale() const { return scale_; }
    void SetTranslation(const zRVector3<double>& translation) { translation_ = translation; }

    // The whole map as a 4 x 4 matrix (s * R in the upper-left block) in the order that the
    // flag chooses; see zRMatrix4 for the two orders.
    std::array<double, 16> GetMatrix(bool rowMajor) const;
    void GetMatrix(double values[16], bool rowMajor) const;
    zRMatrix4 GetMatrix4() const;

    zRXform operator*(const zRXform& other) const;
    zRPoint3<double> operator*(const zRPoint3<double>& p) const;
    // Directions see only the linear part s * R.
    zRVector3<double> operator*(const zRVector3<double>& v) const;
    zRUnitVector3<double> operator*(const zRUnitVector3<double>& v) const;

    // False, leaving out unchanged, when the transform is singular.
    bool Inverse(zRXform& out) const;
    // The inverse, or the identity when the transform is singular (ok, when given, tells which).
    zRXform GetInversed(bool* ok = nullptr) const;

    bool IsIdentity(double tolerance = 1e-10) const;
    bool IsEqual(const zRXform& other, double tolerance = 1e-10) const;
    // Finite values, a scale that is not zero within 1e-8, and an R whose columns are unit
    // length and perpendicular within 1e-6 (rotations and reflections pass).
    bool IsWellFormed() const;
    // Makes R orthonormal by Gram-Schmidt on its columns (the first column's direction kept,
    // the handedness of R kept); false when the columns are dependent or not finite.
    bool MakeRotationWellFormed();

private:
    zRMatrix3 rotation_;
    zRVector3<double> translation_;
    double scale_ = 1.0;
};
