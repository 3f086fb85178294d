// Sketch2DSolver: parameters of the 2D geometries, equations of the 2D constraints, and the
// write-back through the geometries' undoable setters after every component converged. A
// constraint it cannot express answers -1; a failed solve writes nothing.
#include "sketch/Sketch2DSolver.h"

#include "QzAsmSolver/Equations.h"
#include "sketch/SketchSolverGlue.h"

#include <cmath>
#include <numbers>

namespace QzAsmSolver {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

enum class Shape {
    Point,
    Line,
    Circle,
    Arc,
    Ellipse
};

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
        case QzEntityType_EllipticalArc2d:
            return Shape::Ellipse;
        default:
            known = false;
            return Shape::Point;
    }
}

// Values of a geometry in the order its parameters are added:
//   point x, y; line start, end; circle centre, radius; arc centre, radius, start, end points;
//   ellipse centre, major, minor, major-axis angle.
std::vector<double> ValuesOf(QzGeom2d* g, Shape shape) {
    switch (shape) {
        case Shape::Point: {
            const auto p = static_cast<QzPoint2d*>(g)->getPosition(false);
            return {p.X(), p.Y()};
        }
        case Shape::Line: {
            auto* line = static_cast<QzLine2d*>(g);
            const auto s = line->getStartPoint();
            const auto e = line->getEndPoint();
            return {s.X(), s.Y(), e.X(), e.Y()};
        }
        case Shape::Circle: {
            auto* circle = static_cast<QzCircleForm2d*>(g);
            return {circle->getCenter().X(), circle->getCenter().Y(), circle->getRadius()};
        }
        case Shape::Arc: {
            auto* arc = static_cast<QzArc2d*>(g);
            const auto s = arc->getPosition(QzPoint2d_CurveStart);
            const auto e = arc->getPosition(QzPoint2d_CurveEnd);
            return {arc->getCenter().X(),
                    arc->getCenter().Y(),
                    arc->getRadius(),
                    s.X(),
                    s.Y(),
                    e.X(),
                    e.Y()};
        }
        case Shape::Ellipse: {
            auto* ellipse = static_cast<QzEllipseForm2d*>(g);
            const bool primaryMajor = ellipse->getPrimaryRadius() >= ellipse->getSecondaryRadius();
            const double angle =
                ellipse->getPrimiaryAxisAngle() + (primaryMajor ? 0.0 : std::numbers::pi / 2.0);
            return {ellipse->getCenter().X(), ellipse->getCenter().Y(), ellipse->getMajorRadius(),
                    ellipse->getMinorRadius(), angle};
        }
    }
    return {};
}

// Writes solved values through the geometry's public setters.
void WriteValues(QzGeom2d* g, Shape shape, const std::vector<double>& v) {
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
        case Shape::Ellipse: {
            auto* ellipse = static_cast<QzEllipseForm2d*>(g);
            ellipse->setCenter(v[0], v[1]);
            ellipse->setPrimaryRadius(std::abs(v[2]));
            ellipse->setSecondaryRadius(std::abs(v[3]));
            ellipse->setPrimaryAxisAngle(v[4]);
            return;
        }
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
    QzGeom2d* model = nullptr;
    Shape shape = Shape::Point;
    std::vector<ParameterId> params;
    std::vector<double> initial;
};

Sketch2DSolver::Sketch2DSolver() = default;
Sketch2DSolver::~Sketch2DSolver() = default;

void Sketch2DSolver::TakeOverRecords(const Sketch2DSolver& previous) {
    system_.TakeOverRecords(previous.system_);
}

Sketch2DSolver::Geometry* Sketch2DSolver::GeometryOf(QzGeom2d* g) {
    if (g == nullptr) {
        return nullptr;
    }
    if (auto found = geometries_.find(g); found != geometries_.end()) {
        return found->second.get();
    }
    bool known = false;
    const Shape shape = ShapeOf(g, known);
    if (!known) {
        return nullptr;
    }
    auto geometry = std::make_unique<Geometry>();
    geometry->model = g;
    geometry->shape = shape;
    geometry->initial = ValuesOf(g, shape);
    const bool fixed = g->getIsFixed();
    const GroupId group = g->UUID();
    for (std::size_t i = 0; i < geometry->initial.size(); ++i) {
        const bool isAngle = shape == Shape::Ellipse && i == 4;
        const double scale = isAngle ? std::max(geometry->initial[2], 1e-9) : 1.0;
        geometry->params.push_back(system_.AddParameter(geometry->initial[i], group, fixed, scale));
    }
    Geometry* made = geometry.get();
    geometries_.emplace(g, std::move(geometry));
    if (shape == Shape::Arc) {
        // The arc's end points stay on its circle.
        const auto& p = made->params;
        const CurveRef circle = CurveRef::Circle(PointRef::Of(p[0], p[1]), p[2]);
        system_.AddConstraint(-(g->UUID() * 4 + 1),
                              MakePointOnCircle(PointRef::Of(p[3], p[4]), circle));
        system_.AddConstraint(-(g->UUID() * 4 + 2),
                              MakePointOnCircle(PointRef::Of(p[5], p[6]), circle));
    }
    return made;
}

