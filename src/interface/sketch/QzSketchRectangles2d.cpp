// The exported requests that draw a rectangle into the active 2D sketch: four lines joined at
// their corners, held in shape by Horizontal and Vertical or Perpendicular constraints and
// dimensioned by two Distances. Refusals come before the transaction and answer false; a
// constraint that cannot be made is skipped alone.
#include <Varnholt/QzWeb.h>

#include "document/QzPart.h"
#include "interface/QzInterfaceHelpers.h"
#include "interface/sketch/QzSketchRequestFrame.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbLine.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using Point3 = zRPoint3<double>;

// The corners P1 to P4 in sketch coordinates, and how the rectangle keeps its shape.
struct QzRectangle2d {
    // Corner order must run round the outline: side i is drawn from corner i to corner i + 1, the
    // last one back to the first. So sides 0 and 2 lie opposite each other, as do 1 and 3, and the
    // constraints rely on that.
    std::array<zRPoint2<double>, 4> corners;
    // True constrains the sides as Vertical and Horizontal; false uses right angles between
    // neighbours, for a rectangle that may be turned in the sketch.
    bool alongAxes = true;
};

double SquaredDistance(const Point3& a, const Point3& b) {
    const zRVector3<double> d = a - b;
    return d.Dot(d);
}

bool TooClose(const Point3& a, const Point3& b) {
    // Squares are compared on both sides, which spares the root. The comparison is strict, so
    // points exactly the tolerance apart still count as distinct.
    return SquaredDistance(a, b) < zRcbGeoAccuracy::LengthAccuracySquared;
}

bool Perpendicular(const zRVector3<double>& a, const zRVector3<double>& b) {
    const double u[3] = {a.X(), a.Y(), a.Z()};
    const double v[3] = {b.X(), b.Y(), b.Z()};
    return IsPerpendicularDir(u, v);
}

// A model-space point of the request in metres; false, with an error line, for a bad one.
bool ModelPoint(const QzSketchLengths& lengths, const double* xyz, Point3& metres) {
    double converted[3];
    // The null check has to come first, because the conversion reads all three numbers. The result
    // goes through a local array, so the caller's point is unchanged on failure.
    if (!RequireList(3, xyz, "point") || !lengths.ToSystem(xyz, 3, converted)) {
        return false;
    }
    metres = Point3(converted[0], converted[1], converted[2]);
    return true;
}

void AddShapeConstraint(QzSketch2d* sketch, QzConstraint2dType_e type,
                        const std::vector<QzGeom2d*>& geometries) {
    QzConstraint2d* constraint =
        QzConstraint2d::MakeConstraint2d(sketch, type, geometries, nullptr);
    sketch->addConstraint(constraint, true);
}

void AddSideDistance(QzSketch2d* sketch, QzGeom2d* side) {
    // The dimension is placed between the side's two end key points, not on the line itself.
    AddShapeConstraint(
        sketch, QzConstraint2d_Distance,
        {side->getKeyPoint(QzPoint2d_CurveStart), side->getKeyPoint(QzPoint2d_CurveEnd)});
}

void ConstrainRectangle(QzSketch2d* sketch, const std::vector<QzGeom2d*>& sides, bool alongAxes) {
    // Joins the sides into a closed loop before the shape constraints are added; the sides must
    // arrive in loop order for neighbouring ends to meet.
    QzConstraint2d::AddCoincidentForEndPointsOfLoop(sketch, sides, {false, false, false, false},
                                                    true);
    if (alongAxes) {
        // Sides 0 and 2 are the vertical ones because the two-point request gives its second
        // corner the X of the first; swapping the corner order there would make these types
        // contradict the drawn lines.
        AddShapeConstraint(sketch, QzConstraint2d_Vertical, {sides[0]});
        AddShapeConstraint(sketch, QzConstraint2d_Vertical, {sides[2]});
        AddShapeConstraint(sketch, QzConstraint2d_Horizontal, {sides[1]});
        AddShapeConstraint(sketch, QzConstraint2d_Horizontal, {sides[3]});
    } else {
        // Three right angles are enough: the angles of a closed four-sided figure add up to 360
        // degrees, so the fourth is 90 as well. Stopping at 3 also keeps i + 1 within the four
        // sides.
        for (int i = 0; i < 3; ++i) {
            AddShapeConstraint(sketch, QzConstraint2d_Perpendicular, {sides[i], sides[i + 1]});
        }
    }
    // The corners P1, P2, P4 and P1 again snap to the rest of the sketch; P3 is the corner
    // the user drags to, so it is left free.
    std::set<QzGeom2d*> own(sides.begin(), sides.end());
    // P1 appears twice because sides 0 and 3 each have a key point of their own there: the start
    // of side 0 and the end of side 3.
    const std::pair<int, QzPoint2dType_e> snapped[] = {{0, QzPoint2d_CurveStart},
                                                       {0, QzPoint2d_CurveEnd},
                                                       {3, QzPoint2d_CurveStart},
                                                       {3, QzPoint2d_CurveEnd}};
    for (const auto& [side, kind] : snapped) {
        sketch->AutoCoincidentKeyPoint(sides[side]->getKeyPoint(kind), kSketchSnapTolerance, &own);
    }
    // Two neighbouring sides fix the size, since the shape constraints make opposite sides equal.
    // Dimensioning a third side would only repeat one of these.
    AddSideDistance(sketch, sides[0]);
    AddSideDistance(sketch, sides[1]);
}

