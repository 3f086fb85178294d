// Bodies lofted through profiles, their lateral edges joining the vertices the caller matched,
// optionally along guide wires. A refusal leaves the partition as it was; a loft whose result
// fails the check answers the failed status, no body and no error.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

typedef int PK_loft_status_t;
enum {
    PK_loft_status_ok_c = 21550,
    PK_loft_status_failed_c = 21551
};

// Option tokens. The layer accepts each listed value and lofts every body the same way: a
// smooth surface through the sections (they keep their positions), a solid when the end
// profiles are sheets and every profile is closed.
enum {
    PK_loft_check_default_c = 18020,
    PK_loft_end_free_c = 21531,
    PK_loft_end_default_c = 21540,
    PK_loft_alignment_c = 21520,
    PK_loft_profile_default_c = 21830,
    PK_loft_profile_matched_c = 21831,
    PK_loft_update_default_c = 22523,
    PK_loft_label_default_c = 22770,
    PK_loft_label_lateral_c = 22771,
    PK_loft_simplify_default_c = 23020
};

// One vertex of profile i and the vertex of profile i + 1 its lateral edge runs to.
typedef struct PK_VERTEX_pair_s {
    PK_VERTEX_t vertices[2];
} PK_VERTEX_pair_t;
// The matches between one profile and the next: the profile's body, then the pairs.
typedef struct PK_BODY_vertex_matches_s {
    PK_BODY_t body = 0;
    int n_matches = 0;
    const PK_VERTEX_pair_t* matches = nullptr;
} PK_BODY_vertex_matches_t;

// Byte layout kept as callers may count it: tokens at 8, 16, 20, 160, 164, 320, 324, 404, 408
// and 416; guides at 304 and 312; match records at 328 and 336; tolerance 392; logical 400.
typedef struct PK_BODY_make_lofted_body_o_s {
    int o_t_version = 15;
    int reserved4 = 0;
    int check = PK_loft_check_default_c;  // byte 8
    int reserved12 = 0;
    int start_end = PK_loft_end_free_c;      // byte 16
    int start_kind = PK_loft_end_default_c;  // byte 20
    int reserved24[34] = {};
    int finish_end = PK_loft_end_free_c;      // byte 160
    int finish_kind = PK_loft_end_default_c;  // byte 164
    int reserved168[34] = {};
    int n_guides = 0;  // byte 304
    int reserved308 = 0;
    const PK_BODY_t* guides = nullptr;        // byte 312
    int alignment = PK_loft_alignment_c;      // byte 320
    int profile = PK_loft_profile_default_c;  // byte 324
    int n_matches = 0;                        // byte 328: 0, or one record per pair of profiles
    int reserved332 = 0;
    const PK_BODY_vertex_matches_t* matches = nullptr;  // byte 336
    int reserved344[12] = {};
    double tolerance = 1e-5;                  // byte 392
    PK_LOGICAL_t flag400 = PK_LOGICAL_false;  // accepted; the body is lofted the same either way
    int update = PK_loft_update_default_c;    // byte 404
    int label = PK_loft_label_default_c;      // byte 408
    int reserved412 = 0;
    int simplify = PK_loft_simplify_default_c;  // byte 416
} PK_BODY_make_lofted_body_o_t;

typedef struct PK_BODY_tracked_loft_r_s {
    PK_loft_status_t status = PK_loft_status_failed_c;
    PK_BODY_t body = 0;
    PK_TOPOL_track_r_t tracking;  // the new body's entities, as created
} PK_BODY_tracked_loft_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_BODY_tracked_loft_r_f(PK_BODY_tracked_loft_r_t* result);

// Lofts a new body through the profiles in order: sheets of one face (their boundary), wires,
// or vertices at either end, each started at its start vertex (start_vertices may be null, an
// entry 0: the profile's own first vertex). With match records (one per pair of consecutive
// profiles, pairs of a vertex of profile i and one of profile i + 1), each section is turned to
// run the way the matches do and its edges are split so that every matched pair is joined by a
// lateral edge. A vertex matched to several vertices of the other profile is joined to the
// first of them along the profiles' order; the others are joined to points added on its
// profile, spaced along its edge towards the next match as they are spaced on theirs. Without
// match records, profiles of different edge counts get points where OpenCASCADE's compatibility
// pass puts them. One guide: the sections are swept along it. Two guides: along the first,
// turned so that they follow the second.
// Errors: bad_tag, wrong_class, null_argument, bad_option_version, bad_value (fewer than two
// profiles, a profile of another type, a start vertex or match vertex off its profile, match
// records whose count, bodies or order do not fit, an option token outside those above),
// unsupported (more than two guides), modelling_failed.
PK_ERROR_code_t PK_BODY_make_lofted_body(int n_profiles, const PK_BODY_t* profiles,
                                         const PK_VERTEX_t* start_vertices,
                                         const PK_BODY_make_lofted_body_o_t* options,
                                         PK_BODY_tracked_loft_r_t* result);

}  // extern "C"
