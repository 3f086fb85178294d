// Conversion of curves, surfaces and transforms between the kernel and the base library.
// Towards the base library the answer is a new object in an owning wrapper (empty when the input
// does not convert); towards the kernel it is the tag of a new entity in the current partition
// (0 when the kernel refuses), or false for a transform. Nothing here throws on bad input.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbBoundedSurface.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbSurface.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

// A kernel basis set (location, axis, reference direction) as a frame: X from the reference
// direction, Z from the axis, Y = Z x X.
VARNHOLT_API zRcbFrame FrameFromPkBasis(const PK_AXIS2_sf_t& basis);

// Lines, circles and ellipses convert to their own kind; a straight spcurve becomes a line;
// every other curve goes through its B-spline form.
VARNHOLT_API zRPtrWrapper<zRcbCurve*> PkCurveToCurve(int curve);
// The curve's B-spline form in base-library terms (Cartesian control points, weights apart).
// Curves that are not B-curves are approximated by a temporary B-curve, which is deleted.
VARNHOLT_API bool PkCurveToBSplineData(int curve, zRBSplineData& data);
// A new kernel B-curve from the data; a closed curve the kernel refuses as periodic is made
// again as non-periodic. 0 when the data is unusable or the kernel refuses.
VARNHOLT_API int BSplineDataToPkCurve(const zRBSplineData& data);
// Maps the knots of a B-spline approximation onto the parameter range [start, end] of the curve
// it stands for: the knot where the running multiplicity first passes the degree becomes start,
// the next one where it first passes pointCount becomes end. False, leaving the knots as they
// were, when there are no two such knots or they are equal (the map would divide by zero).
VARNHOLT_API bool MapBSplineKnotsOntoInterval(zRBSplineData& data, int pointCount, double start,
                                              double end);
// A new kernel line, circle, ellipse or B-curve; 0 for other kinds or a null curve.
VARNHOLT_API int CurveToPkCurve(const zRcbCurve* curve);

// The edge's curve over the edge's interval (in the curve's own direction); empty when the edge
// has no curve or it does not convert.
VARNHOLT_API zRPtrWrapper<zRcbTrimmedCurve*> EdgeToTrimmedCurve(cvEdge edge);
// The face's surface over the face's uv box ((0, 0, 0, 0) when the box cannot be found),
// marked reversed when the face runs against its surface.
VARNHOLT_API zRPtrWrapper<zRcbBoundedSurface*> FaceToBoundedSurface(cvFace face);

// Planes, cylinders, cones, spheres, tori, offset, swept and spun surfaces; empty for other
// classes. A cone whose radius at its basis point is 1e-8 or less gets the radius 0.01 (logged).
VARNHOLT_API zRPtrWrapper<zRcbSurface*> PkSurfaceToSurface(int surface);
// A new kernel surface of the same kind; 0 for a null surface, other kinds or a refusal.
VARNHOLT_API int SurfaceToPkSurface(const zRcbSurface* surface);

// A new kernel transform; *transf is 0 first and stays 0 when the scale is zero within 1e-8 or
// the kernel refuses the matrix (then false).
VARNHOLT_API bool XformToPkTransform(const zRXform& xform, int* transf);
// The kernel transform as rotation, translation and scale; false for tag 0, a failed query or a
// matrix whose scale entry is zero.
VARNHOLT_API bool PkTransformToXform(int transf, zRXform& xform);

// The curve itself as the derived class when it is of that kind; null otherwise.
VARNHOLT_API zRcbLine* AsCbLine(zRcbCurve* curve);
VARNHOLT_API zRcbCircle* AsCbCircle(zRcbCurve* curve);
VARNHOLT_API zRcbEllipse* AsCbEllipse(zRcbCurve* curve);
