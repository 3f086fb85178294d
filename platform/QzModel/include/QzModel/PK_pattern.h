// Face patterns: the feature that some faces of a solid make (a boss or a pocket) repeated on
// the body under transforms. A refusal leaves the partition as it was; an instance that cannot be
// made answers the failed status and keeps nothing, never a pattern with instances missing.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// Statuses of a face pattern: every instance made and the result valid, valid after a mend, or
// not made (nothing kept).
typedef int PK_pattern_status_t;
enum {
    PK_pattern_status_ok_c = 21360,
    PK_pattern_status_repaired_c = 21361,
    PK_pattern_status_failed_c = 21362
};

// Option tokens. The layer accepts each listed value and builds every pattern the same way:
// the feature volume is cut from or united with the body once per transform.
enum {
    PK_pattern_method_default_c = 21310,
    PK_pattern_method_boolean_c = 21312,
    PK_pattern_check_default_c = 21300,
    PK_pattern_faces_grouped_c = 21340,
    PK_pattern_faces_default_c = 21341,
    PK_pattern_instances_separate_c = 21350,
    PK_pattern_instances_default_c = 21351,
    PK_pattern_update_default_c = 23270,
    PK_pattern_tracking_default_c = 21370,
    PK_pattern_tracking_instances_c = 21371
};

// Byte layout kept as callers may count it: tokens at 4, 8, 12, 16, 20 and 32.
typedef struct PK_FACE_pattern_o_s {
    int o_t_version = 6;
    int method = PK_pattern_method_default_c;        // byte 4
    int check = PK_pattern_check_default_c;          // byte 8
    int faces = PK_pattern_faces_default_c;          // byte 12
    int instances = PK_pattern_instances_default_c;  // byte 16
    int update = PK_pattern_update_default_c;        // byte 20
    int reserved24[2] = {0, 0};
    int tracking = PK_pattern_tracking_default_c;  // byte 32
} PK_FACE_pattern_o_t;

// The new faces of one instance, in the body's tag order.
typedef struct PK_FACE_pattern_instance_s {
    int n_faces = 0;
    PK_FACE_t* faces = nullptr;
} PK_FACE_pattern_instance_t;

typedef struct PK_FACE_pattern_r_s {
    PK_pattern_status_t status = PK_pattern_status_failed_c;
    int n_instances = 0;
    PK_FACE_pattern_instance_t* instances = nullptr;  // one per transform, in transform order
} PK_FACE_pattern_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_FACE_pattern_r_f(PK_FACE_pattern_r_t* result);

// Repeats the feature that the faces make on their solid, once per transform. The feature is
// the difference between the body and the body without the faces: a boss when the body holds
// it (each copy is united with the body), a pocket otherwise (each copy is cut from it). The
// body keeps its tag and the original faces theirs; each instance record lists the faces its
// copy added. An instance whose boolean is refused, that leaves the body (a boss touching
// nothing, a pocket cutting nothing, a body split in two) or whose result fails the check
// answers PK_pattern_status_failed_c with no error and changes nothing.
// Errors: bad_tag, wrong_class, null_argument, bad_option_version, bad_value (no faces or
// transforms, faces of several bodies or of a body that is no solid, every face of the body, an
// option token outside those above), modelling_failed (the faces make no feature).
PK_ERROR_code_t PK_FACE_pattern(int n_faces, const PK_FACE_t* faces, int n_transfs,
                                const PK_TRANSF_t* transfs, const PK_FACE_pattern_o_t* options,
                                PK_FACE_pattern_r_t* result);

}  // extern "C"
