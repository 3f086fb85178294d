// Topology edits: merging redundant topology, body types, sheets and general bodies from
// faces, face and wireframe deletion, edge orientation, point imprints on edges and faces filled
// into closed wires. A refusal calls the error handler and leaves the partition as it was.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Merges faces on one surface and edges on one curve across the vertex between them, over the
// whole body or only at the given edge. A merged face or edge keeps its lowest-tagged piece's
// tag. Answers bad_tag, wrong_class, modelling_failed; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TOPOL_delete_redundant(PK_TOPOL_t topol);

typedef struct PK_BODY_set_type_o_s {
    int o_t_version = 1;
} PK_BODY_set_type_o_t;
// Records the body as general (5605) or as its own type again; the shape is unchanged and every
// entity keeps its tag. Answers bad_option_version, bad_tag, bad_value, wrong_class; a refusal
// leaves the partition as it was.
PK_ERROR_code_t PK_BODY_set_type(PK_BODY_t body, PK_BODY_type_t type,
                                 const PK_BODY_set_type_o_t* options);

// Byte layout kept as callers may count it: logical at 4, tokens at 8, 16, 20, 24.
typedef struct PK_FACE_make_sheet_bodies_o_s {
    int o_t_version = 4;
    PK_LOGICAL_t connected = PK_LOGICAL_false;  // true: one sheet per connected set of faces
    PK_LOGICAL_t reserved5[3] = {0, 0, 0};
    int option8 = 26510;
    PK_LOGICAL_t option12 = PK_LOGICAL_true;
    PK_LOGICAL_t reserved13[3] = {0, 0, 0};
    int option16 = 26551;
    int option20 = 23981;
    int option24 = 23991;
} PK_FACE_make_sheet_bodies_o_t;
// New sheet bodies from copies of faces of one body, which is untouched: one sheet per face, or
// with `connected` one per set of faces joined through shared edges. The copies carry copies of
// the attributes of the faces, edges and vertices. tracking (may be null) answers one create
// record per new face, the source face as original. Answers bad_option_version, bad_tag,
// bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_make_sheet_bodies(int n_faces, const PK_FACE_t* faces,
                                          const PK_FACE_make_sheet_bodies_o_t* options,
                                          int* n_bodies, PK_BODY_t** bodies,
                                          PK_TOPOL_track_r_t* tracking);

// A new general body of copies of faces of one body (with copies of their attributes); the
// source is untouched. statuses (may be null) answer 0 for each face used. Answers bad_tag,
// bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_TOPOL_make_general_body(int n_topols, const PK_TOPOL_t* topols, PK_BODY_t* body,
                                           int* n_statuses, int** statuses);
// New sheet bodies, one per connected manifold piece of the body's faces (faces joined through
// edges that exactly two of them share), with copies of the attributes; the source is untouched.
// Answers bad_tag, bad_value (a body without faces), null_argument, wrong_class; a refusal leaves
// the partition as it was.
PK_ERROR_code_t PK_BODY_make_manifold_bodies(PK_BODY_t body, int* n_bodies, PK_BODY_t** bodies);

typedef struct PK_FACE_delete_from_sheet_o_s {
    int o_t_version = 1;
    PK_LOGICAL_t allow_disjoint = PK_LOGICAL_false;  // the rest may fall into separate pieces
} PK_FACE_delete_from_sheet_o_t;
// Deletes faces of a sheet or general body; the remaining faces and edges keep their tags. In a
// general body the edges no remaining face uses stay as wireframe edges; a sheet whose last face
// goes becomes the wire of its boundary edges. bodies answers the body. Answers
// bad_option_version, bad_tag, bad_value (faces of several bodies, a solid, a sheet split into
// pieces without allow_disjoint), null_argument, wrong_class; a refusal leaves the partition as
// it was.
PK_ERROR_code_t PK_FACE_delete_from_sheet(int n_faces, const PK_FACE_t* faces,
                                          const PK_FACE_delete_from_sheet_o_t* options,
                                          int* n_bodies, PK_BODY_t** bodies);
// As PK_FACE_delete_from_sheet for a general body, which stays general.
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_delete_from_gen_body(int n_faces, const PK_FACE_t* faces);
// Deletes one face of a sheet body; the last face leaves the wire of its boundary edges.
// Answers bad_tag, bad_value, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_delete_from_sheet_body(PK_FACE_t face);
// Deletes edges that no face uses, with the vertices only they use.
// Answers bad_tag, bad_value (an edge of a face), null_argument, wrong_class; a refusal leaves
// the partition as it was.
PK_ERROR_code_t PK_EDGE_delete_wireframe(int n_edges, const PK_EDGE_t* edges);

// Reverses an edge of a wire; it keeps its tag. Answers bad_tag, bad_value (an edge of a face),
// wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_reverse(PK_EDGE_t edge);
// Makes the chain or loop of wire edges connected to the edge run the way it runs, up to a
// vertex where the wire branches. Tags are kept. Answers bad_tag, bad_value (an edge of a face),
// wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_propagate_orientation(PK_EDGE_t edge);

// Splits the edge at the point. At an existing vertex it answers that vertex and new_edge 0,
// changing nothing; otherwise the first piece keeps the edge's tag and the second, new_edge,
// carries copies of its attributes. Answers bad_tag, bad_value (a point off the edge beyond its
// tolerance), modelling_failed, null_argument, wrong_class; a refusal leaves the partition as
// it was.
PK_ERROR_code_t PK_EDGE_imprint_point(PK_EDGE_t edge, PK_POINT_t point, PK_VERTEX_t* new_vertex,
                                      PK_EDGE_t* new_edge);

// Fills the closed loop of wire edges through edges[0] with a face on the surface the edges lie
// on, else on a fitted one; the wire body becomes a sheet and its edges keep their tags. senses
// and shared_loop may be null (one loop, every edge as it runs). Answers bad_tag, bad_value (not
// a wire edge, an open loop), modelling_failed, null_argument, wrong_class; a refusal leaves the
// partition as it was.
PK_ERROR_code_t PK_EDGE_make_faces_from_wire(int n_edges, const PK_EDGE_t* edges,
                                             const PK_LOGICAL_t* senses, const int* shared_loop,
                                             int* n_faces, PK_FACE_t** faces);
enum {
    PK_check_passed_c = 18101,
    PK_check_failed_c = 18102
};
// Checks the face's fit to its surface (with local_check the face alone, else its body) and
// answers PK_check_passed_c or PK_check_failed_c. Answers bad_tag, null_argument, wrong_class;
// a refusal leaves the partition as it was.
PK_ERROR_code_t PK_FACE_attach_surf_fitting(PK_FACE_t face, PK_LOGICAL_t local_check,
                                            int* check_result);

// Reverses the body's shape: a sheet's normals flip, a solid turns inside out. Tags are kept.
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_reverse_orientation(PK_BODY_t body);

}  // extern "C"
