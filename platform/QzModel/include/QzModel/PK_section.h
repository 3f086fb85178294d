// Sectioning a body with a sheet: the body is cut where the sheet crosses it into the pieces in
// front of the sheet and those behind it. A refusal (bad tag, wrong class, bad option version,
// failing algorithm) calls the error handler and leaves the partition as it was.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Byte layout kept as callers may count it: logicals at 16 and 17, token at 20, the fuzzy
// value at 24.
typedef struct PK_BODY_section_o_s {
    int o_t_version = 5;
    int reserved4[3] = {0, 0, 0};
    PK_LOGICAL_t option16 = PK_LOGICAL_false;
    PK_LOGICAL_t option17 = PK_LOGICAL_false;
    PK_LOGICAL_t reserved18[2] = {0, 0};
    int option20 = 21811;
    double tolerance = 1e-5;  // the fuzzy value; 0: exact
} PK_BODY_section_o_t;

enum {
    PK_section_result_success_c = 21750,
    PK_section_result_no_cut_c = 21753
};
typedef struct PK_section_2_r_s {
    int status = PK_section_result_no_cut_c;
    PK_ENTITY_array_t front;  // the pieces on the side the sheet's normal points to
    PK_ENTITY_array_t back;   // the pieces behind the sheet
} PK_section_2_r_t;
void PK_section_2_r_f(PK_section_2_r_t* result);

// Cuts the target with the sheet (which stays as it is). The target keeps its tag, and its
// faces, edges and vertices theirs, on the first piece in front of the sheet (the first piece
// behind it when none is in front); every other piece is a new body with new tags whose entities
// carry copies of the attributes of those they came from. A sheet that does not cut the target, or
// pieces that fail the check, answer status PK_section_result_no_cut_c, no error and no change.
// Errors: bad_tag, wrong_class, bad_value (a sheet that is no sheet body, the target itself,
// another partition, a bad fuzzy value), bad_option_version, boolean_failed.
PK_ERROR_code_t PK_BODY_section_with_sheet_2(PK_BODY_t target, PK_BODY_t sheet,
                                             const PK_BODY_section_o_t* options,
                                             PK_TOPOL_track_r_t* tracking,
                                             PK_section_2_r_t* result);

}  // extern "C"