// Draws the rectangle into the active profile inside the transaction "Create Rectangle".
bool DrawRectangle(QzRequestFrame& frame, QzSketch2d* sketch, const QzRectangle2d& rectangle,
                   const char* createdLine) {
    QzModelDoc* document = frame.Document();
    QzProfile2d* profile = GetActiveProfile2d(static_cast<QzPart*>(document));
    // Without an active profile the request ends before a transaction is opened, and no error line
    // is written here.
    if (profile == nullptr) {
        return false;
    }
    // Taken before the transaction opens. New constraints are appended to the sketch's list, so
    // this number is also the index of the first one this request makes.
    const std::size_t constraintsBefore = CountListedConstraints(*sketch);
    // Declared outside the try block so that the handler can still reach the sides the profile has
    // accepted.
    std::vector<QzGeom2d*> sides;
    try {
        // The guard lives inside the try block, so it is destroyed, and the transaction aborted,
        // before the handler's body runs. The handler depends on this when it asks what is undone.
        QzAutoBeginEndTransaction transaction(document, "Create Rectangle", false, true);
        const auto& p = rectangle.corners;
        for (int i = 0; i < 4; ++i) {
            // The modulo closes the outline: for i = 3 the end is corner (3 + 1) % 4 = 0.
            auto side = std::make_unique<QzLine2d>(p[i], p[(i + 1) % 4]);
            if (!profile->addElement(side.get())) {
                return false;
            }
            // Ownership is given up only after the profile has accepted the line; a refused line
            // is still deleted by its unique_ptr.
            sides.push_back(side.release());
        }
        for (QzGeom2d* side : sides) {
            side->setOwningSketch2d(sketch);
        }
        // Needed only for the echo, which turns the stored metres back into the document's unit.
        const QzSketchInput input(document, sketch->getPlane());
        LogSketchInfo(createdLine);
        for (int i = 0; i < 4; ++i) {
            LogSketchInfo(input.Echo(("point " + std::to_string(i + 1) + " = (").c_str(), p[i]));
        }
        for (int i = 0; i < 4; ++i) {
            LogSketchInfo("line" + std::to_string(i + 1) +
                          " UUID = " + std::to_string(sides[i]->UUID()));
        }
        LogLine("");
        // The result lines are already in the log at this point, so an exception from here on
        // aborts the rectangle after its success line was written.
        ConstrainRectangle(sketch, sides, rectangle.alongAxes);
        // Must remain the last step before the return: leaving the block without it aborts the
        // transaction.
        transaction.succeeded = true;
        return true;
    } catch (...) {
        // Constraints go before the sides they refer to. Only entities that the abort marked as
        // undone are removed, then the exception travels on to the request frame.
        DropAbortedConstraints(*sketch, constraintsBefore);
        for (QzGeom2d* side : sides) {
            if (side->Undone()) {
                profile->removeElement(side, true);
            }
        }
        throw;
    }
}

// The active 2D sketch, or its error line with the block left open.
QzSketch2d* ActiveSketchOrError(QzRequestFrame& frame) {
    QzSketch2d* sketch = GetActiveSketch2d(frame.Document());
    if (sketch == nullptr) {
        LogError("Cannot find the active sketch in part!");
        frame.LeaveBlockOpen();
    }
    return sketch;
}

// A refusal before the transaction: its error line, no "}".
bool Refuse(QzRequestFrame& frame, const char* error) {
    LogError(error);
    frame.LeaveBlockOpen();
    return false;
}

// Moves the third point onto the line through p2 square to the first side within the plane;
// false when that leaves no second side.
bool SquareThirdPoint(const zRcbPlane& plane, const Point3& p1, const Point3& p2, Point3& p3) {
    const zRVector3<double> d12 = p2 - p1;
    // A third point that is already square to the first side is kept exactly as given.
    if (Perpendicular(d12, p3 - p2)) {
        return true;
    }
    // For a sketch plane with normal (0, 0, 1), p1 = (0, 0, 0), p2 = (4, 0, 0) and p3 = (5, 3, 0),
    // the direction across is (0, -1, 0). Projecting p3 gives t = -3, and p3 moves to (4, 3, 0).
    const zRUnitVector3<double> across(d12.Cross(plane.Direction()));
    const zRcbLine line(p2, across);
    double t = 0.0;
    if (line.ProjectPoint(p3, t) != 0) {
        return false;
    }
    p3 = line.Evaluate(t);
    // The direction has unit length, so t is the signed length of the second side. It is zero when
    // p3 lies on the extension of the first side, such as (7, 0, 0) in the example above.
    return !zRcbGeoAccuracy::LengthIsZero(t, zRcbGeoAccuracy::LengthAccuracy) &&
           Perpendicular(d12, p3 - p2);
}

