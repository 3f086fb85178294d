// Sweeps and spins of faces and bodies, the nearest-vertex search on a path and the sweep of a
// profile along a path. Each runs under a partition mark that it rolls back to on a refusal, a
// failed status or an exception (tidied first); the kernel's answer arrays are freed unread.
#include "kernel/QzSweeps.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzCurveBodies.h"

#include "QzModel/PK.h"

namespace {

PK_VECTOR_t PathVector(const double path[3]) {
    return PK_VECTOR_t{{path[0], path[1], path[2]}};
}

// The direction is copied as it stands: its type already holds a normalised vector, so nothing is
// scaled here.
PK_AXIS1_sf_t AxisRecord(const zRcbAxis& axis) {
    const zRPoint3<double>& at = axis.Origin();
    const zRUnitVector3<double>& along = axis.Direction();
    return PK_AXIS1_sf_t{{{at.X(), at.Y(), at.Z()}}, {{along.X(), along.Y(), along.Z()}}};
}

// The faces, lateral and base arrays of a whole-body sweep or spin, freed unread.
struct BodySweepAnswers {
    cvEntArray<cvFace> faces;
    cvEntArray<cvEnt> laterals, bases;
    PK_sweep_status_t status = 0;
};

// The nearest point's end of a range record: the end that belongs to `body`.
const PK_range_1_r_t& EndOnBody(const PK_range_r_t& range, int body) {
    // Only end 0 is tested and end 1 is the fallback, so `body` must be one of the two entities
    // the range was measured between.
    return range.end[0].entity == body ? range.end[0] : range.end[1];
}

// A nearest point on a vertex gives that vertex, and one inside an edge gives a vertex imprinted
// there, which changes the body. A point inside a face, or an end with no topology, gives 0. Call
// it under a mark, as FindOrImprintNearestVertex does.
int VertexAtRangeEnd(const PK_range_1_r_t& end) {
    if (end.topology == 0)
        return 0;
    PK_CLASS_t cls = PK_CLASS_null;
    if (PK_ENTITY_ask_class(end.topology, &cls) != PK_ERROR_no_errors)
        return 0;
    if (cls == PK_CLASS_vertex)
        return end.topology;
    if (cls != PK_CLASS_edge)
        return 0;
    const zRPoint3<double> at(end.vector.coord[0], end.vector.coord[1], end.vector.coord[2]);
    int vertex = 0, edge = 0;
    return ImprintPointOnEdge(end.topology, at, &vertex, &edge) ? vertex : 0;
}

// The start vertex of a sweep along `path`: for a path of one region its vertex nearest the
// profile when there is one, else the caller's.
int SweepStartVertex(int profile, int path, int startVertex) {
    // The null array asks for the count alone. A wire path has one region, the space around it; a
    // solid has at least two, so it keeps the caller's vertex.
    int regions = 0;
    if (PK_BODY_ask_regions(path, &regions, nullptr) != PK_ERROR_no_errors || regions != 1)
        return startVertex;
    // The path goes first because the vertex must lie on the path; the profile is only measured
    // against.
    const int nearest = FindOrImprintNearestVertex(path, profile);
    return nearest != 0 ? nearest : startVertex;
}

}  // namespace

// Both values are needed, because the kernel can return without an error and still report a failed
// sweep in the status. A repaired result counts as success.
bool IsSweepSuccess(PK_ERROR_code_t code, PK_sweep_status_t status) {
    return code == PK_ERROR_no_errors &&
           (status == PK_sweep_status_ok_c || status == PK_sweep_status_repaired_c);
}

bool SweepFaces(void*, int count, const int* faces, const double path[3]) {
    // The lambda's answer decides the outcome: false rolls the partition back to the mark, true
    // keeps the swept faces.
    return RunUnderPMark([&] {
        int laterals = 0;
        PK_sweep_status_t status = 0;
        const PK_ERROR_code_t code =
            PK_FACE_sweep(count, faces, PathVector(path), PK_LOGICAL_false, &laterals, &status);
        return IsSweepSuccess(code, status);
    });
}

