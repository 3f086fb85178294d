// The curve and surface descriptors of the view records, word by word in the viewer's order.
// Nothing here fails; a cast that does not match its type code gives the "other" kind.
#include "viewdata/QzWeb3DDescriptors.h"

#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <cstring>

namespace {

// Builds one block out of four-byte words: the kind goes in at construction, Value and Triple3 add
// floats, and Take hands the block over. Chained calls run from left to right, so the order in
// which a caller writes them is the word order a reader of the block sees.
class DescriptorWriter {
public:
    explicit DescriptorWriter(std::int32_t kind)
        : block_(std::make_unique<std::vector<std::uint8_t>>()) {
        // The kind is appended as a raw integer and not through Value, which would turn it into a
        // float with a different bit pattern.
        Append(&kind);
    }
    DescriptorWriter& Value(double value) {
        // Narrowing to float keeps about seven significant digits, so large coordinates lose their
        // finest decimals here.
        const float word = static_cast<float>(value);
        Append(&word);
        return *this;
    }
    template <class Triple>
    DescriptorWriter& Triple3(const Triple& xyz) {
        return Value(xyz.X()).Value(xyz.Y()).Value(xyz.Z());
    }
    // Moving the block out leaves the writer with a null pointer, so Take must be the last call of
    // a chain; a later Value would dereference that null.
    QzDescriptorBlock Take() { return std::move(block_); }

private:
    template <class Word>
    void Append(const Word* word) {
        // A word of another size would shift what follows it and break the sizes promised per
        // kind, so it is refused at compile time.
        static_assert(sizeof(Word) == 4);
        const std::size_t at = block_->size();
        block_->resize(at + 4);
        // The bytes are copied in the machine's own byte order, and memcpy needs no alignment of
        // the byte buffer.
        std::memcpy(block_->data() + at, word, 4);
    }
    QzDescriptorBlock block_;
};

// Axis-shaped surfaces (cylinder, cone): a filler word, radius, origin, axis, X direction.
QzDescriptorBlock AxialSurface(std::int32_t kind, double radius, const zRcbFrame& frame) {
    // One kind word, the filler, the radius and three triples make 12 words, hence 48 bytes.
    // Without the filler the radius and what follows would sit one word too early.
    return DescriptorWriter(kind)
        .Value(0.0)
        .Value(radius)
        .Triple3(frame.Origin())
        .Triple3(frame.DirZ())
        .Triple3(frame.DirX())
        .Take();
}

}  // namespace

QzDescriptorBlock MakeEdgeCurveInfo(const zRcbCurve* curve) {
    if (curve == nullptr) {
        return DescriptorWriter(4).Take();
    }
    switch (curve->GetType()) {
        case zRcbCurveLine:
            return DescriptorWriter(0).Take();
        case zRcbCurveCircle:
            // The type code picks the case and the cast confirms it; a null cast leaves the switch
            // and ends in kind 3 below.
            if (const auto* circle = dynamic_cast<const zRcbCircle*>(curve)) {
                return DescriptorWriter(1)
                    .Value(circle->Radius())
                    .Triple3(circle->Frame().Origin())
                    .Triple3(circle->Frame().DirZ())
                    .Take();
            }
            break;
        case zRcbCurveEllipse:
            if (const auto* ellipse = dynamic_cast<const zRcbEllipse*>(curve)) {
                // Here the X direction comes before the Z direction, the reverse of the axial
                // surfaces.
                return DescriptorWriter(2)
                    .Value(ellipse->FirstRadius())
                    .Value(ellipse->SecondRadius())
                    .Triple3(ellipse->Frame().Origin())
                    .Triple3(ellipse->Frame().DirX())
                    .Triple3(ellipse->Frame().DirZ())
                    .Take();
            }
            break;
        default:
            break;
    }
    return DescriptorWriter(3).Take();
}

QzDescriptorBlock MakeFaceSurfaceInfo(const zRcbSurface* surface) {
    if (surface == nullptr) {
        return DescriptorWriter(6).Take();
    }
    switch (surface->GetType()) {
        case zRcbSurfacePlane:
            if (const auto* plane = dynamic_cast<const zRcbPlane*>(surface)) {
                return DescriptorWriter(0)
                    .Triple3(plane->Origin())
                    .Triple3(plane->Direction())
                    .Take();
            }
            break;
        case zRcbSurfaceCylinder:
            if (const auto* cylinder = dynamic_cast<const zRcbCylinder*>(surface)) {
                // Cylinder and cone share one layout, so the kind word alone tells a reader which
                // of the two it has.
                return AxialSurface(1, cylinder->Radius(), cylinder->Frame());
            }
            break;
        case zRcbSurfaceCone:
            if (const auto* cone = dynamic_cast<const zRcbCone*>(surface)) {
                return AxialSurface(2, cone->Radius(), cone->Frame());
            }
            break;
        case zRcbSurfaceSphere:
            if (const auto* sphere = dynamic_cast<const zRcbSphere*>(surface)) {
                // There is no filler word here: kind, radius and three triples make 11 words, 44
                // bytes.
                return DescriptorWriter(3)
                    .Value(sphere->Radius())
                    .Triple3(sphere->Frame().Origin())
                    .Triple3(sphere->Frame().DirX())
                    .Triple3(sphere->Frame().DirZ())
                    .Take();
            }
            break;
        case zRcbSurfaceTorus:
            if (const auto* torus = dynamic_cast<const zRcbTorus*>(surface)) {
                // The origin comes before the two radii, unlike the other round surfaces. The
                // block is as long as a cylinder's, so its size cannot replace the kind word.
                return DescriptorWriter(4)
                    .Triple3(torus->Frame().Origin())
                    .Value(torus->MajorRadius())
                    .Value(torus->MinorRadius())
                    .Triple3(torus->Frame().DirZ())
                    .Triple3(torus->Frame().DirX())
                    .Take();
            }
            break;
        default:
            break;
    }
    return DescriptorWriter(5).Take();
}
