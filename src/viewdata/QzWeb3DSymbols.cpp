// Symbol geometry: constraint symbol runs and their appending to line-piece geometries. Only the
// right-angle mark can fail (curves that are not meeting lines); appending fails, changing
// nothing, without a record or without a run of two points.

#include "viewdata/QzWeb3DSymbols.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbLine.h"

#include <cmath>

using ModelTransfer::JVREdgeInfo;
using ModelTransfer::JVRGeometry;
using Point = zRPoint3<double>;
using Vector = zRVector3<double>;

namespace {

// Builds small marks as runs of points and writes them as indexed line segments into a geometry
// shared by many records. A mark is first laid out in model units about each given frame, in the
// plane of its X and Y directions, and then appended in one go, which applies the scale and stores
// the segment range in the record. The counters passed along must be the ones used for every
// earlier append to the same geometry, since new vertex indices and segment ranges continue from
// them. Some marks also add their stroke length to the record's value.
constexpr double kSymbolCircleAngle = 30.0;
// Finer than the step of the circle marks; the bowl in AddDSymbols uses it too.
constexpr double kDotAngle = 6.0;
constexpr double kDotRadiusFactor = 0.05;
// Shortest length of an extension line, as a multiple of the mark's size.
constexpr double kRightAngleReach = 3.5;

// Adds to the value already there and does not reset it, so the caller decides the start value. A
// null record is accepted, which lets the run builders work without one.
void AddValue(JVREdgeInfo* record, double amount) {
    if (record)
        record->value += static_cast<float>(amount);
}

// The only place where the scale is applied; runs and record values stay unscaled. Vertex i takes
// the floats 3i to 3i + 2.
void AppendVertex(JVRGeometry& geometry, const Point& p, double scale) {
    auto& positions = geometry.vertexData->positions;
    positions.push_back(static_cast<float>(p.X() * scale));
    positions.push_back(static_cast<float>(p.Y() * scale));
    positions.push_back(static_cast<float>(p.Z() * scale));
}

// Needs a run with at least one point, as run[0] is read unchecked; AppendLinePieces passes only
// runs of two or more. Every point becomes a vertex, even where the segment leading to it is left
// out.
void AppendRun(JVRGeometry& geometry, QzLinePieceCounters& counters, const QzLineRun& run,
               bool pairs, double scale) {
    std::uint32_t previous = counters.vertices++;
    AppendVertex(geometry, run[0], scale);
    const std::size_t n = run.size();
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t index = counters.vertices++;
        AppendVertex(geometry, run[i], scale);
        // In pair mode the segments ending at even points are gaps, except the last, so the line
        // reaches its end. Five points 0 to 4 give 0-1, 2-3 and 3-4; four points give 0-1 and 2-3.
        const bool skipped = pairs && i % 2 == 0 && i != n - 1;
        if (!skipped) {
            ++counters.segments;
            geometry.indices.push_back(previous);
            geometry.indices.push_back(index);
        }
        // Moves on after a gap as well, so that the next dash starts at this point and does not
        // bridge the gap.
        previous = index;
    }
}

QzLineRun Segment(const Point& a, const Point& b) {
    return {a, b};
}

// The dot of the letter symbols: a full circle of radius 0.05 s about the frame's origin.
zRcbCircle DotCircle(const zRcbFrame& frame, double size) {
    return zRcbCircle(frame, kDotRadiusFactor * size);
}

QzLineRun DotRun(const zRcbFrame& frame, double size) {
    return TessellateCircle(DotCircle(frame, size), zRcbInterval(0.0, zRMathEx::TwoPi), kDotAngle);
}

// Shared path of the marks whose layout cannot fail: the runs of all frames are collected first
// and appended once, so one record covers them all as a single range.
template <class MakeRuns>
bool AddBuilt(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
              double scale, MakeRuns makeRuns) {
    if (!record)
        return false;
    QzLineRuns runs;
    makeRuns(runs);
    return AppendLinePieces(record, geometry, counters, runs, scale);
}

// The leg of the perpendicular mark along one line: its end at the corner's side and the end
// of the extension line drawn from the corner.
struct RightAngleLeg {
    Point legEnd;
    Point extensionEnd;
};

