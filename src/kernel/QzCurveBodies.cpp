// Wire bodies, sheets and trimmed sheets from trimmed curves. Each maker runs under a partition
// mark: a kernel refusal, a failed check or an exception rolls the session back and answers 0.
// The kernel curves and surfaces converted for a call are deleted before it returns.
#include "kernel/QzCurveBodies.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <algorithm>
#include <utility>

namespace {

// Builds wire and sheet bodies by converting trimmed curves, and where given a surface, to kernel
// geometry and handing them to the kernel's makers. Each public maker works inside MakeUnderMark,
// where answering 0 means both failure and rollback. A wire is made first and its vertices are
// read from its new edges; a sheet without a surface is such a wire filled with a face, while a
// sheet on a surface is trimmed directly by loops. Converted geometry is collected in a
// TemporaryGeometry, which the makers empty once the body exists.
constexpr double kWireToleranceFloor = 1e-6;
// Added to the caller's tolerance before the floor is applied; see WireBodyOptions.
constexpr double kWireTolerancePad = 1e-7;
constexpr double kTrimmedSheetToleranceCeiling = 1e-4;

// The kernel curves and rising intervals of a curve list; false when a curve does not convert.
struct KernelCurves {
    // Entry i of curves belongs to entry i of intervals; the kernel call takes both arrays with
    // one count.
    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> intervals;
    // Sorting an interval loses its direction, so the first curve's direction is kept here for
    // FindEndVertices to swap the ends of a single edge.
    bool firstRunsBackwards = false;
};

bool ConvertCurves(const std::vector<const zRcbTrimmedCurve*>& curves, TemporaryGeometry& made,
                   KernelCurves& out) {
    for (const zRcbTrimmedCurve* curve : curves) {
        if (curve == nullptr)
            return false;
        const double start = curve->Interval().Start();
        const double end = curve->Interval().End();
        // An empty curves list means this is the first curve, because each curve is pushed only at
        // the end of its round. Start 5 and end 2 set the flag and give the interval 2 to 5; equal
        // ends set it too.
        if (end <= start && out.curves.empty())
            out.firstRunsBackwards = true;
        const PK_INTERVAL_t interval{{std::min(start, end), std::max(start, end)}};
        const PK_CURVE_t converted = made.Keep(CurveToPkCurve(curve->Curve()));
        if (converted == 0)
            return false;
        out.curves.push_back(converted);
        out.intervals.push_back(interval);
    }
    return true;
}

// The curve list's conversion for the trimmed sheet: intervals as given, one loop index.
bool AppendTrimCurves(const std::vector<const zRcbTrimmedCurve*>& curves, int loop,
                      TemporaryGeometry& made, std::vector<PK_CURVE_t>& kernelCurves,
                      std::vector<PK_INTERVAL_t>& intervals, std::vector<int>& loops) {
    for (const zRcbTrimmedCurve* curve : curves) {
        // A failure may leave the three output lists partly filled, so callers give them up when
        // the answer is false.
        if (curve == nullptr)
            return false;
        const PK_CURVE_t converted = made.Keep(CurveToPkCurve(curve->Curve()));
        if (converted == 0)
            return false;
        kernelCurves.push_back(converted);
        // Unlike in ConvertCurves, an interval from 5 to 2 is passed on in that order.
        intervals.push_back(PK_INTERVAL_t{{curve->Interval().Start(), curve->Interval().End()}});
        loops.push_back(loop);
    }
    return true;
}

// Makes every edge of the wire run the way the first new edge runs along its curve.
bool OrientAlongFirstEdge(cvEdge first) {
    // The first edge must be turned before its direction is spread, because the propagation takes
    // that edge as the model for the others.
    if (IsEdgeReversed(first) && PK_EDGE_reverse(first) != PK_ERROR_no_errors)
        return false;
    return PK_EDGE_propagate_orientation(first) == PK_ERROR_no_errors;
}

// A lone closed periodic curve gets a vertex at its start point on its edge.
bool ImprintStartOfClosedCurve(const zRcbTrimmedCurve& curve, cvEdge edge) {
    // True here means there was nothing to imprint; false is left for a refused imprint. The end
    // points must compare equal as well as the curve being periodic, so an arc of a circle is left
    // alone.
    if (!curve.IsPeriodic() || !(curve.StartPoint() == curve.EndPoint()))
        return true;
    int vertex = 0, newEdge = 0;
    return ImprintPointOnEdge(edge, curve.StartPoint(), &vertex, &newEdge);
}

// The wire's end vertices from its new edges (see MakeWireBodyFromCurves).
void FindEndVertices(const cvEntArray<cvEdge>& edges, const std::vector<int>& curveOfEdge,
                     int curveCount, bool firstRunsBackwards, cvVertex* first, cvVertex* last) {
    PK_VERTEX_t ends[2] = {0, 0};
    // A single edge needs no curve index. Its vertices come in edge order, which follows the
    // sorted interval, so a curve given backwards has them swapped.
    if (edges.Size() == 1) {
        if (PK_EDGE_ask_vertices(edges.Tag(0), ends) != PK_ERROR_no_errors)
            return;
        if (firstRunsBackwards)
            std::swap(ends[0], ends[1]);
        *first = ends[0];
        *last = ends[1];
        return;
    }
    // Entry i of curveOfEdge names the curve that edge i came from. With three curves and indices
    // 0, 1, 2, the first vertex is the start of edge 0 and the last the end of edge 2. If a curve
    // made several edges, the later match overwrites the earlier. A failed query leaves the
    // caller's value.
    for (int i = 0; i < edges.Size() && i < static_cast<int>(curveOfEdge.size()); ++i) {
        if (curveOfEdge[i] == 0 && PK_EDGE_ask_vertices(edges.Tag(i), ends) == PK_ERROR_no_errors)
            *first = ends[0];
        if (curveOfEdge[i] == curveCount - 1 &&
            PK_EDGE_ask_vertices(edges.Tag(i), ends) == PK_ERROR_no_errors)
            *last = ends[1];
    }
}

// The body's edges, when the kernel reported new edges without handing them over.
bool ReadEdgesFromBody(cvBody body, int reported, cvEntArray<cvEdge>& edges) {
    // True also covers a reported count of 0 with no edges; the caller's own test for an empty
    // list then refuses the wire.
    if (reported <= 0 || !edges.IsEmpty())
        return true;
    return PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()) == PK_ERROR_no_errors;
}

