// The small free functions requests share: the part's active sketch and its working profile,
// the projection of a model-space point into a 2D sketch, tests on directions, numbers as log
// text in the C notation whatever the host's locale, and the loggers of numeric input arrays.
// Lookups answer null; nothing here throws except by running out of memory.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbPlane.h"

#include <string>

class QzModelDoc;
class QzPart;
class QzSketch2d;
class QzSketch3d;
class QzProfile2d;
class QzProfile3d;

// The part's active sketch when the document is a part and that sketch is of the kind; null
// otherwise (and for a null document).
VARNHOLT_API QzSketch2d* GetActiveSketch2d(QzModelDoc* document);
VARNHOLT_API QzSketch3d* GetActiveSketch3d(QzModelDoc* document);

// The first valid profile of the part's active sketch of the kind. A sketch without one first
// gets a new empty profile (which records its insertion in the open transaction and receives
// the sketch's axis lines). Null for a null part or without an active sketch of the kind.
VARNHOLT_API QzProfile2d* GetActiveProfile2d(QzPart* part);
VARNHOLT_API QzProfile3d* GetActiveProfile3d(QzPart* part);

// The plane's (u, v) of the foot of the point; (0, 0) for a point the plane cannot project.
VARNHOLT_API zRPoint2<double> ProjectToSketch2d(const zRcbPlane& plane,
                                                const zRPoint3<double>& point);

// The angle from a to b turned about n, in [0, 2 pi): atan2(|a x b|, a . b), or 2 pi minus it
// when (a x b) . n is negative. Neither a nor b is normalised first.
VARNHOLT_API double OrientedAngle3d(const double a[3], const double b[3], const double n[3]);
// True when the unit vectors' dot product is below 1e-8 in size. A vector not longer than the
// single-precision 1e-7 counts as zero, so it is perpendicular to everything.
VARNHOLT_API bool IsPerpendicularDir(const double a[3], const double b[3]);
// Same or opposite directions, within the single-precision 1e-7 of the unit dot product; a
// vector not longer than that 1e-7 is parallel to nothing.
VARNHOLT_API bool IsParallelDir2d(const double a[2], const double b[2]);

// A number in fixed notation with six decimals ("%f"), always with a decimal point.
VARNHOLT_API std::string FixedText(double value);

// One line "\tCheck the input <label>: n = <n>: " followed by every value and ", ": doubles
// as FixedText, ints in decimal, flags as 0 or 1. A null list or a count below 1 leaves nothing
// after the first piece.
VARNHOLT_API bool LogInputDoubles(int n, const double* values, const char* label);
VARNHOLT_API bool LogInputInts(int n, const int* values, const char* label);
VARNHOLT_API bool LogInputBools(int n, const bool* values, const char* label);
