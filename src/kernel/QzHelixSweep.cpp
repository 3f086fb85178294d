// Helix sweeps through the kernel's law sweep. The numbers are checked before the mark is taken;
// under the mark the session checks are off, the two helper wires and their line are deleted on
// every way out, and a sweep that makes no body rolls the partition back.
#include "kernel/QzHelixSweep.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzBodyCopies.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRPoint.h"

#include <cmath>

namespace {

// Builds a helix body by first measuring the profile against its axis and then sweeping it along a
// straight path. A first wire over the whole axis segment supplies the curve that the profile is
// ranged against. That range gives the radius, the scale centre and the parameter where the second
// wire, the sweep path, begins. The twist law and, for a taper, the scale law go into one option
// block for a single kernel sweep. The steps depend on each other in that order, and a body tag of
// 0 means failure from the inner steps out to the caller.
constexpr double kNegligible = 1e-11;
// Half of pi, where the tangent used for the taper stops being finite, so a taper angle of this
// size or more is refused.
constexpr double kQuarterTurn = 1.5707963267948966;

// The axis segment: its start, unit direction and length.
struct HelixAxis {
    PK_VECTOR_t start{};
    PK_VECTOR_t direction{};
    double length = 0.0;
};

// From (0, 0, 0) to (0, 3, 4) the length is 5 and the direction (0, 0.6, 0.8).
HelixAxis AxisOf(const double start[3], const double end[3]) {
    HelixAxis axis;
    double d[3];
    for (int i = 0; i < 3; ++i) {
        axis.start.coord[i] = start[i];
        d[i] = end[i] - start[i];
    }
    axis.length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A shorter segment skips the division and keeps the zero direction, while its length is still
    // reported as measured.
    if (axis.length > kNegligible)
        for (int i = 0; i < 3; ++i)
            axis.direction.coord[i] = d[i] / axis.length;
    return axis;
}

// The call can succeed without finding a nearest point, so both the error code and the result are
// tested; use the range only after true.
bool RangeToCurve(PK_CURVE_t curve, const PK_VECTOR_t& point, PK_range_vector_r_t& range) {
    const PK_GEOM_range_vector_o_t options;
    int result = 0;
    return PK_GEOM_range_vector(curve, point, &options, &result, &range) == PK_ERROR_no_errors &&
           result == PK_range_result_found_c;
}

// The sweep tolerance from the box of the profile's first face.
double ProfileTolerance(const cvEntArray<cvFace>& faces, double divisor) {
    // Stays 0 when there is no face or its box cannot be found. Otherwise it is the distance
    // between the box's low corner (entries 0 to 2) and high corner (3 to 5): sides 3, 4 and 12
    // give 13.
    double diagonal = 0.0;
    PK_BOX_t box{};
    if (!faces.IsEmpty() && PK_TOPOL_find_box(faces[0], &box) == PK_ERROR_no_errors) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            sum += (box.coord[i + 3] - box.coord[i]) * (box.coord[i + 3] - box.coord[i]);
        diagonal = std::sqrt(sum);
    }
    double tolerance = 0.0;
    // The answer is not tested because MakeHelixBody has already refused a divisor that is not
    // above zero.
    HelixSweepTolerance(diagonal, divisor, tolerance);
    return tolerance;
}

// A wire of one edge along the axis line over [from, from + length].
PK_BODY_t AxisWire(PK_LINE_t line, double from, double length, bool wantEdges,
                   PK_CURVE_t* firstEdgeCurve) {
    PK_CURVE_make_wire_body_o_t options;
    // Edges are requested only when the caller needs the curve of the wire's edge; the path wire
    // keeps the default options.
    if (wantEdges) {
        options.tolerance = 1e-6;
        options.want_edges = PK_LOGICAL_true;
    }
    const PK_INTERVAL_t interval{from, from + length};
    PK_BODY_t wire = 0;
    cvEntArray<cvEdge> edges;
    pkMemory<int> indices;
    if (PK_CURVE_make_wire_body_2(1, &line, &interval, &options, &wire, edges.CountOut(),
                                  edges.DataOut(), indices.DataOut()) != PK_ERROR_no_errors)
        return 0;
    // A missing curve is reported as 0 but the wire is still returned, so the caller can register
    // it for deletion before it gives up.
    if (firstEdgeCurve != nullptr &&
        (edges.IsEmpty() || PK_EDGE_ask_curve_nmnl(edges[0], firstEdgeCurve) != PK_ERROR_no_errors))
        *firstEdgeCurve = 0;
    return wire;
}