cvBody MakeWireUnderMark(const std::vector<const zRcbTrimmedCurve*>& curves, bool imprintStart,
                         cvVertex* first, cvVertex* last, double tolerance) {
    TemporaryGeometry made;
    KernelCurves kernel;
    // Returning 0 here or below makes the enclosing mark roll back, which also removes curves
    // already converted.
    if (!ConvertCurves(curves, made, kernel))
        return 0;
    const PK_CURVE_make_wire_body_o_t options = WireBodyOptions(tolerance);
    PK_BODY_t body = 0;
    cvEntArray<cvEdge> edges;
    int* indices = nullptr;
    const PK_ERROR_code_t code = PK_CURVE_make_wire_body_2(
        static_cast<int>(kernel.curves.size()), kernel.curves.data(), kernel.intervals.data(),
        &options, &body, edges.CountOut(), edges.DataOut(), &indices);
    // The count is saved now because ReadEdgesFromBody may overwrite it, and the index array has
    // as many entries as the maker reported.
    const int reported = edges.Count();
    std::vector<int> curveOfEdge;
    // The indices are copied and their kernel memory freed before the error test, so a refused
    // wire does not leak them. A negative count is treated as 0.
    if (indices != nullptr) {
        curveOfEdge.assign(indices, indices + std::max(reported, 0));
        PK_MEMORY_free(indices);
    }
    if (code != PK_ERROR_no_errors || body == 0)
        return 0;
    // The modellers differ here: one may report edges without listing them, so they are read from
    // the body; for the other, listed edges are required and are given a common direction.
    if (QzEngineConfig::IsCorvidModeler()) {
        if (!ReadEdgesFromBody(body, reported, edges))
            return 0;
    } else if (edges.IsEmpty() || !OrientAlongFirstEdge(edges.Tag(0))) {
        return 0;
    }
    if (edges.IsEmpty())
        return 0;
    // The imprint comes before the end vertices are asked, since a closed edge may have no vertex
    // until then. It applies to a lone curve only; in a longer list the joints already give
    // vertices.
    if (curves.size() == 1 && imprintStart && !ImprintStartOfClosedCurve(*curves[0], edges.Tag(0)))
        return 0;
    FindEndVertices(edges, curveOfEdge, static_cast<int>(curves.size()), kernel.firstRunsBackwards,
                    first, last);
    // The body is finished, so the converted curves can go; on the failing paths the rollback
    // removes them.
    made.DeleteAll();
    return body;
}

