// Dimension geometry: angle, linear and radial dimensions as runs of line pieces. The angle
// dimension fails when its lines are missing, not lines or do not meet, the linear one when its
// dimension line has no length; both then leave the geometry as it was.

#include "viewdata/QzWeb3DDimensions.h"

#include "entity/QzFormatString.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <algorithm>
#include <cmath>

using ModelTransfer::JVREdgeInfo;
using ModelTransfer::JVRGeometry;
using Point = zRPoint3<double>;
using Vector = zRVector3<double>;

namespace {

constexpr double kCentringWidth = 0.3;  // half of a character's 0.6 text heights
// Wider than the 0.6 heights used for centring, so the gap leaves room around the text: ten
// characters of height 1 are centred as 6 wide but get a gap of 8.
constexpr double kGapCharacterWidth = 0.8;
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
// Serves both as the bound under which a direction component counts as zero and as the tolerance
// for two points being the same.
constexpr double kShortestDirection = 1e-7;

// Moves an anchor so that a text of that many bytes is centred on it.
Point CentreText(const Point& anchor, const zRcbPlane& plane, std::size_t length,
                 double textHeight) {
    // A text of 5 bytes and height 2 moves 5 * 2 * 0.3 = 3 back along X and 1 down along Y, so the
    // result is its lower left corner.
    return anchor - plane.DirX() * (static_cast<double>(length) * textHeight * kCentringWidth) -
           plane.DirY() * (textHeight * 0.5);
}

bool SamePoint(const Point& a, const Point& b) {
    return std::abs(a.X() - b.X()) < kShortestDirection &&
           std::abs(a.Y() - b.Y()) < kShortestDirection &&
           std::abs(a.Z() - b.Z()) < kShortestDirection;
}

// The parameter where the segment's line crosses one side of the text box, when it does.
bool CrossSide(const zRcbLine& line, const Point& from, const Point& to, const Vector& normal,
               double& t) {
    // The side lies in the plane through from with the given normal, so the line is first cut with
    // that plane, and the hit is then projected on the side to see whether it falls between the
    // side's ends. The output t is written on success alone.
    double at = 0.0;
    if (!line.IntersectPlane(zRcbPlane(from, normal), at))
        return false;
    const zRcbLineSegment side(from, to);
    double onSide = 0.0;
    // The range test concerns the box side and not the dimension segment, so a crossing beyond the
    // segment's ends still counts; ClipLineByTextBox sorts that out.
    if (side.Line().ProjectPoint(line.Evaluate(at), onSide) != 0 ||
        !side.Interval().Contains(onSide))
        return false;
    t = at;
    return true;
}

// A dimension line [from, to] filling run `at`, gapped under the text where it crosses it.
void PlaceGappedLine(QzLineRuns& runs, std::size_t at, const Point& from, const Point& to,
                     const Point& textPosition, const zRcbPlane& plane, double textHeight,
                     std::size_t textLength, double scale) {
    // Run `at` must exist already and be the last one, because further pieces go into the runs
    // directly after it and would overwrite any that stood there.
    std::vector<Point> pieces;
    if (!ClipLineByTextBox(zRcbLineSegment(from, to), textPosition, plane, textHeight,
                           static_cast<std::int32_t>(textLength), scale, pieces)) {
        runs[at] = {from, to};
        return;
    }
    const std::size_t count = pieces.size() / 2;
    // The first piece uses the reserved run, so two pieces need one more run and a single piece
    // needs none.
    if (count > 1)
        runs.resize(runs.size() + count - 1);
    for (std::size_t k = 0; k < count; ++k)
        runs[at + k] = {pieces[2 * k], pieces[2 * k + 1]};
}

// A closed arrowhead with its tip at tip, its base at base and the given width across.
QzLineRun Arrowhead(const Point& tip, const Point& base, const Vector& across, double width) {
    // Four points with the tip repeated at the end close the outline.
    return {tip, base - across * (width / 2), base + across * (width / 2), tip};
}

}  // namespace