// Chooses the side of the corner on which the mark lies. With a range of 0 to 10, t = 3 steps to 3
// + r towards the farther end 10, and t = 5 counts as the upper half and steps to 5 - r towards 0.
// Outside the range the step goes towards the curve: t = -2 gives -2 + r with far = 0, t = 12
// gives 12 - r with far = 10.
RightAngleLeg MakeRightAngleLeg(const zRcbLine& line, const zRcbInterval& range, double t,
                                const Point& corner, double r) {
    const double lo = range.Start();
    const double hi = range.End();
    double u = t + r;
    double far = hi;
    if (t < lo) {
        far = lo;
    } else if (t > hi) {
        u = t - r;
    } else if (!(hi - t > t - lo)) {
        u = t - r;
        far = lo;
    }
    RightAngleLeg leg;
    leg.legEnd = line.Evaluate(u);
    double length = kRightAngleReach * r;
    // A corner at an end of the curve needs no longer line than the minimum. Otherwise the
    // extension runs to far if that is farther: with r = 1, t = 3 and far = 10 it is 7 long, while
    // t = 12 and far = 10 keeps 3.5.
    const bool atEnd = zRcbGeoAccuracy::EqualLengths(t, lo) || zRcbGeoAccuracy::EqualLengths(t, hi);
    if (!atEnd && std::abs(far - t) > length)
        length = std::abs(far - t);
    // The direction comes from the leg's end, so r must not be zero; the two points would coincide
    // and give none.
    leg.extensionEnd = corner + zRUnitVector3<double>(leg.legEnd - corner) * length;
    return leg;
}

// Null for a missing curve or any curve that is not a line, which makes BuildRightAngleRuns give
// up.
const zRcbLine* LineOf(const zRcbTrimmedCurve* curve) {
    if (!curve || !curve->Curve() || !curve->Curve()->IsKindOf(zRcbCurveLine))
        return nullptr;
    return dynamic_cast<const zRcbLine*>(curve->Curve());
}

}  // namespace

// The interval is in radians but the step angle in degrees. The curve parameters of the points are
// not needed and are dropped.
QzLineRun TessellateCircle(const zRcbCircle& circle, const zRcbInterval& interval,
                           double angleDegrees) {
    std::vector<double> parameters;
    QzLineRun points;
    circle.Tessellate(interval, 0.01, angleDegrees, 1, parameters, points);
    return points;
}

// Appends all runs as one range of segments, first and last both included. Flags go by drawn runs,
// so a run of fewer than two points uses none up, and runs beyond the last flag repeat it: flags
// {false, true} with three drawn runs give solid, dashed, dashed.
bool AppendLinePieces(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                      const QzLineRuns& runs, const std::vector<bool>& pairFlags, double scale) {
    if (!record || !geometry.vertexData)
        return false;
    const auto first = static_cast<std::int32_t>(counters.segments);
    bool pairs = !pairFlags.empty() && pairFlags[0];
    std::size_t drawn = 0;
    for (const QzLineRun& run : runs) {
        if (run.size() < 2)
            continue;
        if (drawn < pairFlags.size())
            pairs = pairFlags[drawn];
        ++drawn;
        AppendRun(geometry, counters, run, pairs, scale);
    }
    const std::int32_t last = static_cast<std::int32_t>(counters.segments) - 1;
    // No run was long enough, so nothing was appended and the record keeps its old range.
    if (last < first)
        return false;
    record->first = first;
    record->last = last;
    geometry.primitiveCount += last - first;
    geometry.indexCount += 2 * (last - first);
    return true;
}

// Without flags every run is drawn solid.
bool AppendLinePieces(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                      const QzLineRuns& runs, double scale) {
    return AppendLinePieces(record, geometry, counters, runs, {}, scale);
}

// Draws every radius at every frame. The intervals go with the radii, not with the frames, and a
// radius without one gets the full circle. A cross adds two strokes per radius: two frames with
// one radius and a cross give six runs.
bool BuildCircleRuns(JVREdgeInfo* record, QzLineRuns& runs, const std::vector<zRcbFrame>& frames,
                     const std::vector<double>& radii, bool cross,
                     const std::vector<zRcbInterval>* intervals) {
    for (const zRcbFrame& frame : frames) {
        for (std::size_t i = 0; i < radii.size(); ++i) {
            const double r = radii[i];
            const zRcbCircle circle(frame, r);
            const bool limited = intervals && i < intervals->size();
            runs.push_back(TessellateCircle(circle, limited ? (*intervals)[i] : circle.Interval(),
                                            kSymbolCircleAngle));
            if (cross) {
                const Vector x = Vector(frame.DirX()).UnitVector() * r;
                const Vector y = Vector(frame.DirY()).UnitVector() * r;
                runs.push_back(Segment(frame.Origin() - x, frame.Origin() + x));
                runs.push_back(Segment(frame.Origin() - y, frame.Origin() + y));
            }
            AddValue(record, zRMathEx::TwoPi * r);
        }
    }
    return true;
}