// Fills the closed wire from its first edge and checks the face's fit; the wire becomes the
// sheet. False when no face results or the check does not pass.
bool FillClosedWire(cvBody wire) {
    cvEntArray<cvEdge> edges;
    if (PK_BODY_ask_edges(wire, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors ||
        edges.IsEmpty())
        return false;
    // One edge is enough to name the loop to fill. The count passed is 1, so the addresses of
    // these single values serve as arrays of one entry.
    const PK_EDGE_t first = edges.Tag(0);
    const PK_LOGICAL_t sense = PK_LOGICAL_true;
    const int sharedLoop = -1;
    cvEntArray<cvFace> faces;
    if (PK_EDGE_make_faces_from_wire(1, &first, &sense, &sharedLoop, faces.CountOut(),
                                     faces.DataOut()) != PK_ERROR_no_errors ||
        faces.IsEmpty())
        return false;
    // The call can succeed while its check reports a poor fit, so both the error code and the
    // check value must pass. The caller turns false into 0, which undoes the face and the wire.
    int check = 0;
    return PK_FACE_attach_surf_fitting(faces.Tag(0), PK_LOGICAL_true, &check) ==
               PK_ERROR_no_errors &&
           check == PK_check_passed_c;
}

// The trimmed sheet of the converted loops on the converted surface; 0 unless the kernel
// answers a body in one of the accepted check states.
cvBody MakeTrimmedSheet(PK_SURF_t surface, const std::vector<PK_CURVE_t>& curves,
                        const std::vector<PK_INTERVAL_t>& intervals, const std::vector<int>& loops,
                        double tolerance, bool severalLoops) {
    // The trim data holds only pointers into these vectors and one shared count, so the vectors
    // must have equal length and stay alive until the kernel call returns.
    const std::vector<int> trimSets(curves.size(), 0);
    const PK_SURF_trim_data_t trim{static_cast<int>(curves.size()), curves.data(), intervals.data(),
                                   loops.data(), trimSets.data()};
    const PK_SURF_make_sheet_trimmed_o_t options = TrimmedSheetOptions(severalLoops);
    PK_BODY_t body = 0;
    PK_SURF_trim_state_t state = 0;
    if (PK_SURF_make_sheet_trimmed(surface, trim, tolerance, &options, &body, &state) !=
            PK_ERROR_no_errors ||
        body == 0)
        return 0;
    // A disjoint result is accepted only when several loops were given, in step with
    // allow_disjoint in TrimmedSheetOptions; with one loop the same state gives 0.
    const bool accepted = state == PK_SURF_trim_state_ok_c ||
                          (severalLoops && state == PK_SURF_trim_state_disjoint_c);
    return accepted ? body : 0;
}

// Runs a body maker under a mark; 0 (rolled back) when it answers 0 or throws.
template <class Maker>
cvBody MakeUnderMark(Maker&& maker) {
    // The body is assigned only after the maker returns, so an exception leaves it 0 and the
    // caller needs no separate failure flag.
    cvBody body = 0;
    RunUnderPMark([&] {
        body = maker();
        return body != 0;
    });
    return body;
}

}  // namespace

