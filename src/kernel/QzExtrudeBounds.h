// Extrusion of a profile body between two bounds, each a signed distance or up to a surface, a
// face or a body, and the kernel bound records they become. A refusal, a failed extrusion, a
// non-finite distance or a kernel exception answers 0 with the session as it was.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_extrude.h"

#include <cstdint>

// One bound of a bounded extrusion.
struct ExtrudeBound {
    enum Kind : std::uint32_t {
        distanceBound = 0,
        surfaceBound = 1,
        faceBound = 2,
        bodyBound = 3
    };
    std::uint32_t kind = distanceBound;
    // Signed distance from the profile along the direction; for an entity bound, the parameter
    // of the entity's reference point on the extrusion line.
    double distance = 0.0;
    // False extrudes to where the extrusion last leaves the bound entity.
    bool nearest = false;
    // The low 32 bits hold the kernel tag of the bound surface, face or body (0 for a distance).
    std::uint64_t tag = 0;
};

// The two bounds in the order the request gives them, and the setting the request always sets.
struct ExtrudeBounds {
    ExtrudeBound first;
    ExtrudeBound second;
    bool option76 = true;
};

// The kernel record of a bound: its token (kinds above 3 count as distances), forward unless
// the distance is negative, the distance's absolute value, the entity and the nearest flag.
VARNHOLT_API void ToPkBound(const ExtrudeBound& bound, PK_bound_def_t& out);
// The extrusion options for the bounds: the one with the smaller signed distance starts the
// extrusion (equal or unordered distances keep the given order).
VARNHOLT_API PK_BODY_extrude_o_t ExtrudeOptions(const ExtrudeBounds& bounds);

// A new body: the profile extruded along the direction between the bounds, its redundant
// topology removed. 0 when a distance is not finite (before any kernel call), when the kernel
// refuses or the extrusion fails.
VARNHOLT_API int ExtrudeBodyWithBounds(int profile, const double direction[3],
                                       const ExtrudeBounds& bounds);
