// Booleans: unite, subtract and intersect of a target with tools, with tracking. Faces and
// edges that survive keep their tags and attributes; a refused boolean changes nothing.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

enum {
    PK_boolean_intersect_c = 15901,
    PK_boolean_subtract_c = 15902,
    PK_boolean_unite_c = 15903
};
enum {
    PK_boolean_side_none_c = 22830,
    PK_boolean_side_positive_c = 22831,
    PK_boolean_side_default_c = 22832,
    PK_boolean_side_negative_c = 22833
};
enum {
    PK_boolean_result_success_c = 21650,
    PK_boolean_result_no_clash_c = 21651,
    PK_boolean_result_failed_c = 21653
};

// Byte layout kept as callers may count it: function at 4, flags at 32-34 and 40, tolerance
// (the fuzzy value) at 48, sides at 76 and 80.
typedef struct PK_BODY_boolean_o_s {
    int o_t_version = 19;
    int function = PK_boolean_unite_c;
    int reserved8[6] = {0, 0, 0, 0, 0, 0};
    PK_LOGICAL_t flag32 = PK_LOGICAL_false;
    PK_LOGICAL_t flag33 = PK_LOGICAL_false;
    PK_LOGICAL_t flag34 = PK_LOGICAL_false;
    int reserved36 = 0;
    PK_LOGICAL_t flag40 = PK_LOGICAL_false;
    double tolerance = 1e-5;  // 0: exact
    int reserved56[5] = {0, 0, 0, 0, 0};
    int target_side = PK_boolean_side_default_c;
    int tool_side = PK_boolean_side_default_c;
    int option84 = 22922;
} PK_BODY_boolean_o_t;

typedef struct PK_boolean_r_s {
    int result = PK_boolean_result_failed_c;
    PK_ENTITY_array_t bodies;  // the result bodies, the target first
    int n_fault_topols = 0;
    PK_TOPOL_t* fault_topols = nullptr;
} PK_boolean_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_boolean_r_f(PK_boolean_r_t* result);

// Moves the other bodies' contents into the body of the region, without a boolean: their faces,
// edges and vertices keep their tags and attributes, and the other bodies are deleted.
// Answers bad_tag, bad_value, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_REGION_combine_bodies(PK_REGION_t region, PK_BODY_t other);

// Answers bad_option_version, bad_tag, bad_value, boolean_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                  const PK_BODY_boolean_o_t* options, PK_TOPOL_track_r_t* tracking,
                                  PK_boolean_r_t* results);
// Answers bad_tag, bad_value, boolean_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_unite_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                     int* n_bodies, PK_BODY_t** bodies);
// Answers bad_tag, bad_value, boolean_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_subtract_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                        int* n_bodies, PK_BODY_t** bodies);
// Answers bad_tag, bad_value, boolean_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_intersect_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                         int* n_bodies, PK_BODY_t** bodies);

}  // extern "C"