PK_CURVE_make_wire_body_o_t WireBodyOptions(double tolerance) {
    PK_CURVE_make_wire_body_o_t options;
    // The pad is added first and the floor applied after: 5e-7 becomes 6e-7 and is raised to 1e-6,
    // while 1e-5 becomes 1.01e-5. The floor takes effect for tolerances below 9e-7.
    options.tolerance = std::max(tolerance + kWireTolerancePad, kWireToleranceFloor);
    options.check = PK_LOGICAL_true;
    // Curves that do not join into one wire are refused.
    options.allow_disjoint = PK_LOGICAL_false;
    options.allow_general = PK_LOGICAL_true;
    // MakeWireUnderMark depends on both lists: the edges for orienting and imprinting, the indices
    // for finding the end vertices.
    options.want_edges = PK_LOGICAL_true;
    options.want_indices = PK_LOGICAL_true;
    options.tolerance_mode = PK_wire_tolerance_local_c;
    return options;
}

PK_SURF_make_sheet_trimmed_o_t TrimmedSheetOptions(bool severalLoops) {
    PK_SURF_make_sheet_trimmed_o_t options;
    // One loop must give one connected sheet; several loops may enclose separate areas, so
    // disjoint results are allowed then.
    options.allow_disjoint = severalLoops ? PK_LOGICAL_true : PK_LOGICAL_false;
    options.check_loops = PK_LOGICAL_true;
    options.check_body = PK_LOGICAL_true;
    options.heal_loops = PK_LOGICAL_false;
    return options;
}

double ClampTrimmedSheetTolerance(double tolerance) {
    // The lower limit is applied first and the ceiling last, so the ceiling wins. A tolerance of
    // 1e-3 becomes 1e-4, and 0 becomes LengthAccuracy as long as that is below the ceiling.
    const double atLeast = std::max(tolerance, zRcbGeoAccuracy::LengthAccuracy);
    return atLeast >= kTrimmedSheetToleranceCeiling ? kTrimmedSheetToleranceCeiling : atLeast;
}

cvBody MakeWireBodyFromCurves(const std::vector<const zRcbTrimmedCurve*>& curves, bool imprintStart,
                              cvVertex* firstVertex, cvVertex* lastVertex, double tolerance) {
    // The vertices are collected in locals and handed out only with a body, because those of a
    // rolled-back wire no longer exist. The caller's variables, either of which may be null, are
    // zeroed first so that each failing return leaves them 0.
    cvVertex first = 0, last = 0;
    if (firstVertex)
        *firstVertex = 0;
    if (lastVertex)
        *lastVertex = 0;
    if (curves.empty())
        return 0;
    const cvBody body = MakeUnderMark(
        [&] { return MakeWireUnderMark(curves, imprintStart, &first, &last, tolerance); });
    if (body != 0 && firstVertex)
        *firstVertex = first;
    if (body != 0 && lastVertex)
        *lastVertex = last;
    return body;
}

bool ImprintPointOnEdge(cvEdge edge, const zRPoint3<double>& at, int* newVertex, int* newEdge) {
    // No mark is set here, so undoing a half-done change is left to the caller's mark, as in
    // MakeWireUnderMark. The outputs are written only on success and may be null.
    TemporaryGeometry made;
    const PK_POINT_sf_t form{{{at.X(), at.Y(), at.Z()}}};
    PK_POINT_t point = 0;
    if (PK_POINT_create(&form, &point) != PK_ERROR_no_errors || made.Keep(point) == 0)
        return false;
    PK_VERTEX_t vertex = 0;
    PK_EDGE_t edgeMade = 0;
    if (PK_EDGE_imprint_point(edge, point, &vertex, &edgeMade) != PK_ERROR_no_errors)
        return false;
    if (newVertex)
        *newVertex = vertex;
    if (newEdge)
        *newEdge = edgeMade;
    return true;
}

