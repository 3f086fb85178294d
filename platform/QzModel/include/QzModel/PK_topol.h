// Topology queries: bodies, regions, shells, faces, loops, fins, edges and vertices, their
// geometry, boxes, mass properties and ranges. Faces, edges and vertices come in ascending tag
// order.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// ---- Bodies ----
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_BODY_type_t* type);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_regions(PK_BODY_t body, int* n_regions, PK_REGION_t** regions);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_shells(PK_BODY_t body, int* n_shells, PK_SHELL_t** shells);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n_faces, PK_FACE_t** faces);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_loops(PK_BODY_t body, int* n_loops, PK_LOOP_t** loops);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_fins(PK_BODY_t body, int* n_fins, PK_FIN_t** fins);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n_edges, PK_EDGE_t** edges);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_vertices(PK_BODY_t body, int* n_vertices, PK_VERTEX_t** vertices);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_first_face(PK_BODY_t body, PK_FACE_t* face);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_ask_first_edge(PK_BODY_t body, PK_EDGE_t* edge);

// ---- Regions and shells ----
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_REGION_ask_body(PK_REGION_t region, PK_BODY_t* body);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_REGION_ask_shells(PK_REGION_t region, int* n_shells, PK_SHELL_t** shells);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_REGION_is_solid(PK_REGION_t region, PK_LOGICAL_t* is_solid);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SHELL_ask_body(PK_SHELL_t shell, PK_BODY_t* body);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SHELL_ask_region(PK_SHELL_t shell, PK_REGION_t* region);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_SHELL_ask_faces(PK_SHELL_t shell, int* n_faces, PK_FACE_t** faces);

// ---- Faces ----
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_body(PK_FACE_t face, PK_BODY_t* body);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_shells(PK_FACE_t face, int* n_shells, PK_SHELL_t** shells);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_loops(PK_FACE_t face, int* n_loops, PK_LOOP_t** loops);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_edges(PK_FACE_t face, int* n_edges, PK_EDGE_t** edges);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_vertices(PK_FACE_t face, int* n_vertices, PK_VERTEX_t** vertices);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_surf(PK_FACE_t face, PK_SURF_t* surf);
// orientation true: the face normal is the surface normal.
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_ask_oriented_surf(PK_FACE_t face, PK_SURF_t* surf,
                                          PK_LOGICAL_t* orientation);
// Answers bad_tag, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_find_uvbox(PK_FACE_t face, PK_UVBOX_t* uvbox);

// ---- Loops and fins ----
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_LOOP_ask_face(PK_LOOP_t loop, PK_FACE_t* face);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_LOOP_ask_fins(PK_LOOP_t loop, int* n_fins, PK_FIN_t** fins);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_LOOP_ask_edges(PK_LOOP_t loop, int* n_edges, PK_EDGE_t** edges);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_ask_edge(PK_FIN_t fin, PK_EDGE_t* edge);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_ask_face(PK_FIN_t fin, PK_FACE_t* face);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_ask_loop(PK_FIN_t fin, PK_LOOP_t* loop);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_ask_next_in_loop(PK_FIN_t fin, PK_FIN_t* next);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_ask_previous_in_loop(PK_FIN_t fin, PK_FIN_t* previous);
// Around the edge; the last fin answers the first, so a laminar edge's fin answers itself.
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_ask_next_of_edge(PK_FIN_t fin, PK_FIN_t* next);
// True when the fin runs along its edge.
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FIN_is_positive(PK_FIN_t fin, PK_LOGICAL_t* is_positive);

// ---- Edges ----
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_body(PK_EDGE_t edge, PK_BODY_t* body);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_vertices(PK_EDGE_t edge, PK_VERTEX_t vertices[2]);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_faces(PK_EDGE_t edge, int* n_faces, PK_FACE_t** faces);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_fins(PK_EDGE_t edge, int* n_fins, PK_FIN_t** fins);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_first_fin(PK_EDGE_t edge, PK_FIN_t* fin);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_curve(PK_EDGE_t edge, PK_CURVE_t* curve);
// The edge's curve in the edge's own direction (sense true).
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_curve_nmnl(PK_EDGE_t edge, PK_CURVE_t* curve);
// curve: the edge's curve; ends: its end points; interval (when want_interval) in the curve's
// parameters; sense true when the edge runs along the curve.
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_geometry(PK_EDGE_t edge, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                     PK_CLASS_t* curve_class, PK_VECTOR_t ends[2],
                                     PK_INTERVAL_t* interval, PK_LOGICAL_t* sense);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_precision(PK_EDGE_t edge, double* precision);

