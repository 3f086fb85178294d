// Kernel bodies from lists of trimmed curves: wire bodies whose edges run one way along the
// chain, point imprints on edges, and the option blocks of the wire and trimmed-sheet calls.
// Every maker works under a partition mark: a failure answers 0 and leaves the session as it was.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_curve.h"
#include "QzModel/PK_surf.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <vector>

// A wire body with one edge per curve over its interval (a falling interval is handed to the
// kernel rising). Under the PK modeller the edges are made to run the way the first edge runs
// along its curve; under Corvid they keep the kernel's orientation. A single closed periodic
// curve gets its vertex at its start point when imprintStart is set. *firstVertex and
// *lastVertex (either may be null) are 0 first and receive the wire's end vertices: those of
// the one edge (swapped when its interval falls), else the first vertex of curve 0's edge and
// the last of the last curve's edge. 0 for an empty list or any kernel refusal or exception.
VARNHOLT_API cvBody MakeWireBodyFromCurves(const std::vector<const zRcbTrimmedCurve*>& curves,
                                           bool imprintStart, cvVertex* firstVertex,
                                           cvVertex* lastVertex, double tolerance);

// Splits the edge at the point (a vertex already there is answered as it is, with no new edge).
// The kernel point made for the imprint is deleted again. True when the imprint succeeded.
VARNHOLT_API bool ImprintPointOnEdge(cvEdge edge, const zRPoint3<double>& point, int* newVertex,
                                     int* newEdge);

// The wire call's options: ends joined within max(tolerance + 1e-7, 1e-6), short curves
// refused, no disjoint pieces, branching allowed, the new edges and their curve indices asked.
VARNHOLT_API PK_CURVE_make_wire_body_o_t WireBodyOptions(double tolerance);
// The trimmed-sheet call's options; separate loops may bound separate faces only in the
// several-loop form.
VARNHOLT_API PK_SURF_make_sheet_trimmed_o_t TrimmedSheetOptions(bool severalLoops);
// The one-loop trimmed sheet's tolerance: the given value kept within
// [zRcbGeoAccuracy::LengthAccuracy, 0.0001].
VARNHOLT_API double ClampTrimmedSheetTolerance(double tolerance);
