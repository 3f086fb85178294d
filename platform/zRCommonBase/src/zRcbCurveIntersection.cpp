// Intersection of two curves within their intervals: closed form for two lines, in the common
// plane for coplanar curves, by near approach otherwise. Failures answer false; OpenCASCADE
// exceptions are caught here.
#include "zRCommonBase/zRcbCurve.h"

#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"

#include "OcctGeometry.h"

#include <ElSLib.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Finds the points where two curves meet and gives each one with its parameter on both curves.
// Intersect checks the input, then picks a route: composites are split into pieces that re-enter
// Intersect, two lines are solved directly, and other pairs go to OpenCASCADE in 2D or 3D.
// Candidates from OpenCASCADE pass through AddMeeting, which puts them back on the curves, and
// then MergeRuns, which sorts them and joins clusters. A true result with an empty list means the
// curves do not meet; false means no answer could be found.
bool Bounded(const zRcbInterval& i) {
    // The finite test also rejects NaN. The comparison is strict, so an end exactly at
    // UnboundedParameter already counts as unbounded.
    return std::isfinite(i.Start()) && std::isfinite(i.End()) &&
           std::abs(i.Start()) < zRcbCurve::UnboundedParameter &&
           std::abs(i.End()) < zRcbCurve::UnboundedParameter;
}

// Accepts reversed intervals by ordering the ends first. With the interval 0 to 10 and tolerance
// 0.01, t may run from -0.01 to 10.01.
bool Inside(const zRcbInterval& i, double t, double tolerance) {
    return t >= std::min(i.Start(), i.End()) - tolerance &&
           t <= std::max(i.Start(), i.End()) + tolerance;
}

bool LiesIn(const zRcbPlane& plane, const zRcbCurve& curve, const zRcbInterval& interval,
            double tolerance) {
    // A line fixes no plane of its own, so one point on it and its direction decide: the point
    // must be near the plane and the direction perpendicular to the normal. The start of the
    // interval must be finite, which Intersect has checked by now.
    if (curve.IsKindOf(zRcbCurveLine)) {
        const auto& line = static_cast<const zRcbLine&>(curve);
        return std::abs(plane.SignedDistance(curve.Evaluate(interval.Start()))) <= tolerance &&
               std::abs(line.Direction().Dot(plane.Direction())) <= 1e-9;
    }
    // Two planes agree when one's origin lies in the other and the normals are parallel. The cross
    // product ignores their sense, so opposite normals also pass.
    zRcbPlane other;
    if (!curve.GetPlane(other))
        return false;
    return std::abs(plane.SignedDistance(other.Origin())) <= tolerance &&
           other.Direction().Cross(plane.Direction()).Length() <= 1e-9;
}

// The plane both curves lie in, when there is one.
bool CommonPlane(const zRcbCurve& a, const zRcbInterval& ia, const zRcbCurve& b,
                 const zRcbInterval& ib, double tolerance, zRcbPlane& plane) {
    // Either curve may supply the plane, and the first one is tried first. After a false result
    // the output may still hold a rejected candidate, so read it only on true.
    if (a.GetPlane(plane) && LiesIn(plane, b, ib, tolerance))
        return true;
    return b.GetPlane(plane) && LiesIn(plane, a, ia, tolerance);
}

Handle(Geom_Curve) Trimmed(const zRcbOcct::Curve& c, const zRcbInterval& i) {
    // The shift turns this library's parameters into those of the OpenCASCADE curve. The ends are
    // ordered here because intervals may be reversed; equal ends make Geom_TrimmedCurve throw,
    // which Intersect turns into false.
    const double a = std::min(i.Start(), i.End()) + c.shift,
                 b = std::max(i.Start(), i.End()) + c.shift;
    return new Geom_TrimmedCurve(c.curve, a, b);
}

void AddMeeting(const zRcbCurve& first, const zRcbInterval& fi, const zRcbCurve& second,
                const zRcbInterval& si, const zRPoint3<double>& p, double tolerance,
                std::vector<zRcbCurveIntersection>& out) {
    zRcbCurveIntersection meeting;
    // The parameters come from the curves' own projection within the intervals, not from the
    // intersector, whose trimmed or flattened curves may be parametrised differently.
    if (first.ProjectPoint(p, fi, meeting.parameter1) != zRcbNoError ||
        second.ProjectPoint(p, si, meeting.parameter2) != zRcbNoError)
        return;
    // The stored point is the first curve's own point at parameter1, so the two agree. If that
    // moved the candidate by more than 10 x tolerance, for example over 0.01 with tolerance 0.001,
    // it is dropped.
    meeting.point = first.Evaluate(meeting.parameter1);
    if (meeting.point.DistanceTo(p) > 10 * tolerance)
        return;
    out.push_back(meeting);
}

