// Surfaces of the PK interface: planes, cylinders, cones, spheres, tori, swept, spun and offset
// surfaces, their evaluation, and sheet bodies on them. Refusals answer an error code.
#pragma once

#include "QzModel/PK_curve.h"
#include "QzModel/PK_types.h"

extern "C" {

// ---- Standard forms (basis_set: location, axis, ref_direction of parameter u = 0) ----
typedef struct PK_PLANE_sf_s {
    PK_AXIS2_sf_t basis_set;  // a point, the normal and the u direction
} PK_PLANE_sf_t;
typedef struct PK_CYL_sf_s {
    PK_AXIS2_sf_t basis_set;
    double radius;
} PK_CYL_sf_t;
typedef struct PK_CONE_sf_s {
    PK_AXIS2_sf_t basis_set;
    double radius;      // at the location, >= 0
    double semi_angle;  // in (0, pi/2); the cone widens along the axis
} PK_CONE_sf_t;
typedef struct PK_SPHERE_sf_s {
    PK_AXIS2_sf_t basis_set;
    double radius;
} PK_SPHERE_sf_t;
typedef struct PK_TORUS_sf_s {
    PK_AXIS2_sf_t basis_set;
    double major_radius;
    double minor_radius;
} PK_TORUS_sf_t;
// The curve moved along the direction; v is the distance along the unit direction.
typedef struct PK_SWEPT_sf_s {
    PK_CURVE_t curve;
    PK_VECTOR1_t direction;
} PK_SWEPT_sf_t;
// The curve turned about the axis; u is the angle, v the curve parameter.
typedef struct PK_SPUN_sf_s {
    PK_CURVE_t curve;
    PK_AXIS1_sf_t axis;
} PK_SPUN_sf_t;
// Points at the distance along the underlying surface's normal.
typedef struct PK_OFFSET_sf_s {
    PK_SURF_t underlying_surface;
    double offset_distance;
} PK_OFFSET_sf_t;

// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PLANE_create(const PK_PLANE_sf_t* plane_sf, PK_PLANE_t* plane);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_PLANE_ask(PK_PLANE_t plane, PK_PLANE_sf_t* plane_sf);
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CYL_create(const PK_CYL_sf_t* cyl_sf, PK_CYL_t* cyl);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CYL_ask(PK_CYL_t cyl, PK_CYL_sf_t* cyl_sf);
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CONE_create(const PK_CONE_sf_t* cone_sf, PK_CONE_t* cone);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CONE_ask(PK_CONE_t cone, PK_CONE_sf_t* cone_sf);
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SPHERE_create(const PK_SPHERE_sf_t* sphere_sf, PK_SPHERE_t* sphere);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SPHERE_ask(PK_SPHERE_t sphere, PK_SPHERE_sf_t* sphere_sf);
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TORUS_create(const PK_TORUS_sf_t* torus_sf, PK_TORUS_t* torus);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TORUS_ask(PK_TORUS_t torus, PK_TORUS_sf_t* torus_sf);
// The asks of the three surfaces below answer their curve or underlying surface as a new
// entity in the current partition.
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SWEPT_create(const PK_SWEPT_sf_t* swept_sf, PK_SWEPT_t* swept);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SWEPT_ask(PK_SWEPT_t swept, PK_SWEPT_sf_t* swept_sf);
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SPUN_create(const PK_SPUN_sf_t* spun_sf, PK_SPUN_t* spun);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SPUN_ask(PK_SPUN_t spun, PK_SPUN_sf_t* spun_sf);
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_OFFSET_create(const PK_OFFSET_sf_t* offset_sf, PK_OFFSET_t* offset);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_OFFSET_ask(PK_OFFSET_t offset, PK_OFFSET_sf_t* offset_sf);

// ---- Parameters and evaluation ----
// params[0] describes u, params[1] v.
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SURF_ask_params(PK_SURF_t surf, PK_PARAM_sf_t params[2]);
// The surface's parameter box; a surface unbounded in u or v answers PK_ERROR_bad_value.
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SURF_ask_uvbox(PK_SURF_t surf, PK_UVBOX_t* uvbox);
// p[i + (n_u_derivs + 1) * j] is the i-th u and j-th v derivative (p[0] the position), each
// count at most 4; triangular arrays are not offered (PK_ERROR_unsupported). normal is the
// unit normal (D1U x D1V, or its limit at a pole).
// Answers bad_tag, bad_value, null_argument, unsupported, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_SURF_eval_with_normal(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs,
                                         PK_LOGICAL_t triangular, PK_VECTOR_t* p,
                                         PK_VECTOR_t* normal);
// The parameters of the point of the surface nearest to the position.
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_SURF_parameterise_vector(PK_SURF_t surf, PK_VECTOR_t position, PK_UV_t* uv);

// ---- Sheet bodies ----
// One face on the surface over the parameter box (u low, v low, u high, v high).
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_SURF_make_sheet_body(PK_SURF_t surf, PK_UVBOX_t uvbox, PK_BODY_t* body);

// Trimming curves lie on the surface; curves with the same loop index form one closed loop.
typedef struct PK_SURF_trim_data_s {
    int n_spcurves;
    const PK_CURVE_t* spcurves;
    const PK_INTERVAL_t* intervals;
    const int* trim_loop;
    const int* trim_set;  // carried for the caller; every curve is used
} PK_SURF_trim_data_t;
typedef struct PK_SURF_make_sheet_trimmed_o_s {
    int o_t_version = 2;
    PK_LOGICAL_t allow_disjoint = PK_LOGICAL_false;  // loops may bound separate faces
    PK_LOGICAL_t check_loops = PK_LOGICAL_true;      // each loop must close within the tolerance
    PK_LOGICAL_t check_body = PK_LOGICAL_true;       // the sheet must pass the shape check
    PK_LOGICAL_t heal_loops = PK_LOGICAL_false;      // reserved; loops are used as given
} PK_SURF_make_sheet_trimmed_o_t;
typedef int PK_SURF_trim_state_t;
enum {
    PK_SURF_trim_state_ok_c = 16401,
    PK_SURF_trim_state_disjoint_c = 13804  // a valid sheet whose loops bound separate faces
};
// The sheet bounded by the loops (the outer one found by area, the others holes in it). Loops
// bounding separate faces need allow_disjoint and answer PK_SURF_trim_state_disjoint_c. An
// invalid result is not kept: the call answers PK_ERROR_modelling_failed and no body.
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_SURF_make_sheet_trimmed(PK_SURF_t surf, PK_SURF_trim_data_t trim_data,
                                           double tolerance,
                                           const PK_SURF_make_sheet_trimmed_o_t* options,
                                           PK_BODY_t* body, PK_SURF_trim_state_t* state);

}  // extern "C"
