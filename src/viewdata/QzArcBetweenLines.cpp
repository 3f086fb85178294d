// MakeArcBetweenLines and IsSameDirection: the angle arc between two trimmed lines. Missing or
// non-line curves answer none silently; lines that do not meet answer none with a log line.

#include "viewdata/QzArcBetweenLines.h"

#include "kernel/QzLog.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbLine.h"

#include <algorithm>
#include <cmath>

namespace {

// Directions shorter than this, in float precision, have no direction.
constexpr float kShortestDirection = 1e-7f;
// A dot product of 1 - 1e-8 allows an angle of about 1.4e-4 radians, roughly 0.008 degrees.
constexpr double kSameDirectionDot = 0.99999999;

// The zero answer makes every dot product with it 0, so IsSameDirection is false when either
// vector is too short to have a direction.
zRVector3<double> UnitOrZero(const zRVector3<double>& v) {
    const double length = v.Length();
    if (static_cast<float>(length) <= kShortestDirection)
        return {0.0, 0.0, 0.0};
    return v / length;
}

// Which end of one line the arc meets, and how far the extension line runs from the corner.
struct ArcLeg {
    zRPoint3<double> arcEnd;
    zRPoint3<double> extensionEnd;
};

// t is the corner's parameter on this line and r is added straight to it, so a parameter step
// counts as a length. Outside the range the arm goes towards the segment whatever side says, and
// side is written only if it was 0.
ArcLeg MakeArcLeg(const zRcbLine& line, const zRcbInterval& range, double t,
                  const zRPoint3<double>& corner, double r, std::int32_t& side) {
    const double lo = range.Start();
    const double hi = range.End();
    double u = 0.0;
    double reach = 0.0;  // the segment end the extension line runs to or stops at
    const bool outside = t < lo || t > hi;
    if (t < lo) {
        u = t + r;
        reach = lo;
        if (side == 0)
            side = -1;
    } else if (t > hi) {
        u = t - r;
        reach = hi;
        if (side == 0)
            side = +1;
    } else if (hi - t > t - lo) {
        // With the corner inside the range, a side given by the caller wins; otherwise the longer
        // part is taken, and a tie goes to the start. For range 0 to 10, t = 3, r = 2 and side 0,
        // the arc end is at 5, reach is 10 and side becomes +1.
        if (side < 0) {
            u = t - r;
            reach = lo;
        } else {
            u = t + r;
            reach = hi;
            side = +1;
        }
    } else if (side > 0) {
        u = t + r;
        reach = hi;
    } else {
        u = t - r;
        reach = lo;
        side = -1;
    }
    ArcLeg leg;
    leg.arcEnd = line.Evaluate(u);
    double length = 1.5 * r;
    const bool atEnd = zRcbGeoAccuracy::EqualLengths(t, lo) || zRcbGeoAccuracy::EqualLengths(t, hi);
    if (!atEnd) {
        const double toSegment = std::abs(reach - t);
        // Outside, the extension must at least touch the segment; inside, it must not run past the
        // segment's end. With r = 2 and a start 6 away from an outside corner, max(3, 6) gives 6.
        // A corner on an end keeps 1.5 r.
        length = outside ? std::max(length, toSegment) : std::min(length, toSegment);
    }
    leg.extensionEnd = corner + zRUnitVector3<double>(leg.arcEnd - corner) * length;
    return leg;
}

const zRcbLine* AsLine(const zRcbTrimmedCurve* curve) {
    if (!curve || !curve->Curve() || !curve->Curve()->IsKindOf(zRcbCurveLine))
        return nullptr;
    return dynamic_cast<const zRcbLine*>(curve->Curve());
}

// Parallel or tiny vectors give zero instead of a division by almost nothing.
zRVector3<double> UnitCross(const zRVector3<double>& a, const zRVector3<double>& b) {
    const zRVector3<double> cross = a.Cross(b);
    if (cross.SquaredLength() < zRcbGeoAccuracy::LengthAccuracySquared)
        return {0.0, 0.0, 0.0};
    return cross / cross.Length();
}

// Angles 1 and 3 have both arms along, or both against, their lines; 2 and 4 are mixed. Lines
// along +X and +Y give z = 1, so arms along both mean 1; swapping the lines gives z = -1 and 3.
std::int32_t SectorOf(const zRcbLine& line1, const zRcbLine& line2, const zRPoint3<double>& corner,
                      const zRPoint3<double>& end1, const zRPoint3<double>& end2) {
    const bool same1 = IsSameDirection(end1 - corner, line1.Direction());
    const bool same2 = IsSameDirection(end2 - corner, line2.Direction());
    const double z = UnitCross(line1.Direction(), line2.Direction()).Z();
    if (z < 0)
        return same1 == same2 ? 3 : 4;
    return same1 == same2 ? 1 : 2;
}

}  // namespace

bool IsSameDirection(const zRVector3<double>& a, const zRVector3<double>& b) {
    return UnitOrZero(a).Dot(UnitOrZero(b)) > kSameDirectionDot;
}

std::unique_ptr<zRcbArc> MakeArcBetweenLines(const zRcbTrimmedCurve* line1,
                                             const zRcbTrimmedCurve* line2,
                                             std::array<std::int32_t, 2>& sides,
                                             std::int32_t& sector, double radius,
                                             QzLineRuns* runs) {
    const zRcbLine* first = AsLine(line1);
    const zRcbLine* second = AsLine(line2);
    if (!first || !second)
        return nullptr;
    double t1 = 0.0;
    double t2 = 0.0;
    // Each line needs the corner in its own parameter, hence two intersections. Failing here
    // leaves sides, sector and runs untouched.
    if (!first->IntersectLine(*second, t1) || !second->IntersectLine(*first, t2)) {
        gWriteLogLine("The two lines have no intersection", true, true);
        return nullptr;
    }
    const zRPoint3<double> corner = first->Evaluate(t1);
    const double r = std::abs(radius);
    const ArcLeg leg1 = MakeArcLeg(*first, line1->Interval(), t1, corner, r, sides[0]);
    const ArcLeg leg2 = MakeArcLeg(*second, line2->Interval(), t2, corner, r, sides[1]);
    if (runs) {
        runs->push_back({leg1.extensionEnd, corner});
        runs->push_back({leg2.extensionEnd, corner});
        runs->emplace_back();
    }
    // Taken from the arms, not the lines' directions, so the normal turns over when one arm
    // changes side.
    const zRVector3<double> normal = UnitCross(leg1.arcEnd - corner, leg2.arcEnd - corner);
    sector = SectorOf(*first, *second, corner, leg1.arcEnd, leg2.arcEnd);
    return std::make_unique<zRcbArc>(corner, leg1.arcEnd, leg2.arcEnd, normal);
}
