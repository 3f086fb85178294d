// The angle rules circular and elliptical arcs share in 2D and 3D sketches: the middle of an
// arc, the parameter range of an arc on its (possibly reversed) frame, and the ellipse parameter
// of a point. Pure functions; nothing fails.
#pragma once

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbInterval.h"

#include <cmath>
#include <numbers>

// Halfway between the angles, turned half round when the arc passes angle 0 or runs the other
// way.
inline double QzArcMiddleAngle(double start, double end, bool counterClockwise) {
    double middle = start / 2 + end / 2;
    if (end < start) {
        middle -= std::numbers::pi;
    }
    if (!counterClockwise) {
        middle += std::numbers::pi;
    }
    return middle;
}

// The start and end parameters of an arc on its frame, or on the frame with Y reversed for a
// clockwise arc, whose parameter there is 2 pi less the stored angle; the end is moved a turn
// on when it would fall before the start.
inline zRcbInterval QzArcFrameInterval(double start, double end, bool counterClockwise) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    double s = counterClockwise ? start : kTwoPi - start;
    double e = counterClockwise ? end : kTwoPi - end;
    if (s > e) {
        e += kTwoPi;
    }
    return {s, e, zRcbGeoAccuracy::LengthAccuracy};
}

// The parameter t = atan2(d.N / r, d.M / R) in [0, 2 pi) of the ellipse point on the ray whose
// components along the major and minor axes are given: not the polar angle, which Evaluate would
// not land back on when the radii differ. Both sides are scaled by R r so that a zero radius
// needs no division.
inline double QzEllipseParameter(double alongMajor, double alongMinor, double majorRadius,
                                 double minorRadius) {
    return zRcbInterval::AngleClampMin(
        std::atan2(alongMinor * majorRadius, alongMajor * minorRadius), 0.0,
        2.0 * std::numbers::pi);
}
