// Similarity transforms. A singular transform is reported by Inverse's result; nothing throws.
#include "zRCommonBase/zRXform.h"

#include <cmath>

// The transform maps p to scale * (rotation * p) + translation.
zRXform::zRXform(const zRMatrix3& rotation, const zRVector3<double>& translation, double scale)
    : rotation_(rotation), translation_(translation), scale_(scale) {}

// scale_ is not worked out from the matrix: a scale or shear in its linear part stays inside
// rotation_.
zRXform::zRXform(const zRMatrix4& matrix)
    : rotation_(matrix.Linear()), translation_(matrix.Translation()) {}

zRXform::zRXform(const zRPoint3<double>& origin, const zRVector3<double>& dirX,
                 const zRVector3<double>& dirY)
    : zRXform(zRcbFrame(origin, dirX, dirY, true)) {}

zRXform::zRXform(const zRcbFrame& frame)
    : rotation_(frame.DirX(), frame.DirY(), frame.DirZ(), true),
      translation_(frame.Origin().AsVector()) {}

zRXform zRXform::TranslateXform(const zRVector3<double>& translation) {
    return zRXform(zRMatrix3(), translation);
}

zRXform zRXform::RotateAboutAxis(double angle, const zRVector3<double>& direction) {
    const zRUnitVector3<double> k(direction);
    // A zero direction names no axis, so the default transform is returned.
    if (k.IsZero())
        return zRXform();
    // Rodrigues: R = cos I + sin [k]x + (1 - cos) k k^T.
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double x = k.X(), y = k.Y(), z = k.Z();
    // A quarter turn about Z has c = 0, s = 1 and t = 1, so r(1, 0) is 1 and r(0, 1) is -1: X
    // turns into Y.
    zRMatrix3 r;
    r(0, 0) = c + t * x * x;
    r(0, 1) = t * x * y - s * z;
    r(0, 2) = t * x * z + s * y;
    r(1, 0) = t * x * y + s * z;
    r(1, 1) = c + t * y * y;
    r(1, 2) = t * y * z - s * x;
    r(2, 0) = t * x * z - s * y;
    r(2, 1) = t * y * z + s * x;
    r(2, 2) = c + t * z * z;
    return zRXform(r, {});
}

zRXform zRXform::PlaneReflection(const zRPoint3<double>& origin, const zRVector3<double>& normal) {
    const zRUnitVector3<double> n(normal);
    if (n.IsZero())
        return zRXform();
    // p -> p - 2 ((p - o) . n) n
    zRMatrix3 r;
    // For the plane z = 5 with normal Z this gives diag(1, 1, -1), and the translation below is 10
    // along Z, so z = 7 maps to 3.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    return zRXform(r, n * (2.0 * origin.AsVector().Dot(n)));
}

zRXform zRXform::Scaling(double scale) {
    return zRXform(zRMatrix3(), {}, scale);
}

// The scale is multiplied into the linear part, so a round trip through the matrix constructor
// does not bring scale_ back.
zRMatrix4 zRXform::GetMatrix4() const {
    zRMatrix4 m(true);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m(i, j) = scale_ * rotation_(i, j);
        m(i, 3) = translation_[i];
    }
    return m;
}

std::array<double, 16> zRXform::GetMatrix(bool rowMajor) const {
    return GetMatrix4().GetData(rowMajor);
}

void zRXform::GetMatrix(double values[16], bool rowMajor) const {
    GetMatrix4().GetData(values, rowMajor);
}

// The right-hand transform acts first. Its translation is therefore turned and scaled by this one
// before this translation is added.
zRXform zRXform::operator*(const zRXform& other) const {
    return zRXform(rotation_ * other.rotation_, *this * other.translation_ + translation_,
                   scale_ * other.scale_);
}

zRPoint3<double> zRXform::operator*(const zRPoint3<double>& p) const {
    return zRPoint3<double>() + (*this * p.AsVector() + translation_);
}

// Directions ignore the translation; the point operator and the product rely on that and add it
// themselves.
zRVector3<double> zRXform::operator*(const zRVector3<double>& v) const {
    return (rotation_ * v) * scale_;
}

// The result is made unit length again, so only the sign of the scale has an effect.
zRUnitVector3<double> zRXform::operator*(const zRUnitVector3<double>& v) const {
    return zRUnitVector3<double>(*this * static_cast<const zRVector3<double>&>(v));
}

bool zRXform::Inverse(zRXform& out) const {
    zRMatrix3 inverseRotation;
    if (!std::isfinite(scale_) || std::abs(scale_) <= 1e-30 || !rotation_.Inverse(inverseRotation))
        return false;
    // p = (q - t) / s through R^-1.
    const double inverseScale = 1.0 / scale_;
    // With scale 2, no rotation and translation 4 along X, the inverse has scale 0.5 and
    // translation -2: 3 maps to 10, and 10 back to 3.
    out = zRXform(inverseRotation, (inverseRotation * translation_) * -inverseScale, inverseScale);
    return true;
}

// On failure the default transform is returned, so only ok tells that apart from a real inverse.
zRXform zRXform::GetInversed(bool* ok) const {
    zRXform inverse;
    const bool inverted = Inverse(inverse);
    if (ok != nullptr)
        *ok = inverted;
    return inverse;
}

bool zRXform::IsIdentity(double tolerance) const {
    return GetMatrix4().IsIdentity(tolerance);
}

// Compares the combined matrices, so two transforms that split the same map differently between
// scale_ and rotation_ are equal.
bool zRXform::IsEqual(const zRXform& other, double tolerance) const {
    const auto a = GetMatrix(true), b = other.GetMatrix(true);
    // The test is written as a negated <= so that a NaN counts as a difference.
    for (int i = 0; i < 16; ++i)
        if (!(std::abs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

bool zRXform::IsWellFormed() const {
    for (double value : GetMatrix(true))
        if (!std::isfinite(value))
            return false;
    // This scale limit is stricter than the one in Inverse, so a transform can be invertible and
    // still not be well formed.
    return std::abs(scale_) > 1e-8 && rotation_.IsOrthonormal(1e-6);
}

bool zRXform::MakeRotationWellFormed() {
    const double det = rotation_.Determinant();
    if (!std::isfinite(det) || std::abs(det) <= 1e-30)
        return false;
    // Gram-Schmidt: the first column keeps its direction, the second loses its part along the
    // first, and the third is rebuilt from both. Column lengths are dropped and not moved into
    // scale_.
    const zRVector3<double> c0 = rotation_.Column(0), c1 = rotation_.Column(1);
    const zRUnitVector3<double> x(c0);
    const zRUnitVector3<double> y(c1 - x * c1.Dot(x));
    if (x.IsZero() || y.IsZero())
        return false;
    zRVector3<double> z = x.Cross(y);
    if (det < 0)
        z = -z;  // keep a reflection a reflection
    rotation_ = zRMatrix3(x, y, z, true);
    return true;
}
