// Dimensions and parameter labels of a shown sketch: angle, radius and distance dimensions with
// their value texts, and the letter marks and labels of 2D curve-property and geometry-set
// constraints. Geometry or parameters that do not fit a kind draw nothing and write nothing back.
#include "viewdata/QzWeb3DSketchDimensions.h"

#include "viewdata/QzWeb3DDimensions.h"

#include <array>
#include <atomic>
#include <cmath>
#include <numbers>

using ModelTransfer::JVREdgeInfo;

namespace QzSketchView {

namespace {

using Vector = zRVector3<double>;
using Display = QzWeb3DBuilder::SketchDisplay;

constexpr double kAngleFactor = 0.007;
constexpr double kRadiusArrowFactor = 0.004;
constexpr double kRadiusWidthFactor = 0.001;
constexpr double kDistanceOffsetFactor = 2 * 0.001;
constexpr double kDistanceArrowFactor = 0.004;
constexpr double kDistanceExtensionFactor = 0.001;
constexpr double kCurveMarkFactor = 0.0025;
constexpr double kSetMarkFactor = 0.007;

// Where new radius leaders of full circles stand, by stored index: 30 degrees apart.
constexpr std::array<double, 11> kLeaderDegrees{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300};

// The leader index a new radius dimension takes, counted apart for 2D and 3D sketches across
// every view build of the process, never reset.
std::atomic<std::int32_t> radiusLeaders2d{0};
std::atomic<std::int32_t> radiusLeaders3d{0};

// A dimension's text as its writer made it, and the plane the text reads in.
struct DimensionText {
    std::string text;
    Point position;
    zRcbPlane plane;
};

// The stored leader index when it is one of the table's, else the next one of the counter,
// stored into the constraint at once.
template <class Constraint>
std::int32_t LeaderIndex(Constraint& constraint, std::atomic<std::int32_t>& counter) {
    const auto& params = constraint.Params();
    std::int32_t index = -1;
    if (params.GetIValue(index, 0) && index >= 0 &&
        index < static_cast<std::int32_t>(kLeaderDegrees.size()))
        return index;
    const auto count = static_cast<std::int32_t>(kLeaderDegrees.size());
    index = (counter.fetch_add(1) % count + count) % count;
    auto leader = params;
    leader.SetIValue(index, 0);
    constraint.SetParams(leader);
    return index;
}

// The plane of an angle: the sketch plane in 2D; in 3D the first geometry's dimension plane,
// turned to hold both lines when both are lines.
template <class Access, class Geom>
zRcbPlane AnglePlane(const Access& access, const Geom& first, const zRcbTrimmedCurve& line1,
                     const zRcbTrimmedCurve& line2) {
    zRcbPlane plane = access.Plane(first);
    if constexpr (Access::kThreeD) {
        const auto* a = dynamic_cast<const zRcbLine*>(line1.Curve());
        const auto* b = dynamic_cast<const zRcbLine*>(line2.Curve());
        if (a != nullptr && b != nullptr) {
            const Vector normal = Vector(a->Direction()).Cross(Vector(b->Direction()));
            plane = zRcbPlane(plane.Origin(), Vector(normal.UnitVector()));
        }
    }
    return plane;
}

// The arc between two lines; sides the constraint lacks are stored as the writer chose them.
template <class Access, class Constraint>
bool DrawAngle(Display& display, Constraint& constraint, JVREdgeInfo& record, const Access& access,
               DimensionText& out) {
    const auto geoms = constraint.ValidGeometries();
    const auto curves = TwoCurves(access, geoms);
    if (!curves)
        return false;
    const auto& [line1, line2] = *curves;
    const auto& params = constraint.Params();
    double angle = 0.0;
    params.GetDValue(angle, 0);
    std::array<std::int32_t, 2> sides{0, 0};
    const bool firstGiven = params.GetIValue(sides[0], 0);
    const bool secondGiven = params.GetIValue(sides[1], 1);
    out.plane = AnglePlane(access, *geoms[0], *line1, *line2);
    auto& group = display.constraints;
    if (!AddAngleDimension(&record, *group.geometry, group.counters, out.plane, sides, angle,
                           display.Size(kAngleFactor), &*line1, &*line2, display.scale,
                           display.textHeight, out.position, out.text))
        return false;
    if (!firstGiven || !secondGiven) {
        auto chosen = params;
        chosen.SetIValue(sides[0], 0);
        chosen.SetIValue(sides[1], 1);
        constraint.SetParams(chosen);
    }
    return true;
}

// The radius of a circle or an ellipse from its centre; a full circle's leader stands where its
// stored index says.
template <class Access, class Constraint>
bool DrawRadius(Display& display, Constraint& constraint, JVREdgeInfo& record, const Access& access,
                DimensionText& out) {
    const auto geoms = constraint.ValidGeometries();
    if (geoms.size() != 1)
        return false;
    const auto curve = access.Curve(*geoms[0]);
    if (!curve || curve->Curve() == nullptr)
        return false;
    const auto* circle = dynamic_cast<const zRcbCircle*>(curve->Curve());
    const auto* ellipse = dynamic_cast<const zRcbEllipse*>(curve->Curve());
    if (circle == nullptr && ellipse == nullptr)
        return false;
    const Point centre = circle ? circle->Frame().Origin() : ellipse->Frame().Origin();
    Point leader = curve->MidPoint();
    if (circle != nullptr && access.IsFullCircle(*geoms[0])) {
        const std::int32_t index =
            LeaderIndex(constraint, Access::kThreeD ? radiusLeaders3d : radiusLeaders2d);
        leader = circle->Evaluate(kLeaderDegrees[static_cast<std::size_t>(index)] *
                                  std::numbers::pi / 180.0);
    }
    out.plane = access.Plane(*geoms[0]);
    auto& group = display.constraints;
    return AddRadialDimension(&record, *group.geometry, group.counters, out.plane, centre, leader,
                              display.Size(kRadiusArrowFactor), display.Size(kRadiusWidthFactor),
                              display.scale, *display.unit, display.textHeight, out.position,
                              out.text);
}

// The distance of two points, along direction when one is given.
template <class Access, class Constraint>
bool DrawDistance(Display& display, Constraint& constraint, JVREdgeInfo& record,
                  const Access& access, const Vector* direction, DimensionText& out) {
    const auto geoms = constraint.ValidGeometries();
    if (geoms.size() != 2)
        return false;
    const auto* first = access.AsPoint(*geoms[0]);
    const auto* second = access.AsPoint(*geoms[1]);
    if (first == nullptr || second == nullptr)
        return false;
    out.plane = access.Plane(*geoms[0]);
    auto& group = display.constraints;
    return AddLinearDimension(
        &record, *group.geometry, group.counters, out.plane, direction, access.Position(*first),
        access.Position(*second), display.Size(kDistanceOffsetFactor),
        display.Size(kDistanceArrowFactor), display.Size(kDistanceExtensionFactor), display.scale,
        *display.unit, display.textHeight, out.position, out.text);
}

// The axis a 3D distance measures along, by its stored index: none (from the first point to the
// second), model X, Y or Z; an index outside them counts as none.
Vector DistanceDirection3d(const QzConstraint3d& constraint) {
    static const std::array<Vector, 4> kAxes{Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0),
                                             Vector(0, 0, 1)};
    std::int32_t index = 0;
    if (!constraint.Params().GetIValue(index, 0) || index < 0 ||
        index >= static_cast<std::int32_t>(kAxes.size()))
        index = 0;
    return kAxes[static_cast<std::size_t>(index)];
}

// The text of a drawn dimension under the PMI node, in the log and on the record.
void PlaceDimensionText(QzWeb3DBuilder& builder, Display& display, const QzEntity& constraint,
                        JVREdgeInfo& record, const DimensionText& dimension, std::string& log) {
    builder.CreateDimsionText(*display.node, display.pmiNode, display.pmiId, dimension.text,
                              dimension.position, dimension.plane, display.unitFactor,
                              display.scale);
    log += ", " + dimension.text;
    record.name = std::to_string(constraint.UUID());
}

// The kinds both families measure (Angle, Radius and Distance share their codes).
template <class Access, class Constraint>
bool DrawShared(Display& display, Constraint& constraint, JVREdgeInfo& record, const Access& access,
                const Vector* direction, DimensionText& out) {
    switch (static_cast<int>(constraint.Type())) {
        case QzConstraint2d_Angle:
            return DrawAngle(display, constraint, record, access, out);
        case QzConstraint2d_Radius:
            return DrawRadius(display, constraint, record, access, out);
        case QzConstraint2d_Distance:
            return DrawDistance(display, constraint, record, access, direction, out);
        default:
            return false;
    }
}

// --- Curve properties and geometry sets (2D) ---------------------------------------------------

using Param = QzConstraint2dParam;

std::string PairText(double x, double y) {
    std::string text(1, '(');
    text.append(DoubleToText(x)).append(1, ',').append(DoubleToText(y)).append(1, ')');
    return text;
}

// The solver's value for curve k: one double per curve, or a pair per curve.
std::string SolvedText(const std::vector<double>& solved, std::size_t k, bool pair) {
    if (!pair)
        return solved.size() > k ? " /P: " + DoubleToText(solved[k]) : std::string();
    return solved.size() > 2 * k + 1 ? " /P: " + PairText(solved[2 * k], solved[2 * k + 1])
                                     : std::string();
}

// The marks and labels one curve-property or geometry-set constraint shows.
struct CurveMarks {
    std::vector<zRcbFrame> frames;
    std::vector<Point> labelPositions;
    std::vector<std::string> labels;
};

class CurvePropertyDisplay {
public:
    CurvePropertyDisplay(Display& display, const QzConstraint2d& constraint, const Access2d& access)
        : display_(display),
          access_(access),
          geoms_(constraint.ValidGeometries()),
          params_(constraint.Params()),
          solved_(constraint.ResultData().DoubleValues()),
          offset_(display.Size(kCurveMarkFactor) / 2) {}

