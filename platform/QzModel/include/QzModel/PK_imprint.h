// Imprints of curves on faces, each new edge tracked to the curves it came from, and the type of
// an edge for callers that rebuild edge curves. A refusal calls the error handler and leaves
// the partition as it was.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// ---- Entity tracking ----
enum {
    PK_ENTITY_track_product_c = 24232  // originals made the products
};
typedef struct PK_ENTITY_track_record_s {
    int track;
    int n_original_entities;
    PK_ENTITY_t* original_entities;
    int n_product_entities;
    PK_ENTITY_t* product_entities;
} PK_ENTITY_track_record_t;
typedef struct PK_ENTITY_track_r_s {
    int n_track_records = 0;
    PK_ENTITY_track_record_t* track_records = nullptr;
} PK_ENTITY_track_r_t;
// Frees what the result holds and empties it; answers nothing and never fails.
void PK_ENTITY_track_r_f(PK_ENTITY_track_r_t* tracking);

typedef struct PK_FACE_imprint_curves_2_o_s {
    int o_t_version = 1;
} PK_FACE_imprint_curves_2_o_t;
// Imprints the curves, each over its interval, on the face: they must lie on its surface within
// the face's tolerance. The face's body is split along them; a split face keeps its tag on one
// piece. tracking (may be null) answers one PK_ENTITY_track_product_c record per new edge, the
// curves it came from as originals. Answers bad_option_version, bad_tag, bad_value (a curve off
// the surface, an empty interval), modelling_failed, null_argument, wrong_class; a refusal
// leaves the partition as it was.
PK_ERROR_code_t PK_FACE_imprint_curves_2(PK_FACE_t face, int n_curves, const PK_CURVE_t* curves,
                                         const PK_INTERVAL_t* intervals,
                                         const PK_FACE_imprint_curves_2_o_t* options,
                                         PK_ENTITY_track_r_t* tracking);

// Byte layout kept as callers may count it: tokens at 4, 8, 12 and 28, double at 16, logical
// at 24.
typedef struct PK_FACE_imprint_cus_normal_o_s {
    int o_t_version = 6;
    int option4 = 22780;
    int option8 = 23330;
    int option12 = 23430;
    double option16 = 0.0;
    PK_LOGICAL_t option24 = PK_LOGICAL_false;
    PK_LOGICAL_t reserved25[3] = {0, 0, 0};
    int option28 = 23153;
} PK_FACE_imprint_cus_normal_o_t;
// Projects the curves (each over its interval) onto the faces along their normals and imprints
// what lands on them. tracking (may be null) answers first one create record per new edge (the
// face as original), then a modify record per face that changed. Answers bad_option_version,
// bad_tag, bad_value (a non-positive tolerance, faces of several bodies), modelling_failed (no
// projection lands on the faces), null_argument, wrong_class; a refusal leaves the partition as
// it was.
PK_ERROR_code_t PK_FACE_imprint_cus_normal(int n_faces, const PK_FACE_t* faces, int n_curves,
                                           const PK_CURVE_t* curves, const PK_INTERVAL_t* intervals,
                                           double tolerance,
                                           const PK_FACE_imprint_cus_normal_o_t* options,
                                           PK_TOPOL_track_r_t* tracking);

// ---- Edge type ----
enum {
    PK_EDGE_fins_wireframe_c = 3720,  // no face
    PK_EDGE_fins_laminar_c = 3721,    // one face
    PK_EDGE_fins_manifold_c = 3722,   // two faces
    PK_EDGE_fins_general_c = 3723,    // more than two
    PK_EDGE_smooth_tangent_c = 3730,  // two faces meeting tangentially
    PK_EDGE_smooth_sharp_c = 3731,    // two faces meeting at an angle
    PK_EDGE_smooth_none_c = 3732,     // fewer or more than two faces
    PK_EDGE_curve_project_c = 3701,   // the curve must be projected onto a new surface
    PK_EDGE_curve_intersect_c = 3702  // the curve can be found again by intersecting its faces
};
typedef struct PK_EDGE_type_s {
    int fins;        // PK_EDGE_fins_*
    int smoothness;  // PK_EDGE_smooth_*
    int curve;       // PK_EDGE_curve_project_c for an edge of one face or of tangent faces
} PK_EDGE_type_t;
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_EDGE_ask_type(PK_EDGE_t edge, PK_EDGE_type_t* type);

}  // extern "C"
