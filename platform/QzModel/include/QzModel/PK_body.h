// Making and changing bodies: primitive solids, minimum bodies, partition changes, transforms,
// assemblies and instances. A refused request leaves the partition as it was.
#pragma once

#include "QzModel/PK_topol.h"
#include "QzModel/PK_types.h"

extern "C" {

// Solids placed on a basis: location, axis (z) and reference direction (x). The block is
// centred on the location in x and y and stands on it in z; the cylinder stands on its base.
// Answers bad_value, modelling_failed, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z, const PK_AXIS2_sf_t* basis,
                                           PK_BODY_t* body);
// Answers bad_value, modelling_failed, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_create_solid_cyl(double radius, double height, const PK_AXIS2_sf_t* basis,
                                         PK_BODY_t* body);
// Answers bad_value, modelling_failed, null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_create_solid_sphere(double radius, const PK_AXIS2_sf_t* basis,
                                            PK_BODY_t* body);
// Answers bad_tag, modelling_failed, null_argument, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_SPHERE_make_solid_body(PK_SPHERE_t sphere, PK_BODY_t* body);
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_POINT_make_minimum_body(PK_POINT_t point, PK_BODY_t* body);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_change_partition(PK_BODY_t body, PK_PARTITION_t partition);

typedef struct PK_BODY_transform_o_s {
    int o_t_version = 2;
    PK_LOGICAL_t flag4 = PK_LOGICAL_true;
    int local_check = 18341;
    int update = 24330;
} PK_BODY_transform_o_t;
// Moves the body by the transform (rotation, translation, uniform scale, reflection); faces,
// edges and vertices keep their tags. local->status answers 21450.
// Answers bad_option_version, bad_tag, modelling_failed, wrong_class.
// A refusal leaves the partition as it was.
PK_ERROR_code_t PK_BODY_transform_2(PK_BODY_t body, PK_TRANSF_t transf, double tolerance,
                                    const PK_BODY_transform_o_t* options,
                                    PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* local);

// ---- Assemblies and instances ----
typedef struct PK_INSTANCE_sf_s {
    PK_ASSEMBLY_t assembly = 0;
    PK_PART_t part = 0;
    PK_TRANSF_t transf = 0;  // 0: the identity
} PK_INSTANCE_sf_t;
// Answers null_argument; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ASSEMBLY_create_empty(PK_ASSEMBLY_t* assembly);
// Answers bad_tag, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances,
                                          PK_INSTANCE_t** instances);
// Answers bad_tag, bad_value, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_INSTANCE_create(const PK_INSTANCE_sf_t* instance_sf, PK_INSTANCE_t* instance);
// transf in the answer is a new transform entity (0 for the identity).
// Answers bad_tag, null_argument, wrong_class; a refusal leaves the partition as it was.
PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* instance_sf);

}  // extern "C"
