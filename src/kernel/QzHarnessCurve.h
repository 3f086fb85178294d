// Harness routes: a smooth space curve through ordered points, one cubic segment per gap, with
// optional end directions. Works only in base-library geometry (no kernel, no document); no
// curve at all (fewer than two distinct points, or a segment the base library cannot make)
// answers the empty wrapper.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"

#include <vector>

// Points closer than this in every coordinate to the last kept one are dropped, and a direction
// with every component below it counts as none (the single-precision constant 1e-7).
inline constexpr double kHarnessPointThreshold = 1.0000000116860974e-7;

// The first point and every later one that differs from the last kept point by at least the
// threshold in some coordinate.
VARNHOLT_API std::vector<zRPoint3<double>> ThinHarnessPoints(
    const std::vector<zRPoint3<double>>& points);

// One derivative per kept point: the ends take their direction scaled to the end chord (or the
// chord itself without one); an interior point blends the chord before it with the vector
// after it, each weighted by the other's length; the vector after the last interior point is
// the end derivative. Empty for fewer than two points.
VARNHOLT_API std::vector<zRVector3<double>> HarnessDerivatives(
    const std::vector<zRPoint3<double>>& kept, const zRVector3<double>& startDirection,
    const zRVector3<double>& endDirection);
