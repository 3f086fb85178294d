// Bodies swept along a straight path while the profile turns about it by a twist law and,
// optionally, grows or shrinks by a scale law: threads and coils. A refusal leaves the partition
// as it was; a result that fails the check answers the failed status, no body and no error.
#pragma once

#include "QzModel/PK_sweep.h"
#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Statuses of a law sweep: valid, valid after a mend, or no body.
typedef int PK_law_sweep_status_t;
enum {
    PK_law_sweep_status_ok_c = 21580,
    PK_law_sweep_status_failed_c = 21581,
    PK_law_sweep_status_repaired_c = 21588
};

// Kinds of law.
enum {
    PK_sweep_law_none_c = 21570,
    // Values at vertices of the path, linear in arc length between them (the scale law).
    PK_sweep_law_vertices_c = 21571,
    // A B-spline function of the twist angle (radians): its knots are angles, its values the
    // fraction of the path's length (0 at the start vertex, 1 at the other end) reached at that
    // angle, clamped at both ends. Where the function reaches a fraction, the profile has turned
    // about the path by that angle less the angle at fraction 0: a rising angle turns it
    // counter-clockwise seen from the end of the path. Its values must rise or fall strictly.
    PK_sweep_law_bspline_c = 21573
};
// How a scale law scales the profile: about the path, in the plane square to it. The centre at
// byte 216 names the point of the profile the law was worked out for; the scaling does not
// depend on it.
enum {
    PK_sweep_scale_about_path_c = 22540,
    PK_sweep_scale_default_c = 22542
};

// Byte layout kept as callers may count it: profile token 12; twist law 16 (kind), 48 (degree),
// 52 (number of values), 64 (values), 72 (number of knots), 80 (knot multiplicities), 88
// (knots); scale law 104 (kind), 112 (number of vertices), 120 (vertices), 128 (values);
// tolerance 200, logical 208, scale kind 212, scale centre 216.
typedef struct PK_BODY_make_swept_body_o_s {
    int o_t_version = 8;
    int reserved4[2] = {0, 0};
    int profile = PK_sweep_profile_default_c;  // 21832: the sheet's boundary is the section
    int twist_law = PK_sweep_law_none_c;
    int reserved20[7] = {0, 0, 0, 0, 0, 0, 0};
    int twist_degree = 0;
    int twist_n_values = 0;
    int reserved56[2] = {0, 0};
    const double* twist_values = nullptr;
    int twist_n_knots = 0;
    int reserved76 = 0;
    const int* twist_multiplicities = nullptr;
    const double* twist_knots = nullptr;
    int reserved96[2] = {0, 0};
    int scale_law = PK_sweep_law_none_c;
    int reserved108 = 0;
    int scale_n_vertices = 0;
    int reserved116 = 0;
    const PK_VERTEX_t* scale_vertices = nullptr;
    const double* scale_values = nullptr;
    int reserved136[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    double tolerance = 1e-5;                  // the sweep's tolerance
    PK_LOGICAL_t flag208 = PK_LOGICAL_false;  // accepted; the body is built the same either way
    int scale_kind = PK_sweep_scale_default_c;
    PK_VECTOR_t scale_centre = {{0, 0, 0}};
} PK_BODY_make_swept_body_o_t;

typedef struct PK_BODY_tracked_sweep_r_s {
    PK_law_sweep_status_t status = PK_law_sweep_status_failed_c;
    PK_BODY_t body = 0;
    PK_TOPOL_track_r_t tracking;  // the new body's entities, as created
} PK_BODY_tracked_sweep_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_BODY_tracked_sweep_r_f(PK_BODY_tracked_sweep_r_t* result);

// Sweeps the profile (a sheet of one face, whose boundary is the section, or a wire) along the
// path, a wire of collinear straight edges, from the start vertex (0: the wire's first vertex).
// A sheet gives a solid, a wire a sheet. The answer is a new body with new tags; the profile
// and path stay. Without a twist law the profile keeps its angle to the path; without a scale
// law its size.
// Errors: bad_tag, wrong_class, null_argument, bad_option_version, bad_value (a profile of
// several faces or of another type, a path that is not a wire, a start vertex off the path, a
// law whose counts, knots or values do not fit, a non-finite or non-positive tolerance),
// unsupported (a twist law along a path that is not straight), modelling_failed.
PK_ERROR_code_t PK_BODY_make_swept_body(PK_BODY_t profile, PK_BODY_t path, PK_VERTEX_t start,
                                        const PK_BODY_make_swept_body_o_t* options,
                                        PK_BODY_tracked_sweep_r_t* result);

}  // extern "C"
