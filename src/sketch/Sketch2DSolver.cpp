// Sketch2DSolver: parameters of the 2D geometries, equations of the 2D constraints, and the
// write-back through the geometries' undoable setters after every component converged. A
// constraint it cannot express answers -1; a failed solve writes nothing.
#include "sketch/Sketch2DSolver.h"

#include "QzAsmSolver/Equations.h"
#include "sketch/QzArcAngles.h"
#include "sketch/SketchSolverGlue.h"

#include <cmath>
#include <numbers>
#include <set>

namespace QzAsmSolver {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

enum class Shape {
    Point,
    Line,
    Circle,
    Arc,
    Ellipse,
    EllipticArc,
    Spline
};

bool IsEllipse(Shape shape) {
    return shape == Shape::Ellipse || shape == Shape::EllipticArc;
}

// Where an elliptical arc's key points start among its values, after centre, radii and angle.
constexpr int kEllipticStart = 5, kEllipticEnd = 7, kEllipticMiddle = 9;

// The 2D sketch geometries as the solver's parameter layouts.
Shape ShapeOf(const QzGeom2d* g, bool& known) {
    known = true;
    switch (g->GetEntityType()) {
        case QzEntityType_Point2d:
            return Shape::Point;
        case QzEntityType_Line2d:
            return Shape::Line;
        case QzEntityType_Circle2d:
            return Shape::Circle;
        case QzEntityType_Arc2d:
            return Shape::Arc;
        case QzEntityType_Ellipse2d:
            return Shape::Ellipse;
        case QzEntityType_EllipticalArc2d:
            return Shape::EllipticArc;
        case QzEntityType_BSpline2d:
            return Shape::Spline;
        default:
            known = false;
            return Shape::Point;
    }
}

using SplineLayout2d = SplineLayout<zRPoint2<double>>;

SplineLayout2d LayoutOf(const QzBSpline2d* spline) {
    return LayoutOfSpline(spline);
}

constexpr double kQuarterTurn = std::numbers::pi / 2.0;

// The ellipse's own test: the primary radius is not smaller than the secondary.
bool PrimaryIsMajor(const QzEllipseForm2d& ellipse) {
    return !(ellipse.getSecondaryRadius() > ellipse.getPrimaryRadius());
}

// Whether the ellipse's parameter turns counter-clockwise, from its major direction to its minor.
bool TurnsCounterClockwise(const QzEllipseForm2d& ellipse) {
    const auto major = ellipse.getMajorAxisDir();
    const auto minor = ellipse.getMinorAxisDir();
    return major.X() * minor.Y() - major.Y() * minor.X() >= 0.0;
}

// The way an elliptical arc runs on the solver's ellipse, whose parameter turns counter-clockwise
// as it is read from the model.
int SenseOfArc(const QzEllipticalArc2d& arc) {
    return EllipticArcSense(arc.isCouterClockwise(), TurnsCounterClockwise(arc));
}

// Values of a geometry in the order its parameters are added, into out (its room reused):
//   point x, y; line start, end and, once a constraint reads it, middle; circle centre, radius;
//   arc centre, radius, start, end and middle points; ellipse centre, major, minor, major-axis
//   angle, and of an elliptical arc then its start, end and middle points; spline distinct
//   poles, then defining points.
void ValuesOf(QzGeom2d* g, Shape shape, bool lineMiddle, std::vector<double>& out) {
    out.clear();
    auto add = [&out](const zRPoint2<double>& p) {
        out.push_back(p.X());
        out.push_back(p.Y());
    };
    switch (shape) {
        case Shape::Point:
            add(static_cast<QzPoint2d*>(g)->getPosition(false));
            return;
        case Shape::Line: {
            auto* line = static_cast<QzLine2d*>(g);
            const auto s = line->getStartPoint();
            const auto e = line->getEndPoint();
            add(s);
            add(e);
            if (lineMiddle) {
                add(zRPoint2<double>((s.X() + e.X()) / 2.0, (s.Y() + e.Y()) / 2.0));
            }
            return;
        }
        case Shape::Circle: {
            auto* circle = static_cast<QzCircleForm2d*>(g);
            add(circle->getCenter());
            out.push_back(circle->getRadius());
            return;
        }
        case Shape::Arc: {
            auto* arc = static_cast<QzArc2d*>(g);
            add(arc->getCenter());
            out.push_back(arc->getRadius());
            add(arc->getPosition(QzPoint2d_CurveStart));
            add(arc->getPosition(QzPoint2d_CurveEnd));
            add(arc->getPosition(QzPoint2d_CurveMid));
            return;
        }
        case Shape::Ellipse:
        case Shape::EllipticArc: {
            auto* ellipse = static_cast<QzEllipseForm2d*>(g);
            const double angle =
                ellipse->getPrimiaryAxisAngle() + (PrimaryIsMajor(*ellipse) ? 0.0 : kQuarterTurn);
            add(ellipse->getCenter());
            out.insert(out.end(), {ellipse->getMajorRadius(), ellipse->getMinorRadius(), angle});
            if (shape == Shape::EllipticArc) {
                add(ellipse->getPosition(QzPoint2d_CurveStart));
                add(ellipse->getPosition(QzPoint2d_CurveEnd));
                add(ellipse->getPosition(QzPoint2d_CurveMid));
            }
            return;
        }
        case Shape::Spline:
            LayoutOf(static_cast<QzBSpline2d*>(g)).AppendValues(out);
            return;
    }
}

// Writes a solved ellipse (centre, major and minor radius along the solved angle and across it)
// with its primary axis kept: the primary radius stays the one along the axis it was along, its
// angle moved by less than a half turn, and each setter runs only where its value changes.
void WriteEllipse(QzEllipseForm2d& ellipse, const std::vector<double>& v) {
    const bool primaryMajor = PrimaryIsMajor(ellipse);
    const double primary = std::abs(primaryMajor ? v[2] : v[3]);
    const double secondary = std::abs(primaryMajor ? v[3] : v[2]);
    const double held = ellipse.getPrimiaryAxisAngle();
    const double turned = (primaryMajor ? v[4] : v[4] - kQuarterTurn) - held;
    const double angle = held + std::remainder(turned, std::numbers::pi);
    if (ValueDiffers(ellipse.getCenter().X(), v[0]) ||
        ValueDiffers(ellipse.getCenter().Y(), v[1])) {
        ellipse.setCenter(v[0], v[1]);
    }
    if (ValueDiffers(ellipse.getPrimaryRadius(), primary)) {
        ellipse.setPrimaryRadius(primary);
    }
    if (ValueDiffers(ellipse.getSecondaryRadius(), secondary)) {
        ellipse.setSecondaryRadius(secondary);
    }
    if (ValueDiffers(held, angle)) {
        ellipse.setPrimaryAxisAngle(angle);
    }
}

// Writes a solved elliptical arc: its ellipse, then its ends as parameters of the written ellipse.
// The arc keeps the way it runs in the sketch plane: where the written ellipse's parameter turns
// the other way than the solver's (the radii crossed), the arc's sense flag turns with it.
void WriteEllipticArc(QzEllipticalArc2d& arc, const std::vector<double>& v, int sense) {
    WriteEllipse(arc, v);
    // A negative radius turns the solver's parameter round.
    const bool solverTurns = (v[2] < 0.0) == (v[3] < 0.0);
    const bool runsCounterClockwise = (sense > 0) == solverTurns;
    if (EllipticArcSense(arc.isCouterClockwise(), TurnsCounterClockwise(arc)) !=
        EllipticArcSense(runsCounterClockwise, true)) {
        arc.setCounterClockwise(!arc.isCouterClockwise());
    }
    const zRPoint2<double> centre = arc.getCenter();
    auto parameterOf = [&](int at) {
        const zRVector2<double> d = zRPoint2<double>(v[at], v[at + 1]) - centre;
        return QzEllipseParameter(d.Dot(arc.getMajorAxisDir()), d.Dot(arc.getMinorAxisDir()),
                                  arc.getMajorRadius(), arc.getMinorRadius());
    };
    WriteEllipticArcEnds(arc, parameterOf(kEllipticStart), parameterOf(kEllipticEnd));
}

// Writes solved values through the geometry's public setters; arcSense is an elliptical arc's.
void WriteValues(QzGeom2d* g, Shape shape, const SplineLayout2d& layout, int arcSense,
                 const std::vector<double>& v) {
    switch (shape) {
        case Shape::Point:
            static_cast<QzPoint2d*>(g)->setPosition(zRPoint2<double>(v[0], v[1]));
            return;
        case Shape::Line: {
            auto* line = static_cast<QzLine2d*>(g);
            line->setStartPoint(zRPoint2<double>(v[0], v[1]));
            line->setEndPoint(zRPoint2<double>(v[2], v[3]));
            return;
        }
        case Shape::Circle: {
            auto* circle = static_cast<QzCircleForm2d*>(g);
            circle->setCenter(v[0], v[1]);
            circle->setRadius(v[2]);
            return;
        }
        case Shape::Arc: {
            auto* arc = static_cast<QzArc2d*>(g);
            const zRPoint2<double> centre(v[0], v[1]);
            arc->setCenter(centre);
            arc->setRadius(v[2]);
            arc->setStartAngle(AngleOnArc2d(centre, zRPoint2<double>(v[3], v[4])));
            arc->setEndAngle(AngleOnArc2d(centre, zRPoint2<double>(v[5], v[6])));
            return;
        }
        case Shape::Ellipse:
            WriteEllipse(*static_cast<QzEllipseForm2d*>(g), v);
            return;
        case Shape::EllipticArc:
            WriteEllipticArc(*static_cast<QzEllipticalArc2d*>(g), v, arcSense);
            return;
        case Shape::Spline:
            WriteSolvedSpline(*static_cast<QzBSpline2d*>(g), layout, v);
            return;
    }
}

double DoubleAt(const QzConstraint2dParam& p, int i) {
    double value = 0.0;
    p.GetDValue(value, i);
    return value;
}

int SideAt(const QzConstraint2dParam& p, int i) {
    int side = 1;
    p.GetIValue(side, i);
    return side < 0 ? -1 : 1;
}

}  // namespace

