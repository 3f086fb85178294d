// Partitions and partition marks: a mark is a snapshot the partition can go back or forward to.
// Going to a mark restores the entities under their old tags; later entities stop being alive.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

enum {
    PK_PARTITION_type_standard_c = 23510,
    PK_PARTITION_type_light_c = 23511
};

typedef struct PK_PARTITION_delete_o_s {
    int o_t_version = 1;
    PK_LOGICAL_t delete_non_empty = PK_LOGICAL_false;
} PK_PARTITION_delete_o_t;

typedef struct PK_PMARK_goto_o_s {
    int o_t_version = 6;
    PK_LOGICAL_t want_new_entities = PK_LOGICAL_false;
    PK_LOGICAL_t want_mod_entities = PK_LOGICAL_false;
    PK_LOGICAL_t want_del_entities = PK_LOGICAL_false;
    int report_kind = 0;
} PK_PMARK_goto_o_t;

// Answers null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_create_empty(PK_PARTITION_t* partition);
// Answers bad_tag; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_set_current(PK_PARTITION_t partition);
// Answers null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_partition);
// Answers bad_option_version, bad_tag, current_partition, partition_not_empty.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_delete(PK_PARTITION_t partition,
                                    const PK_PARTITION_delete_o_t* options);
// Answers bad_tag, bad_value; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_set_type(PK_PARTITION_t partition, int type);
// Answers bad_tag, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_ask_type(PK_PARTITION_t partition, int* type);
// Answers bad_tag; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_ask_bodies(PK_PARTITION_t partition, int* n_bodies,
                                        PK_BODY_t** bodies);
// Answers bad_tag; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_ask_pmarks(PK_PARTITION_t partition, int* n_pmarks,
                                        PK_PMARK_t** pmarks);
// Answers bad_tag, corrupt_file, delta_failed, null_argument.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark);

// Arrays (each may be null): entities alive after the goto that were not alive before, alive
// before and after but changed, alive before and not after.
// Answers bad_pmark, bad_tag, corrupt_file, delta_failed; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark, int* n_new, PK_ENTITY_t** new_entities, int* n_mod,
                              PK_ENTITY_t** mod_entities, int* n_del, PK_ENTITY_t** del_entities);
// Answers bad_option_version, bad_pmark, bad_tag, corrupt_file, delta_failed.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_PMARK_goto_2(PK_PMARK_t pmark, const PK_PMARK_goto_o_t* options, int* n_new,
                                PK_ENTITY_t** new_entities, int* n_mod, PK_ENTITY_t** mod_entities,
                                int* n_del, PK_ENTITY_t** del_entities);
// Answers null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PMARK_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_pmark);
// Answers bad_pmark, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PMARK_ask_partition(PK_PMARK_t pmark, PK_PARTITION_t* partition);
// Deletes the marks; answers the marks that were deleted (kernel memory, may be null).
// Answers bad_pmark, bad_tag, bad_value, corrupt_file, delta_failed, null_argument.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_PMARK_delete(int n_pmarks, const PK_PMARK_t* pmarks, int* n_deleted,
                                PK_PMARK_t** deleted);

}  // extern "C"
