// Crossings of two trimmed curves for sketch trimming: the points and the parameters on both
// curves, periodic parameters brought into one period from the base curve's start. Any failure
// answers no crossings; the kernel curves made for the query are deleted on every way out.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPoint.h"

// One crossing; kind 0 a crossing, 3 a touch, 1 and 2 the start and end of a shared stretch.
struct VARNHOLT_API QzCurveIntersection {
    QzCurveIntersection() = default;
    QzCurveIntersection(const QzCurveIntersection&) = default;
    QzCurveIntersection& operator=(const QzCurveIntersection&) = default;

    zRPoint3<double> point{0, 0, 0};
    double firstParameter = 0.0;
    double secondParameter = 0.0;
    int kind = 0;
};

// The kind of a kernel intersection token; 0 for tokens the kernel does not list.
VARNHOLT_API int IntersectionKindOfToken(int token);