cvBody QzModeler::CreateWireFromSketch(const std::vector<const zRcbTrimmedCurve*>& curves,
                                       bool imprintStart, double tolerance) {
    return MakeWireBodyFromCurves(curves, imprintStart, nullptr, nullptr, tolerance);
}

cvBody QzModeler::CreateSheetFromSketch(const std::vector<const zRcbTrimmedCurve*>& curves,
                                        double tolerance) {
    // The outer mark is needed although the wire maker has its own: that one has already kept the
    // wire when the filling fails, and only the outer rollback removes it.
    return MakeUnderMark([&]() -> cvBody {
        const cvBody wire = MakeWireBodyFromCurves(curves, false, nullptr, nullptr, tolerance);
        // Filling turns the wire body itself into the sheet, so the wire's tag is the answer.
        return wire != 0 && FillClosedWire(wire) ? wire : 0;
    });
}

cvBody QzModeler::CreateTrimmedSheetFromSketch(const zRcbSurface* surface,
                                               const std::vector<const zRcbTrimmedCurve*>& curves,
                                               double tolerance) {
    // Clamping comes before the surface test so that it holds for both routes. Without a surface,
    // 1e-3 becomes 1e-4 here and 1.001e-4 after the pad in WireBodyOptions.
    const double clamped = ClampTrimmedSheetTolerance(tolerance);
    if (surface == nullptr)
        return CreateSheetFromSketch(curves, clamped);
    if (curves.empty())
        return 0;
    return MakeUnderMark([&]() -> cvBody {
        TemporaryGeometry made;
        const PK_SURF_t kernelSurface = made.Keep(SurfaceToPkSurface(surface));
        std::vector<PK_CURVE_t> kernelCurves;
        std::vector<PK_INTERVAL_t> intervals;
        std::vector<int> loops;
        if (kernelSurface == 0 ||
            !AppendTrimCurves(curves, 0, made, kernelCurves, intervals, loops))
            return 0;
        // All curves carry loop index 0 and severalLoops is false, so a disjoint result is
        // refused.
        const cvBody sheet =
            MakeTrimmedSheet(kernelSurface, kernelCurves, intervals, loops, clamped, false);
        if (sheet != 0)
            made.DeleteAll();
        return sheet;
    });
}

cvBody QzModeler::CreateTrimmedSheetFromSketch(
    const zRcbSurface* surface, const std::vector<std::vector<const zRcbTrimmedCurve*>>& loops,
    double tolerance) {
    if (loops.empty() || surface == nullptr)
        return 0;
    // The mark comes first, so that a failure takes the converted geometry back as well.
    return MakeUnderMark([&]() -> cvBody {
        TemporaryGeometry made;
        const PK_SURF_t kernelSurface = made.Keep(SurfaceToPkSurface(surface));
        if (kernelSurface == 0)
            return 0;
        std::vector<PK_CURVE_t> kernelCurves;
        std::vector<PK_INTERVAL_t> intervals;
        std::vector<int> loopOfCurve;
        // The loop index is the list's position. Lists of two, zero and one curves give the
        // indices 0, 0, 2: an empty list adds nothing but still uses up its number.
        for (std::size_t l = 0; l < loops.size(); ++l)
            if (!AppendTrimCurves(loops[l], static_cast<int>(l), made, kernelCurves, intervals,
                                  loopOfCurve))
                return 0;
        // The tolerance goes to the kernel as given, without the clamping of the single-loop
        // overload.
        const cvBody sheet =
            MakeTrimmedSheet(kernelSurface, kernelCurves, intervals, loopOfCurve, tolerance, true);
        if (sheet != 0)
            made.DeleteAll();
        return sheet;
    });
}
