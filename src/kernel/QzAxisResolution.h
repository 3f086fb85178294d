// The axis of a kernel edge, face or base-library curve: a point and a direction for the spin,
// pattern, taper and extrusion requests. Each answers false when the item has no axis (a free
// curve, a sphere, a B-surface); the axis may then have been partly written. Every decision is
// logged, nothing in the model changes.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbFrame.h"

class zRcbCurve;

// A line gives its own axis (reversed on request; with placeOnEntity the point is projected
// onto it, replaced by its foot and used as the origin); a circle or an ellipse the axis of its
// frame. Any other curve, or a null one, answers false.
VARNHOLT_API bool AxisFromCurve(const zRcbCurve* curve, zRcbAxis& axis, bool placeOnEntity,
                                bool reverse, zRPoint3<double>* point);
// The axis of the edge's curve, placed at the edge's middle when asked and pointing along the
// edge.
VARNHOLT_API bool AxisFromEdge(cvEdge edge, zRcbAxis& axis, bool placeOnEntity);
// A plane gives its normal (at the face's middle along the outward normal when placeOnEntity,
// else the plane's own frame following the face's orientation); a cylinder, cone or torus its
// frame axis, placed at the foot of the face's middle when asked.
VARNHOLT_API bool AxisFromFace(cvFace face, zRcbAxis& axis, bool placeOnEntity);
