// Material values and the material aspect that owns one material and one texture.
// Nothing fails; validity of a material is a query, not an error.
#include "entity/QzMaterial.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <algorithm>

bool QzMaterial::IsVaid() const {
    return std::all_of(values_.begin(), values_.end(), [](double v) { return v >= 0.0; });
}

// The caller's array must hold kValueCount (nine) doubles; the pointer is used unchecked.
void QzMaterial::Get(double* values) const {
    std::copy(values_.begin(), values_.end(), values);
}

// Reads exactly nine doubles and stores them as given. A negative value is kept too and shows up
// only when IsVaid is asked.
void QzMaterial::Set(const double* values) {
    std::copy(values, values + kValueCount, values_.begin());
}

// Because each pair is compared with a tolerance, equality does not carry over from a to b to c,
// so it cannot back a hash or a sorted key.
bool QzMaterial::operator==(const QzMaterial& other) const {
    for (int i = 0; i < kValueCount; ++i) {
        if (!zRcbGeoAccuracy::EqualLengths(values_[i], other.values_[i])) {
            return false;
        }
    }
    return true;
}

namespace {
// Deep copy of an optional member: null stays null, so "none set" survives copying.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& held) {
    return held ? std::make_unique<T>(*held) : nullptr;
}
}  // namespace

QzHasMaterial::QzHasMaterial(const QzHasMaterial& other)
    : texture_(CopyOf(other.texture_)), material_(CopyOf(other.material_)) {}

QzHasMaterial& QzHasMaterial::operator=(const QzHasMaterial& other) {
    if (this != &other) {
        texture_ = CopyOf(other.texture_);
        material_ = CopyOf(other.material_);
    }
    return *this;
}

// The copy is built before the old texture is released, so the argument may be the held one.
// Pointers from earlier Texture() calls dangle afterwards.
bool QzHasMaterial::SetTexture(const QzTexture& texture) {
    texture_ = std::make_unique<QzTexture>(texture);
    return true;
}

bool QzHasMaterial::SetMaterial(const QzMaterial& material) {
    material_ = std::make_unique<QzMaterial>(material);
    return true;
}