// The path's vertices in the kernel's order and the one the sweep starts from: the first when
// the second lies further along the axis direction, otherwise the second.
bool PathVertices(PK_BODY_t path, const PK_VECTOR_t& direction,
                  std::array<PK_VERTEX_t, 2>& vertices, PK_VERTEX_t& start) {
    cvEntArray<cvVertex> found;
    if (PK_BODY_ask_vertices(path, found.CountOut(), found.DataOut()) != PK_ERROR_no_errors ||
        found.Size() != 2)
        return false;
    zRPoint3<double> first, second;
    if (!GetVertexPosition(found[0], first) || !GetVertexPosition(found[1], second))
        return false;
    const zRVector3<double> along = second - first;
    const double dot = along.X() * direction.coord[0] + along.Y() * direction.coord[1] +
                       along.Z() * direction.coord[2];
    vertices = {found[0], found[1]};
    // With direction (0, 0, 1) and vertices found at z = 10 and z = 0, the dot product is -10 and
    // the second vertex starts the sweep. The array above keeps the kernel's order regardless,
    // because SetTaper pairs scales with vertices by index.
    start = dot > 0.0 ? found[0] : found[1];
    return true;
}

// Everything under the mark, from the profile's topology to the sweep; 0 when no body was made.
int SweepAlongHelix(int profile, const HelixAxis& axis, bool* repairedFlag, double turns,
                    double pitch, double pitchGrowth, bool rightHanded, double taperAngle,
                    double toleranceDivisor) {
    // Declared first so that it is destroyed last: the helper geometry and the sweep result are
    // released while the checks are still off.
    const SessionChecksOffGuard checksOff;
    cvEntArray<cvFace> faces;
    cvEntArray<cvEdge> edges;
    PK_BODY_ask_faces(profile, faces.CountOut(), faces.DataOut());
    PK_BODY_ask_edges(profile, edges.CountOut(), edges.DataOut());
    const double tolerance = ProfileTolerance(faces, toleranceDivisor);

    TemporaryGeometry helpers;
    const PK_LINE_sf_t lineForm{{axis.start, axis.direction}};
    PK_LINE_t line = 0;
    if (PK_LINE_create(&lineForm, &line) != PK_ERROR_no_errors)
        return 0;
    helpers.Keep(line);
    PK_CURVE_t axisCurve = 0;
    // Keep hands the tag back, so registering and testing fit in one expression. The wire is made
    // before axisCurve is read, because || evaluates its left side first.
    if (helpers.Keep(AxisWire(line, 0.0, axis.length, true, &axisCurve)) == 0 || axisCurve == 0)
        return 0;

    // A radius this small means no point off the axis was found; it is refused even without a
    // taper.
    const HelixProfileRange range = RangeProfileToAxis(edges.Size(), edges.Data(), axisCurve);
    if (!range.found || range.radius <= kNegligible)
        return 0;
    // The path begins level with the profile's centre, not at the axis start: with length 20 and
    // parameter 5 it covers 5 to 25.
    const PK_BODY_t path =
        helpers.Keep(AxisWire(line, range.axisParameter, axis.length, false, nullptr));
    // Must outlive the sweep call, since the options point into this object. It is built before
    // the vertices are known, and PathVertices then fills its array in place.
    HelixSweepSettings settings(HelixTwist(turns, axis.length, pitch, pitchGrowth, rightHanded),
                                tolerance);
    PK_VERTEX_t start = 0;
    if (path == 0 || !PathVertices(path, axis.direction, settings.pathVertices, start))
        return 0;
    if (std::fabs(taperAngle) >= kNegligible) {
        double scale = 1.0;
        if (!HelixTaperScale(taperAngle, axis.length, range.radius, scale))
            return 0;
        settings.SetTaper(settings.pathVertices, start, scale, range.scaleCentre);
    }

    PK_BODY_tracked_sweep_r_t result;
    PkResultGuard<PK_BODY_tracked_sweep_r_t, PK_BODY_tracked_sweep_r_f> freed(result);
    if (PK_BODY_make_swept_body(profile, path, start, &settings.options, &result) !=
        PK_ERROR_no_errors)
        return 0;
    // A mended body counts as success, and the flag is the caller's only sign of it.
    if (result.status == PK_law_sweep_status_repaired_c) {
        if (repairedFlag != nullptr)
            *repairedFlag = true;
        result.status = PK_law_sweep_status_ok_c;
    }
    return result.body;
}

}  // namespace