// Near a tangent touch the intersector reports a run of points along the touch; a run becomes
// its middle point. Crossings stay apart unless they are within 10 x tolerance.
void MergeRuns(const zRcbCurve& first, const zRcbInterval& fi, const zRcbCurve& second,
               const zRcbInterval& si, double tolerance,
               std::vector<zRcbCurveIntersection>& meetings) {
    // Runs are looked for between neighbours only, so the meetings must be in order along the
    // first curve.
    std::sort(meetings.begin(), meetings.end(),
              [](const auto& x, const auto& y) { return x.parameter1 < y.parameter1; });
    // The cross product is small for parallel and for opposite tangents, so the direction in which
    // the curves run does not matter.
    auto touching = [&](const zRcbCurveIntersection& m) {
        return first.Tangent(m.parameter1).Cross(second.Tangent(m.parameter2)).Length() < 1e-2;
    };
    std::vector<zRcbCurveIntersection> merged;
    for (std::size_t i = 0; i < meetings.size();) {
        std::size_t j = i + 1;
        // Each gap is measured to the previous point, not to the start of the run, so a run can
        // grow much longer than the gap limit. With tolerance 1e-6, points up to 1e-5 apart join
        // in any case, and points up to 1e-3 apart only if the curves are nearly parallel at both.
        while (j < meetings.size()) {
            const double gap = meetings[j].point.DistanceTo(meetings[j - 1].point);
            if (gap > 10 * tolerance &&
                !(gap <= 1e-3 && touching(meetings[j]) && touching(meetings[j - 1])))
                break;
            ++j;
        }
        if (j - i == 1) {
            merged.push_back(meetings[i]);
        } else {
            // The mean of points on a bent curve lies slightly off it, so it goes through
            // AddMeeting again to get a point on the curve and fresh parameters. The looser 1e-3
            // allows for that offset.
            zRVector3<double> sum;
            for (std::size_t k = i; k < j; ++k)
                sum += meetings[k].point.AsVector();
            sum = sum / static_cast<double>(j - i);
            std::vector<zRcbCurveIntersection> one;
            AddMeeting(first, fi, second, si, zRPoint3<double>(sum.X(), sum.Y(), sum.Z()), 1e-3,
                       one);
            merged.insert(merged.end(), one.begin(), one.end());
        }
        i = j;
    }
    meetings = std::move(merged);
}

bool PlanarIntersections(const zRcbCurve& first, const zRcbInterval& fi, const zRcbCurve& second,
                         const zRcbInterval& si, const zRcbPlane& plane, double tolerance,
                         std::vector<zRcbCurveIntersection>& out) {
    const zRcbOcct::Curve c1 = zRcbOcct::ToCurve(first), c2 = zRcbOcct::ToCurve(second);
    if (c1.curve.IsNull() || c2.curve.IsNull())
        return false;
    const gp_Pln pln(zRcbOcct::ToAx3(plane.Frame()));
    Handle(Geom2d_Curve) flat1 = GeomAPI::To2d(Trimmed(c1, fi), pln);
    Handle(Geom2d_Curve) flat2 = GeomAPI::To2d(Trimmed(c2, si), pln);
    if (flat1.IsNull() || flat2.IsNull())
        return false;
    Geom2dAPI_InterCurveCurve intersector(flat1, flat2, tolerance);
    // Turns coordinates in the common plane back into a point in space.
    auto lift = [&pln](const gp_Pnt2d& q) {
        return zRcbOcct::FromPnt(ElSLib::Value(q.X(), q.Y(), pln));
    };
    // OpenCASCADE counts its results from 1.
    for (int i = 1; i <= intersector.NbPoints(); ++i)
        AddMeeting(first, fi, second, si, lift(intersector.Point(i)), tolerance, out);
    // Where the curves overlap, the intersector gives segments instead of points. An overlap is
    // represented by its end points, and a segment may lack either of them, hence the checks.
    const Geom2dInt_GInter& raw = intersector.Intersector();
    for (int i = 1; i <= raw.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& segment = raw.Segment(i);
        if (segment.HasFirstPoint())
            AddMeeting(first, fi, second, si, lift(segment.FirstPoint().Value()), tolerance, out);
        if (segment.HasLastPoint())
            AddMeeting(first, fi, second, si, lift(segment.LastPoint().Value()), tolerance, out);
    }
    return true;
}