bool BuildSquareRuns(JVREdgeInfo* record, QzLineRuns& runs, const std::vector<zRcbFrame>& frames,
                     const std::vector<double>& sizes) {
    for (const zRcbFrame& frame : frames) {
        for (const double s : sizes) {
            const Vector x = frame.DirX() * s;
            const Vector y = frame.DirY() * s;
            const Point start = frame.Origin() - x / 2 - y / 2;
            // The first corner is repeated to close the outline in one run. A side of 2 gives
            // corners 1 away from the origin on both axes, and 8 is added to the value.
            runs.push_back({start, start + x, start + x + y, start + y, start});
            AddValue(record, 4 * s);
        }
    }
    return true;
}

// Two strokes along the frame's Y direction, a quarter of the size apart. Size 8 puts them at x =
// -1 and x = 1, each from y = -4 to 4, and adds 16 to the value.
bool BuildParallelRuns(JVREdgeInfo* record, QzLineRuns& runs, const std::vector<zRcbFrame>& frames,
                       double size) {
    for (const zRcbFrame& frame : frames) {
        const Vector gap = frame.DirX() * (size / 8);
        const Vector half = frame.DirY() * (size / 2);
        const Point& o = frame.Origin();
        runs.push_back(Segment(o - gap - half, o - gap + half));
        runs.push_back(Segment(o + gap - half, o + gap + half));
        AddValue(record, 2 * size);
    }
    return true;
}

// Both strokes are centred on the origin and as long as the size, hence twice the size for the
// value.
bool BuildPlusRuns(JVREdgeInfo* record, QzLineRuns& runs, const std::vector<zRcbFrame>& frames,
                   double size) {
    for (const zRcbFrame& frame : frames) {
        const Vector x = frame.DirX() * (size / 2);
        const Vector y = frame.DirY() * (size / 2);
        runs.push_back(Segment(frame.Origin() - x, frame.Origin() + x));
        runs.push_back(Segment(frame.Origin() - y, frame.Origin() + y));
        AddValue(record, 2 * size);
    }
    return true;
}

// On failure neither runs nor corner are changed. The record is not used, so this mark adds
// nothing to its value.
bool BuildRightAngleRuns(JVREdgeInfo*, QzLineRuns& runs, double size,
                         const zRcbTrimmedCurve* curve1, const zRcbTrimmedCurve* curve2,
                         Point& corner) {
    const zRcbLine* line1 = LineOf(curve1);
    const zRcbLine* line2 = LineOf(curve2);
    double t1 = 0.0;
    double t2 = 0.0;
    // The intersection is asked for both ways round because each line needs the corner as a
    // parameter of its own. The lines are met beyond their trimmed ranges too, a case
    // MakeRightAngleLeg handles.
    if (!line1 || !line2 || !line1->IntersectLine(*line2, t1) || !line2->IntersectLine(*line1, t2))
        return false;
    corner = line1->Evaluate(t1);
    // A negative size draws the same mark as a positive one.
    const double r = std::abs(size);
    const RightAngleLeg leg1 = MakeRightAngleLeg(*line1, curve1->Interval(), t1, corner, r);
    const RightAngleLeg leg2 = MakeRightAngleLeg(*line2, curve2->Interval(), t2, corner, r);
    runs.push_back(Segment(leg1.extensionEnd, corner));
    runs.push_back(Segment(leg2.extensionEnd, corner));
    // The middle point completes the parallelogram of the two legs. With the corner at (0, 0) and
    // leg ends (1, 0) and (0, 1), the run goes through (1, 1).
    runs.push_back({leg1.legEnd, leg1.legEnd + (leg2.legEnd - corner), leg2.legEnd});
    return true;
}

bool AddCircleSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                      const std::vector<zRcbFrame>& frames, const std::vector<double>& radii,
                      double scale, bool cross) {
    return AddBuilt(record, geometry, counters, scale, [&](QzLineRuns& runs) {
        BuildCircleRuns(record, runs, frames, radii, cross, nullptr);
    });
}

bool AddSquareSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                      const std::vector<zRcbFrame>& frames, const std::vector<double>& sizes,
                      double scale) {
    return AddBuilt(record, geometry, counters, scale,
                    [&](QzLineRuns& runs) { BuildSquareRuns(record, runs, frames, sizes); });
}

bool AddParallelSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                        const std::vector<zRcbFrame>& frames, double size, double scale) {
    return AddBuilt(record, geometry, counters, scale,
                    [&](QzLineRuns& runs) { BuildParallelRuns(record, runs, frames, size); });
}

