// MakeArcBetweenLines: the arc that shows the angle between two lines, and the direction test it
// uses. Free functions on the base library alone, so the sketch model may measure angles with
// them. Missing or non-line curves answer none; lines that do not meet answer none with a log line.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Polylines of a symbol or dimension in model units; a run of fewer than two points draws
// nothing. Builders append to a run list and never clear it.
using QzLineRun = std::vector<zRPoint3<double>>;
using QzLineRuns = std::vector<QzLineRun>;

// Both vectors made unit (one no longer than 1e-7, as a float, counts as zero): true when their
// dot product exceeds 0.99999999.
VARNHOLT_API bool IsSameDirection(const zRVector3<double>& a, const zRVector3<double>& b);

// The arc of radius |radius| about the lines' meeting point from line 1 to line 2. sides holds
// one side per line (0: choose; +1 / -1: towards increasing / decreasing parameter) and gets
// the sides used; sector gets which of the four angles (1 to 4) the arc spans, relative to the
// lines' own directions. With runs, appends [E1, P], [E2, P] (the extension lines) and an empty
// run for the caller's arc. The arc's interval span is the angle in radians.
VARNHOLT_API std::unique_ptr<zRcbArc> MakeArcBetweenLines(const zRcbTrimmedCurve* line1,
                                                          const zRcbTrimmedCurve* line2,
                                                          std::array<std::int32_t, 2>& sides,
                                                          std::int32_t& sector, double radius,
                                                          QzLineRuns* runs);