bool BuildAngleDimensionRuns(JVREdgeInfo* record, QzLineRuns& runs, const zRcbPlane& textPlane,
                             std::array<std::int32_t, 2>& sides, double referenceAngle,
                             double radius, const zRcbTrimmedCurve* line1,
                             const zRcbTrimmedCurve* line2, double textHeight, Point& textPosition,
                             std::string& text) {
    std::int32_t sector = 0;
    // The sides are passed as a changeable array, and the second attempt below starts from what
    // this call leaves in them.
    std::unique_ptr<zRcbArc> arc = MakeArcBetweenLines(line1, line2, sides, sector, radius, &runs);
    if (!arc)
        return false;
    double angle = arc->Angle() * kDegreesPerRadian;
    // With a reference of 120 and a measured 60 the two differ but add up to 180, so the arc is
    // made again on the other side. With a reference of 60, or one of 90 that fits neither way,
    // the first arc stays.
    if (!zRcbGeoAccuracy::EqualLengths(referenceAngle, angle) &&
        zRcbGeoAccuracy::EqualLengths(angle + referenceAngle, 180.0)) {
        std::array<std::int32_t, 2> otherSides{sides[0], -sides[1]};
        arc = MakeArcBetweenLines(line1, line2, otherSides, sector, radius, &runs);
        if (!arc)
            return false;
        angle = arc->Angle() * kDegreesPerRadian;
    }
    // The record is optional here, while AddAngleDimension insists on one. The value is in
    // degrees, like the text.
    if (record)
        record->value = static_cast<float>(angle);
    // The degree sign takes two bytes in UTF-8, so "45.0 °" has 6 characters but a size of 7, and
    // the centring below works with 7.
    text = FormatString("%0.1f \xC2\xB0", angle);
    textPosition = CentreText(arc->MidPoint(), textPlane, text.size(), textHeight);
    // The tessellated arc replaces the last run instead of adding one, so the list must not be
    // empty at this point.
    runs.back() = TessellateCircle(arc->Circle(), arc->Interval(), 6.0);
    return true;
}

bool ClipLineByTextBox(const zRcbLineSegment& segment, const Point& textPosition,
                       const zRcbPlane& textPlane, double textHeight, std::int32_t textLength,
                       double scale, std::vector<Point>& pieces) {
    // The scale enlarges the box in both directions. For height 2, scale 1 and 5 bytes, h is 2 and
    // w is 0.8 * 5 * 2 = 8, and the box starts 0.6 to the left of the text position.
    const double h = textHeight * scale;
    const double w = kGapCharacterWidth * textLength * h;
    const Vector x = textPlane.DirX();
    const Vector y = textPlane.DirY();
    const Point c0 = textPosition - x * (kCentringWidth * h);
    const Point c1 = c0 + y * h;
    const Point c2 = c1 + x * w;
    const Point c3 = c0 + x * w;
    const zRcbLine line = segment.Line();
    std::vector<double> crossings;
    // The corners run lower left, upper left, upper right, lower right. Each normal lies in the
    // text plane square to its side, so the cutting plane contains the side and stands upright on
    // the text plane.
    const struct {
        Point from, to;
        Vector normal;
    } sides[] = {{c0, c1, x}, {c1, c2, y}, {c2, c3, x}, {c3, c0, y}};
    for (const auto& side : sides) {
        double t = 0.0;
        if (CrossSide(line, side.from, side.to, side.normal, t))
            crossings.push_back(t);
    }
    // Leaving before the first emit keeps the caller's pieces untouched, which PlaceGappedLine
    // relies on when it draws the whole line instead.
    if (crossings.size() < 2)
        return false;
    const double lo = segment.Interval().Start();
    const double hi = segment.Interval().End();
    std::array<double, 4> numbers{lo, hi, crossings.front(), crossings.back()};
    // The crossings come in the order of the box sides, not along the line, so they are sorted
    // together with the segment's ends before neighbours are paired.
    std::sort(numbers.begin(), numbers.end());
    auto emit = [&](double a, double b) {
        pieces.push_back(line.Evaluate(a));
        pieces.push_back(line.Evaluate(b));
    };
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // A segment from 0 to 10 crossed at 4 and 6 sorts to 0, 4, 6, 10 and gives the pieces 0 to
        // 4 and 6 to 10. Crossed at 12 and 14, beyond its end, it sorts to 0, 10, 12, 14 and stays
        // one piece. The bounds on i keep the neighbour's index inside the array.
        if (zRcbGeoAccuracy::EqualLengths(numbers[i], lo) && i <= 2) {
            emit(numbers[i], numbers[i + 1]);
            // The partner of the start is used up; without this skip, an end that directly follows
            // the start would be emitted a second time.
            ++i;
        } else if (zRcbGeoAccuracy::EqualLengths(numbers[i], hi) && i >= 1) {
            emit(numbers[i - 1], numbers[i]);
        }
    }
    return true;
}

