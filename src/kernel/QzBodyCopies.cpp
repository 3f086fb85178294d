// Copies, transforms, mirrors, redundant topology, sheets from faces, face removal and boundary
// wires of kernel bodies. Kernel refusals answer false or 0; a serious kernel error tidies the
// session and rolls back to the operation's mark.
#include "kernel/QzBodyCopies.h"

#include "kernel/PkMarkGuard.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include "QzModel/PK_attrib.h"
#include "QzModel/PK_entity.h"
#include "QzModel/PK_geom.h"
#include "QzModel/PK_topol.h"

#include <vector>

namespace {

// Used by TransformBody only; MirrorBody passes the length accuracy instead.
constexpr double kTransformTolerance = 1e-8;

// TransformBody accepts a repaired result, MirrorBody does not; a status other than ok or repaired
// fails for both.
bool LocalStatusAccepted(const PK_TOPOL_local_r_t& local, bool acceptMended) {
    return local.status == PK_local_status_ok_c ||
           (acceptMended && local.status == PK_local_status_repaired_c);
}

// PK_BODY_transform_2 with the program's options; true when the kernel reports no error and
// the local status is accepted.
bool TransformWithStatus(int body, int transform, double tolerance, bool acceptMended) {
    const PK_BODY_transform_o_t options = MakeTransformOptions();
    PK_TOPOL_track_r_t tracking;
    PK_TOPOL_local_r_t local;
    // The guards are declared after the records and so are destroyed before them, once the return
    // value below has been worked out. Both records are freed whether the kernel accepts the
    // transform or not.
    PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freeTracking(tracking);
    PkResultGuard<PK_TOPOL_local_r_t, PK_TOPOL_local_r_f> freeLocal(local);
    return PK_BODY_transform_2(body, transform, tolerance, &options, &tracking, &local) ==
               PK_ERROR_no_errors &&
           LocalStatusAccepted(local, acceptMended);
}

// A refusal reads as the empty type, which decides the callers' way: MakeSheetBodiesFromFaces then
// tries a general body, and DeleteFacesFromBody answers false.
PK_BODY_type_t BodyType(int body) {
    PK_BODY_type_t type = PK_BODY_type_empty_c;
    if (PK_BODY_ask_type(body, &type) != PK_ERROR_no_errors)
        return PK_BODY_type_empty_c;
    return type;
}

// Best effort: a definition of 0 is skipped, and neither the kernel's answer nor the number
// deleted is passed on.
void DeleteAttributesOf(PK_ENTITY_t entity, PK_ATTDEF_t definition) {
    int deleted = 0;
    if (definition != 0)
        PK_ENTITY_delete_attribs(entity, definition, &deleted);
}

// Deletes the definition's attributes from the entities of one kind of the body.
template <class Ask>
void DeleteAttributesOfEach(int body, PK_ATTDEF_t definition, Ask ask) {
    // Tested here as well as in DeleteAttributesOf, which saves asking for the entities when there
    // is nothing to delete.
    if (definition == 0)
        return;
    cvEntArray<cvEnt> entities;
    if (ask(body, entities.CountOut(), entities.DataOut()) != PK_ERROR_no_errors)
        return;
    for (cvEnt entity : entities)
        DeleteAttributesOf(entity, definition);
}

// A refused search and an unknown name both give 0, which the delete helpers above take as nothing
// to do.
PK_ATTDEF_t FindDefinition(const char* name) {
    PK_ATTDEF_t definition = 0;
    if (PK_ATTDEF_find(name, &definition) != PK_ERROR_no_errors)
        return 0;
    return definition;
}

// The first laminar edge (its fin the only one around it) and whether that fin runs along it;
// false on a kernel error. edge stays 0 when no edge is laminar.
bool FindLaminarEdge(const cvEntArray<cvEdge>& edges, cvEdge& edge, bool& positive) {
    edge = 0;
    for (int i = 0; i < edges.Size(); ++i) {
        PK_FIN_t first = 0, next = 0;
        if (PK_EDGE_ask_first_fin(edges[i], &first) != PK_ERROR_no_errors ||
            PK_FIN_ask_next_of_edge(first, &next) != PK_ERROR_no_errors)
            return false;
        // The fins around an edge form a ring, so a next fin equal to the first means a ring of
        // one. An edge between two faces has a different next fin and is passed over.
        if (next != first)
            continue;
        PK_LOGICAL_t isPositive = PK_LOGICAL_false;
        if (PK_FIN_is_positive(first, &isPositive) != PK_ERROR_no_errors)
            return false;
        edge = edges[i];
        // Written only when a laminar edge is found; otherwise the caller's value stays, so edge
        // must be tested before positive is relied on.
        positive = isPositive == PK_LOGICAL_true;
        return true;
    }
    return true;
}

// A general body of copies of the faces, or its one manifold piece (the general body is then
// deleted, so that nothing is left over); 0 when the kernel refuses.
int GeneralBodyOfFaces(int count, const int* faces) {
    pkMemory<int> copied;
    copied.Allocate(count);
    for (int i = 0; i < count; ++i)
        copied[i] = faces[i];
    PK_BODY_t general = 0;
    pkMemory<int> statuses;
    if (PK_TOPOL_make_general_body(count, copied.Data(), &general, statuses.CountOut(),
                                   statuses.DataOut()) != PK_ERROR_no_errors)
        return 0;
    // A refusal to split is no failure: the general body is then the answer, just as it is when
    // the split gives several pieces.
    cvEntArray<cvBody> manifold;
    if (PK_BODY_make_manifold_bodies(general, manifold.CountOut(), manifold.DataOut()) ==
            PK_ERROR_no_errors &&
        manifold.Size() == 1) {
        DeletePkEntity(general);
        return manifold[0];
    }
    // More than one piece: the pieces are not the answer and go.
    for (cvBody piece : manifold)
        DeletePkEntity(piece);
    return general;
}

// Deletes the sheet's faces; every face going also removes the edges left behind.
bool DeleteFacesFromSheet(int body, int count, const int* faces, bool allFaces) {
    const PK_FACE_delete_from_sheet_o_t options = MakeDeleteFromSheetOptions();
    cvEntArray<cvBody> bodies;
    if (PK_FACE_delete_from_sheet(count, faces, &options, bodies.CountOut(), bodies.DataOut()) !=
        PK_ERROR_no_errors)
        return false;
    if (allFaces) {
        // Asked after the faces have gone, so the list holds only the edges still left in the
        // body. This clearing does not affect the answer, which rests on the face deletion alone.
        cvEntArray<cvEdge> edges;
        if (PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()) == PK_ERROR_no_errors &&
            !edges.IsEmpty())
            PK_EDGE_delete_wireframe(edges.Size(), edges.Data());
    }
    return true;
}

}  // namespace

