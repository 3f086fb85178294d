// Geometry of the PK interface: points, transforms and the nearest-point query on any curve or
// surface; curves and surfaces are in PK_curve.h and PK_surf.h. Refusals answer an error code.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// ---- Points ----
typedef struct PK_POINT_sf_s {
    PK_VECTOR_t position;
} PK_POINT_sf_t;
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_POINT_create(const PK_POINT_sf_t* point_sf, PK_POINT_t* point);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_POINT_ask(PK_POINT_t point, PK_POINT_sf_t* point_sf);

// ---- Transforms ----
// The matrix maps (x, y, z, 1) to (x', y', z', w'), the point being (x', y', z') / w'. The last
// row must be (0, 0, 0, w) with w non-zero; the upper 3 x 3 block must be a rotation or a
// reflection times one scale. A transform is asked back with (R | t) and w = 1 / scale.
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* transf_sf, PK_TRANSF_t* transf);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TRANSF_ask(PK_TRANSF_t transf, PK_TRANSF_sf_t* transf_sf);
// Mirror in the plane through position with the given normal (not necessarily unit).
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TRANSF_create_reflection(PK_VECTOR_t position, PK_VECTOR_t normal,
                                            PK_TRANSF_t* transf);
// The older calling form of PK_TRANSF_create: 16 doubles in the same row-major order; *transf
// is the new transform (0 when refused) and *ifail the error code.
// Sets *ifail to 0 or to bad_value, null_argument; a refusal makes no transform.
void CRETFM(const double* matrix, PK_TRANSF_t* transf, int* ifail);

// ---- Nearest point of a curve or surface to a position ----
typedef struct PK_GEOM_range_vector_o_s {
    int o_t_version = 2;
} PK_GEOM_range_vector_o_t;
typedef struct PK_range_vector_r_s {
    double distance;
    PK_VECTOR_t vector;    // the nearest point on the geometry
    double parameters[2];  // its curve parameter, or surface (u, v)
} PK_range_vector_r_t;
// result answers PK_range_result_found_c, or PK_range_result_failed_c when no nearest point
// was found (range is then untouched). A point entity answers its own position.
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_GEOM_range_vector(PK_GEOM_t geom, PK_VECTOR_t vector,
                                     const PK_GEOM_range_vector_o_t* options, int* result,
                                     PK_range_vector_r_t* range);

}  // extern "C"

#include "QzModel/PK_curve.h"
#include "QzModel/PK_surf.h"
