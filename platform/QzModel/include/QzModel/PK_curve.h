// Curves of the PK interface: lines, circles, ellipses and B-curves, their queries, and wire
// bodies made from them. Refusals answer an error code; nothing is created on a refusal.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// ---- Standard forms ----
typedef struct PK_LINE_sf_s {
    PK_AXIS1_sf_t basis_set;  // a point of the line and its direction
} PK_LINE_sf_t;

typedef struct PK_CIRCLE_sf_s {
    PK_AXIS2_sf_t basis_set;  // centre, normal, direction of parameter 0
    double radius;
} PK_CIRCLE_sf_t;

typedef struct PK_ELLIPSE_sf_s {
    PK_AXIS2_sf_t basis_set;  // centre, normal, direction of parameter 0
    double R1;                // radius along ref_direction
    double R2;                // radius along axis x ref_direction; either may be the larger
} PK_ELLIPSE_sf_t;

// Tokens the B-curve record carries for properties the caller leaves to the layer.
typedef int PK_BCURVE_form_t;
typedef int PK_knot_type_t;
typedef int PK_self_intersect_t;
enum {
    PK_BCURVE_form_unset_c = 8650
};
enum {
    PK_knot_unset_c = 8500
};
enum {
    PK_self_intersect_unset_c = 8550
};

// A B-curve: n_vertices control points of vertex_dim doubles each (x, y, z, or x*w, y*w, z*w, w
// when rational); n_knots distinct increasing knots with their multiplicities, summing to
// n_vertices + degree + 1. A periodic curve is given unwrapped (its last vertices repeat the
// first ones over knots that run on past the period) or closed and clamped; either way it must
// close smoothly, else creation fails with PK_ERROR_cant_be_periodic. The compact form, with no
// vertex repeated (sum(knot_mult) - knot_mult[last] = n_vertices), is accepted too.
// PK_BCURVE_ask answers periodic curves unwrapped; its arrays are kernel memory.
typedef struct PK_BCURVE_sf_s {
    int degree;
    int n_vertices;
    int vertex_dim;
    PK_LOGICAL_t is_rational;
    double* vertex;
    PK_BCURVE_form_t form;
    int n_knots;
    int* knot_mult;
    double* knot;
    PK_knot_type_t knot_type;
    PK_LOGICAL_t is_periodic;
    PK_LOGICAL_t is_closed;
    PK_self_intersect_t self_intersecting;
} PK_BCURVE_sf_t;

// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_LINE_create(const PK_LINE_sf_t* line_sf, PK_LINE_t* line);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_LINE_ask(PK_LINE_t line, PK_LINE_sf_t* line_sf);
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CIRCLE_create(const PK_CIRCLE_sf_t* circle_sf, PK_CIRCLE_t* circle);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CIRCLE_ask(PK_CIRCLE_t circle, PK_CIRCLE_sf_t* circle_sf);
// Answers bad_value, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ELLIPSE_create(const PK_ELLIPSE_sf_t* ellipse_sf, PK_ELLIPSE_t* ellipse);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ELLIPSE_ask(PK_ELLIPSE_t ellipse, PK_ELLIPSE_sf_t* ellipse_sf);
// Answers bad_value, cant_be_periodic, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BCURVE_create(const PK_BCURVE_sf_t* bcurve_sf, PK_BCURVE_t* bcurve);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* bcurve_sf);

typedef struct PK_BCURVE_reparameterise_o_s {
    int o_t_version = 1;
} PK_BCURVE_reparameterise_o_t;
// Maps the knots linearly so that the curve runs over the interval; the shape is unchanged.
// Answers bad_tag, bad_value, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BCURVE_reparameterise(PK_BCURVE_t bcurve, PK_INTERVAL_t interval,
                                         const PK_BCURVE_reparameterise_o_t* options);

// A B-curve equal to the curve over the interval (exact for lines, conics and B-curves, else
// within tolerance). exact (may be null) answers whether no approximation was needed.
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_make_bcurve(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                     PK_LOGICAL_t force_cubic, PK_LOGICAL_t force_non_rational,
                                     double tolerance, PK_BCURVE_t* bcurve, PK_LOGICAL_t* exact);

