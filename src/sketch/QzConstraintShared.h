// What the 2D and 3D constraint factories share: the valid-geometry walk, the measured Angle
// and the joins of a loop's end points. Templates over the family's types; a refusal answers
// false and makes nothing.
#pragma once

#include "document/QzEntityRecord.h"
#include "entity/QzEntityLinks.h"
#include "kernel/QzModeler.h"
#include "viewdata/QzArcBetweenLines.h"

#include <array>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace QzConstraintShared {

// A key point counts only while its reference curve is not undone.
template <class Point, class Geom>
bool KeyPointCurveValid(const Geom* geometry, QzEntityType_e pointType) {
    if (geometry->GetEntityType() != pointType) {
        return true;
    }
    const auto* point = static_cast<const Point*>(geometry);
    return point->RefCurve() == nullptr || !point->RefCurve()->Undone();
}

// The geometries that are live (registered under their ids), not undone and, for key points, on
// a curve that is not undone; in list order.
template <class Point, class Geom>
std::vector<Geom*> ValidGeometries(const std::vector<QzEntityRecord<Geom>>& records,
                                   QzEntityType_e pointType) {
    std::vector<Geom*> valid;
    valid.reserve(records.size());
    for (const auto& geometry : records) {
        if (geometry.Live() && !geometry.Get()->Undone() &&
            KeyPointCurveValid<Point>(geometry.Get(), pointType)) {
            valid.push_back(geometry.Get());
        }
    }
    return valid;
}

// Counts a change of a constraint's properties; a change of the parameter of a kind that is
// valid or not by its parameter moves the entity links too.
inline void CountPropertyChange(std::uint64_t& changes, bool validityByParameter) {
    ++changes;
    if (validityByParameter) {
        QzEntityLinks::Changed();
    }
}

// The radius of the arc an Angle is measured by; only its span counts.
constexpr double kAngleArcSize = 0.005;

// The Angle's parameter: the given one, its first double the angle in degrees; without a double
// the angle is measured between the two curves in space, with the side indicators and the
// sector (1 to 4) MakeArcBetweenLines completes. False when the curves are not two lines that
// meet.
template <class Param>
bool MeasureAngle(const zRcbTrimmedCurve* first, const zRcbTrimmedCurve* second, const Param* given,
                  Param& param, int& sector) {
    param = Param(Param::SingleDouble);
    param.SetDValue(0.0, 0);
    if (given != nullptr) {
        param = *given;
    }
    double angle = 0.0;
    sector = 1;
    if (given != nullptr && given->GetDValue(angle, 0)) {
        return true;
    }
    std::array<std::int32_t, 2> sides{0, 0};
    param.GetIValue(sides[0], 0);
    param.GetIValue(sides[1], 1);
    std::int32_t measuredSector = 1;
    const auto arc =
        MakeArcBetweenLines(first, second, sides, measuredSector, kAngleArcSize, nullptr);
    if (arc == nullptr) {
        return false;
    }
    param.SetIValue(sides[0], 0);
    param.SetIValue(sides[1], 1);
    param.SetDValue(arc->Angle() * 180.0 / std::numbers::pi, 0);
    sector = measuredSector;
    return true;
}

// Joins the exit of each curve to the entry of the next (reversed swaps a curve's ends), and
// the loop's ends when closed, through join(exit, entry). endsOf(curve, start, end) finds a
// curve's two end key points. False, nothing joined, for no curves, a reversed list of another
// length or a curve without both ends.
template <class Point, class Curve, class EndsOf, class Join>
bool JoinLoopEnds(const std::vector<Curve*>& curves, const std::vector<bool>& reversed, bool closed,
                  EndsOf endsOf, Join join) {
    if (curves.empty() || reversed.size() != curves.size()) {
        return false;
    }
    std::vector<std::pair<Point*, Point*>> ends;  // entry, exit
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Point* start = nullptr;
        Point* end = nullptr;
        if (!endsOf(curves[i], start, end) || start == nullptr || end == nullptr) {
            return false;
        }
        ends.push_back(reversed[i] ? std::pair{end, start} : std::pair{start, end});
    }
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        join(ends[i].second, ends[i + 1].first);
    }
    if (closed) {
        join(ends.front().first, ends.back().second);
    }
    return true;
}

}  // namespace QzConstraintShared
