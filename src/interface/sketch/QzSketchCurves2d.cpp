// The exported requests that add a free point, a line or a full circle to the active 2D sketch,
// by model-space points projected into the sketch plane or by sketch coordinates. Each answers
// the new curve's id, 0 when nothing was made (see the sketch request frame).
#include <Varnholt/QzWeb.h>

#include "interface/sketch/QzSketchRequestFrame.h"

#include <string>

namespace {

// Turns the numbers of each request into one new curve and hands it to RunSketchCurve2d, together
// with the texts of its kind and the echo lines of its arguments. The curve is built in a
// callback: QzSketchInput converts the numbers first, through ModelPoint for three coordinates or
// SketchPoint for two, and a Make helper runs only when each conversion has returned true.
// Otherwise the callback returns an empty QzMadeCurve. A sketchId argument goes into the echo
// alone and does not choose the sketch here.
constexpr QzSketchCurveKind kPoint{"Create Point", "Created Point2d!", "UUID = "};
constexpr QzSketchCurveKind kLine{"Create Line", "Created Line2d!", "UUID = "};
// The circle's id label has a colon where the point and the line have an equals sign, so whatever
// matches these log lines has to accept both forms.
constexpr QzSketchCurveKind kCircle{"Create Circle", "Created Circle2d!", "UUID : "};

std::string SketchIdEcho(std::int64_t sketchId) {
    return "sketchUUID = " + std::to_string(sketchId);
}

// Takes a point that is already converted. The value line is built from that point, while the
// request's own echo is built from the numbers as passed.
QzMadeCurve MakePoint(const QzSketchInput& input, const zRPoint2<double>& at) {
    QzMadeCurve made;
    made.curve = std::make_unique<QzPoint2d>(at);
    made.values = {input.Echo("location = (", at)};
    return made;
}

// The value lines follow the order of the request's arguments, start before end, and both come
// from the converted points.
QzMadeCurve MakeLine(const QzSketchInput& input, const zRPoint2<double>& start,
                     const zRPoint2<double>& end) {
    QzMadeCurve made;
    made.curve = std::make_unique<QzLine2d>(start, end);
    made.values = {input.Echo("start point = (", start), input.Echo("end point = (", end)};
    return made;
}

// The radius echo shows the radius as the request passed it; the circle keeps its size.
QzMadeCurve MakeCircle(const QzSketchInput& input, const zRPoint2<double>& centre, double radius,
                       double passedRadius) {
    QzMadeCurve made;
    // The radius used here is the converted one; passedRadius serves only the value line below.
    made.curve = std::make_unique<QzCircle2d>(centre, radius);
    made.values = {input.Echo("center = (", centre), LengthEcho("radius = ", passedRadius)};
    return made;
}

}  // namespace

extern "C" {

VARNHOLT_API int64_t QzWeb_CreatePoint2d(uint32_t user, void* /*reserved*/, int64_t sketchId,
                                         const double point[3]) {
    // The callback captures the arguments by reference, so it must run before this function
    // returns; keeping it for later would leave it with dangling references.
    return RunSketchCurve2d(QzFrameOf("QzWeb_CreatePoint2d"), user, kPoint,
                            {SketchIdEcho(sketchId), PointEcho("point = (", point, 3)},
                            [&](const QzSketchInput& input) {
                                zRPoint2<double> at;
                                return input.ModelPoint(point, at) ? MakePoint(input, at)
                                                                   : QzMadeCurve{};
                            });
}

VARNHOLT_API int64_t QzWeb_CreateLine2d(uint32_t user, void* /*reserved*/, int64_t sketchId,
                                        const double start[3], const double end[3]) {
    return RunSketchCurve2d(QzFrameOf("QzWeb_CreateLine2d"), user, kLine,
                            {SketchIdEcho(sketchId), PointEcho("start point = (", start, 3),
                             PointEcho("end point = (", end, 3)},
                            [&](const QzSketchInput& input) {
                                zRPoint2<double> from;
                                zRPoint2<double> to;
                                // The && stops at the first failure: when the start cannot be
                                // converted, the end is not tried and no line is built.
                                return input.ModelPoint(start, from) && input.ModelPoint(end, to)
                                           ? MakeLine(input, from, to)
                                           : QzMadeCurve{};
                            });
}

VARNHOLT_API int64_t QzWeb_CreateLine2d_2d(uint32_t user, void* /*reserved*/, const double start[2],
                                           const double end[2]) {
    // Without a sketchId there is no id line in the echo. The count 2 must match the coordinates
    // the caller supplies, because an array parameter is only a pointer and its [2] is not
    // checked.
    return RunSketchCurve2d(
        QzFrameOf("QzWeb_CreateLine2d_2d"), user, kLine,
        {PointEcho("start point = (", start, 2), PointEcho("end point = (", end, 2)},
        [&](const QzSketchInput& input) {
            zRPoint2<double> from;
            zRPoint2<double> to;
            return input.SketchPoint(start, from) && input.SketchPoint(end, to)
                       ? MakeLine(input, from, to)
                       : QzMadeCurve{};
        });
}

VARNHOLT_API int64_t QzWeb_CreateCircle2dByCenterPoint(uint32_t user, void* /*reserved*/,
                                                       int64_t sketchId, const double center[3],
                                                       double radius) {
    return RunSketchCurve2d(QzFrameOf("QzWeb_CreateCircle2dByCenterPoint"), user, kCircle,
                            {SketchIdEcho(sketchId), PointEcho("center = (", center, 3),
                             LengthEcho("radius = ", radius)},
                            [&](const QzSketchInput& input) {
                                zRPoint2<double> at;
                                double metres = 0.0;
                                // Both forms of the radius go on to MakeCircle. If Length turns a
                                // passed 5 into 0.005, the circle gets 0.005 and the value line is
                                // made from the 5.
                                return input.ModelPoint(center, at) && input.Length(radius, metres)
                                           ? MakeCircle(input, at, metres, radius)
                                           : QzMadeCurve{};
                            });
}

VARNHOLT_API int64_t QzWeb_CreateCircle2d_2d(uint32_t user, void* /*reserved*/,
                                             const double center[2], double radius) {
    return RunSketchCurve2d(QzFrameOf("QzWeb_CreateCircle2d_2d"), user, kCircle,
                            {PointEcho("center = (", center, 2), LengthEcho("radius = ", radius)},
                            [&](const QzSketchInput& input) {
                                zRPoint2<double> at;
                                double metres = 0.0;
                                // The centre is taken as sketch coordinates, but the radius goes
                                // through the same Length conversion as in the model-space
                                // request, so both requests size the circle alike.
                                return input.SketchPoint(center, at) && input.Length(radius, metres)
                                           ? MakeCircle(input, at, metres, radius)
                                           : QzMadeCurve{};
                            });
}

}  // extern "C"
