// zRcbBoundedSurface: a surface (its own copy) with a uv box and a reversed mark, the form of a
// face. A bounded surface without a surface answers the origin and zero normals; nothing throws.
#pragma once

#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbSurface.h"

#include <memory>

class zRcbBoundedSurface : public zRcbGeometry {
public:
    zRcbBoundedSurface() = default;
    // Keeps a copy of the surface (none when null).
    zRcbBoundedSurface(const zRcbSurface* surface, const zRcbBoxUV& box);
    zRcbBoundedSurface(const zRcbSurface& surface, const zRcbBoxUV& box);
    // Takes the surface over.
    zRcbBoundedSurface(zRPtrWrapper<zRcbSurface*> surface, const zRcbBoxUV& box);
    zRcbBoundedSurface(const zRcbBoundedSurface& other);
    zRcbBoundedSurface& operator=(const zRcbBoundedSurface& other);
    ~zRcbBoundedSurface() override;

    zRcbBoundedSurface* Clone() const override { return new zRcbBoundedSurface(*this); }
    void Transform(const zRXform& xform) override;
    bool CoincidentForms(const zRcbGeometry& other, double tolerance = 1e-7) const override;
    std::string Dump() const override;

    const zRcbSurface* Surface() const { return surface_.get(); }
    const zRcbBoxUV& Box() const { return box_; }
    void SetBox(const zRcbBoxUV& box) { box_ = box; }
    // Set when the face's normal is opposite to the surface's.
    bool IsReversed() const { return reversed_; }
    void SetReversed(bool reversed) { reversed_ = reversed; }

    // The surface point at the middle of the uv box.
    zRPoint3<double> MidPoint() const;
    // The face normal (the surface normal, negated when reversed).
    zRUnitVector3<double> Normal(double u, double v) const;
    zRBox3<double> GetBoundingBox() const;

private:
    std::unique_ptr<zRcbSurface> surface_;
    zRcbBoxUV box_;
    bool reversed_ = false;
};