// Ranges the centre of the edges first and falls back to edge end points only when that centre
// lies on the axis.
HelixProfileRange RangeProfileToAxis(int edgeCount, const int* edges, PK_CURVE_t axisCurve) {
    HelixProfileRange answer;
    const PK_TOPOL_eval_mass_props_o_t options;
    PK_VECTOR_t centre{};
    if (edgeCount <= 0 ||
        PK_TOPOL_eval_mass_props(edgeCount, edges, 1.0, &options, nullptr, nullptr, &centre,
                                 nullptr, nullptr) != PK_ERROR_no_errors)
        return answer;
    PK_range_vector_r_t range{};
    if (!RangeToCurve(axisCurve, centre, range))
        return answer;
    answer = {true, range.distance, range.parameters[0], centre};
    // Runs only while the radius is negligible. For a 2 by 2 square centred on the axis and square
    // to it, the centre gives 0 and the first corner about 1.414, which ends the search. The axis
    // parameter stays that of the centre; only the radius and scale centre are replaced.
    for (int i = 0; i < edgeCount && answer.radius <= kNegligible; ++i) {
        PK_VECTOR_t ends[2]{};
        if (PK_EDGE_ask_geometry(edges[i], PK_LOGICAL_false, nullptr, nullptr, ends, nullptr,
                                 nullptr) != PK_ERROR_no_errors)
            continue;
        for (const PK_VECTOR_t& end : ends) {
            if (!RangeToCurve(axisCurve, end, range))
                continue;
            answer.radius = range.distance;
            answer.scaleCentre = end;
            // Leaves only the loop over the two ends; the outer loop then stops through its own
            // radius condition.
            if (answer.radius > kNegligible)
                break;
        }
    }
    return answer;
}

// The law is one quadratic B-spline span: three values at degree 2 need 3 + 2 + 1 = 6 knots, which
// are the two angles with multiplicity 3 each. The pointers must aim at the member copy, not at
// the `law` argument, which may be gone when the options are used.
HelixSweepSettings::HelixSweepSettings(const HelixTwistLaw& law, double tolerance) : twist(law) {
    options.profile = PK_sweep_profile_boundary_c;
    options.twist_law = PK_sweep_law_bspline_c;
    options.twist_degree = 2;
    options.twist_n_values = 3;
    options.twist_values = twist.values.data();
    options.twist_n_knots = 2;
    options.twist_multiplicities = multiplicities.data();
    options.twist_knots = twist.angles.data();
    options.tolerance = tolerance;
    options.flag208 = PK_LOGICAL_true;
}

void HelixSweepSettings::SetTaper(const std::array<PK_VERTEX_t, 2>& vertices, PK_VERTEX_t start,
                                  double scale, const PK_VECTOR_t& centre) {
    pathVertices = vertices;
    // For vertices {7, 9}, start 9 and scale 3 this gives {3, 1}, so the start keeps its size
    // wherever the kernel lists it.
    for (int i = 0; i < 2; ++i)
        scales[i] = vertices[i] == start ? 1.0 : scale;
    options.scale_law = PK_sweep_law_vertices_c;
    options.scale_n_vertices = 2;
    options.scale_vertices = pathVertices.data();
    options.scale_values = scales.data();
    options.scale_kind = PK_sweep_scale_about_path_c;
    options.scale_centre = centre;
}

int MakeHelixBody(int profile, const double start[3], const double end[3], bool* repairedFlag,
                  double pitch, double pitchGrowth, bool rightHanded, double, double taperAngle,
                  double toleranceDivisor) {
    // Cleared before any check, so a refused call does not leave an old value behind.
    if (repairedFlag != nullptr)
        *repairedFlag = false;
    const HelixAxis axis = AxisOf(start, end);
    double turns = 0.0;
    // Written as a negated comparison so that a NaN divisor is refused too.
    if (!HelixTurnCount(axis.length, pitch, pitchGrowth, turns) ||
        std::fabs(taperAngle) >= kQuarterTurn || !(toleranceDivisor > 0.0))
        return 0;
    // Carries the body tag out of the lambda, whose own answer only tells the mark whether to keep
    // the work.
    int made = 0;
    RunUnderPMark([&] {
        made = SweepAlongHelix(profile, axis, repairedFlag, turns, pitch, pitchGrowth, rightHanded,
                               taperAngle, toleranceDivisor);
        return made != 0;
    });
    return made;
}
