// Solid cylinders on a frame whose reference direction follows one fixed rule, so that the
// seam of the side face always lands in the same place. A kernel refusal answers 0 and leaves
// the partition as it was; the rule itself cannot fail (a zero axis gives the zero direction).
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

// A unit vector perpendicular to the axis: the guide Y, or X when |ay| is at least as large as
// both other components, with its part along the axis removed, then the axis turned a quarter
// turn about it. The zero vector for a zero axis.
VARNHOLT_API void ReferenceDirectionForAxis(const double axis[3], double out[3]);

// A solid cylinder standing on the base point along the axis (passed to the kernel as given),
// its frame's reference direction from ReferenceDirectionForAxis; 0 when the kernel makes none.
// No mark: a kernel refusal changes nothing.
VARNHOLT_API cvBody MakeSolidCylinder(const double base[3], const double axis[3], double radius,
                                      double height);
