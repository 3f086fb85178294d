// Session, frustrum (file and memory callbacks), error and delta callbacks, kernel memory.
// Every function answers an error code; failures first reach the registered error handler.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// ---- Frustrum: the host's file and memory services; arguments by address, answer in ifail ----
typedef void (*PK_FSTART_f)(int* ifail);
typedef void (*PK_FABORT_f)(int* ifail);
typedef void (*PK_FSTOP_f)(int* ifail);
typedef void (*PK_FMALLO_f)(const int* size, void** pointer, int* ifail);
typedef void (*PK_FMFREE_f)(const int* size, void** pointer, int* ifail);
typedef void (*PK_FFOPRD_f)(const int* guise, const int* format, const char* name,
                            const int* name_length, const int* skip_header, int* stream_id,
                            int* ifail);
typedef void (*PK_FFOPWR_f)(const int* guise, const int* format, const char* name,
                            const int* name_length, const char* header, const int* header_length,
                            int* stream_id, int* ifail);
typedef void (*PK_FFCLOS_f)(const int* guise, const int* stream_id, const int* action, int* ifail);
typedef void (*PK_FFREAD_f)(const int* guise, const int* stream_id, const int* max_count,
                            char* buffer, int* actual_count, int* ifail);
typedef void (*PK_FFWRIT_f)(const int* guise, const int* stream_id, const int* count,
                            const char* buffer, int* ifail);
typedef void (*PK_FFOPRB_f)(const int* guise, const int* min_size, const int* max_size,
                            int* actual_size, int* stream_id, int* ifail);
typedef void (*PK_FFSEEK_f)(const int* guise, const int* stream_id, const int* position,
                            int* ifail);
typedef void (*PK_FFTELL_f)(const int* guise, const int* stream_id, int* position, int* ifail);

// File guises, formats and callback answers.
enum {
    PK_guise_rollback = 1,
    PK_guise_snapshot = 2,
    PK_guise_journal = 3,
    PK_guise_part = 4,
    PK_guise_transmit_xmt = 5,
    PK_guise_schema = 6,
    PK_guise_partition = 8,
    PK_guise_delta = 9,
    PK_guise_xml = 10
};
enum {
    PK_format_binary = 1,
    PK_format_text = 2
};
enum {
    PK_close_keep = 1,
    PK_close_delete = 2
};
enum {
    PK_ifail_ok = 0,
    PK_ifail_not_found = 2,
    PK_ifail_end_of_file = 4,
    PK_ifail_memory = 15,
    PK_ifail_write = 12,
    PK_ifail_read = 13,
    PK_ifail_close = 14,
    PK_ifail_other = 99,
    PK_ifail_open = -1
};

typedef struct PK_SESSION_frustrum_s {
    PK_FSTART_f fstart = nullptr;
    PK_FABORT_f fabort = nullptr;
    PK_FSTOP_f fstop = nullptr;
    PK_FMALLO_f fmallo = nullptr;
    PK_FMFREE_f fmfree = nullptr;
    PK_FFOPRD_f ffoprd = nullptr;
    PK_FFOPWR_f ffopwr = nullptr;
    PK_FFCLOS_f ffclos = nullptr;
    PK_FFREAD_f ffread = nullptr;
    PK_FFWRIT_f ffwrit = nullptr;
    PK_FFOPRB_f ffoprb = nullptr;
    PK_FFSEEK_f ffseek = nullptr;
    PK_FFTELL_f fftell = nullptr;
} PK_SESSION_frustrum_t;

// ---- Error handler ----
typedef struct PK_ERROR_sf_s {
    char function[64];  // the PK function that failed
    PK_ERROR_code_t code;
    char code_token[64];
    int severity;        // PK_ERROR_mild or PK_ERROR_serious
    PK_ENTITY_t entity;  // the entity concerned, 0 when none
} PK_ERROR_sf_t;
typedef PK_ERROR_code_t (*PK_ERROR_handler_f)(PK_ERROR_sf_t* error);
typedef struct PK_ERROR_frustrum_s {
    PK_ERROR_handler_f handler_fn = nullptr;
} PK_ERROR_frustrum_t;

