// Extrusion of a profile body along a direction between two bounds: signed distances, or up to a
// surface, a face or a body. A refusal (bad tag, wrong class, bad option version, a non-finite
// distance, failing algorithm) calls the error handler and leaves the partition as it was.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

enum {
    PK_bound_distance_c = 21850,
    PK_bound_surf_c = 21852,
    PK_bound_face_c = 21853,
    PK_bound_body_c = 21854
};

// One bound: its kind; forward false puts a distance bound behind the profile; the entity of a
// surface, face or body bound; nearest false goes to the farthest crossing of the entity.
typedef struct PK_bound_def_s {
    int bound = PK_bound_distance_c;
    PK_LOGICAL_t forward = PK_LOGICAL_true;
    double distance = 0.0;
    PK_ENTITY_t entity = 0;
    PK_LOGICAL_t nearest = PK_LOGICAL_true;
    int nth_division = 1;
    int option28 = 22980;
} PK_bound_def_t;

// Byte layout kept as callers may count it: the bounds at 8 and 40, logical at 76.
typedef struct PK_BODY_extrude_o_s {
    int o_t_version = 7;
    PK_bound_def_t start_bound;
    PK_bound_def_t end_bound = {
        PK_bound_distance_c, PK_LOGICAL_true, 1.0, 0, PK_LOGICAL_true, 1, 22980};
    int option72 = 0;
    PK_LOGICAL_t option76 = PK_LOGICAL_false;
    int option80 = 25691;
    PK_LOGICAL_t option84 = PK_LOGICAL_true;
    double option88 = 1.5707963267948966;
    int option96 = 26620;
} PK_BODY_extrude_o_t;

// Extrudes a copy of the profile (a sheet gives a solid, a wire a sheet, a vertex a wire) along
// direction between the bounds; the profile stays. A distance bound lies at its signed
// distance from the profile. An entity bound (the end bound ahead of the start, or the start
// bound behind the end) stops the extrusion where it first crosses the entity, or where it
// last leaves it when nearest is false. The answer is a new body with new tags and local
// status 21450 (21451 when it had to be mended); when the extrusion never crosses the entity
// or the result fails the check, body is 0 and the status 21452, with no error. When both
// bounds are entity bounds, each is sought from the profile (ahead of it when its forward flag
// is true, behind it otherwise) and the piece between the two crossings is kept; a miss of
// either, or a start past the end, is the failed status as above. Errors: bad_tag,
// wrong_class, bad_value (a zero or non-finite direction or distance, an empty range, an
// unknown bound, an entity start bound ahead of an entity end bound behind), bad_option_version,
// modelling_failed, boolean_failed.
PK_ERROR_code_t PK_BODY_extrude(PK_BODY_t profile, PK_VECTOR_t direction,
                                const PK_BODY_extrude_o_t* options, PK_BODY_t* body,
                                PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* local);

}  // extern "C"
