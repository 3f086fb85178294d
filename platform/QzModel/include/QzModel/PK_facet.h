// Faceting of bodies into indexed tables: triangles, their fins, vertices with normals and
// surface parameters, and points. Faceting reads the bodies and changes nothing; a refusal (bad
// tag, wrong class, bad value, bad option version, a face that cannot be meshed) leaves the
// partition as it was and answers an empty result.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// How the meshes of neighbouring faces meet. Both give facets that meet exactly along edges,
// with mate fins across them.
enum {
    PK_facet_match_geometric_c = 20521,
    PK_facet_match_topological_c = 20522
};
// Strip splitting, kept for callers that set it: every facet is a triangle either way.
enum {
    PK_facet_split_strips_no_c = 22500,
    PK_facet_split_strips_yes_c = 22501
};
// Surface parameters of the vertices: always the parameters of the face's own surface.
enum {
    PK_facet_params_no_c = 22510,
    PK_facet_params_per_face_c = 22512
};

// The tables a faceting can answer, by token.
enum {
    PK_facet_table_facet_fin_c = 22450,      // (facet, fin) pairs, fins in boundary order
    PK_facet_table_fin_mate_c = 22453,       // per fin: the fin along the same side, or -1
    PK_facet_table_fin_vertex_c = 22454,     // per fin: its end vertex
    PK_facet_table_vertex_point_c = 22455,   // per vertex: its point
    PK_facet_table_vertex_normal_c = 22456,  // per vertex: its normal
    PK_facet_table_vertex_param_c = 22457,   // per vertex: its parameter pair
    PK_facet_table_points_c = 22459,         // positions, three doubles each
    PK_facet_table_normals_c = 22460,        // unit outward normals, three doubles each
    PK_facet_table_params_c = 22461,         // (u, v) on the face's surface, two doubles each
    PK_facet_table_facet_face_c = 22464,     // per facet: its face tag
    PK_facet_table_fin_edge_c = 22466        // (fin, edge tag) pairs for fins on edges
};

// How fine the facets are. A tolerance or angle that is off places no limit of its own: an
// off chord tolerance is taken as 1% of the body's box diagonal, an off plane tolerance as the
// chord tolerance, and an off angle as one radian.
typedef struct PK_TOPOL_facet_mesh_o_s {
    int match = PK_facet_match_topological_c;
    PK_LOGICAL_t is_curve_chord_tol = PK_LOGICAL_false;
    double curve_chord_tol = 0;  // largest distance of a fin from its edge
    PK_LOGICAL_t is_curve_chord_ang = PK_LOGICAL_false;
    double curve_chord_ang = 0;  // largest turn of an edge along one fin, radians
    PK_LOGICAL_t is_surface_plane_tol = PK_LOGICAL_false;
    double surface_plane_tol = 0;  // largest distance of a facet from its face
    PK_LOGICAL_t is_surface_plane_ang = PK_LOGICAL_false;
    double surface_plane_ang = 0;  // largest turn of the normal across one facet, radians
    int max_facet_sides = 0;       // 0 (no limit) or at least 3; every facet is a triangle
} PK_TOPOL_facet_mesh_o_t;

// Which tables to answer, and their forms.
typedef struct PK_TOPOL_facet_choice_o_s {
    int split_strips = PK_facet_split_strips_no_c;
    int params = PK_facet_params_no_c;
    PK_LOGICAL_t facet_fin = PK_LOGICAL_false;
    PK_LOGICAL_t fin_mate = PK_LOGICAL_false;
    PK_LOGICAL_t fin_vertex = PK_LOGICAL_false;
    PK_LOGICAL_t vertex_point = PK_LOGICAL_false;
    PK_LOGICAL_t vertex_normal = PK_LOGICAL_false;
    PK_LOGICAL_t vertex_param = PK_LOGICAL_false;
    PK_LOGICAL_t points = PK_LOGICAL_false;
    PK_LOGICAL_t normals = PK_LOGICAL_false;
    PK_LOGICAL_t params_table = PK_LOGICAL_false;
    PK_LOGICAL_t facet_face = PK_LOGICAL_false;
    PK_LOGICAL_t fin_edge = PK_LOGICAL_false;
} PK_TOPOL_facet_choice_o_t;

typedef struct PK_TOPOL_facet_2_o_s {
    int o_t_version = 1;
    PK_TOPOL_facet_mesh_o_t control;
    PK_TOPOL_facet_choice_o_t choice;
} PK_TOPOL_facet_2_o_t;

// One table: `length` entries of the token's kind. Index tables and tag tables hold one int
// per entry in `indices`, pair tables two; vector tables hold three doubles per entry in
// `values`, the parameter table two. The other pointer is null.
typedef struct PK_TOPOL_facet_table_s {
    int token;
    int length;
    int* indices;
    double* values;
} PK_TOPOL_facet_table_t;

typedef struct PK_TOPOL_facet_2_r_s {
    int number_of_facets = 0;
    int number_of_fins = 0;
    int number_of_tables = 0;
    PK_TOPOL_facet_table_t* tables = nullptr;  // the requested tables, in ascending token order
} PK_TOPOL_facet_2_r_t;

// Facets the faces of the bodies; transforms (may be null; an entry may be 0) places each body.
// Facets are triangles in one face each, running counter-clockwise about the outward normal,
// three fins each: fin 3f + k of facet f runs from the end vertex of its previous fin to its
// own. Each face's vertices are its own (with the face's normal and parameters); points are
// shared along edges. Fins on a seam or at a pole carry no edge, as those are no entities.
// Meshing works on a copy: the bodies are not changed. Answers bad_tag, wrong_class, bad_value
// (n_bodies below 1, a tolerance or angle that is on and not positive and finite, a side limit
// of 1 or 2, an unknown token, a transform entity that is not one), null_argument,
// bad_option_version, modelling_failed (a face with no facets). The result is freed with
// PK_TOPOL_facet_2_r_f.
PK_ERROR_code_t PK_TOPOL_facet_2(int n_bodies, const PK_BODY_t* bodies,
                                 const PK_TRANSF_t* transforms, const PK_TOPOL_facet_2_o_t* options,
                                 PK_TOPOL_facet_2_r_t* result);
// Frees the tables of a result and empties it; a null or empty result is left alone.
void PK_TOPOL_facet_2_r_f(PK_TOPOL_facet_2_r_t* result);

}  // extern "C"