bool SpatialIntersections(const zRcbCurve& first, const zRcbInterval& fi, const zRcbCurve& second,
                          const zRcbInterval& si, double tolerance,
                          std::vector<zRcbCurveIntersection>& out) {
    const zRcbOcct::Curve c1 = zRcbOcct::ToCurve(first), c2 = zRcbOcct::ToCurve(second);
    if (c1.curve.IsNull() || c2.curve.IsNull())
        return false;
    // Curves in space rarely touch exactly, so the local extrema of their distance are examined
    // and those within the tolerance count as meetings. The point on the first curve serves as the
    // candidate.
    GeomAPI_ExtremaCurveCurve extrema(Trimmed(c1, fi), Trimmed(c2, si));
    for (int i = 1; i <= extrema.NbExtrema(); ++i) {
        if (extrema.Distance(i) > tolerance)
            continue;
        gp_Pnt p1, p2;
        extrema.Points(i, p1, p2);
        AddMeeting(first, fi, second, si, zRcbOcct::FromPnt(p1), tolerance, out);
    }
    return true;
}

// A composite meets the other curve where its pieces do; the parameters are the composite's.
bool CompositeIntersections(const zRcbCompositeCurve& composite, const zRcbInterval& ci,
                            const zRcbCurve& other, const zRcbInterval& oi, bool compositeFirst,
                            double tolerance, std::vector<zRcbCurveIntersection>& out) {
    for (const auto& piece : composite.GetExpandedCurves(ci)) {
        std::vector<zRcbCurveIntersection> meetings;
        // The argument order is kept, so parameter1 still belongs to the caller's first curve.
        // Going through Intersect also splits the other curve if it is a composite.
        const bool ok = compositeFirst
                            ? zRcbCurve::Intersect(*piece->Curve(), piece->Interval(), other, oi,
                                                   meetings, tolerance)
                            : zRcbCurve::Intersect(other, oi, *piece->Curve(), piece->Interval(),
                                                   meetings, tolerance);
        if (!ok)
            return false;
        for (zRcbCurveIntersection m : meetings) {
            // Only the composite's parameter is replaced, since the piece's own parameter means
            // nothing to the caller; the other curve's is already right.
            double& t = compositeFirst ? m.parameter1 : m.parameter2;
            if (composite.ProjectPoint(m.point, ci, t) != zRcbNoError)
                continue;
            // A meeting at the joint of two pieces is found once for each piece; the later one is
            // dropped if it lies within 10 x tolerance of a kept point.
            bool known = false;
            for (const auto& k : out)
                known = known || k.point.DistanceTo(m.point) <= 10 * tolerance;
            if (!known)
                out.push_back(m);
        }
    }
    // Pieces are visited in the composite's order, which need not be the order of parameter1 when
    // the composite is the second curve.
    std::sort(out.begin(), out.end(),
              [](const auto& x, const auto& y) { return x.parameter1 < y.parameter1; });
    return true;
}

}  // namespace

bool zRcbCurve::Intersect(const zRcbCurve& first, const zRcbInterval& firstInterval,
                          const zRcbCurve& second, const zRcbInterval& secondInterval,
                          std::vector<zRcbCurveIntersection>& intersections, double tolerance) {
    intersections.clear();
    // Written as a negated comparison so that a NaN tolerance is refused as well.
    if (!Bounded(firstInterval) || !Bounded(secondInterval) || !(tolerance > 0.0))
        return false;
    // Composites must be handled before the other cases. If both curves are composites, the first
    // is split here and the second in the nested calls.
    if (first.IsKindOf(zRcbCurveComposite))
        return CompositeIntersections(static_cast<const zRcbCompositeCurve&>(first), firstInterval,
                                      second, secondInterval, true, tolerance, intersections);
    if (second.IsKindOf(zRcbCurveComposite))
        return CompositeIntersections(static_cast<const zRcbCompositeCurve&>(second),
                                      secondInterval, first, firstInterval, false, tolerance,
                                      intersections);
    if (first.IsKindOf(zRcbCurveLine) && second.IsKindOf(zRcbCurveLine)) {
        const auto& a = static_cast<const zRcbLine&>(first);
        const auto& b = static_cast<const zRcbLine&>(second);
        double t1 = 0.0, t2 = 0.0;
        // Each line solves for its own parameter, so the call is made both ways. Parallel lines
        // give no point, even when they coincide, and the answer is still true.
        if (a.IntersectLine(b, t1, tolerance) && b.IntersectLine(a, t2, tolerance) &&
            Inside(firstInterval, t1, tolerance) && Inside(secondInterval, t2, tolerance))
            intersections.push_back({a.Evaluate(t1), t1, t2});
        return true;
    }
    try {
        zRcbPlane plane;
        const bool ok = CommonPlane(first, firstInterval, second, secondInterval, tolerance, plane)
                            ? PlanarIntersections(first, firstInterval, second, secondInterval,
                                                  plane, tolerance, intersections)
                            : SpatialIntersections(first, firstInterval, second, secondInterval,
                                                   tolerance, intersections);
        MergeRuns(first, firstInterval, second, secondInterval, tolerance, intersections);
        return ok;
    } catch (const Standard_Failure&) {
        // Meetings collected before the exception are discarded, so the caller gets no partial
        // list with a false result.
        intersections.clear();
        return false;
    }
}
