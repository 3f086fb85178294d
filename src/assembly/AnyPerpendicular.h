// AnyPerpendicular: a unit direction perpendicular to a given one, chosen by fixed rules so that
// dimension planes and connector frames come out the same every time. A direction whose every
// component counts as zero gives the zero vector; nothing else fails.
#pragma once

#include "zRCommonBase/zRVector.h"

#include <cmath>

// Of the three candidates (-y, x, 0), (z, 0, -x) and (0, -z, y) the first is taken unless z is
// large, the second unless y is large too; the one taken is never near zero for a direction of
// unit length.
inline zRVector3<double> AnyPerpendicular(const zRVector3<double>& v) {
    if (v.IsZero()) {
        return {};
    }
    constexpr double kLarge = 0.6;
    zRVector3<double> candidate;
    if (std::abs(v.Z()) < kLarge) {
        candidate = zRVector3<double>(-v.Y(), v.X(), 0.0);
    } else if (std::abs(v.Y()) < kLarge) {
        candidate = zRVector3<double>(v.Z(), 0.0, -v.X());
    } else {
        candidate = zRVector3<double>(0.0, -v.Z(), v.Y());
    }
    return candidate.UnitVector();
}