    // The marks into the constraint group (false: none drawn) and the labels into marks.
    bool Draw(JVREdgeInfo& record, CurveMarks& marks) {
        if (geoms_.empty())
            return false;
        const std::vector<double>& d = params_.DoubleValues();
        const std::vector<int>& i = params_.IntValues();
        switch (params_.Type()) {
            case Param::EqualK:
                return d.size() >= 2 && Curvatures({d[0], d[1]}, record, marks);
            case Param::SetK:
                if (d.size() < 2 || !Curvatures({d[0]}, record, marks))
                    return false;
                record.value = static_cast<float>(d[1]);
                return true;
            case Param::EqualD:
                return d.size() >= 2 && !i.empty() &&
                       Derivatives({d[0], d[1]}, i[0], record, marks);
            case Param::SetD:
                return !d.empty() && !i.empty() && Derivatives({d[0]}, i[0], record, marks);
            case Param::EqualN:
                return Normals(record, marks);
            case Param::RigidSet:
            case Param::ScalableSet:
            case Param::UniScalableSet:
            case Param::BiScalableSet:
                return Crosses(record, marks);
            default:
                return false;
        }
    }

private:
    // The first geometry, and the second when there are exactly two, else the first again.
    const QzGeom2d& Geom(std::size_t k) const {
        return *geoms_[k == 1 && geoms_.size() == 2 ? 1 : 0];
    }
    // One mark on each curve at its parameter, its label position beside it.
    void Mark(const std::vector<double>& at, CurveMarks& marks) const {
        for (std::size_t k = 0; k < at.size(); ++k) {
            const Point p = access_.plane.Evaluate(Geom(k).Evaluate(at[k]));
            marks.frames.push_back(access_.FrameAt(Geom(k), p));
            marks.labelPositions.push_back(p + Vector(access_.plane.DirX()) * offset_);
        }
    }
    bool Curvatures(const std::vector<double>& at, JVREdgeInfo& record, CurveMarks& marks) const {
        Mark(at, marks);
        for (std::size_t k = 0; k < at.size(); ++k)
            marks.labels.push_back(DoubleToText(Geom(k).Curvature(at[k])) +
                                   SolvedText(solved_, k, false));
        auto& group = display_.constraints;
        return AddKSymbols(&record, *group.geometry, group.counters, marks.frames,
                           display_.Size(kCurveMarkFactor), display_.scale);
    }
    bool Derivatives(const std::vector<double>& at, int order, JVREdgeInfo& record,
                     CurveMarks& marks) const {
        Mark(at, marks);
        for (std::size_t k = 0; k < at.size(); ++k) {
            const zRVector2<double> v = Geom(k).Derivatives(at[k], order);
            marks.labels.push_back(PairText(v.X(), v.Y()) + SolvedText(solved_, k, true));
        }
        if (at.size() == 2)
            PushApart(marks);
        auto& group = display_.constraints;
        return AddDSymbols(&record, *group.geometry, group.counters, marks.frames,
                           display_.Size(kCurveMarkFactor), display_.scale, order);
    }
    // Normals at the given parameters, or at the curve points nearest to two given sketch points.
    bool Normals(JVREdgeInfo& record, CurveMarks& marks) const {
        const std::vector<double>& d = params_.DoubleValues();
        std::vector<double> at;
        if (d.size() == 4) {
            for (std::size_t k = 0; k < 2; ++k)
                at.push_back(Geom(k).ProjectPoint(zRPoint2<double>(d[2 * k], d[2 * k + 1])));
        } else if (d.size() >= 2) {
            at = {d[0], d[1]};
        } else {
            return false;
        }
        Mark(at, marks);
        for (std::size_t k = 0; k < at.size(); ++k) {
            const zRVector2<double> tangent = Geom(k).Derivatives(at[k], 1).UnitVector();
            marks.labels.push_back(PairText(tangent.X(), tangent.Y()) +
                                   SolvedText(solved_, k, true));
        }
        PushApart(marks);
        auto& group = display_.constraints;
        return AddNSymbols(&record, *group.geometry, group.counters, marks.frames,
                           display_.Size(kCurveMarkFactor), display_.scale);
    }
    bool Crosses(JVREdgeInfo& record, CurveMarks& marks) const {
        for (const QzGeom2d* geom : geoms_) {
            const Point p = access_.plane.Evaluate(geom->getPosition(QzPoint2d_CurveCenter));
            marks.frames.push_back(access_.FrameAt(*geom, p));
        }
        auto& group = display_.constraints;
        return AddCrossSymbols(&record, *group.geometry, group.counters, marks.frames,
                               display_.Size(kSetMarkFactor), display_.scale);
    }
    // Two labels closer than the offset move apart along the plane's Y, one each way.
    void PushApart(CurveMarks& marks) const {
        Point& a0 = marks.labelPositions[0];
        Point& a1 = marks.labelPositions[1];
        if ((a0 - a1).Length() >= offset_)
            return;
        const Vector y(access_.plane.DirY());
        const double e = (a0 - a1).Dot(y) > 0 ? offset_ : -offset_;
        a0 = a0 + y * e;
        a1 = a1 - y * e;
    }