struct Sketch2DSolver::Geometry {
    QzGeom2d* model = nullptr;  // followed only while seen in the current solve
    std::int64_t id = 0;        // the model's
    Shape shape = Shape::Point;
    std::vector<ParameterId> params;
    std::vector<double> initial;  // the model's values when the solve began
    bool fixed = false;
    bool lineMiddle = false;                          // a line that holds its middle point too
    QzGeom2d_CS_Status status = QzGeom2d_CS_Unknown;  // the model's when the solve began
    std::uint64_t seenIn = 0;                         // the last solve that reached it
    GroupId group = kNoGroup;
    SplineLayout2d layout;
    int arcSense = 0;  // an elliptical arc's, which its middle's row keeps
    int rows = 0;      // rows of its own held in the system (arcs, line middle, spline points)
    bool retired = false;
};

// What a taken constraint was made from, so that handing it over unchanged keeps its equation.
struct Sketch2DSolver::Taken {
    QzConstraint2d* constraint = nullptr;
    QzConstraint2dType_e type = QzConstraint2d_None;
    std::vector<std::int64_t> geometries;
    QzConstraint2dParam param;
    std::vector<double> result;
    std::vector<Geometry*> solved;  // what each geometry reads: a key point its curve's values
    ConstraintId id = 0;
    std::uint64_t changes = 0;  // the constraint's property changes when it was read
    bool cvIdWritten = false;
    bool retired = false;  // forgotten; kept alive while the solver's order lists may name it
    std::uint64_t seenIn = 0;
    bool join = false;        // a Coincident of two points
    bool noEquation = false;  // a join the points already had, or a one-point set
    PointRef p, q;
};