// ---- Vertices ----
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_VERTEX_ask_body(PK_VERTEX_t vertex, PK_BODY_t* body);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_VERTEX_ask_point(PK_VERTEX_t vertex, PK_POINT_t* point);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_VERTEX_ask_edges(PK_VERTEX_t vertex, int* n_edges, PK_EDGE_t** edges);
// senses[i] true when edges[i] starts at the vertex.
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_VERTEX_ask_oriented_edges(PK_VERTEX_t vertex, int* n_edges, PK_EDGE_t** edges,
                                             PK_LOGICAL_t** senses);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_VERTEX_ask_precision(PK_VERTEX_t vertex, double* precision);

// ---- Whole topology ----
// Answers bad_tag, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box);

enum {
    PK_mass_mass_c = 14002,
    PK_mass_c_of_g_c = 14006,
    PK_mass_m_of_i_c = 14007,
    PK_mass_bound_no_c = 25083,
    PK_mass_use_c = 26570
};
typedef struct PK_TOPOL_eval_mass_props_o_s {
    int o_t_version = 5;
    int mass = PK_mass_mass_c;
    int c_of_g = PK_mass_c_of_g_c;
    int m_of_i = PK_mass_m_of_i_c;
    PK_LOGICAL_t flag1 = PK_LOGICAL_false;
    PK_LOGICAL_t flag2 = PK_LOGICAL_false;
    double bound = 0.0;
    int bound_kind1 = PK_mass_bound_no_c;
    int bound_kind2 = PK_mass_bound_no_c;
    int n_entities = 0;
    long long reserved = 0;
    int usage = PK_mass_use_c;
} PK_TOPOL_eval_mass_props_o_t;

// amount: volume of solids, area of sheets and faces, length of wires and edges (summed over
// the entities); mass: the amount at unit density; c_of_g: the centre; m_of_i: 3x3 row-major
// about the centre; periphery: area of solids, length of sheets' boundaries. Null outputs are
// skipped.
// Answers bad_option_version, bad_tag, bad_value, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_TOPOL_eval_mass_props(int n_topols, const PK_TOPOL_t* topols, double accuracy,
                                         const PK_TOPOL_eval_mass_props_o_t* options,
                                         double* amount, double* mass, PK_VECTOR_t* c_of_g,
                                         double* m_of_i, double* periphery);

enum {
    PK_range_result_found_c = 18270,
    PK_range_result_failed_c = 18271
};
typedef struct PK_TOPOL_range_o_s {
    int o_t_version = 3;
} PK_TOPOL_range_o_t;
typedef struct PK_range_1_r_s {
    PK_ENTITY_t entity;   // the entity asked about that this end belongs to
    PK_TOPOL_t topology;  // the face, edge or vertex of it that the end lies on (0: none)
    PK_VECTOR_t vector;   // the end point
} PK_range_1_r_t;
typedef struct PK_range_r_s {
    double distance;
    PK_range_1_r_t end[2];
} PK_range_r_t;
// Answers bad_option_version, bad_tag, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_TOPOL_range(PK_TOPOL_t topol, PK_TOPOL_t other,
                               const PK_TOPOL_range_o_t* options, int* result, PK_range_r_t* range);

// ---- Tracking records handed back by modelling operations ----
enum {
    PK_TOPOL_track_create_c = 24230,
    PK_TOPOL_track_delete_c = 24231,
    PK_TOPOL_track_modify_c = 24232
};
typedef struct PK_TOPOL_track_record_s {
    int track;
    int n_original_topols;
    PK_TOPOL_t* original_topols;
    int n_product_topols;
    PK_TOPOL_t* product_topols;
} PK_TOPOL_track_record_t;
typedef struct PK_TOPOL_track_r_s {
    int n_track_records = 0;
    PK_TOPOL_track_record_t* track_records = nullptr;
} PK_TOPOL_track_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking);

enum {
    PK_local_status_ok_c = 21450,
    PK_local_status_repaired_c = 21451,
    PK_local_status_failed_c = 21452
};
typedef struct PK_TOPOL_local_r_s {
    int status = PK_local_status_ok_c;
    int n_topols = 0;
    PK_TOPOL_t* topols = nullptr;
} PK_TOPOL_local_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result);

}  // extern "C"