bool RectangleBy2Points(QzRequestFrame& frame, const double* start, const double* end) {
    QzSketch2d* sketch = ActiveSketchOrError(frame);
    if (sketch == nullptr) {
        return false;
    }
    const QzSketchLengths lengths(frame.Document());
    Point3 s;
    Point3 e;
    if (!ModelPoint(lengths, start, s) || !ModelPoint(lengths, end, e)) {
        return false;
    }
    // The distance is measured between the model-space points in metres, before they are projected
    // to the sketch.
    if (TooClose(s, e)) {
        return Refuse(frame, "Start point and end point are TOO CLOSE!");
    }
    const zRcbPlane plane = sketch->getPlane();
    const zRPoint2<double> a = ProjectToSketch2d(plane, s);
    const zRPoint2<double> b = ProjectToSketch2d(plane, e);
    QzRectangle2d rectangle;
    // With a = (0, 0) and b = (4, 3) the corners are (0, 0), (0, 3), (4, 3) and (4, 0), so the
    // first side runs along Y and the second along X.
    rectangle.corners = {a, zRPoint2<double>(a.X(), b.Y()), b, zRPoint2<double>(b.X(), a.Y())};
    return DrawRectangle(frame, sketch, rectangle, "Created rectangle 2d!");
}

bool RectangleBy3Points(QzRequestFrame& frame, const double* point1, const double* point2,
                        const double* point3) {
    QzSketch2d* sketch = ActiveSketchOrError(frame);
    if (sketch == nullptr) {
        return false;
    }
    const QzSketchLengths lengths(frame.Document());
    Point3 p1;
    Point3 p2;
    Point3 p3;
    if (!ModelPoint(lengths, point1, p1) || !ModelPoint(lengths, point2, p2) ||
        !ModelPoint(lengths, point3, p3)) {
        return false;
    }
    // This has to precede the squaring step: coincident first and second points would leave it a
    // first side without a direction.
    if (TooClose(p1, p2) || TooClose(p1, p3) || TooClose(p2, p3)) {
        return Refuse(frame, "The input 3 points are coincident!");
    }
    const zRcbPlane plane = sketch->getPlane();
    // May move p3, so the fourth corner, the drawn lines and the logged points follow the squared
    // position and not the one requested.
    if (!SquareThirdPoint(plane, p1, p2, p3)) {
        return Refuse(frame, "The input 3 points cannot form 2 perpendicular lines!");
    }
    // Completes the parallelogram: p1 = (0, 0), p2 = (4, 0) and p3 = (4, 3) give p4 = (0, 3).
    const Point3 p4 = p3 + (p1 - p2);
    QzRectangle2d rectangle;
    rectangle.alongAxes = false;
    rectangle.corners = {ProjectToSketch2d(plane, p1), ProjectToSketch2d(plane, p2),
                         ProjectToSketch2d(plane, p3), ProjectToSketch2d(plane, p4)};
    return DrawRectangle(frame, sketch, rectangle, "Created Rectangle2d!");
}

std::string SketchIdEcho(std::int64_t sketchId) {
    return "sketchUUID = " + std::to_string(sketchId);
}

}  // namespace

extern "C" {

// The sketch id is only echoed to the log; the rectangle goes into the active sketch whatever id
// is passed.
VARNHOLT_API bool QzWeb_CreateRectangle2dBy2Points(uint32_t user, void* /*reserved*/,
                                                   int64_t sketchId, const double start[3],
                                                   const double end[3]) {
    return RunSketchRequest(
        QzFrameOf("QzWeb_CreateRectangle2dBy2Points"), user, kSketchRequest,
        {SketchIdEcho(sketchId), PointEcho("start point = (", start, 3),
         PointEcho("end point = (", end, 3)},
        [&](QzRequestFrame& frame) { return RectangleBy2Points(frame, start, end); });
}

VARNHOLT_API bool QzWeb_CreateRectangle2dBy3Points(uint32_t user, void* /*reserved*/,
                                                   int64_t sketchId, const double point1[3],
                                                   const double point2[3], const double point3[3]) {
    // The echo texts are built before the points are checked, which works for null lists because
    // PointEcho then shows no values.
    return RunSketchRequest(
        QzFrameOf("QzWeb_CreateRectangle2dBy3Points"), user, kSketchRequest,
        {SketchIdEcho(sketchId), PointEcho("point1 = (", point1, 3),
         PointEcho("point2 = (", point2, 3), PointEcho("point3 = (", point3, 3)},
        [&](QzRequestFrame& frame) { return RectangleBy3Points(frame, point1, point2, point3); });
}

}  // extern "C"
