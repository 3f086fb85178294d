// Small operations on whole kernel bodies: deleting an entity, copies without the program's face
// and edge ids, transforms and mirrored copies, redundant topology, vertex positions, sheets
// from faces, face removal and a sheet's boundary wire. Refusals answer false or 0; operations
// that change the model roll back to their own mark when they fail.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbPlane.h"

#include "QzModel/PK_body.h"
#include "QzModel/PK_topol_edit.h"

// The option blocks of these operations: the kernel's defaults changed only where the program
// asks for more than they give.
VARNHOLT_API PK_BODY_transform_o_t MakeTransformOptions();
VARNHOLT_API PK_FACE_make_sheet_bodies_o_t MakeSheetBodiesOptions();
VARNHOLT_API PK_FACE_delete_from_sheet_o_t MakeDeleteFromSheetOptions();

// PK_ENTITY_delete of the one entity; true when the kernel did it. No mark.
VARNHOLT_API bool DeletePkEntity(int entity);
// A copy of the body whose faces, edges and the body itself carry no "FaceId" and no
// "LaminarEdgeId" attributes (the others are kept); 0 when the kernel refuses the copy. No mark.
VARNHOLT_API int CopyBodyWithoutIdAttributes(int body);
// Moves the body by the kernel transform, which stays the caller's; true when the kernel reports
// no error and a valid or mended result. No mark.
VARNHOLT_API bool TransformBody(int body, int transform);
// A copy of the body reflected in the plane; 0, with nothing left behind, unless the result is
// valid as built.
VARNHOLT_API int MirrorBody(int body, const zRcbPlane& plane);
// Merges redundant topology at the first entity when it is an edge; false, with no kernel
// change, for any other entity.
VARNHOLT_API bool DeleteRedundantTopology(const void* reserved1, const void* reserved2,
                                          const int* entities);
// The vertex's point; false when it has none.
VARNHOLT_API bool GetVertexPosition(int vertex, zRPoint3<double>& point);
// A sheet body made from copies of faces of a solid or sheet body, or for other bodies a general
// body of them (its one manifold piece when it has exactly one); 0 when the kernel refuses.
VARNHOLT_API int MakeSheetBodiesFromFaces(int body, int count, const int* faces);
// Deletes faces of a sheet or general body; deleting every face of a sheet also removes its
// edges. True for an empty list; false for other bodies.
VARNHOLT_API bool DeleteFacesFromBody(int body, int count, const int* faces);
// Turns the sheet into the wire of its boundary, oriented from its first laminar edge; fails,
// leaving the sheet as it was, when it has no laminar edge.
VARNHOLT_API bool SheetBodyToWireProfile(int sheet);