PK_BODY_transform_o_t MakeTransformOptions() {
    PK_BODY_transform_o_t options;
    options.flag4 = PK_LOGICAL_false;
    options.local_check = 18340;
    return options;
}

PK_FACE_make_sheet_bodies_o_t MakeSheetBodiesOptions() {
    PK_FACE_make_sheet_bodies_o_t options;
    options.connected = PK_LOGICAL_true;
    return options;
}

PK_FACE_delete_from_sheet_o_t MakeDeleteFromSheetOptions() {
    PK_FACE_delete_from_sheet_o_t options;
    options.allow_disjoint = PK_LOGICAL_true;
    return options;
}

bool DeletePkEntity(int entity) {
    return PK_ENTITY_delete(1, &entity) == PK_ERROR_no_errors;
}

// Only the copy is stripped; the original keeps its ids. Once the copy exists it is returned even
// if some attribute could not be deleted.
int CopyBodyWithoutIdAttributes(int body) {
    PK_ENTITY_t copy = 0;
    if (PK_ENTITY_copy(body, &copy) != PK_ERROR_no_errors || copy == 0)
        return 0;
    // The ids live on the faces and laminar edges; the body is cleared too, whatever it holds.
    const PK_ATTDEF_t faceId = FindDefinition("FaceId");
    const PK_ATTDEF_t edgeId = FindDefinition("LaminarEdgeId");
    DeleteAttributesOf(copy, faceId);
    DeleteAttributesOf(copy, edgeId);
    // The ids were cleared from the body itself above; these two calls walk the copy's faces and
    // all its edges, not just the laminar ones.
    DeleteAttributesOfEach(copy, faceId, PK_BODY_ask_faces);
    DeleteAttributesOfEach(copy, edgeId, PK_BODY_ask_edges);
    return copy;
}

// No mark is set here, so a caller that needs the body restored after a false answer must run this
// under its own.
bool TransformBody(int body, int transform) {
    return TransformWithStatus(body, transform, kTransformTolerance, true);
}

int MirrorBody(int body, const zRcbPlane& plane) {
    PK_ENTITY_t copy = 0;
    const bool mirrored = RunUnderPMark([&] {
        const zRPoint3<double>& origin = plane.Origin();
        const auto& normal = plane.Direction();
        PK_TRANSF_t reflection = 0;
        // The plane's origin and direction define the reflection: with origin (0, 0, 0) and normal
        // (0, 0, 1), the point (1, 2, 3) goes to (1, 2, -3).
        if (PK_TRANSF_create_reflection(PK_VECTOR_t{{origin.X(), origin.Y(), origin.Z()}},
                                        PK_VECTOR_t{{normal.X(), normal.Y(), normal.Z()}},
                                        &reflection) != PK_ERROR_no_errors ||
            reflection == 0)
            return false;
        if (PK_ENTITY_copy(body, &copy) != PK_ERROR_no_errors || copy == 0) {
            DeletePkEntity(reflection);
            return false;
        }
        const bool moved =
            TransformWithStatus(copy, reflection, zRcbGeoAccuracy::LengthAccuracy, false);
        // Success deletes the mark without rolling back, so the helper transform has to be deleted
        // by hand or it would stay in the partition.
        DeletePkEntity(reflection);
        return moved;
    });
    // After a failure the copy may still hold a tag whose entity the rollback removed, so the tag
    // is given out only when the mirroring succeeded.
    return mirrored ? copy : 0;
}