bool AddPlusSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                    const std::vector<zRcbFrame>& frames, double size, double scale) {
    return AddBuilt(record, geometry, counters, scale,
                    [&](QzLineRuns& runs) { BuildPlusRuns(record, runs, frames, size); });
}

// Does not go through AddBuilt because this layout can fail, and then nothing may be appended. The
// corner is handed back so the caller knows where the mark sits.
bool AddRightAngleSymbol(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                         double size, const zRcbTrimmedCurve* curve1,
                         const zRcbTrimmedCurve* curve2, double scale, Point& corner) {
    if (!record)
        return false;
    QzLineRuns runs;
    if (!BuildRightAngleRuns(record, runs, size, curve1, curve2, corner))
        return false;
    return AppendLinePieces(record, geometry, counters, runs, scale);
}

// A stem as high as the size, two arms from its middle to the upper and lower corners on the X
// side, and the dot on the point where they meet.
bool AddKSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                 const std::vector<zRcbFrame>& frames, double size, double scale) {
    return AddBuilt(record, geometry, counters, scale, [&](QzLineRuns& runs) {
        for (const zRcbFrame& frame : frames) {
            const Point& o = frame.Origin();
            const Vector x = frame.DirX() * (size / 2);
            const Vector y = frame.DirY() * (size / 2);
            runs.push_back(Segment(o - y, o + y));
            runs.push_back(Segment(o, o + y + x));
            runs.push_back(Segment(o, o - y + x));
            runs.push_back(DotRun(frame, size));
        }
    });
}

// The bowl is a half circle on the negative X side of the stem's lower half: its centre lies a
// quarter of the size below the origin with the same radius, so it starts at the origin and ends
// at the foot of the stem.
bool AddDSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                 const std::vector<zRcbFrame>& frames, double size, double scale,
                 std::int32_t primes) {
    return AddBuilt(record, geometry, counters, scale, [&](QzLineRuns& runs) {
        for (const zRcbFrame& frame : frames) {
            const Point& o = frame.Origin();
            const double h = size / 2;
            const Vector x = frame.DirX();
            const Vector y = frame.DirY();
            runs.push_back(Segment(o + y * h, o - y * h));
            const zRcbFrame bowlFrame(o - y * (size / 4), x, y, true);
            runs.push_back(TessellateCircle(zRcbCircle(bowlFrame, size / 4),
                                            zRcbInterval(zRMathEx::Pi / 2, 3 * zRMathEx::Pi / 2),
                                            kDotAngle));
            const Vector slant = (-x - y * 2.0).UnitVector() * (0.2 * size);
            // The primes are spread evenly over half the size to the right of the stem's top: size
            // 8 with one prime puts it at x = 2, with two at 4/3 and 8/3. For zero or fewer the
            // loop does not run, so the division is not reached.
            for (std::int32_t k = 1; k <= primes; ++k) {
                const Point base = o + y * h + x * (k * (h / (primes + 1)));
                runs.push_back(Segment(base, base + slant));
            }
            runs.push_back(DotRun(frame, size));
        }
    });
}

bool AddNSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                 const std::vector<zRcbFrame>& frames, double size, double scale) {
    return AddBuilt(record, geometry, counters, scale, [&](QzLineRuns& runs) {
        for (const zRcbFrame& frame : frames) {
            const Point& o = frame.Origin();
            const Vector x = frame.DirX() * (size / 8);
            const Vector y = frame.DirY() * (size / 2);
            // One run draws the whole letter without lifting: up the left stem, down the diagonal
            // and up the right stem, a quarter of the size wide.
            runs.push_back({o - y - x, o + y - x, o - y + x, o + y + x});
            runs.push_back(DotRun(frame, size));
        }
    });
}

// Two diagonal strokes through the origin, ending a quarter of the size away along each axis: size
// 8 gives (-2, -2) to (2, 2) and (-2, 2) to (2, -2).
bool AddCrossSymbols(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                     const std::vector<zRcbFrame>& frames, double size, double scale) {
    return AddBuilt(record, geometry, counters, scale, [&](QzLineRuns& runs) {
        for (const zRcbFrame& frame : frames) {
            const Point& o = frame.Origin();
            const Vector x = frame.DirX() * (size / 4);
            const Vector y = frame.DirY() * (size / 4);
            runs.push_back(Segment(o - (x + y), o + (x + y)));
            runs.push_back(Segment(o + (y - x), o + (x - y)));
            AddValue(record, 2 * size);
        }
    });
}
