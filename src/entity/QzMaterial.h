// The material aspect and its two values: QzMaterial (colour and view factors) and QzTexture
// (stored and copied only). Setters answer true; an invalid material is reported by IsVaid.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class VARNHOLT_API QzMaterial {
public:
    static constexpr int kValueCount = 9;

    QzMaterial() = default;

    // True when all nine values are at least 0 (a NaN is not).
    bool IsVaid() const;
    void Get(double* values) const;
    void Set(const double* values);

    // Equal when every pair of values is equal within the length accuracy.
    bool operator==(const QzMaterial& other) const;
    bool operator!=(const QzMaterial& other) const { return !(*this == other); }

private:
    // Red, green, blue (0 to 1), then six factors of the viewer's shading.
    std::array<double, kValueCount> values_{0.7529, 0.7529, 0.7529, 1.0, 0.0, 0.0, 1.0, 0.5, 0.4};
};

struct VARNHOLT_API QzTexture {
    std::uint64_t id = 0;
    std::uint8_t flags[3] = {0, 0, 0};
    std::string source;
    std::uint64_t values[11] = {};
};

class VARNHOLT_API QzHasMaterial {
public:
    QzHasMaterial() = default;
    // Copies own their copies of the texture and the material.
    QzHasMaterial(const QzHasMaterial& other);
    QzHasMaterial& operator=(const QzHasMaterial& other);
    virtual ~QzHasMaterial() = default;

    virtual const QzTexture* Texture() const { return texture_.get(); }
    virtual bool SetTexture(const QzTexture& texture);
    virtual const QzMaterial* Material() const { return material_.get(); }
    virtual bool SetMaterial(const QzMaterial& material);

private:
    std::unique_ptr<QzTexture> texture_;
    std::unique_ptr<QzMaterial> material_;
};
