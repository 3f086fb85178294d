// Local operations on solids: hollowing with faces left open, moving chosen faces by their own
// offsets, and tapering faces about a parting face or plane. A refusal (bad tag, wrong class,
// bad option version, failing algorithm) calls the error handler and leaves the partition as
// it was; a result that fails the check answers local status 21452, no error and no change.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Byte layout kept as callers may count it: pierce count at 4, faces at 8, tokens at 60, 96.
typedef struct PK_BODY_hollow_o_s {
    int o_t_version = 11;
    int n_pierce_faces = 0;
    const PK_FACE_t* pierce_faces = nullptr;  // faces removed, leaving the hollow open
    int reserved16[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int option60 = 22310;
    int reserved64[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int option96 = 24120;
} PK_BODY_hollow_o_t;

// Hollows the solid to a wall of `thickness`: a positive thickness hollows inwards (the outer
// faces stay where they are), a negative one grows the wall outwards. Outer faces keep their
// tags, pierced faces go, the inner faces are new. tolerance is the precision the result is
// built to. Errors: bad_tag, wrong_class, bad_value (not a solid, a zero or non-finite
// thickness or tolerance, a pierce face of another body), bad_option_version, modelling_failed.
PK_ERROR_code_t PK_BODY_hollow_2(PK_BODY_t body, double thickness, double tolerance,
                                 const PK_BODY_hollow_o_t* options, PK_TOPOL_track_r_t* tracking,
                                 PK_TOPOL_local_r_t* local);

// Byte layout kept as callers may count it: count at 12, faces at 16, offsets at 24.
typedef struct PK_BODY_offset_o_s {
    int o_t_version = 12;
    int reserved4[2] = {0, 0};
    int n_offset_faces = 0;
    const PK_FACE_t* offset_faces = nullptr;
    const double* offsets = nullptr;  // one per face, along the face's outward normal
} PK_BODY_offset_o_t;

// Moves only the listed faces, each by its own offset (positive outwards); their neighbours
// follow and every face keeps its tag. With no faces listed every face moves by `offset`.
// Errors: bad_tag, wrong_class, bad_value (not a solid, non-finite values, a face of another
// body), null_argument (faces or offsets missing), bad_option_version, modelling_failed.
PK_ERROR_code_t PK_BODY_offset_2(PK_BODY_t body, double offset, double tolerance,
                                 const PK_BODY_offset_o_t* options, PK_TOPOL_track_r_t* tracking,
                                 PK_TOPOL_local_r_t* local);

// Byte layout kept as callers may count it: logical at 16, token at 96.
typedef struct PK_BODY_taper_o_s {
    int o_t_version = 11;
    int reserved4[3] = {0, 0, 0};
    PK_LOGICAL_t option16 = PK_LOGICAL_true;
    PK_LOGICAL_t reserved17[3] = {0, 0, 0};
    int reserved20[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int option96 = 22860;
} PK_BODY_taper_o_t;

// Tapers faces about the parting entity (a planar face or a plane), the neutral plane where the
// faces stay put. Faces above it lean by above_angle (radians) from the draw direction, faces
// below by below_angle from the reversed direction; a positive angle narrows the solid away
// from the neutral plane. Every face keeps its tag. Errors: bad_tag, wrong_class, bad_value
// (not a solid, a parting entity that is not planar, non-finite angles or direction, a face of
// another body), bad_option_version, modelling_failed.
PK_ERROR_code_t PK_BODY_taper(PK_BODY_t body, int n_above, const PK_FACE_t* above, int n_below,
                              const PK_FACE_t* below, PK_ENTITY_t parting,
                              PK_VECTOR_t draw_direction, double above_angle, double below_angle,
                              const PK_BODY_taper_o_t* options, PK_TOPOL_track_r_t* tracking,
                              PK_TOPOL_local_r_t* local);

}  // extern "C"
