// Bounded extrusion: the bounds become kernel bound records ordered by signed distance, the
// profile is extruded under a partition mark, and a refusal or a failed local status rolls the
// session back. The kernel's tracking and local records are freed on every way out.
#include "kernel/QzExtrudeBounds.h"

#include "kernel/PkMarkGuard.h"

#include "QzModel/PK_topol.h"
#include "QzModel/PK_topol_edit.h"

#include <cmath>

namespace {

int BoundToken(std::uint32_t kind) {
    switch (kind) {
        case ExtrudeBound::surfaceBound:
            return PK_bound_surf_c;
        case ExtrudeBound::faceBound:
            return PK_bound_face_c;
        case ExtrudeBound::bodyBound:
            return PK_bound_body_c;
        default:
            return PK_bound_distance_c;
    }
}

bool IsExtrusionMade(PK_ERROR_code_t code, PK_BODY_t body, const PK_TOPOL_local_r_t& local) {
    return code == PK_ERROR_no_errors && body != 0 &&
           (local.status == PK_local_status_ok_c || local.status == PK_local_status_repaired_c);
}

}  // namespace

void ToPkBound(const ExtrudeBound& bound, PK_bound_def_t& out) {
    out.bound = BoundToken(bound.kind);
    out.forward = bound.distance < 0.0 ? PK_LOGICAL_false : PK_LOGICAL_true;
    out.distance = std::abs(bound.distance);
    out.entity = static_cast<PK_ENTITY_t>(static_cast<std::uint32_t>(bound.tag));
    out.nearest = bound.nearest ? PK_LOGICAL_true : PK_LOGICAL_false;
}

PK_BODY_extrude_o_t ExtrudeOptions(const ExtrudeBounds& bounds) {
    PK_BODY_extrude_o_t options;
    options.option76 = bounds.option76 ? PK_LOGICAL_true : PK_LOGICAL_false;
    const bool swapped = bounds.first.distance > bounds.second.distance;
    ToPkBound(swapped ? bounds.second : bounds.first, options.start_bound);
    ToPkBound(swapped ? bounds.first : bounds.second, options.end_bound);
    return options;
}

int ExtrudeBodyWithBounds(int profile, const double direction[3], const ExtrudeBounds& bounds) {
    // A NaN would count as forward and an infinity would reach the kernel as a length.
    if (!std::isfinite(bounds.first.distance) || !std::isfinite(bounds.second.distance))
        return 0;
    PK_BODY_t extruded = 0;
    RunUnderPMark([&] {
        const PK_BODY_extrude_o_t options = ExtrudeOptions(bounds);
        PK_TOPOL_track_r_t tracking;
        PK_TOPOL_local_r_t local;
        PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> trackingGuard(tracking);
        PkResultGuard<PK_TOPOL_local_r_t, PK_TOPOL_local_r_f> localGuard(local);
        const PK_VECTOR_t path{{direction[0], direction[1], direction[2]}};
        PK_BODY_t body = 0;
        const PK_ERROR_code_t code =
            PK_BODY_extrude(profile, path, &options, &body, &tracking, &local);
        if (!IsExtrusionMade(code, body, local))
            return false;
        PK_TOPOL_delete_redundant(body);
        extruded = body;
        return true;
    });
    return extruded;
}
