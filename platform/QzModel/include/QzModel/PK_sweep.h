// Sweeps and spins of faces and whole bodies, and bodies swept along a path. A refusal (bad tag,
// wrong class, bad option version, failing algorithm) leaves the partition as it was; a result
// that fails the check answers the failed status with no error and changes nothing.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Statuses of sweeps and spins: the result was valid, was mended first, or failed the check.
typedef int PK_sweep_status_t;
enum {
    PK_sweep_status_ok_c = 18100,
    PK_sweep_status_repaired_c = 18101,
    PK_sweep_status_failed_c = 18102
};

// Sweeps faces of one body along path: each face's prism is united with the body where the
// motion leaves it and cut from it where the motion enters it, coplanar pieces merged. The
// faces keep their tags on their moved images; n_laterals counts the new side faces. local
// true is refused (unsupported). Errors: bad_tag, wrong_class, bad_value (no faces, faces of
// several bodies, a zero or non-finite path), unsupported, modelling_failed, boolean_failed.
PK_ERROR_code_t PK_FACE_sweep(int n_faces, const PK_FACE_t* faces, PK_VECTOR_t path,
                              PK_LOGICAL_t local, int* n_laterals, PK_sweep_status_t* status);
// As PK_FACE_sweep, spinning the faces about axis by angle (radians, |angle| up to 2π). A full
// turn leaves no end face.
PK_ERROR_code_t PK_FACE_spin(int n_faces, const PK_FACE_t* faces, PK_AXIS1_sf_t axis, double angle,
                             PK_LOGICAL_t local, int* n_laterals, PK_sweep_status_t* status);

// Sweeps the whole body in place: a vertex becomes a line, a wire a sheet, a sheet a solid.
// The body keeps its tag; its old faces, edges and vertices stay as the base with their tags
// (bases: the old faces, or the edges of a wire, or the vertex of an acorn) and laterals are
// the new entities the motion generates (faces, or edges for an acorn). Either array may be
// null. Errors: bad_tag, wrong_class, bad_value (a solid, a zero or non-finite path),
// unsupported (local true), modelling_failed.
PK_ERROR_code_t PK_BODY_sweep(PK_BODY_t body, PK_VECTOR_t path, PK_LOGICAL_t local, int* n_laterals,
                              PK_TOPOL_t** laterals, int* n_bases, PK_TOPOL_t** bases,
                              PK_sweep_status_t* status);
PK_ERROR_code_t PK_BODY_spin(PK_BODY_t body, PK_AXIS1_sf_t axis, double angle, PK_LOGICAL_t local,
                             int* n_laterals, PK_TOPOL_t** laterals, int* n_bases,
                             PK_TOPOL_t** bases, PK_sweep_status_t* status);

// ---- Bodies swept along a path ----
enum {
    PK_sweep_output_c = 21560,
    PK_sweep_output_sheet_c = 21561,
    PK_sweep_alignment_c = 21520,
    PK_sweep_profile_default_c = 21830,
    PK_sweep_profile_vertex_c = 21831,
    PK_sweep_profile_boundary_c = 21832
};
// Byte layout kept as callers may count it: members at 4, 8 and 12.
typedef struct PK_BODY_make_swept_body_2_o_s {
    int o_t_version = 18;
    int output = PK_sweep_output_c;            // 21560: a solid from a sheet profile
    int alignment = PK_sweep_alignment_c;      // the profile keeps its angle to the path
    int profile = PK_sweep_profile_default_c;  // 21831 for a vertex profile, 21832 otherwise
} PK_BODY_make_swept_body_2_o_t;

typedef struct PK_BODY_tracked_sweep_2_r_s {
    PK_BODY_t body = 0;
    int status = 0;  // 0: the sweep succeeded
    PK_TOPOL_track_r_t tracking;
} PK_BODY_tracked_sweep_2_r_t;
void PK_BODY_tracked_sweep_2_r_f(PK_BODY_tracked_sweep_2_r_t* result);

// Sweeps the profile along the path wire from the start vertex (0: the wire's first vertex):
// a vertex profile gives a wire, a wire profile a sheet, a sheet profile (its boundary as the
// section) a solid. The answer is a new body with new tags; the profile and path stay. A sweep
// whose result fails the check answers status PK_sweep_status_failed_c, no body and no error.
// Errors: bad_tag, wrong_class, bad_value (not one profile, a start vertex off the path, a path
// that is not a wire), bad_option_version, modelling_failed.
PK_ERROR_code_t PK_BODY_make_swept_body_2(int n_profiles, const PK_BODY_t* profiles, PK_BODY_t path,
                                          const PK_VERTEX_t* start_vertices,
                                          const PK_BODY_make_swept_body_2_o_t* options,
                                          PK_BODY_tracked_sweep_2_r_t* result);

}  // extern "C"