namespace {

// The geometry whose parameters hold g: a key point's curve, else g itself.
QzGeom2d* HolderOf(QzGeom2d* g) {
    if (g->GetEntityType() != QzEntityType_Point2d) {
        return g;
    }
    auto* point = static_cast<QzPoint2d*>(g);
    QzGeom2d* curve = point->getRefGeom2d();
    // A free line holds its middle among its own values; the middle of a fixed line (the
    // sketch origin on its axis) is a fixed point of its own, so that a row between fixed
    // values never counts as a redundancy.
    if (curve != nullptr && point->getRefType() == QzPoint2d_CurveMid &&
        curve->GetEntityType() == QzEntityType_Line2d && curve->getIsFixed()) {
        return g;
    }
    return curve != nullptr && point->getRefType() != QzPoint2d_Simple ? curve : g;
}

// Ids of the rows the solver adds of its own: per geometry group, and the anchor of a set.
constexpr std::int64_t kOwnRows = 4096;

ConstraintId OwnRowId(GroupId group, int row) {
    return -(group * kOwnRows + 1 + row);
}

ConstraintId AnchorId(ConstraintId constraint) {
    return -(constraint * kOwnRows + kOwnRows - 1);
}

}  // namespace

Sketch2DSolver::Sketch2DSolver() = default;
Sketch2DSolver::~Sketch2DSolver() = default;

void Sketch2DSolver::TakeOverRecords(Sketch2DSolver& previous) {
    kept_.TakeOver(previous.kept_);
}