    Display& display_;
    const Access2d& access_;
    const std::vector<QzGeom2d*> geoms_;
    const QzConstraint2dParam& params_;
    const std::vector<double>& solved_;
    const double offset_;
};

bool DrawCurveProperties(QzWeb3DBuilder& builder, Display& display, QzConstraint2d& constraint,
                         JVREdgeInfo& record, const Access2d& access, std::string& log) {
    CurveMarks marks;
    const bool drawn = CurvePropertyDisplay(display, constraint, access).Draw(record, marks);
    for (std::size_t k = 0; k < marks.labels.size(); ++k)
        builder.CreateDimsionText(*display.node, display.pmiNode, display.pmiId, marks.labels[k],
                                  marks.labelPositions[k], access.plane, display.unitFactor,
                                  display.scale);
    if (!drawn)
        return false;
    const QzConstraint2dParam& params = constraint.Params();
    log += std::string(" - ") + params.GetTypeString();
    if (params.Type() == Param::EqualD || params.Type() == Param::SetD)
        log += std::to_string(params.IntValues()[0]);
    return true;
}

}  // namespace

bool DrawDimension(QzWeb3DBuilder& builder, Display& display, QzConstraint2d& constraint,
                   JVREdgeInfo& record, const Access2d& access, std::vector<Point>& anchors,
                   std::string& log) {
    const QzConstraint2dType_e kind = constraint.Type();
    if (kind == QzConstraint2d_CurveProperties || kind == QzConstraint2d_GeometrySet)
        return DrawCurveProperties(builder, display, constraint, record, access, log);
    DimensionText dimension;
    bool drawn = false;
    if (kind == QzConstraint2d_HorizonDistance || kind == QzConstraint2d_VerticalDistance) {
        const Vector along(kind == QzConstraint2d_HorizonDistance ? access.plane.DirX()
                                                                  : access.plane.DirY());
        drawn = DrawDistance(display, constraint, record, access, &along, dimension);
    } else {
        drawn = DrawShared(display, constraint, record, access, nullptr, dimension);
    }
    if (!drawn)
        return false;
    PlaceDimensionText(builder, display, constraint, record, dimension, log);
    anchors.push_back(dimension.position);
    return true;
}

bool DrawDimension(QzWeb3DBuilder& builder, Display& display, QzConstraint3d& constraint,
                   JVREdgeInfo& record, const Access3d& access, std::string& log) {
    const Vector direction = DistanceDirection3d(constraint);
    DimensionText dimension;
    if (!DrawShared(display, constraint, record, access, &direction, dimension))
        return false;
    PlaceDimensionText(builder, display, constraint, record, dimension, log);
    return true;
}

}  // namespace QzSketchView