// The two leading pointers are not used, and only entities[0] is read, so a list that is not null
// must hold at least one entity. The class is checked before anything is changed.
bool DeleteRedundantTopology(const void*, const void*, const int* entities) {
    if (entities == nullptr)
        return false;
    return RunUnderPMark([&] {
        PK_CLASS_t cls = PK_CLASS_null;
        if (PK_ENTITY_ask_class(entities[0], &cls) != PK_ERROR_no_errors || cls != PK_CLASS_edge)
            return false;
        return PK_TOPOL_delete_redundant(entities[0]) == PK_ERROR_no_errors;
    });
}

// Goes from the vertex to its point entity and from there to the coordinates; the caller's point
// is written only when both queries succeed.
bool GetVertexPosition(int vertex, zRPoint3<double>& point) {
    PK_POINT_t position = 0;
    if (PK_VERTEX_ask_point(vertex, &position) != PK_ERROR_no_errors || position == 0)
        return false;
    PK_POINT_sf_t form;
    if (PK_POINT_ask(position, &form) != PK_ERROR_no_errors)
        return false;
    point =
        zRPoint3<double>(form.position.coord[0], form.position.coord[1], form.position.coord[2]);
    return true;
}

int MakeSheetBodiesFromFaces(int body, int count, const int* faces) {
    const PK_BODY_type_t type = BodyType(body);
    int made = 0;
    // The answer of RunUnderPMark is not needed, because made carries the result: it stays 0 until
    // a branch has finished its kernel calls.
    RunUnderPMark([&] {
        if (type == PK_BODY_type_solid_c || type == PK_BODY_type_sheet_c) {
            const PK_FACE_make_sheet_bodies_o_t options = MakeSheetBodiesOptions();
            cvEntArray<cvBody> sheets;
            PK_TOPOL_track_r_t tracking;
            PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freeTracking(tracking);
            if (PK_FACE_make_sheet_bodies(count, faces, &options, sheets.CountOut(),
                                          sheets.DataOut(), &tracking) != PK_ERROR_no_errors)
                return false;
            made = sheets.IsEmpty() ? 0 : sheets[0];
        } else {
            made = GeneralBodyOfFaces(count, faces);
        }
        // Answering false for 0 makes RunUnderPMark roll back, which removes whatever a refused
        // attempt had already built.
        return made != 0;
    });
    return made;
}

bool DeleteFacesFromBody(int body, int count, const int* faces) {
    // Comes before the type test, so an empty list answers true even for a solid.
    if (count < 1)
        return true;
    const PK_BODY_type_t type = BodyType(body);
    if (type != PK_BODY_type_general_c && type != PK_BODY_type_sheet_c)
        return false;
    return RunUnderPMark([&] {
        // A null list asks for the count alone. A refusal gives 0, which can never equal count,
        // since count is at least 1 here, so the body is then treated as keeping some faces.
        int faceCount = 0;
        if (PK_BODY_ask_faces(body, &faceCount, nullptr) != PK_ERROR_no_errors)
            faceCount = 0;
        // Only the numbers are compared, not the tags: 6 faces given for a body of 6 means all of
        // them. The list must therefore name each face once and only faces of this body.
        const bool allFaces = faceCount == count;
        if (allFaces) {
            // The type is changed before the faces go, and only when none will remain.
            const PK_BODY_set_type_o_t options;
            PK_BODY_set_type(body, PK_BODY_type_general_c, &options);
        }
        // This is the type read on entry, so a sheet just turned general above still takes the
        // sheet's way, which also clears the left-over edges.
        if (type == PK_BODY_type_sheet_c)
            return DeleteFacesFromSheet(body, count, faces, allFaces);
        return PK_FACE_delete_from_gen_body(count, faces) == PK_ERROR_no_errors;
    });
}

bool SheetBodyToWireProfile(int sheet) {
    return RunUnderPMark([&] {
        cvEntArray<cvFace> faces;
        cvEntArray<cvEdge> edges;
        if (PK_BODY_ask_faces(sheet, faces.CountOut(), faces.DataOut()) != PK_ERROR_no_errors ||
            faces.IsEmpty())
            return false;
        if (PK_BODY_ask_edges(sheet, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors)
            return false;
        cvEdge laminar = 0;
        // The edge must be found while the faces still exist, because it is recognised by the
        // single fin that its one face gives it.
        bool positive = true;
        if (!FindLaminarEdge(edges, laminar, positive))
            return false;
        for (cvFace face : faces)
            if (PK_FACE_delete_from_sheet_body(face) != PK_ERROR_no_errors)
                return false;
        // Tested only after the faces have been deleted; a closed sheet ends here, and the
        // rollback brings its faces back.
        if (laminar == 0)
            return false;
        // The edge is first turned to run the way its fin ran, because the call below spreads this
        // edge's direction to the rest of the wire.
        if (!positive && PK_EDGE_reverse(laminar) != PK_ERROR_no_errors)
            return false;
        return PK_EDGE_propagate_orientation(laminar) == PK_ERROR_no_errors;
    });
}