bool SweepBody(int body, const double path[3]) {
    return RunUnderPMark([&] {
        BodySweepAnswers answers;
        PK_BODY_ask_faces(body, answers.faces.CountOut(), answers.faces.DataOut());
        const PK_ERROR_code_t code =
            PK_BODY_sweep(body, PathVector(path), PK_LOGICAL_false, answers.laterals.CountOut(),
                          answers.laterals.DataOut(), answers.bases.CountOut(),
                          answers.bases.DataOut(), &answers.status);
        return IsSweepSuccess(code, answers.status);
    });
}

bool SpinFaces(void*, int count, const int* faces, const zRcbAxis& axis, double angle) {
    return RunUnderPMark([&] {
        int laterals = 0;
        PK_sweep_status_t status = 0;
        const PK_ERROR_code_t code = PK_FACE_spin(count, faces, AxisRecord(axis), angle,
                                                  PK_LOGICAL_false, &laterals, &status);
        return IsSweepSuccess(code, status);
    });
}

bool SpinBody(int body, const zRcbAxis& axis, double angle) {
    return RunUnderPMark([&] {
        BodySweepAnswers answers;
        PK_BODY_ask_faces(body, answers.faces.CountOut(), answers.faces.DataOut());
        const PK_ERROR_code_t code =
            PK_BODY_spin(body, AxisRecord(axis), angle, PK_LOGICAL_false,
                         answers.laterals.CountOut(), answers.laterals.DataOut(),
                         answers.bases.CountOut(), answers.bases.DataOut(), &answers.status);
        return IsSweepSuccess(code, answers.status);
    });
}

int FindOrImprintNearestVertex(int body, int other) {
    int vertex = 0;
    // The answer travels through the captured `vertex`, so the guard's own result is not needed.
    // `vertex` is assigned last, so a failure before that leaves it 0.
    RunUnderPMark([&] {
        const PK_TOPOL_range_o_t options;
        int result = 0;
        PK_range_r_t range{};
        // A call without an error may still have found no range, so the result code is tested
        // before the record is read.
        if (PK_TOPOL_range(body, other, &options, &result, &range) != PK_ERROR_no_errors ||
            result != PK_range_result_found_c)
            return false;
        vertex = VertexAtRangeEnd(EndOnBody(range, body));
        return vertex != 0;
    });
    return vertex;
}

PK_BODY_make_swept_body_2_o_t SweptBodyOptions(PK_BODY_type_t profileType, bool flag) {
    PK_BODY_make_swept_body_2_o_t options;
    // With `flag` false the sweep is asked for a sheet.
    options.output = flag ? PK_sweep_output_c : PK_sweep_output_sheet_c;
    options.alignment = PK_sweep_alignment_c;
    // An acorn body is a lone point with no boundary to sweep, so its vertex is the profile; every
    // other type sweeps its boundary.
    options.profile = profileType == PK_BODY_type_acorn_c ? PK_sweep_profile_vertex_c
                                                          : PK_sweep_profile_boundary_c;
    return options;
}

int MakeSweptBodyAlongPath(int profile, int path, int startVertex, bool flag) {
    int made = 0;
    RunUnderPMark([&] {
        // If the type query fails and leaves this value alone, the profile is treated as a
        // boundary one.
        PK_BODY_type_t profileType = PK_BODY_type_empty_c;
        PK_BODY_ask_type(profile, &profileType);
        const PK_BODY_make_swept_body_2_o_t options = SweptBodyOptions(profileType, flag);
        // This may imprint a new vertex on the path. It runs inside the mark, so a refused sweep
        // takes that vertex away again.
        const PK_VERTEX_t start = SweepStartVertex(profile, path, startVertex);
        PK_BODY_tracked_sweep_2_r_t result;
        // Declared after `result`, the guard is destroyed before it and frees its arrays on every
        // way out, including the early return.
        PkResultGuard<PK_BODY_tracked_sweep_2_r_t, PK_BODY_tracked_sweep_2_r_f> freed(result);
        // Stricter than IsSweepSuccess: any status other than 0 is a refusal here, as is a missing
        // body.
        if (PK_BODY_make_swept_body_2(1, &profile, path, &start, &options, &result) !=
                PK_ERROR_no_errors ||
            result.body == 0 || result.status != 0)
            return false;
        // The outcome is not tested: if the clean-up is refused, the swept body is still kept and
        // returned.
        PK_TOPOL_delete_redundant(result.body);
        made = result.body;
        return true;
    });
    return made;
}
