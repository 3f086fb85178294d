// zRMathEx: guarded scalar functions used by the geometry code. None of them fails: inputs
// just outside the mathematical domain (rounding noise) are brought back into it.
#pragma once

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <cmath>

class zRMathEx {
public:
    static constexpr double Pi = 3.141592653589793;
    static constexpr double TwoPi = 6.283185307179586;
    static constexpr double DegreeToRadian = 0.0174532925199433;

    // The square root; a negative value (a squared length spoiled by rounding) gives 0.
    static double Sqrt(double value) { return value > 0.0 ? std::sqrt(value) : 0.0; }
    static double ATan(double value) { return std::atan(value); }
    // atan2(y, x) in (-pi, pi]; atan2(0, 0) is 0.
    static double ATan2(double y, double x) { return std::atan2(y, x); }
    // -1 when a < b, 1 when a > b, 0 when they are equal within tolerance.
    static int CompareLength(double a, double b,
                             double tolerance = zRcbGeoAccuracy::LengthAccuracy) {
        if (std::abs(a - b) <= tolerance)
            return 0;
        return a < b ? -1 : 1;
    }
};