bool BuildLinearDimensionRuns(JVREdgeInfo* record, QzLineRuns& runs, const zRcbPlane& textPlane,
                              const Vector* direction, const Point& point1, const Point& point2,
                              double offset, double arrowLength, double extension, double scale,
                              const QzUnit& unit, double textHeight, Point& textPosition,
                              std::string& text) {
    // Signs are dropped, so an offset of -5 places the line where 5 does; the side is settled by
    // the direction and the text plane's normal.
    const double o = std::abs(offset);
    const double a = std::abs(arrowLength);
    const double e = std::abs(extension);
    const bool given = direction && (std::abs(direction->X()) >= kShortestDirection ||
                                     std::abs(direction->Y()) >= kShortestDirection ||
                                     std::abs(direction->Z()) >= kShortestDirection);
    const Vector dir = given ? *direction : Vector((point2 - point1).UnitVector());
    // The cross product gives the offset direction: with the plane's normal along Z and a
    // direction along X it is Y. Reversing the direction puts the dimension line on the other side
    // of the points.
    const Vector up = Vector(textPlane.Direction()).Cross(dir).UnitVector();
    // The offset is counted from point2, and point1 is then projected on the line found. For
    // points (0,0) and (3,4), direction X, normal Z and offset 5, q2 is (3,9) and q1 is (0,9), so
    // the measured length is 3 and not the distance 5.
    const Point q2 = point2 + up * o;
    const zRcbLine dimensionLine(q2, dir);
    double along = 0.0;
    dimensionLine.ProjectPoint(point1, along);
    const Point q1 = dimensionLine.Evaluate(along);
    // Two arrowheads and as much room again between them must fit: with arrows of 2 a length of 10
    // keeps them inside, while 8 puts them outside.
    const bool inside = (q2 - q1).Length() - 4 * a > 0;
    const std::array<Point, 2> p{point1, point2};
    const std::array<Point, 2> q{q1, q2};
    // Each vector points from its own end of the dimension line towards the other end.
    const std::array<Vector, 2> d{(q2 - q1).UnitVector(), (q1 - q2).UnitVector()};
    const std::size_t n = runs.size();
    // Runs n to n + 3 take an extension line and an arrowhead per point, and n + 4 the dimension
    // line, which has to be last because the text gap may split it into more runs.
    runs.resize(n + 5);
    std::array<Point, 2> lineEnd;
    std::array<Point, 2> extensionEnd;
    for (std::size_t i = 0; i < 2; ++i) {
        // The extension line starts at the measured point and overshoots the dimension line by e.
        extensionEnd[i] = q[i] + Vector((q[i] - p[i]).UnitVector()) * e;
        // With outside arrows the line grows by two arrow lengths at both ends: a length of 6 with
        // arrows of 2 is drawn 14 long.
        lineEnd[i] = inside ? q[i] : q[i] - d[i] * (2 * a);
        const Vector towards = inside ? d[i] : -d[i];
        runs[n + 2 * i] = {p[i], extensionEnd[i]};
        // The tip stays on the extension line in both cases and the base changes sides. The
        // extension e also serves as the width of the arrowhead.
        runs[n + 2 * i + 1] = Arrowhead(q[i], q[i] + towards * a, up, e);
    }
    // The record, the text and its position are still untouched here, but the run list has already
    // grown by five.
    if (SamePoint(lineEnd[0], lineEnd[1]))
        return false;
    const Vector textUp = textPlane.DirY();
    const Point middle = lineEnd[0] + (lineEnd[1] - lineEnd[0]) * 0.5;
    const double length = (q2 - q1).Length();
    // The record gets the length divided by the unit's scale, whereas FormatValue below is handed
    // the undivided length.
    if (record)
        record->value = static_cast<float>(length / unit.ScaleToSys());
    text = unit.FormatValue(length, nullptr, false, 1);
    // The dot product takes the part of the overshoot that lies along the text's up direction. The
    // text is thus moved by up to e towards the overshooting ends, and stays on the line when the
    // two directions are square to each other.
    textPosition = CentreText(middle + textUp * textUp.Dot(extensionEnd[0] - q1), textPlane,
                              text.size(), textHeight);
    // The position just computed decides where the gap falls, so this step has to follow the
    // text's placement.
    PlaceGappedLine(runs, n + 4, lineEnd[0], lineEnd[1], textPosition, textPlane, textHeight,
                    text.size(), scale);
    return true;
}