bool Sketch2DSolver::Refresh(Geometry& geometry, QzGeom2d* model) {
    // A line's middle is held by the line while it is free and by itself while it is fixed:
    // one that changed sides is made again.
    if ((geometry.shape == Shape::Point && HolderOf(model) != model) ||
        (geometry.lineMiddle && model->getIsFixed())) {
        return false;
    }
    if (geometry.shape == Shape::Spline) {
        const SplineLayout2d layout = LayoutOf(static_cast<QzBSpline2d*>(model));
        if (layout.poles.empty() || !layout.SameShape(geometry.layout)) {
            return false;
        }
    }
    // An elliptical arc turned round needs its middle's row made again.
    if (geometry.shape == Shape::EllipticArc &&
        geometry.arcSense != SenseOfArc(*static_cast<QzEllipticalArc2d*>(model))) {
        return false;
    }
    ValuesOf(model, geometry.shape, geometry.lineMiddle, values_);
    if (values_.size() != geometry.params.size()) {
        return false;
    }
    geometry.model = model;
    geometry.seenIn = kept_.solve;
    geometry.status = model->get_cs_Status();
    geometry.initial.assign(values_.begin(), values_.end());
    for (std::size_t i = 0; i < geometry.params.size(); ++i) {
        // Values written back may come back through a conversion: within 1e-12 they stand.
        const double held = kept_.system.Value(geometry.params[i]);
        if (ValueDiffers(held, geometry.initial[i])) {
            kept_.system.SetValue(geometry.params[i], geometry.initial[i]);
        }
    }
    geometry.fixed = model->getIsFixed();
    for (ParameterId p : geometry.params) {
        kept_.system.SetFixed(p, geometry.fixed);
    }
    if (geometry.rows == 0) {
        AddOwnRows(geometry);
    }
    return true;
}

// The rows that tie a geometry's parameters together: an arc's end and middle points on its
// circle, the middle one as far from either end; an elliptical arc's ends on its ellipse and its
// middle halfway between them; a spline's defining points on its poles.
void Sketch2DSolver::AddOwnRows(Geometry& geometry) {
    const auto& p = geometry.params;
    auto add = [&](EquationPtr equation) {
        kept_.system.AddConstraint(OwnRowId(geometry.group, geometry.rows++), std::move(equation));
    };
    if (geometry.shape == Shape::Line && geometry.lineMiddle) {
        AddLineMiddleRow(geometry);
    } else if (geometry.shape == Shape::Arc) {
        const CurveRef circle = CurveRef::Circle(PointRef::Of(p[0], p[1]), p[2]);
        const PointRef start = PointRef::Of(p[3], p[4]), end = PointRef::Of(p[5], p[6]);
        const PointRef middle = PointRef::Of(p[7], p[8]);
        add(MakePointOnCircle(start, circle));
        add(MakePointOnCircle(end, circle));
        add(MakePointOnCircle(middle, circle));
        add(MakeEqualLength({middle, start}, {middle, end}));
    } else if (geometry.shape == Shape::EllipticArc) {
        const CurveRef ellipse = CurveRef::Ellipse(PointRef::Of(p[0], p[1]), p[2], p[3], p[4]);
        auto at = [&p](int first) {
            return PointRef::Of(p[first], p[first + 1]);
        };
        for (EquationPtr& row : EllipticArcRows(at(kEllipticStart), at(kEllipticEnd),
                                                at(kEllipticMiddle), ellipse, geometry.arcSense)) {
            add(std::move(row));
        }
    } else if (geometry.shape == Shape::Spline) {
        for (EquationPtr& row : geometry.layout.OwnRows(p)) {
            add(std::move(row));
        }
    }
}

// The middle of a line halfway between its ends, as the line's fifth and sixth values.
void Sketch2DSolver::AddLineMiddleRow(Geometry& geometry) {
    const auto& p = geometry.params;
    kept_.system.AddConstraint(
        OwnRowId(geometry.group, geometry.rows++),
        MakeLinearCombination(PointRef::Of(p[4], p[5]),
                              {PointRef::Of(p[0], p[1]), PointRef::Of(p[2], p[3])}, {0.5, 0.5}));
}

// A line's middle joins its values the first time a constraint reads it.
void Sketch2DSolver::HoldLineMiddle(Geometry& geometry) {
    if (geometry.lineMiddle) {
        return;
    }
    const auto& p = geometry.params;
    for (int i = 0; i < 2; ++i) {
        const double middle = (kept_.system.Value(p[i]) + kept_.system.Value(p[2 + i])) / 2.0;
        geometry.params.push_back(
            kept_.system.AddParameter(middle, geometry.group, geometry.fixed));
        geometry.initial.push_back(middle);
    }
    geometry.lineMiddle = true;
    AddLineMiddleRow(geometry);
}

