// zRcbBoundedSurface: a copied surface with its uv box and reversed mark. Without a surface the
// queries answer the origin, zero normals and empty boxes.
#include "zRCommonBase/zRcbBoundedSurface.h"

#include <sstream>

// A null surface is allowed and leaves surface_ empty. Otherwise the object owns a clone, and the
// caller keeps its own surface.
zRcbBoundedSurface::zRcbBoundedSurface(const zRcbSurface* surface, const zRcbBoxUV& box)
    : surface_(surface ? surface->Clone() : nullptr), box_(box) {}

zRcbBoundedSurface::zRcbBoundedSurface(const zRcbSurface& surface, const zRcbBoxUV& box)
    : surface_(surface.Clone()), box_(box) {}

// This form makes no clone: Release hands the wrapped surface over, and the object owns it from
// here on.
zRcbBoundedSurface::zRcbBoundedSurface(zRPtrWrapper<zRcbSurface*> surface, const zRcbBoxUV& box)
    : surface_(surface.Release()), box_(box) {}

zRcbBoundedSurface::zRcbBoundedSurface(const zRcbBoundedSurface& other)
    : zRcbGeometry(other),
      surface_(other.surface_ ? other.surface_->Clone() : nullptr),
      box_(other.box_),
      reversed_(other.reversed_) {}

zRcbBoundedSurface& zRcbBoundedSurface::operator=(const zRcbBoundedSurface& other) {
    if (this != &other) {
        zRcbGeometry::operator=(other);
        // The clone is made before reset drops the old surface, so each object keeps a surface of
        // its own.
        surface_.reset(other.surface_ ? other.surface_->Clone() : nullptr);
        box_ = other.box_;
        reversed_ = other.reversed_;
    }
    return *this;
}

zRcbBoundedSurface::~zRcbBoundedSurface() = default;

void zRcbBoundedSurface::Transform(const zRXform& xform) {
    if (surface_)
        surface_->Transform(xform);
}

// Only the surfaces are compared; the uv boxes and the reversed marks play no part. A geometry of
// another type fails the cast and answers false, as does a missing surface on either side, even
// when both are missing.
bool zRcbBoundedSurface::CoincidentForms(const zRcbGeometry& other, double tolerance) const {
    const auto* bounded = dynamic_cast<const zRcbBoundedSurface*>(&other);
    return bounded && surface_ && bounded->surface_ &&
           surface_->CoincidentForms(*bounded->surface_, tolerance);
}

std::string zRcbBoundedSurface::Dump() const {
    std::ostringstream text;
    text << "zRcbBoundedSurface [" << box_.ULow() << ", " << box_.UHigh() << "] x [" << box_.VLow()
         << ", " << box_.VHigh() << "]" << (reversed_ ? " reversed" : "") << " of "
         << (surface_ ? surface_->Dump() : std::string("no surface"));
    return text.str();
}

// The point is taken at the middle of the uv box, which need not be the centre of the area in
// space.
zRPoint3<double> zRcbBoundedSurface::MidPoint() const {
    return surface_ ? surface_->Evaluate(box_.UMiddle(), box_.VMiddle()) : zRPoint3<double>();
}

zRUnitVector3<double> zRcbBoundedSurface::Normal(double u, double v) const {
    if (!surface_)
        return {};
    // The surface knows nothing of the reversed mark, so its normal is turned round here.
    const zRUnitVector3<double> normal = surface_->Normal(u, v);
    return reversed_ ? -normal : normal;
}

// Passing box_ on limits the answer to the bounded part of the surface.
zRBox3<double> zRcbBoundedSurface::GetBoundingBox() const {
    return surface_ ? surface_->GetBoundingBox(box_) : zRBox3<double>();
}
