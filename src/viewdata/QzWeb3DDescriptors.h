// The analytic descriptors of the per-face and per-edge view records: a 32-bit kind word, then
// 32-bit floats whose number follows from the kind. Making one cannot fail: a null or unknown
// shape gets its own kind.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>
#include <memory>
#include <vector>

class zRcbCurve;
class zRcbSurface;

using QzDescriptorBlock = std::unique_ptr<std::vector<std::uint8_t>>;

// Line 0, circle 1 (32 bytes), ellipse 2 (48 bytes), other 3, none 4.
VARNHOLT_API QzDescriptorBlock MakeEdgeCurveInfo(const zRcbCurve* curve);
// Plane 0 (28 bytes), cylinder 1, cone 2, torus 4 (48 bytes), sphere 3 (44 bytes), other 5,
// none 6.
VARNHOLT_API QzDescriptorBlock MakeFaceSurfaceInfo(const zRcbSurface* surface);