// A geometry that no longer fits its parameters (a spline drawn anew) leaves the system; its
// constraints are made again on the new one.
void Sketch2DSolver::Retire(std::unique_ptr<Geometry> geometry) {
    for (ParameterId p : geometry->params) {
        kept_.system.SetFixed(p, true);
    }
    for (int row = 0; row < geometry->rows; ++row) {
        kept_.system.RemoveConstraint(OwnRowId(geometry->group, row));
    }
    geometry->rows = 0;
    geometry->retired = true;
    kept_.byGroup[geometry->group] = nullptr;
    kept_.retiredGeometries.push_back(std::move(geometry));
}

Sketch2DSolver::Geometry* Sketch2DSolver::GeometryOf(QzGeom2d* g) {
    if (g == nullptr) {
        return nullptr;
    }
    if (auto found = kept_.geometries.find(g->UUID()); found != kept_.geometries.end()) {
        Geometry& geometry = *found->second;
        if (geometry.seenIn == kept_.solve) {
            return &geometry;
        }
        if (Refresh(geometry, g)) {
            ++kept_.seenGeometries;
            return &geometry;
        }
        Retire(std::move(found->second));
        kept_.geometries.erase(found);
    }
    bool known = false;
    const Shape shape = ShapeOf(g, known);
    if (!known) {
        return nullptr;
    }
    auto geometry = std::make_unique<Geometry>();
    geometry->id = g->UUID();
    geometry->shape = shape;
    if (shape == Shape::EllipticArc) {
        geometry->arcSense = SenseOfArc(*static_cast<QzEllipticalArc2d*>(g));
    }
    if (shape == Shape::Spline) {
        geometry->layout = LayoutOf(static_cast<QzBSpline2d*>(g));
        if (geometry->layout.poles.empty()) {
            return nullptr;
        }
    }
    std::vector<double> values;
    ValuesOf(g, shape, false, values);
    const GroupId group = kept_.AddGroup(geometry.get());
    geometry->group = group;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool isAngle = IsEllipse(shape) && i == 4;
        const double scale = isAngle ? std::max(values[2], 1e-9) : 1.0;
        geometry->params.push_back(kept_.system.AddParameter(values[i], group, false, scale));
    }
    Geometry* made = geometry.get();
    kept_.geometries.emplace(g->UUID(), std::move(geometry));
    Refresh(*made, g);
    ++kept_.seenGeometries;
    return made;
}

bool Sketch2DSolver::PointOf(QzGeom2d* g, PointRef& point) {
    if (g == nullptr || g->GetEntityType() != QzEntityType_Point2d) {
        return false;
    }
    auto* asPoint = static_cast<QzPoint2d*>(g);
    const QzPoint2dType_e kind = asPoint->getRefType();
    QzGeom2d* holder = HolderOf(g);
    const bool view = holder != g;
    Geometry* geometry = GeometryOf(holder);
    if (geometry == nullptr) {
        return false;
    }
    const auto& p = geometry->params;
    if (!view || geometry->shape == Shape::Point) {
        point = PointRef::Of(p[0], p[1]);
        return true;
    }
    switch (geometry->shape) {
        case Shape::Line:
            if (kind == QzPoint2d_CurveMid) {
                HoldLineMiddle(*geometry);
                point = PointRef::Of(p[4], p[5]);
                return true;
            }
            if (kind == QzPoint2d_CurveStart || kind == QzPoint2d_CurveEnd) {
                const int at = kind == QzPoint2d_CurveStart ? 0 : 2;
                point = PointRef::Of(p[at], p[at + 1]);
                return true;
            }
            return false;
        case Shape::Arc:
        case Shape::EllipticArc:
            if (kind == QzPoint2d_CurveStart || kind == QzPoint2d_CurveEnd ||
                kind == QzPoint2d_CurveMid) {
                const int first = geometry->shape == Shape::Arc ? 3 : kEllipticStart;
                const int at = first + (kind == QzPoint2d_CurveStart ? 0
                                        : kind == QzPoint2d_CurveEnd ? 2
                                                                     : 4);
                point = PointRef::Of(p[at], p[at + 1]);
                return true;
            }
            [[fallthrough]];
        case Shape::Circle:
        case Shape::Ellipse:
            if (kind == QzPoint2d_CurveCenter) {
                point = PointRef::Of(p[0], p[1]);
                return true;
            }
            return false;
        case Shape::Spline: {
            // A defining point's key point (start, on, end) by its index, a control point's by
            // the distinct pole it is.
            std::size_t at = 0;
            if (!geometry->layout.KeyPointAt(kind, asPoint->Index(), at)) {
                return false;
            }
            point = PointRef::Of(p[at], p[at + 1]);
            return true;
        }
        default:
            return false;
    }
}

