// Sheets on a sketch's surface by imprinting its curves: the bounded sheet that holds a box on a
// surface, and arcs brought to a parameter that starts at 0. Failures answer 0 or null with the
// session as it was; nothing throws.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRBox.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbSurface.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

// A sheet on the surface large enough to hold the box: a square of the plane, a band of the
// cylinder, the cone from its apex, the torus's own side of its axis; a solid sphere for a
// sphere. 0 for a null surface, any other kind, a cone of semi-angle 0 or a kernel refusal.
VARNHOLT_API cvBody MakeSheetForSurface(const zRcbSurface* surface, const zRBox3<double>& box);

// For an arc, an equal arc whose circle's X points at the arc's start, so that its parameter
// runs from 0 over the same span; null for any other curve.
VARNHOLT_API zRPtrWrapper<zRcbArc*> NormalizeArc(const zRcbTrimmedCurve* curve);