// ---- Parameterisation ----
typedef struct PK_PARAM_sf_s {
    PK_INTERVAL_t range;
    PK_LOGICAL_t is_periodic;
    double period;  // 0 when not periodic
    PK_LOGICAL_t is_closed;
} PK_PARAM_sf_t;
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_ask_param(PK_CURVE_t curve, PK_PARAM_sf_t* param);

// ---- Evaluation ----
// p[0] is the position at t, p[i] the i-th derivative, for i up to n_derivs (at most 10).
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_eval(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p);
// As PK_CURVE_eval, with the unit tangent; a curve without a tangent there answers bad_value.
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_eval_with_tangent(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p,
                                           PK_VECTOR_t* tangent);
// The parameter of the point of the curve nearest to the position.
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_parameterise_vector(PK_CURVE_t curve, PK_VECTOR_t position, double* t);

// ---- Measures ----
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_find_length(PK_CURVE_t curve, PK_INTERVAL_t interval, double* length);
// n_radii answers 0 when the curve is straight over the interval, else 1 with the smallest
// radius of curvature and where it is reached (param and position may be null).
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_find_min_radius(PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_radii,
                                         double* radius, double* param, PK_VECTOR_t* position);

typedef struct PK_CURVE_find_box_o_s {
    int o_t_version = 1;
    PK_LOGICAL_t tight =
        PK_LOGICAL_false;  // true: the smallest axis-aligned box, not a quick enclosure
} PK_CURVE_find_box_o_t;
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_find_box(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                  const PK_CURVE_find_box_o_t* options, PK_BOX_t* box);

// ---- Intersection ----
typedef int PK_intersect_vector_t;
enum {
    PK_intersect_vector_simple_c = 14611,   // the curves cross
    PK_intersect_vector_tangent_c = 14612,  // the curves touch
    PK_intersect_vector_start_c = 14613,    // start of a stretch the curves share
    PK_intersect_vector_end_c = 14614       // end of such a stretch
};
typedef struct PK_CURVE_intersect_curve_o_s {
    int o_t_version = 1;
} PK_CURVE_intersect_curve_o_t;
// Points where the curves meet within their intervals, ordered along the first curve. Every
// array is kernel memory (null when there is none).
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_intersect_curve(PK_CURVE_t curve_1, PK_INTERVAL_t interval_1,
                                         PK_CURVE_t curve_2, PK_INTERVAL_t interval_2,
                                         const PK_CURVE_intersect_curve_o_t* options,
                                         int* n_vectors, PK_VECTOR_t** vectors, double** params_1,
                                         double** params_2, PK_intersect_vector_t** types);

// ---- Wire bodies ----
enum {
    PK_wire_tolerance_local_c = 23460
};
typedef struct PK_CURVE_make_wire_body_o_s {
    int o_t_version = 3;
    double tolerance = 1.0e-6;                       // ends closer than this are joined
    PK_LOGICAL_t check = PK_LOGICAL_true;            // refuse curves shorter than the tolerance
    PK_LOGICAL_t allow_disjoint = PK_LOGICAL_false;  // several unconnected wires in one body
    PK_LOGICAL_t allow_general = PK_LOGICAL_true;    // more than two edges at a vertex
    PK_LOGICAL_t want_edges = PK_LOGICAL_false;      // answer the new edges
    PK_LOGICAL_t want_indices = PK_LOGICAL_false;    // answer, per new edge, its curve's index
    int tolerance_mode = PK_wire_tolerance_local_c;
} PK_CURVE_make_wire_body_o_t;
// One edge per curve over its interval (low < high, within the curve's range); ends within the
// tolerance share a vertex. new_edges (in the body's edge order) and edge_index (the index of
// each new edge's curve) are kernel memory, given only when the options ask for them.
// Answers bad_tag, bad_value, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_CURVE_make_wire_body_2(int n_curves, const PK_CURVE_t* curves,
                                          const PK_INTERVAL_t* intervals,
                                          const PK_CURVE_make_wire_body_o_t* options,
                                          PK_BODY_t* body, int* n_new_edges, PK_EDGE_t** new_edges,
                                          int** edge_index);

}  // extern "C"
