// Questions and changes that apply to any entity: class, liveness, copy, delete, partition.
// A tag that is not alive answers PK_ERROR_bad_tag (PK_ENTITY_is answers false instead).
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// Answers bad_tag, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* cls);
// Answers null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_entity);
// Answers bad_tag, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_ask_identifier(PK_ENTITY_t entity, int* identifier);
// Answers bad_tag, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_ask_partition(PK_ENTITY_t entity, PK_PARTITION_t* partition);
// Copies into the current partition, attributes included; a body's topology is copied with it.
// Answers bad_tag, modelling_failed, null_argument, unsupported, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_copy(PK_ENTITY_t entity, PK_ENTITY_t* copy);
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_delete(int n_entities, const PK_ENTITY_t* entities);
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_CLASS_is_subclass(PK_CLASS_t may_be_subclass, PK_CLASS_t cls,
                                     PK_LOGICAL_t* is_subclass);

}  // extern "C"