// ---- Delta callbacks: the host stores the changes between partition marks ----
typedef PK_ERROR_code_t (*PK_DELTA_open_for_write_f)(PK_PMARK_t pmark, PK_DELTA_t* delta);
typedef PK_ERROR_code_t (*PK_DELTA_open_for_read_f)(PK_DELTA_t delta);
typedef PK_ERROR_code_t (*PK_DELTA_close_f)(PK_DELTA_t delta);
typedef PK_ERROR_code_t (*PK_DELTA_write_f)(PK_DELTA_t delta, int n_bytes, const char* bytes);
typedef PK_ERROR_code_t (*PK_DELTA_read_f)(PK_DELTA_t delta, int n_bytes, char* bytes);
typedef PK_ERROR_code_t (*PK_DELTA_delete_f)(PK_DELTA_t delta);
typedef struct PK_DELTA_frustrum_s {
    PK_DELTA_open_for_write_f open_for_write_fn = nullptr;
    PK_DELTA_open_for_read_f open_for_read_fn = nullptr;
    PK_DELTA_close_f close_fn = nullptr;
    PK_DELTA_write_f write_fn = nullptr;
    PK_DELTA_read_f read_fn = nullptr;
    PK_DELTA_delete_f delete_fn = nullptr;
} PK_DELTA_frustrum_t;

typedef struct PK_SESSION_start_o_s {
    int o_t_version = 1;
    const char* journal_file = nullptr;  // accepted; the journal is InitializeQzModelLog's
    int user_field = 0;
    int journal_version = 1;
} PK_SESSION_start_o_t;

// Needs no session; answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_register_frustrum(const PK_SESSION_frustrum_t* frustrum);
// Needs no session; answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_frustrum(PK_SESSION_frustrum_t* frustrum);
// Needs no session; answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks);
// Needs no session; answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_ERROR_ask_callbacks(PK_ERROR_frustrum_t* callbacks);
// Needs no session; answers bad_pmark, bad_value; a refusal leaves the session as it was.
PK_ERROR_code_t PK_DELTA_register_callbacks(PK_DELTA_frustrum_t callbacks);
// Needs no session; answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_DELTA_ask_callbacks(PK_DELTA_frustrum_t* callbacks);

// Needs no session; answers already_started, attdef_exists, bad_option_version, file_access.
// A refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_start(const PK_SESSION_start_o_t* options);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_stop();
// Needs no session; answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_is_running(PK_LOGICAL_t* running);
// in_kernel: a PK function is running (the caller is inside a callback); must_abort: the
// session cannot be tidied and needs PK_SESSION_abort.
// Needs no session; answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_is_in_kernel(PK_LOGICAL_t* in_kernel, PK_LOGICAL_t* must_abort);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_tidy();
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_abort(int level);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_set_roll_forward(PK_LOGICAL_t roll_forward);
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_roll_forward(PK_LOGICAL_t* roll_forward);
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_curr_partition(PK_PARTITION_t* partition);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_partitions(int* n_partitions, PK_PARTITION_t** partitions);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_set_general_topology(PK_LOGICAL_t general_topology);
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_general_topology(PK_LOGICAL_t* general_topology);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_set_check_self_int(PK_LOGICAL_t check);
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_check_self_int(PK_LOGICAL_t* check);
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_set_check_continuity(PK_LOGICAL_t check);
// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_check_continuity(PK_LOGICAL_t* check);
// Bytes of kernel memory: handed out and not freed, and held in reserve (always 0 here).
// Answers only the common codes; a refusal leaves the session as it was.
PK_ERROR_code_t PK_SESSION_ask_memory_usage(long* total, long* free_bytes);

// Answers null_argument; a refusal leaves the session as it was.
PK_ERROR_code_t PK_MEMORY_alloc(size_t n_bytes, void** pointer);
// Needs no session; answers bad_value; a refusal leaves the session as it was.
PK_ERROR_code_t PK_MEMORY_free(void* pointer);

}  // extern "C"
