// Blends and chamfers in two stages: definitions wait on edges (rolled back with their marks),
// then the body's blends are fixed in one operation. A refusal calls the error handler and
// leaves the partition as it was; a fix that fails keeps the definitions and changes nothing.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

typedef struct PK_EDGE_set_blend_constant_o_s {
    int o_t_version = 2;
} PK_EDGE_set_blend_constant_o_t;
// Puts a constant-radius blend on each edge, replacing any waiting one; blend_edges answers the
// edges that took it. Answers bad_option_version, bad_tag, bad_value (a radius of zero or below,
// an edge not between two faces), null_argument, wrong_class; a refusal leaves the partition as
// it was.
PK_ERROR_code_t PK_EDGE_set_blend_constant(int n_edges, const PK_EDGE_t* edges, double radius,
                                           const PK_EDGE_set_blend_constant_o_t* options,
                                           int* n_blend_edges, PK_EDGE_t** blend_edges);

typedef struct PK_EDGE_set_blend_chamfer_o_s {
    int o_t_version = 1;
} PK_EDGE_set_blend_chamfer_o_t;
// Puts a chamfer on each edge: range1 on the reference face (ref_faces[i], or with null the
// edge's first face), range2 on the other. blend_edges answers the edges that took it. Answers
// bad_option_version, bad_tag, bad_value (a range of zero or below, an edge not between two
// faces, a reference face not at the edge), null_argument, wrong_class; a refusal leaves the
// partition as it was.
PK_ERROR_code_t PK_EDGE_set_blend_chamfer(int n_edges, const PK_EDGE_t* edges, double range1,
                                          double range2, const PK_FACE_t* ref_faces,
                                          const PK_EDGE_set_blend_chamfer_o_t* options,
                                          int* n_blend_edges, PK_EDGE_t** blend_edges);

typedef int PK_blend_fault_t;
enum {
    PK_blend_fault_no_fault_c = 21790,
    PK_blend_fault_failed_c = 21791  // the blends could not be made: fault_edge says where
};
// Byte layout kept as callers may count it: token at 56, logicals at 64 and 128.
typedef struct PK_BODY_fix_blends_o_s {
    int o_t_version = 31;
    int reserved4[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int option56 = 21770;
    int reserved60 = 0;
    PK_LOGICAL_t option64 = PK_LOGICAL_true;
    PK_LOGICAL_t reserved65[3] = {0, 0, 0};
    int reserved68[15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PK_LOGICAL_t option128 = PK_LOGICAL_false;
} PK_BODY_fix_blends_o_t;
// Makes the body's waiting blends: constant ones first, then chamfers. Blend faces are new; the
// faces beside them keep their tags; the definitions are cleared. For each blend face i,
// underlying[i] answers the faces it lies between and topols[i] the edge it replaced (output
// pointers may be null). A failure answers PK_blend_fault_failed_c, the first edge that fails,
// and modelling_failed, with the body and its definitions as they were. Answers
// bad_option_version, bad_tag, modelling_failed, wrong_class; a refusal leaves the partition as
// it was.
PK_ERROR_code_t PK_BODY_fix_blends(PK_BODY_t body, const PK_BODY_fix_blends_o_t* options,
                                   int* n_blends, PK_FACE_t** blends, PK_FACE_array_t** underlying,
                                   PK_TOPOL_t** topols, PK_blend_fault_t* fault,
                                   PK_EDGE_t* fault_edge, PK_TOPOL_t* fault_topol);

}  // extern "C"
