// Helix sweeps: threads and coils made by sweeping a profile along a straight path on the helix
// axis while it turns about the path by a twist law and, with a taper, scales linearly. Inputs
// without a real answer are refused before any kernel call; every other failure answers 0 with
// the partition as it was, the helper wires gone and the session checks as before.
#pragma once

#include "kernel/QzHelixLaws.h"
#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_law_sweep.h"

#include <array>

// How far a profile lies from the axis curve: the distance, the axis parameter nearest the
// centre of the profile's edges, and the point that gave the distance (the scale centre). When
// the centre lies on the axis the distance is taken from the first edge end point off it, so a
// profile centred on its axis still scales about its rim. found is false when the kernel gave
// no centre or no range.
struct HelixProfileRange {
    bool found = false;
    double radius = 0.0;
    double axisParameter = 0.0;
    PK_VECTOR_t scaleCentre{};
};
VARNHOLT_API HelixProfileRange RangeProfileToAxis(int edgeCount, const int* edges,
                                                  PK_CURVE_t axisCurve);

// The sweep option block of a helix with the arrays it points into: the twist law always, the
// scale law only after SetTaper. The block points into the object, so it is neither copied nor
// moved.
struct HelixSweepSettings {
    HelixSweepSettings(const HelixTwistLaw& law, double tolerance);
    HelixSweepSettings(const HelixSweepSettings&) = delete;
    HelixSweepSettings& operator=(const HelixSweepSettings&) = delete;

    // The scale law from 1 at the start vertex to `scale` at the other one, the values listed in
    // the order of `vertices` (the path's vertex array), about the centre.
    void SetTaper(const std::array<PK_VERTEX_t, 2>& vertices, PK_VERTEX_t start, double scale,
                  const PK_VECTOR_t& centre);

    HelixTwistLaw twist;
    std::array<int, 2> multiplicities{3, 3};
    std::array<PK_VERTEX_t, 2> pathVertices{};
    std::array<double, 2> scales{};
    PK_BODY_make_swept_body_o_t options;
};

// Sweeps the profile sheet along the axis segment start-end: `pitch` per turn at the start,
// growing by `pitchGrowth` per turn, right- or left-handed, tapered by `taperAngle` (radians, 0
// for none), the tolerance divided by `toleranceDivisor`. The fourth double is not read.
// *repairedFlag (may be null) is set when the kernel had to mend the body. The new body, or 0.
VARNHOLT_API int MakeHelixBody(int profile, const double start[3], const double end[3],
                               bool* repairedFlag, double pitch, double pitchGrowth,
                               bool rightHanded, double notRead, double taperAngle,
                               double toleranceDivisor);
