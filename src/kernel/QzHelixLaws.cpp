// The numbers of a helix sweep. Inputs without a real answer (a zero pitch or axis, a negative
// discriminant, a taper at a right angle, a zero radius or divisor) answer false.
#include "kernel/QzHelixLaws.h"

#include <cmath>

namespace {

constexpr double kFullTurn = 6.283185307179586;
constexpr double kNegligible = 1e-11;

}  // namespace

bool HelixTurnCount(double length, double pitch, double pitchGrowth, double& turns) {
    if (!(pitch > 0.0) || length == 0.0)
        return false;
    if (std::fabs(pitchGrowth) <= kNegligible) {
        turns = length / pitch;
        return true;
    }
    const double discriminant = 2.0 * pitchGrowth * length + pitch * pitch;
    if (discriminant < 0.0)
        return false;
    turns = (std::sqrt(discriminant) - pitch) / pitchGrowth;
    return true;
}

HelixTwistLaw HelixTwist(double turns, double length, double pitch, double pitchGrowth,
                         bool rightHanded) {
    const double c1 = turns * pitch / (2.0 * length);
    const double c2 = (pitchGrowth * turns + 2.0 * pitch) * turns / (2.0 * length);
    if (rightHanded)
        return {{0.0, c1, c2}, {0.0, kFullTurn * turns}};
    return {{c2, c1, 0.0}, {-kFullTurn * turns, 0.0}};
}

bool HelixTaperScale(double taperAngle, double length, double radius, double& scale) {
    if (std::fabs(taperAngle) >= kFullTurn / 4.0 || radius <= kNegligible)
        return false;
    scale = (std::tan(taperAngle) * length + radius) / radius;
    return true;
}

bool HelixSweepTolerance(double diagonal, double divisor, double& tolerance) {
    if (!(divisor > 0.0))
        return false;
    double t = 1e-5;
    while (10.0 * t > diagonal && t > 0.0)
        t /= 10.0;
    t /= divisor;
    tolerance = t < 1e-7 ? 1e-7 : t;
    return true;
}