bool BuildRadialDimensionRuns(JVREdgeInfo* record, QzLineRuns& runs, const zRcbPlane& textPlane,
                              const Point& centre, const Point& pointOnCircle, double arrowLength,
                              double arrowWidth, double scale, const QzUnit& unit,
                              double textHeight, Point& textPosition, std::string& text) {
    const double a = std::abs(arrowLength);
    const double w = std::abs(arrowWidth);
    const double r = (pointOnCircle - centre).Length();
    const Vector u = (pointOnCircle - centre).UnitVector();
    // One arrowhead and its own length of leader must fit: with an arrow of 2 a radius of 5 keeps
    // it inside, while a radius of 4 puts it outside.
    const bool inside = r - 2 * a > 0;
    const Vector across = Vector(textPlane.Direction()).Cross(u).UnitVector();
    // An outside arrow needs a leader running past the circle by two arrow lengths, so a radius of
    // 4 with an arrow of 2 gives a leader of 8. The value still comes from r.
    const Point leaderEnd = inside ? pointOnCircle : pointOnCircle + u * (2 * a);
    const Point base = inside ? pointOnCircle - u * a : pointOnCircle + u * a;
    const std::size_t n = runs.size();
    // The arrowhead goes first and the leader last, since the gap under the text may add runs
    // after it.
    runs.resize(n + 2);
    runs[n] = Arrowhead(pointOnCircle, base, across, w);
    if (record)
        record->value = static_cast<float>(r / unit.ScaleToSys());
    const std::string value = unit.FormatValue(r, nullptr, false, 1);
    text.assign(1, 'R');
    text.append(value);
    // The text sits at the middle of the drawn leader, including any part outside the circle, and
    // the R counts in its width.
    textPosition =
        CentreText(leaderEnd + (centre - leaderEnd) * 0.5, textPlane, text.size(), textHeight);
    PlaceGappedLine(runs, n + 1, centre, leaderEnd, textPosition, textPlane, textHeight,
                    text.size(), scale);
    return true;
}

bool AddAngleDimension(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                       const zRcbPlane& textPlane, std::array<std::int32_t, 2>& sides,
                       double referenceAngle, double radius, const zRcbTrimmedCurve* line1,
                       const zRcbTrimmedCurve* line2, double scale, double textHeight,
                       Point& textPosition, std::string& text) {
    QzLineRuns runs;
    // The record is tested first, so without one the builder does not run and the sides, text
    // position and text keep their values.
    if (!record || !BuildAngleDimensionRuns(record, runs, textPlane, sides, referenceAngle, radius,
                                            line1, line2, textHeight, textPosition, text))
        return false;
    return AppendLinePieces(record, geometry, counters, runs, scale);
}

bool AddLinearDimension(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                        const zRcbPlane& textPlane, const Vector* direction, const Point& point1,
                        const Point& point2, double offset, double arrowLength, double extension,
                        double scale, const QzUnit& unit, double textHeight, Point& textPosition,
                        std::string& text) {
    // The builder may fail after it has grown the list; a local one is then simply dropped and the
    // geometry and counters see nothing of it.
    QzLineRuns runs;
    if (!record || !BuildLinearDimensionRuns(record, runs, textPlane, direction, point1, point2,
                                             offset, arrowLength, extension, scale, unit,
                                             textHeight, textPosition, text))
        return false;
    return AppendLinePieces(record, geometry, counters, runs, scale);
}

bool AddRadialDimension(JVREdgeInfo* record, JVRGeometry& geometry, QzLinePieceCounters& counters,
                        const zRcbPlane& textPlane, const Point& centre, const Point& pointOnCircle,
                        double arrowLength, double arrowWidth, double scale, const QzUnit& unit,
                        double textHeight, Point& textPosition, std::string& text) {
    QzLineRuns runs;
    if (!record ||
        !BuildRadialDimensionRuns(record, runs, textPlane, centre, pointOnCircle, arrowLength,
                                  arrowWidth, scale, unit, textHeight, textPosition, text))
        return false;
    // The radial builder has no failing path, so past the record test the result is that of
    // AppendLinePieces.
    return AppendLinePieces(record, geometry, counters, runs, scale);
}
