// Small questions to the kernel about one edge, face or entity: owning body, curve, interval,
// length and middle point of an edge, surface, edges, point and normal of a face, liveness,
// class name, copy and mass amount. Each answers 0, 0.0, false or "null" when the kernel cannot
// answer; none logs or changes the model (except CopyPkEntity, which adds a copy).
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"

VARNHOLT_API cvBody GetEdgeBody(cvEdge edge);
// True when the edge runs against its curve, and also when the kernel cannot say.
VARNHOLT_API bool IsEdgeReversed(cvEdge edge);
VARNHOLT_API int GetEdgeCurve(cvEdge edge);
// False when the kernel cannot answer; the interval is then not to be used.
VARNHOLT_API bool GetEdgeInterval(cvEdge edge, PK_INTERVAL_t& interval);
// The curve point at the middle of the edge's interval.
VARNHOLT_API bool GetEdgeMidPoint(cvEdge edge, zRPoint3<double>& point);
VARNHOLT_API double GetEdgeLength(cvEdge edge);

VARNHOLT_API cvBody GetFaceBody(cvFace face);
// The face's edges in kernel memory at *edges (the caller frees them with PK_MEMORY_free, best
// through a cvEntArray); the count, 0 when the kernel cannot answer.
VARNHOLT_API int GetFaceEdges(cvFace face, int** edges);
VARNHOLT_API int GetFaceSurface(cvFace face);
// The surface point at the middle of the face's uv box and the face's outward normal there.
// False, leaving both unchanged, when the face has no surface or no uv box.
VARNHOLT_API bool GetFacePointAndNormal(cvFace face, zRPoint3<double>& point,
                                        zRVector3<double>& normal);

// False for 0 and for tags the kernel no longer knows.
VARNHOLT_API bool IsPkEntity(int tag);
// The short name of the entity's kernel class ("face", "cyl", ...); "null" for an unknown class
// or a failed query. The texts are static.
VARNHOLT_API const char* PkClassName(int tag);
// The name of a class token, as PkClassName gives it.
VARNHOLT_API const char* PkClassTokenName(int classToken);
// A copy in the current partition; 0 when the kernel refuses.
VARNHOLT_API int CopyPkEntity(int tag);
// Volume of a solid, area of a sheet or face, length of a wire or edge; 0.0 on any failure,
// exceptions from the kernel included.
VARNHOLT_API double GetTopolAmount(int topol);