bool Sketch2DSolver::PointOf(QzGeom2d* g, PointRef& point) {
    if (g == nullptr || g->GetEntityType() != QzEntityType_Point2d) {
        return false;
    }
    auto* asPoint = static_cast<QzPoint2d*>(g);
    QzGeom2d* curve = asPoint->getRefGeom2d();
    const QzPoint2dType_e kind = asPoint->getRefType();
    const bool view =
        curve != nullptr && kind >= QzPoint2d_CurveStart && kind <= QzPoint2d_CurveCenter;
    Geometry* geometry = GeometryOf(view ? curve : g);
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
            if (kind == QzPoint2d_CurveStart || kind == QzPoint2d_CurveEnd) {
                const int at = kind == QzPoint2d_CurveStart ? 0 : 2;
                point = PointRef::Of(p[at], p[at + 1]);
                return true;
            }
            return false;
        case Shape::Arc:
            if (kind == QzPoint2d_CurveStart || kind == QzPoint2d_CurveEnd) {
                const int at = kind == QzPoint2d_CurveStart ? 3 : 5;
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
            curve = CurveRef::Ellipse(PointRef::Of(p[0], p[1]), p[2], p[3], p[4]);
            return true;
        default:
            return false;
    }
}

bool Sketch2DSolver::AlreadyJoined(const PointRef& p, const PointRef& q) {
    return joins_.AlreadyJoined(p, q);
}

std::unique_ptr<Equation> Sketch2DSolver::EquationFor(QzConstraint2d* constraint,
                                                      bool& noEquation) {
    noEquation = false;
    const std::vector<QzGeom2d*> g = constraint->ValidGeometries();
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
                noEquation = AlreadyJoined(p, q);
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
                drawn.push_back(system_.Value(point.c[0]));
                drawn.push_back(system_.Value(point.c[1]));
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
            const ParameterId u = system_.AddParameter(DoubleAt(param, 0), kNoGroup, true);
            const ParameterId v = system_.AddParameter(DoubleAt(param, 1), kNoGroup, true);
            const ConstraintId anchorId = -(constraint->UUID() * 4 + 3);
            if (system_.AddConstraint(anchorId, MakeCoincident(points[0], PointRef::Of(u, v))) <
                0) {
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

int Sketch2DSolver::addConstraintToSolver(QzConstraint2d* constraint) {
    // The sketch hands over only constraints its factory still finds valid; what the solver
    // cannot express is refused below.
    if (constraint == nullptr) {
        return -1;
    }
    bool noEquation = false;
    std::unique_ptr<Equation> equation = EquationFor(constraint, noEquation);
    const ConstraintId id = constraint->UUID();
    constraints_[id] = constraint;
    if (noEquation) {
        taken_.push_back(constraint);
        return static_cast<int>(taken_.size()) - 1;
    }
    if (equation == nullptr || system_.AddConstraint(id, std::move(equation)) < 0) {
        constraints_.erase(id);
        newResults_.erase(constraint);
        return -1;
    }
    taken_.push_back(constraint);
    return static_cast<int>(taken_.size()) - 1;
}

bool Sketch2DSolver::Solve() {
    report_ = system_.Solve();
    if (!report_.success) {
        return false;
    }
    WriteBack();
    return true;
}

void Sketch2DSolver::WriteBack() {
    WriteSolvedGroups<QzGeom2d_CS_Status>(
        report_, geometries_,
        [](QzGeom2d* model, const Geometry& geometry, const std::vector<double>& values) {
            WriteValues(model, geometry.shape, values);
        });
    for (const auto& [constraint, result] : newResults_) {
        constraint->SetResultData(result);
    }
    for (const auto& [id, constraint] : constraints_) {
        const auto cvId = static_cast<std::uint64_t>(id);
        if (constraint->CVId() != cvId) {
            constraint->SetCVId(cvId);
        }
    }
}

std::vector<QzConstraint2d*> Sketch2DSolver::ConflictingConstraints() const {
    return NamedConflicts(report_.conflicting, constraints_, [](QzConstraint2d* constraint) {
        const auto geometries = constraint->ValidGeometries();
        return constraint->Type() == QzConstraint2d_Coincident && geometries.size() == 2 &&
               geometries[1]->GetEntityType() == QzEntityType_Point2d;
    });
}

}  // namespace QzAsmSolver