bool Sketch2DSolver::LineOf(QzGeom2d* g, LineRef& line) {
    Geometry* geometry =
        g != nullptr && g->GetEntityType() == QzEntityType_Line2d ? GeometryOf(g) : nullptr;
    if (geometry == nullptr) {
        return false;
    }
    const auto& p = geometry->params;
    line = {PointRef::Of(p[0], p[1]), PointRef::Of(p[2], p[3])};
    return true;
}

bool Sketch2DSolver::CurveOf(QzGeom2d* g, CurveRef& curve) {
    Geometry* geometry =
        g != nullptr && g->GetEntityType() != QzEntityType_Point2d ? GeometryOf(g) : nullptr;
    if (geometry == nullptr) {
        return false;
    }
    const auto& p = geometry->params;
    switch (geometry->shape) {
        case Shape::Line:
            curve = CurveRef::Line({PointRef::Of(p[0], p[1]), PointRef::Of(p[2], p[3])});
            return true;
        case Shape::Circle:
        case Shape::Arc:
            curve = CurveRef::Circle(PointRef::Of(p[0], p[1]), p[2]);
            return true;
        case Shape::Ellipse:
        case Shape::EllipticArc:
            curve = CurveRef::Ellipse(PointRef::Of(p[0], p[1]), p[2], p[3], p[4]);
            return true;
        case Shape::Spline:
            curve = CurveRef::Spline(geometry->layout.ControlRefs(p), geometry->layout.degree,
                                     geometry->layout.knots);
            return true;
        default:
            return false;
    }
}

