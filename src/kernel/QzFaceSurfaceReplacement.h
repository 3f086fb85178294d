// Solved geometry carried back into a kernel body: faces take new surfaces, edges new curves and
// vertices new positions in one kernel replacement, edges of a changed face without a new curve
// projected onto its new surface first. A refused or failed replacement answers false with the
// body exactly as it was; the kernel geometry made for the call is deleted on every way out.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_replace_surfs.h"
#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

#include <functional>
#include <vector>

class zRcbCurve;
class zRcbSurface;

// A face and its new surface (not owned); `orientation` set when the face's outward normal runs
// against the surface's normal. The second flag is not read here.
struct QzFaceSurfaceChange {
    int face = 0;
    const zRcbSurface* surface = nullptr;
    bool orientation = false;
    bool second = false;
};

// An edge and its new curve (not owned). The first flag would name an operation on the curve
// before conversion whose nature is not settled; its only caller leaves it clear and it is
// treated as clear. The second flag is not read here.
struct QzEdgeCurveChange {
    int edge = 0;
    const zRcbCurve* curve = nullptr;
    bool first = false;
    bool second = false;
};

struct QzVertexPositionChange {
    int vertex = 0;
    double position[3] = {0, 0, 0};
};

// Only the second flag is read: it chooses the replacement's option token.
struct QzFaceChangeOptions {
    bool first = false;
    bool second = false;
    bool third = false;
};

// The replacement's option block: its token 18340 when options are given with the second flag
// clear, the default 18341 otherwise.
VARNHOLT_API PK_FACE_replace_surfs_o_t FaceReplacementOptions(const QzFaceChangeOptions* options);

// Runs `attempt` at LengthAccuracy, then at ten and a hundred times it while the kernel answers
// an error; true when an attempt answers no error and the local status 21450. The local record
// handed to each attempt is freed after it.
VARNHOLT_API bool ReplaceWithGrowingTolerance(
    const std::function<PK_ERROR_code_t(double tolerance, PK_TOPOL_local_r_t* local)>& attempt);

// Gives the body's listed faces their new surfaces, the listed edges their curves and the listed
// vertices their positions. With no face change nothing is applied and the answer is true.
// `edges`, `vertices` and `options` may be null.
VARNHOLT_API bool ApplyFaceParameterChanges(int body, const std::vector<QzFaceSurfaceChange>* faces,
                                            const std::vector<QzEdgeCurveChange>* edges,
                                            const std::vector<QzVertexPositionChange>* vertices,
                                            const QzFaceChangeOptions* options);
