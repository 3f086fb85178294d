// Replacement of face surfaces: faces of one body take new surfaces and the edges and vertices
// around them are rebuilt, every entity keeping its tag. A refusal (bad tag, wrong class, bad
// value, bad option version, a change that cannot be rebuilt within the tolerance) leaves the
// partition as it was; a result that fails the check answers local status 21452, unchanged.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Byte layout kept as callers may count it: token at 4; edge count, edges, curves and
// tolerances at 8 to 32; token at 40; vertex count, vertices, points and precisions at 48 to
// 72; tokens at 128, 132, 136 and 144. The tokens are kept as callers set them: the given
// curves and points are used whenever edges or vertices are listed.
typedef struct PK_FACE_replace_surfs_o_s {
    int o_t_version = 6;
    int option4 = 18341;
    int n_replace_edges = 0;
    const PK_EDGE_t* replace_edges = nullptr;
    const PK_CURVE_t* replace_curves = nullptr;  // the new curve of each listed edge
    const double* edge_tolerances = nullptr;     // how far each may lie from its faces
    int option40 = 22660;
    int reserved44 = 0;
    int n_replace_vertices = 0;
    const PK_VERTEX_t* replace_vertices = nullptr;
    const PK_VECTOR_t* replace_points = nullptr;  // the new position of each listed vertex
    const double* vertex_precisions = nullptr;    // how far each may lie from its edges
    int reserved80[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int option128 = 22300;
    int option132 = 22651;
    int option136 = 24330;
    int reserved140 = 0;
    int option144 = 23280;
} PK_FACE_replace_surfs_o_t;

// Gives faces[i] the surface surfaces[i]; senses[i] true when the face's outward normal is the
// surface's normal. The faces' edges get the listed curves, or else the intersection of their
// two faces' surfaces (one face: the old curve projected onto the new surface); vertices get
// the listed points, or else the meeting point of their edges and faces. Everything rebuilt
// must lie within `tolerance` of the faces and edges it bounds (the listed tolerances and
// precisions for listed entities), otherwise modelling_failed. Faces, edges and vertices keep
// their tags; status 21450 (21451 when the result was mended). Errors: bad_tag, wrong_class,
// bad_value (faces of several bodies or repeated, entities of another body, tolerances not
// positive and finite), null_argument, bad_option_version, modelling_failed.
PK_ERROR_code_t PK_FACE_replace_surfs_3(int n_faces, const PK_FACE_t* faces,
                                        const PK_SURF_t* surfaces, const PK_LOGICAL_t* senses,
                                        double tolerance, const PK_FACE_replace_surfs_o_t* options,
                                        PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* local);

}  // extern "C"