std::unique_ptr<Equation> Sketch2DSolver::EquationFor(QzConstraint2d* constraint,
                                                      const std::vector<QzGeom2d*>& g,
                                                      Taken& taken) {
    bool& noEquation = taken.noEquation;
    noEquation = false;
    const QzConstraint2dParam& param = constraint->Params();
    QzGeom2d* a = g.empty() ? nullptr : g[0];
    QzGeom2d* b = g.size() > 1 ? g[1] : nullptr;
    PointRef p, q;
    LineRef la, lb;
    CurveRef ca, cb;
    switch (constraint->Type()) {
        case QzConstraint2d_Coincident:
            if (!PointOf(a, p)) {
                return nullptr;
            }
            if (PointOf(b, q)) {
                taken.join = true;
                taken.p = p;
                taken.q = q;
                noEquation = joins_.AlreadyJoined(p, q);
                return noEquation ? nullptr : MakeCoincident(p, q);
            }
            if (LineOf(b, lb)) {
                return MakePointOnLine(p, lb);
            }
            if (!CurveOf(b, cb)) {
                return nullptr;
            }
            return cb.kind == CurveKind::Circle ? MakePointOnCircle(p, cb)
                                                : MakePointOnCurve(p, cb);
        case QzConstraint2d_Concentric: {
            auto centre = [&](QzGeom2d* geometry, PointRef& out) {
                CurveRef curve;
                if (PointOf(geometry, out)) {
                    return true;
                }
                if (!CurveOf(geometry, curve) || curve.kind == CurveKind::Line) {
                    return false;
                }
                out = PointRef::Of(curve.params[0], curve.params[1]);
                return true;
            };
            return centre(a, p) && centre(b, q) ? MakeCoincident(p, q) : nullptr;
        }
        case QzConstraint2d_Tangent:
            return CurveOf(a, ca) && CurveOf(b, cb) ? MakeTangent(ca, cb) : nullptr;
        case QzConstraint2d_Parallel:
        case QzConstraint2d_Perpendicular:
        case QzConstraint2d_Angle:
            if (!LineOf(a, la) || !LineOf(b, lb)) {
                return nullptr;
            }
            if (constraint->Type() == QzConstraint2d_Parallel) {
                return MakeParallel(DirectionRef::OfLine(la), DirectionRef::OfLine(lb));
            }
            if (constraint->Type() == QzConstraint2d_Perpendicular) {
                return MakePerpendicular(DirectionRef::OfLine(la), DirectionRef::OfLine(lb));
            }
            return MakeAngle(DirectionRef::OfLine(la), SideAt(param, 0), DirectionRef::OfLine(lb),
                             SideAt(param, 1), DoubleAt(param, 0));
        case QzConstraint2d_Horizontal:
            return LineOf(a, la) ? MakeHorizontal(la) : nullptr;
        case QzConstraint2d_Vertical:
            return LineOf(a, la) ? MakeVertical(la) : nullptr;
        case QzConstraint2d_Radius:
            if (!CurveOf(a, ca) || ca.kind == CurveKind::Line) {
                return nullptr;
            }
            return MakeRadius(ca.kind == CurveKind::Circle ? ca.params[2] : ca.params[2],
                              DoubleAt(param, 0));
        case QzConstraint2d_Distance:
            return PointOf(a, p) && PointOf(b, q) ? MakeDistance(p, q, DoubleAt(param, 0))
                                                  : nullptr;
        case QzConstraint2d_HorizonDistance:
        case QzConstraint2d_VerticalDistance:
            if (!PointOf(a, p) || !PointOf(b, q)) {
                return nullptr;
            }
            return MakeAxisDistance(p, q,
                                    constraint->Type() == QzConstraint2d_HorizonDistance ? 0 : 1,
                                    DoubleAt(param, 0));
        case QzConstraint2d_CurveProperties: {
            if (!CurveOf(a, ca)) {
                return nullptr;
            }
            cb = ca;
            if (b != nullptr && !CurveOf(b, cb)) {
                return nullptr;
            }
            const double t1 = DoubleAt(param, 0);
            const double t2 = DoubleAt(param, 1);
            int order = 1;
            param.GetIValue(order, 0);
            switch (param.Type()) {
                case QzConstraint2dParam::EqualK:
                    return MakeCurvatureEqual(ca, t1, cb, t2);
                case QzConstraint2dParam::EqualD:
                    return MakeDerivativeEqual(ca, t1, cb, t2, order);
                case QzConstraint2dParam::SetK:
                    return MakeCurvatureAt(ca, t1, t2);
                case QzConstraint2dParam::SetD: {
                    const double angle = DoubleAt(param, 2) / kDegrees;
                    return MakeDerivativeAt(ca, order, t1,
                                            {t2 * std::cos(angle), t2 * std::sin(angle)});
                }
                case QzConstraint2dParam::EqualN:
                    return MakeNormalEqual(ca, t1, cb, t2);
                default:
                    return nullptr;
            }
        }
        case QzConstraint2d_GeometrySet: {
            std::vector<PointRef> points;
            std::vector<double> reference = constraint->ResultData().DoubleValues();
            const bool keepShape = reference.size() == g.size() * 2;
            std::vector<double> drawn;
            for (QzGeom2d* geometry : g) {
                PointRef point;
                if (!PointOf(geometry, point)) {
                    return nullptr;
                }
                points.push_back(point);
                drawn.push_back(kept_.system.Value(point.c[0]));
                drawn.push_back(kept_.system.Value(point.c[1]));
            }
            if (!keepShape) {
                reference = drawn;
                QzParam kept;
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    kept.SetDValue(drawn[i], static_cast<int>(i));
                }
                newResults_[constraint] = kept;
            }
            static const SetKind kinds[] = {SetKind::Rigid, SetKind::Similar, SetKind::Uniform,
                                            SetKind::PerAxis};
            const SetKind kind = kinds[param.Type() - QzConstraint2dParam::RigidSet];
            // The anchor: the first point at the two doubles, through fixed parameters.
            const ParameterId u = kept_.system.AddParameter(DoubleAt(param, 0), kNoGroup, true);
            const ParameterId v = kept_.system.AddParameter(DoubleAt(param, 1), kNoGroup, true);
            if (kept_.system.AddConstraint(AnchorId(constraint->UUID()),
                                           MakeCoincident(points[0], PointRef::Of(u, v))) < 0) {
                return nullptr;
            }
            if (points.size() == 1) {
                noEquation = true;
                return nullptr;
            }
            return MakeGeometrySet(kind, points, reference);
        }
        default:
            return nullptr;
    }
}

// A constraint handed over as it was keeps its equation; a join is asked again whether its
// points are already one, since the joins before it may have changed. Without geometries (no
// link changed since the last solve) each is read where the last solve found it.
bool Sketch2DSolver::TakeAgain(Taken& taken, const std::vector<QzGeom2d*>* geometries) {
    for (std::size_t i = 0; i < taken.solved.size(); ++i) {
        Geometry* solved = taken.solved[i];
        if (solved == nullptr || solved->retired) {
            return false;
        }
        QzGeom2d* model = geometries != nullptr ? HolderOf((*geometries)[i]) : solved->model;
        // What no longer fits (a key point now held by another geometry, as a line's middle is
        // when the line is fixed or freed) is made again with the constraint.
        if (model == nullptr || (geometries != nullptr && model->UUID() != solved->id)) {
            return false;
        }
        if (solved->seenIn != kept_.solve) {
            if (!Refresh(*solved, model)) {
                return false;
            }
            ++kept_.seenGeometries;
        }
    }
    return !taken.join || RecheckJoin(kept_.system, joins_, taken);
}

