// zRcbGeoAccuracy: the model's tolerances and the comparisons made with them. Pure functions,
// nothing fails; a NaN compares as neither zero, positive, negative nor equal.
#pragma once

#include <cmath>

// Geometry is held in metres. Two lengths closer than LengthAccuracy (1e-8 m, ten nanometres)
// are the same length; every comparison includes its tolerance, so for any finite value and
// tolerance exactly one of LengthIsZero, LengthIsPositive and LengthIsNegative holds.
class zRcbGeoAccuracy {
public:
    static constexpr double LengthAccuracy = 1e-8;
    static constexpr double LengthAccuracySquared = 1e-16;
    // Tolerance for approximating one curve or surface by another (fitting, B-spline making).
    static constexpr double FitTolerance = 1e-6;
    // Two directions differing by less than this angle (radians) are the same direction.
    static constexpr double AngleAccuracy = 1e-11;

    static bool LengthIsZero(double value, double accuracy = LengthAccuracy) {
        return std::abs(value) <= accuracy;
    }
    static bool LengthSquaredIsZero(double squared,
                                    double accuracySquared = LengthAccuracySquared) {
        return std::abs(squared) <= accuracySquared;
    }
    static bool LengthIsPositive(double value, double accuracy = LengthAccuracy) {
        return value > accuracy;
    }
    static bool LengthIsNegative(double value, double accuracy = LengthAccuracy) {
        return value < -accuracy;
    }
    static bool EqualLengths(double a, double b, double accuracy = LengthAccuracy) {
        return std::abs(a - b) <= accuracy;
    }
    static bool AngleIsZero(double angle, double accuracy = AngleAccuracy) {
        return std::abs(angle) <= accuracy;
    }
};
