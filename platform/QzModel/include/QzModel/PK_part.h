// Part files: bodies and assemblies written and read through the frustrum file callbacks, in
// this layer's own format. Attributes, tags' order, assemblies and instances travel with them.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

enum {
    PK_transmit_format_text_c = 18220,
    PK_transmit_format_binary_c = 18222
};

typedef struct PK_PART_transmit_o_s {
    int o_t_version = 4;
    int transmit_format = PK_transmit_format_text_c;
    PK_LOGICAL_t transmit_flag = PK_LOGICAL_true;  // accepted; attributes always travel
    int transmit_version = 26130;
} PK_PART_transmit_o_t;

typedef struct PK_PART_receive_o_s {
    int o_t_version = 8;
    int transmit_format = PK_transmit_format_text_c;
    PK_LOGICAL_t receive_flag = PK_LOGICAL_true;  // accepted; attributes always travel
    int receive_mode = 23441;
    int receive_check = 25100;
    int receive_units = 26380;
    int receive_kind = 26490;
} PK_PART_receive_o_t;

// key: the file name without its ending; the file callbacks add ".x_t" or ".x_b". With no file
// callbacks registered the layer reads and writes the files itself, adding the same ending.
// Answers bad_option_version, bad_tag, bad_value, file_access, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                 const PK_PART_transmit_o_t* options);
// key: the file name as it is on disk. Parts come back in the order they were written.
// Answers attdef_exists, bad_option_version, bad_value, corrupt_file, file_access, null_argument.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_PART_receive(const char* key, const PK_PART_receive_o_t* options, int* n_parts,
                                PK_PART_t** parts);

}  // extern "C"