void Sketch2DSolver::Forget(ConstraintId id) {
    kept_.system.RemoveConstraint(id);
    kept_.system.RemoveConstraint(AnchorId(id));
    if (const Taken* taken = kept_.Retire(id); taken != nullptr) {
        newResults_.erase(taken->constraint);
    }
}

int Sketch2DSolver::addConstraintToSolver(QzConstraint2d* constraint) {
    // The sketch hands over only constraints its factory still finds valid; what the solver
    // cannot express is refused below.
    if (constraint == nullptr) {
        return -1;
    }
    // Unchanged properties on unchanged links leave its equation as it was.
    if (Taken* same = kept_.Unchanged(constraint); same != nullptr && TakeAgain(*same, nullptr)) {
        return TakenAgain(*same);
    }
    const ConstraintId id = constraint->UUID();
    const std::vector<QzGeom2d*> geometries = constraint->ValidGeometries();
    Taken* kept = kept_.Kept(id);
    if (kept != nullptr) {
        kept->constraint = constraint;
        if (kept_.ReadAlike(*kept, constraint, geometries) && TakeAgain(*kept, &geometries)) {
            kept->changes = constraint->PropertyChanges();
            return TakenAgain(*kept);
        }
        Forget(id);
    }
    auto taken = std::make_unique<Taken>();
    taken->constraint = constraint;
    taken->id = id;
    std::unique_ptr<Equation> equation = EquationFor(constraint, geometries, *taken);
    if (!taken->noEquation &&
        (equation == nullptr || kept_.system.AddConstraint(id, std::move(equation)) < 0)) {
        kept_.system.RemoveConstraint(AnchorId(id));
        newResults_.erase(constraint);
        return -1;
    }
    kept_.NoteReadFrom(*taken, constraint, geometries);
    for (QzGeom2d* g : geometries) {
        taken->solved.push_back(GeometryOf(HolderOf(g)));
    }
    Taken* made = taken.get();
    kept_.taken[id] = std::move(taken);
    return TakenAgain(*made);
}

int Sketch2DSolver::TakenAgain(Taken& taken) {
    if (!taken.cvIdWritten) {
        newIds_.push_back(&taken);
    }
    return kept_.Accept(&taken);
}

// Constraints not handed over again leave the system; geometries no constraint reached are not
// followed (they may be gone) and hold still.
void Sketch2DSolver::DropUnseen() {
    kept_.DropUnseen([this](ConstraintId id) { Forget(id); },
                     [this](Geometry& geometry) {
                         for (ParameterId p : geometry.params) {
                             kept_.system.SetFixed(p, true);
                         }
                         for (int row = 0; row < geometry.rows; ++row) {
                             kept_.system.RemoveConstraint(OwnRowId(geometry.group, row));
                         }
                         geometry.rows = 0;
                     });
}

bool Sketch2DSolver::Solve() {
    DropUnseen();
    report_ = kept_.system.Solve();
    if (!report_.success) {
        return false;
    }
    WriteBack();
    return true;
}

void Sketch2DSolver::WriteBack() {
    WriteSolvedGroups<QzGeom2d_CS_Status>(
        report_, kept_,
        [](QzGeom2d* model, const Geometry& geometry, const std::vector<double>& values) {
            WriteValues(model, geometry.shape, geometry.layout, geometry.arcSense, values);
        });
    for (const auto& [constraint, result] : newResults_) {
        constraint->SetResultData(result);
        Taken& taken = *kept_.taken.at(constraint->UUID());
        taken.result = result.DoubleValues();
        taken.changes = constraint->PropertyChanges();
    }
    // Only solvers write the ids, so a constraint given its id keeps it.
    for (Taken* taken : newIds_) {
        QzConstraint2d* constraint = taken->constraint;
        const auto cvId = static_cast<std::uint64_t>(constraint->UUID());
        if (constraint->CVId() != cvId) {
            constraint->SetCVId(cvId);
        }
        taken->cvIdWritten = true;
    }
    newIds_.clear();
}

std::vector<QzConstraint2d*> Sketch2DSolver::ConflictingConstraints() const {
    auto find = [this](ConstraintId id) -> QzConstraint2d* {
        const auto found = kept_.taken.find(id);
        return found != kept_.taken.end() ? found->second->constraint : nullptr;
    };
    return NamedConflicts<QzConstraint2d>(
        report_.conflicting, find, [](QzConstraint2d* constraint) {
            const auto geometries = constraint->ValidGeometries();
            return constraint->Type() == QzConstraint2d_Coincident && geometries.size() == 2 &&
                   geometries[1]->GetEntityType() == QzEntityType_Point2d;
        });
}

}  // namespace QzAsmSolver
