// Attribute definitions and attributes: int, double and string fields on any entity.
// An entity may hold several attributes of one definition, answered in creation order.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

enum {
    PK_ATTDEF_class_01_c = 5801,
    PK_ATTDEF_class_06_c = 5806
};
enum {
    PK_ATTRIB_field_integer_c = 5901,
    PK_ATTRIB_field_real_c = 5902,
    PK_ATTRIB_field_string_c = 5903,
    PK_ATTRIB_field_vector_c = 5904,
    PK_ATTRIB_field_ustring_c = 5909
};

typedef struct PK_ATTDEF_sf_s {
    const char* name = nullptr;
    int attdef_class = PK_ATTDEF_class_01_c;
    int n_owner_types = 0;
    const PK_CLASS_t* owner_types = nullptr;
    int n_field_types = 0;
    const int* field_types = nullptr;
} PK_ATTDEF_sf_t;

// Attribute-definition callbacks: accepted, kept and never called by this layer.
typedef void (*PK_ATTDEF_callback_f)(PK_ENTITY_t owner, PK_ATTRIB_t attrib, void* data);
typedef struct PK_ATTDEF_callback_s {
    PK_ATTDEF_callback_f callback[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
} PK_ATTDEF_callback_t;

// Answers attdef_exists, bad_value, null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_ATTDEF_create(const PK_ATTDEF_sf_t* definition, PK_ATTDEF_t* attdef);
// Answers 0 and no error when no definition of that name exists.
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef);
// Answers bad_tag, null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_ATTDEF_ask_name(PK_ATTDEF_t attdef, char** name);
// Answers bad_tag; a refusal leaves the session as it was.
PK_ERROR_code_t PK_ATTDEF_register_callbacks(PK_ATTDEF_t attdef, PK_ATTDEF_callback_t callbacks);

// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_create_empty(PK_ENTITY_t owner, PK_ATTDEF_t attdef, PK_ATTRIB_t* attrib);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_owner(PK_ATTRIB_t attrib, PK_ENTITY_t* owner);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_attdef(PK_ATTRIB_t attrib, PK_ATTDEF_t* attdef);
// Answers bad_field, bad_tag, bad_value, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_set_ints(PK_ATTRIB_t attrib, int field, int n_values, const int* values);
// Answers bad_field, bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field, int* n_values, int** values);
// Answers bad_field, bad_tag, bad_value, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_nth_int(PK_ATTRIB_t attrib, int field, int n, int* value);
// Answers bad_field, bad_tag, bad_value, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_set_doubles(PK_ATTRIB_t attrib, int field, int n_values,
                                      const double* values);
// Answers bad_field, bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field, int* n_values,
                                      double** values);
// Answers bad_field, bad_tag, bad_value, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_nth_double(PK_ATTRIB_t attrib, int field, int n, double* value);
// Answers bad_field, bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_set_string(PK_ATTRIB_t attrib, int field, const char* string);
// The text is kernel memory (free it with PK_MEMORY_free); null when the field holds none.
// Answers bad_field, bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ATTRIB_ask_string(PK_ATTRIB_t attrib, int field, char** string);

// attdef 0 stands for every definition.
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_ask_first_attrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef,
                                           PK_ATTRIB_t* attrib);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_ask_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs,
                                      PK_ATTRIB_t** attribs);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ENTITY_delete_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_deleted);

}  // extern "C"
