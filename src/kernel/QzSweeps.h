// Linear sweeps and rotational spins of faces and whole bodies, the nearest vertex of a path to
// a profile, and the sweep of a profile body along a wire path, with their option blocks. Every
// operation runs under a partition mark: a refusal, a failed status or an exception rolls the
// session back and answers false or 0.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_sweep.h"
#include "QzModel/PK_topol.h"

#include "zRCommonBase/zRcbFrame.h"

// Whether a sweep or spin's answer counts as success: no kernel error and the status valid or
// mended (18100, 18101).
VARNHOLT_API bool IsSweepSuccess(PK_ERROR_code_t code, PK_sweep_status_t status);

// A global sweep of faces of one body along the path vector (x, y, z).
VARNHOLT_API bool SweepFaces(void* reserved, int count, const int* faces, const double path[3]);
// A global sweep of the whole body in place: a wire becomes a sheet, a sheet a solid.
VARNHOLT_API bool SweepBody(int body, const double path[3]);
// A global spin of faces of one body about the axis by the angle (radians, as given).
VARNHOLT_API bool SpinFaces(void* reserved, int count, const int* faces, const zRcbAxis& axis,
                            double angle);
// A global spin of the whole body in place.
VARNHOLT_API bool SpinBody(int body, const zRcbAxis& axis, double angle);

// The vertex of `body` nearest to `other`: an existing vertex, or one imprinted on the edge that
// holds the nearest point (that change stays). 0, with the session as it was, otherwise.
VARNHOLT_API int FindOrImprintNearestVertex(int body, int other);

// The swept-body options: output 21560 when `flag` is set (21561 otherwise), alignment 21520,
// profile 21831 for an acorn profile (body type 5604) and 21832 for every other.
VARNHOLT_API PK_BODY_make_swept_body_2_o_t SweptBodyOptions(PK_BODY_type_t profileType, bool flag);

// Sweeps the profile along the path wire. A path of one region starts at its vertex nearest the
// profile (imprinted when need be), else at startVertex. The new body has its redundant
// topology merged. 0 on any failure, with the session rolled back to before the call (the
// imprinted start vertex goes too).
VARNHOLT_API int MakeSweptBodyAlongPath(int profile, int path, int startVertex, bool flag);
