// Tag types, tokens, error codes and the small records shared by every PK family.
// Nothing here fails; the error codes listed are the answers of the PK functions.
#pragma once

#include <cstddef>

extern "C" {

// ---- Tags: 32-bit, unique for the process, never reused; 0 means none ----
typedef int PK_ENTITY_t;
typedef PK_ENTITY_t PK_PARTITION_t;
typedef PK_ENTITY_t PK_PMARK_t;
typedef PK_ENTITY_t PK_TOPOL_t;
typedef PK_TOPOL_t PK_PART_t;
typedef PK_PART_t PK_BODY_t;
typedef PK_PART_t PK_ASSEMBLY_t;
typedef PK_TOPOL_t PK_INSTANCE_t;
typedef PK_TOPOL_t PK_REGION_t;
typedef PK_TOPOL_t PK_SHELL_t;
typedef PK_TOPOL_t PK_FACE_t;
typedef PK_TOPOL_t PK_LOOP_t;
typedef PK_TOPOL_t PK_FIN_t;
typedef PK_TOPOL_t PK_EDGE_t;
typedef PK_TOPOL_t PK_VERTEX_t;
typedef PK_ENTITY_t PK_GEOM_t;
typedef PK_GEOM_t PK_CURVE_t;
typedef PK_CURVE_t PK_LINE_t;
typedef PK_CURVE_t PK_CIRCLE_t;
typedef PK_CURVE_t PK_ELLIPSE_t;
typedef PK_CURVE_t PK_BCURVE_t;
typedef PK_CURVE_t PK_SPCURVE_t;
typedef PK_CURVE_t PK_TRCURVE_t;
typedef PK_GEOM_t PK_SURF_t;
typedef PK_SURF_t PK_PLANE_t;
typedef PK_SURF_t PK_CYL_t;
typedef PK_SURF_t PK_CONE_t;
typedef PK_SURF_t PK_SPHERE_t;
typedef PK_SURF_t PK_TORUS_t;
typedef PK_SURF_t PK_BSURF_t;
typedef PK_SURF_t PK_OFFSET_t;
typedef PK_SURF_t PK_SWEPT_t;
typedef PK_SURF_t PK_SPUN_t;
typedef PK_GEOM_t PK_POINT_t;
typedef PK_GEOM_t PK_TRANSF_t;
typedef PK_ENTITY_t PK_ATTDEF_t;
typedef PK_ENTITY_t PK_ATTRIB_t;
typedef int PK_DELTA_t;

// ---- Basic values ----
typedef unsigned char PK_LOGICAL_t;
enum {
    PK_LOGICAL_false = 0,
    PK_LOGICAL_true = 1
};
typedef int PK_ERROR_code_t;
typedef int PK_CLASS_t;

// ---- Class tokens ----
enum PK_CLASS_e {
    PK_CLASS_null = 500,
    PK_CLASS_class = 501,
    PK_CLASS_error = 503,
    PK_CLASS_session = 504,
    PK_CLASS_memory = 505,
    PK_CLASS_mark = 506,
    PK_CLASS_pmark = 507,
    PK_CLASS_partition = 508,
    PK_CLASS_entity = 1000,
    PK_CLASS_geom = 1001,
    PK_CLASS_topol = 1002,
    PK_CLASS_attrib = 1003,
    PK_CLASS_curve = 2002,
    PK_CLASS_surf = 2003,
    PK_CLASS_transf = 2004,
    PK_CLASS_point = 2501,
    PK_CLASS_line = 3001,
    PK_CLASS_circle = 3002,
    PK_CLASS_ellipse = 3003,
    PK_CLASS_icurve = 3004,
    PK_CLASS_bcurve = 3005,
    PK_CLASS_spcurve = 3006,
    PK_CLASS_fcurve = 3007,
    PK_CLASS_cpcurve = 3008,
    PK_CLASS_trcurve = 3009,
    PK_CLASS_plane = 4001,
    PK_CLASS_cyl = 4002,
    PK_CLASS_cone = 4003,
    PK_CLASS_sphere = 4004,
    PK_CLASS_torus = 4005,
    PK_CLASS_bsurf = 4006,
    PK_CLASS_blendsf = 4007,
    PK_CLASS_offset = 4008,
    PK_CLASS_swept = 4009,
    PK_CLASS_spun = 4010,
    PK_CLASS_fsurf = 4011,
    PK_CLASS_vertex = 5001,
    PK_CLASS_edge = 5002,
    PK_CLASS_loop = 5003,
    PK_CLASS_face = 5004,
    PK_CLASS_shell = 5005,
    PK_CLASS_body = 5006,
    PK_CLASS_instance = 5007,
    PK_CLASS_assembly = 5008,
    PK_CLASS_fin = 5010,
    PK_CLASS_region = 5011,
    PK_CLASS_part = 5012,
    PK_CLASS_attdef = 6003
};

// ---- Body types ----
typedef int PK_BODY_type_t;
enum PK_BODY_type_e {
    PK_BODY_type_solid_c = 5601,
    PK_BODY_type_sheet_c = 5602,
    PK_BODY_type_wire_c = 5603,
    PK_BODY_type_acorn_c = 5604,
    PK_BODY_type_general_c = 5605,
    PK_BODY_type_minimum_c = 5606,
    PK_BODY_type_empty_c = 5607
};

// ---- Error codes and severities ----
// Codes the program tests by value keep those values (506, 5030); the rest are this layer's own.
// Besides the codes its own comment names, every PK function may answer PK_ERROR_not_started
// (no session; not the functions that need none), PK_ERROR_memory_full (the allocator refused)
// and PK_ERROR_internal (an unexpected fault): the common codes. Comments name codes without the
// PK_ERROR_ prefix.
enum PK_ERROR_code_e {
    PK_ERROR_no_errors = 0,
    PK_ERROR_bad_tag = 2,             // not a live entity
    PK_ERROR_wrong_class = 3,         // an entity of another class than the function takes
    PK_ERROR_bad_value = 4,           // an argument out of its range
    PK_ERROR_null_argument = 5,       // a required pointer is null
    PK_ERROR_bad_option_version = 6,  // an option block of an unknown version
    PK_ERROR_not_started = 7,         // no session
    PK_ERROR_already_started = 8,
    PK_ERROR_memory_full = 9,           // the registered allocator refused
    PK_ERROR_partition_not_empty = 10,  // deleting a partition that still holds entities
    PK_ERROR_bad_pmark = 11,            // not a mark, or a mark of another partition
    PK_ERROR_file_access = 12,          // a file callback reported a failure
    PK_ERROR_corrupt_file = 13,         // part data that cannot be read
    PK_ERROR_modelling_failed = 14,     // the geometric algorithm gave no valid result
    PK_ERROR_boolean_failed = 15,
    PK_ERROR_bad_field = 16,          // attribute field index or type
    PK_ERROR_unsupported = 17,        // a request this layer does not implement
    PK_ERROR_delta_failed = 18,       // a delta callback reported a failure
    PK_ERROR_current_partition = 19,  // the current partition cannot be deleted
    PK_ERROR_internal = 20,           // an unexpected fault inside the layer
    PK_ERROR_attdef_exists = 506,     // an attribute definition of that name exists
    PK_ERROR_cant_be_periodic = 5030  // a closed B-curve refused as periodic
};
typedef int PK_ERROR_severity_t;
enum {
    PK_ERROR_mild = 1,
    PK_ERROR_serious = 2
};

// ---- Records ----
typedef struct PK_VECTOR_s {
    double coord[3];
} PK_VECTOR_t;
typedef PK_VECTOR_t PK_VECTOR1_t;  // a unit vector
typedef struct PK_UV_s {
    double param[2];
} PK_UV_t;
typedef struct PK_INTERVAL_s {
    double value[2];
} PK_INTERVAL_t;  // start, end
typedef struct PK_BOX_s {
    double coord[6];
} PK_BOX_t;  // low x, y, z, high x, y, z
typedef struct PK_UVBOX_s {
    double param[4];
} PK_UVBOX_t;  // u low, v low, u high, v high

typedef struct PK_AXIS1_sf_s {
    PK_VECTOR_t location;
    PK_VECTOR1_t axis;
} PK_AXIS1_sf_t;

typedef struct PK_AXIS2_sf_s {
    PK_VECTOR_t location;
    PK_VECTOR1_t axis;
    PK_VECTOR1_t ref_direction;
} PK_AXIS2_sf_t;

// Row-major 4x4: rows (R | t), last row (0 0 0 1/s) for a uniform scale s.
typedef struct PK_TRANSF_sf_s {
    double matrix[4][4];
} PK_TRANSF_sf_t;

// Arrays of entities handed back inside result records; the array is kernel memory.
typedef struct PK_ENTITY_array_s {
    int length = 0;
    PK_ENTITY_t* array = nullptr;
} PK_ENTITY_array_t;
typedef struct PK_FACE_array_s {
    int length = 0;
    PK_FACE_t* array = nullptr;
} PK_FACE_array_t;
typedef struct PK_EDGE_array_s {
    int length = 0;
    PK_EDGE_t* array = nullptr;
} PK_EDGE_array_t;

}  // extern "C"
