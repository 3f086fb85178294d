// Face surface replacement under a partition mark: new geometry is converted, edges that must be
// projected are imprinted onto a temporary sheet of the new surface, and the replacement is tried
// at growing tolerances. Anything short of success rolls back to the mark; the converted and
// copied geometry and the temporary sheets are deleted on every way out.
#include "kernel/QzFaceSurfaceReplacement.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <map>

namespace {

// Goes into option4 when the caller passes flags with `second` clear; with no flags at all,
// FaceReplacementOptions leaves option4 at the record's initial value.
constexpr int kReplaceOptionsCleared = 18340;
constexpr int kReplaceOptionsSet = 18341;
// Sent in option40 only together with a non-empty edge list, so a call without edge curves keeps
// that option's initial value.
constexpr int kEdgeCurvesListed = 22662;
// One length serves three purposes: the imprint tolerance, the tolerance listed for each replaced
// edge, and the first tolerance tried for the replacement.
constexpr double kLengthAccuracy = zRcbGeoAccuracy::LengthAccuracy;

// A copy of `curve` projected along the normals onto a sheet of a copy of `surface`; 0 when no
// sheet could be made, the imprint failed or did not make exactly one edge.
int ProjectOntoSurface(int curve, PK_SURF_t surface, TemporaryGeometry& made) {
    // Owns the surface copy and the sheet for this call only. The resulting curve goes to `made`
    // instead, because it must live on until the replacement has run.
    TemporaryGeometry sheetParts;
    PK_ENTITY_t copy = 0;
    if (PK_ENTITY_copy(surface, &copy) != PK_ERROR_no_errors)
        return 0;
    sheetParts.Keep(copy);
    PK_PARAM_sf_t params[2]{};
    if (PK_SURF_ask_params(copy, params) != PK_ERROR_no_errors)
        return 0;
    // The box wants both low ends first, then both high ends: u in 0..2 and v in 0..5 become {0,
    // 0, 2, 5}.
    const PK_UVBOX_t box{{params[0].range.value[0], params[1].range.value[0],
                          params[0].range.value[1], params[1].range.value[1]}};
    PK_BODY_t sheet = 0;
    if (PK_SURF_make_sheet_body(copy, box, &sheet) != PK_ERROR_no_errors)
        return 0;
    sheetParts.Keep(sheet);
    PK_FACE_t face = 0;
    PK_PARAM_sf_t param{};
    if (PK_BODY_ask_first_face(sheet, &face) != PK_ERROR_no_errors ||
        PK_CURVE_ask_param(curve, &param) != PK_ERROR_no_errors)
        return 0;
    const PK_FACE_imprint_cus_normal_o_t options;
    PK_TOPOL_track_r_t tracking;
    PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freed(tracking);
    // The imprint covers the range the curve itself reports. An edge can take only one replacement
    // curve, so a projection that falls into two edges (n_product_topols of 2) is refused just
    // like one that leaves none.
    if (PK_FACE_imprint_cus_normal(1, &face, 1, &curve, &param.range, kLengthAccuracy, &options,
                                   &tracking) != PK_ERROR_no_errors ||
        tracking.n_track_records < 1 || tracking.track_records[0].n_product_topols != 1)
        return 0;
    // The imprinted curve belongs to an edge of the sheet, and the sheet goes when sheetParts
    // ends. It is therefore copied first, and only the copy is handed out.
    PK_CURVE_t imprinted = 0, kept = 0;
    if (PK_EDGE_ask_curve(tracking.track_records[0].product_topols[0], &imprinted) !=
            PK_ERROR_no_errors ||
        PK_ENTITY_copy(imprinted, &kept) != PK_ERROR_no_errors)
        return 0;
    return made.Keep(kept);
}

// The new curve of each edge of the face that has none yet and whose curve must be projected.
void ProjectFaceEdges(PK_FACE_t face, PK_SURF_t surface, std::map<int, int>& edgeCurves,
                      TemporaryGeometry& made) {
    cvEntArray<cvEdge> edges;
    if (PK_FACE_ask_edges(face, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors)
        return;
    for (int edge : edges) {
        // Curves given by the caller are already in the map and win over projection. An edge
        // shared by two changed faces is projected for the face listed first and skipped for the
        // second, once that projection succeeded.
        if (edgeCurves.count(edge) != 0)
            continue;
        PK_EDGE_type_t type{};
        if (PK_EDGE_ask_type(edge, &type) != PK_ERROR_no_errors ||
            type.curve != PK_EDGE_curve_project_c)
            continue;
        const int curve = GetEdgeCurve(edge);
        // A failed projection does not fail the operation: the edge stays out of the map, and the
        // replacement is tried without a new curve for it.
        const int projected = curve != 0 ? ProjectOntoSurface(curve, surface, made) : 0;
        if (projected != 0)
            edgeCurves[edge] = projected;
    }
}

// The kernel arrays of one replacement, alive until the kernel call is done.
struct ReplacementArrays {
    // Arrays in one group are parallel: index i in faces, surfaces and senses describes one face,
    // and likewise for the edge group and the vertex group.
    pkMemory<PK_FACE_t> faces;
    pkMemory<PK_SURF_t> surfaces;
    pkMemory<PK_LOGICAL_t> senses;
    pkMemory<PK_EDGE_t> edges;
    pkMemory<PK_CURVE_t> curves;
    pkMemory<double> edgeTolerances;
    pkMemory<PK_VERTEX_t> vertices;
    pkMemory<PK_VECTOR_t> points;
    pkMemory<double> precisions;
};

// The option block receives raw pointers into `arrays`, so the arrays must outlive each kernel
// call that uses `options`. An empty map leaves the edge fields as they were constructed.
void ListEdgeCurves(const std::map<int, int>& edgeCurves, ReplacementArrays& arrays,
                    PK_FACE_replace_surfs_o_t& options) {
    if (edgeCurves.empty())
        return;
    const int n = static_cast<int>(edgeCurves.size());
    arrays.edges.Allocate(n);
    arrays.curves.Allocate(n);
    arrays.edgeTolerances.Allocate(n);
    int i = 0;
    for (const auto& [edge, curve] : edgeCurves) {
        arrays.edges[i] = edge;
        arrays.curves[i] = curve;
        arrays.edgeTolerances[i] = kLengthAccuracy;
        ++i;
    }
    options.n_replace_edges = n;
    options.replace_edges = arrays.edges.Data();
    options.replace_curves = arrays.curves.Data();
    options.edge_tolerances = arrays.edgeTolerances.Data();
    options.option40 = kEdgeCurvesListed;
}

// Works like ListEdgeCurves: the options point into `arrays`, and an empty list changes nothing.
void ListVertexPositions(const std::vector<QzVertexPositionChange>& changes,
                         ReplacementArrays& arrays, PK_FACE_replace_surfs_o_t& options) {
    if (changes.empty())
        return;
    const int n = static_cast<int>(changes.size());
    arrays.vertices.Allocate(n);
    arrays.points.Allocate(n);
    arrays.precisions.Allocate(n);
    for (int i = 0; i < n; ++i) {
        arrays.vertices[i] = changes[i].vertex;
        for (int c = 0; c < 3; ++c)
            arrays.points[i].coord[c] = changes[i].position[c];
        // Each vertex is listed with the precision the kernel holds for it now, unlike edges,
        // which get kLengthAccuracy.
        PK_VERTEX_ask_precision(changes[i].vertex, &arrays.precisions[i]);
    }
    options.n_replace_vertices = n;
    options.replace_vertices = arrays.vertices.Data();
    options.replace_points = arrays.points.Data();
    options.vertex_precisions = arrays.precisions.Data();
}

// Everything under the mark; false when a new geometry does not convert or the replacement is
// not accepted.
bool ReplaceUnderMark(const std::vector<QzFaceSurfaceChange>& faces,
                      const std::vector<QzEdgeCurveChange>* edges,
                      const std::vector<QzVertexPositionChange>* vertices,
                      const QzFaceChangeOptions* flags) {
    // Declared first so that it is destroyed last, after the kernel call has finished with the
    // converted surfaces and curves.
    TemporaryGeometry made;
    PK_FACE_replace_surfs_o_t options = FaceReplacementOptions(flags);

    std::map<int, int> edgeCurves;
    // The conditional yields a temporary vector, a copy or an empty one, which the range-for keeps
    // alive for the whole loop.
    for (const QzEdgeCurveChange& change :
         edges != nullptr ? *edges : std::vector<QzEdgeCurveChange>()) {
        // A null curve pointer and a failed conversion both end as 0 and refuse the whole request.
        // If an edge is listed twice, the later curve replaces the earlier one in the map.
        const int curve = made.Keep(change.curve != nullptr ? CurveToPkCurve(change.curve) : 0);
        if (curve == 0)
            return false;
        edgeCurves[change.edge] = curve;
    }

    ReplacementArrays arrays;
    const int n = static_cast<int>(faces.size());
    arrays.faces.Allocate(n);
    arrays.surfaces.Allocate(n);
    arrays.senses.Allocate(n);
    for (int i = 0; i < n; ++i) {
        const QzFaceSurfaceChange& change = faces[i];
        arrays.faces[i] = change.face;
        arrays.surfaces[i] =
            made.Keep(change.surface != nullptr ? SurfaceToPkSurface(change.surface) : 0);
        if (arrays.surfaces[i] == 0)
            return false;
        // The two conventions are opposite: `orientation` means the face runs against the surface
        // normal, while a true kernel sense means it runs along it.
        arrays.senses[i] = change.orientation ? PK_LOGICAL_false : PK_LOGICAL_true;
        // Has to run for all faces before ListEdgeCurves, which sizes its arrays from the finished
        // map.
        ProjectFaceEdges(change.face, arrays.surfaces[i], edgeCurves, made);
    }
    ListEdgeCurves(edgeCurves, arrays, options);
    if (vertices != nullptr)
        ListVertexPositions(*vertices, arrays, options);

    // Each attempt gets its own tracking record, freed before the next one; the arrays and options
    // are reused unchanged, and only the tolerance differs.
    return ReplaceWithGrowingTolerance([&](double tolerance, PK_TOPOL_local_r_t* local) {
        PK_TOPOL_track_r_t tracking;
        PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freed(tracking);
        return PK_FACE_replace_surfs_3(n, arrays.faces.Data(), arrays.surfaces.Data(),
                                       arrays.senses.Data(), tolerance, &options, &tracking, local);
    });
}

}  // namespace

PK_FACE_replace_surfs_o_t FaceReplacementOptions(const QzFaceChangeOptions* flags) {
    PK_FACE_replace_surfs_o_t options;
    if (flags != nullptr)
        options.option4 = flags->second ? kReplaceOptionsSet : kReplaceOptionsCleared;
    return options;
}

// With a LengthAccuracy of L the attempts run at L, 10L and 100L. Only an error code leads to the
// next one. A call without error decides the answer: with any local status other than ok, repaired
// included, the result is false and no wider tolerance is tried.
bool ReplaceWithGrowingTolerance(
    const std::function<PK_ERROR_code_t(double tolerance, PK_TOPOL_local_r_t* local)>& attempt) {
    double tolerance = kLengthAccuracy;
    for (int i = 0; i < 3; ++i, tolerance *= 10.0) {
        PK_TOPOL_local_r_t local;
        PkResultGuard<PK_TOPOL_local_r_t, PK_TOPOL_local_r_f> freed(local);
        if (attempt(tolerance, &local) != PK_ERROR_no_errors)
            continue;
        return local.status == PK_local_status_ok_c;
    }
    return false;
}

// The body tag is unused because the listed faces already identify what changes. A false from
// ReplaceUnderMark makes RunUnderPMark roll back, so no partial replacement stays.
bool ApplyFaceParameterChanges(int, const std::vector<QzFaceSurfaceChange>* faces,
                               const std::vector<QzEdgeCurveChange>* edges,
                               const std::vector<QzVertexPositionChange>* vertices,
                               const QzFaceChangeOptions* options) {
    if (faces == nullptr || faces->empty())
        return true;
    return RunUnderPMark([&] { return ReplaceUnderMark(*faces, edges, vertices, options); });
}
