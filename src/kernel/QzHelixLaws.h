// The numbers of a helix sweep: the turn count, the twist law values and angles, the taper's
// scale value and the sweep tolerance. Each answers false (or leaves nothing usable) for inputs
// that have no real answer, so the sweep can refuse them before it calls the kernel.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <array>

// The turns over an axis of length L at pitch p growing by a per turn: L / p for a constant
// pitch, else the positive root of a n^2 / 2 + p n = L. False for p <= 0, L = 0 or no real root.
VARNHOLT_API bool HelixTurnCount(double length, double pitch, double pitchGrowth, double& turns);

// The twist law: values (0, c1, c2) and angles (0, 2 pi n) for a right hand, (c2, c1, 0) and
// (-2 pi n, 0) for a left hand, with c1 = n p / 2L and c2 = (a n + 2p) n / 2L.
struct HelixTwistLaw {
    std::array<double, 3> values{};
    std::array<double, 2> angles{};
};
VARNHOLT_API HelixTwistLaw HelixTwist(double turns, double length, double pitch, double pitchGrowth,
                                      bool rightHanded);

// The scale at the far end of a taper: (tan(angle) L + r) / r. False for |angle| >= pi / 2 or a
// radius <= 1e-11.
VARNHOLT_API bool HelixTaperScale(double taperAngle, double length, double radius, double& scale);

// The sweep tolerance for a profile face of box diagonal D: 1e-5, divided by ten while ten times
// it exceeds D, then by the divisor, with a floor of 1e-7. False for a divisor <= 0.
VARNHOLT_API bool HelixSweepTolerance(double diagonal, double divisor, double& tolerance);
