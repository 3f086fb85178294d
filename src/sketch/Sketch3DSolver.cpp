// Sketch3DSolver: parameters of the 3D geometries, equations of the 3D constraints, and the
// write-back through the geometries' undoable setters after every component converged. A
// constraint it cannot express answers -1; a failed solve writes nothing.
#include "sketch/Sketch3DSolver.h"

#include "QzAsmSolver/Equations.h"
#include "sketch/QzArcAngles.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace QzAsmSolver {

namespace {

using Equations = std::vector<std::unique_ptr<Equation>>;
using V3 = zRVector3<double>;
using P3 = zRPoint3<double>;
using SplineLayout3d = SplineLayout<P3>;

// Degrees in one radian, about 57.296. Dividing an angle in degrees by it gives radians, so 90
// becomes 1.5708; CurvePropertyEquations uses it that way before calling cos and sin.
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

bool IsConic(Shape shape) {
    return shape == Shape::Circle || shape == Shape::Arc || shape == Shape::Ellipse ||
           shape == Shape::EllipticArc;
}

// Tells the two conic layouts apart: with a major direction at 6 to 8 the main radius sits at 9,
// without one it sits at 6.
bool IsEllipse(Shape shape) {
    return shape == Shape::Ellipse || shape == Shape::EllipticArc;
}

// Where the parameters of an arc's key points start: a circular arc's start, end and middle,
// an elliptical arc's start, end and middle.
constexpr int kArcStart = 7, kArcEnd = 10, kArcMiddle = 13;
// Derived from the ellipse layout: centre 3, normal 3, major direction 3 and two radii make 11
// values, so the start point begins at 11 and each further point three later. The order must match
// the three Append calls for an elliptical arc in ValuesOf.
constexpr int kEllipticStart = 11, kEllipticEnd = 14, kEllipticMiddle = 17;

// An entity type without a case returns false and leaves shape as it was. GeometryOf then returns
// null, so a constraint that needs the geometry is refused.
bool ShapeOf(const QzGeom3d* g, Shape& shape) {
    switch (g->GetEntityType()) {
        case QzEntityType_Point3d:
            shape = Shape::Point;
            return true;
        case QzEntityType_Line3d:
            shape = Shape::Line;
            return true;
        case QzEntityType_Circle3d:
            shape = Shape::Circle;
            return true;
        case QzEntityType_Arc3d:
            shape = Shape::Arc;
            return true;
        case QzEntityType_Ellipse3d:
            shape = Shape::Ellipse;
            return true;
        case QzEntityType_EllipticalArc3d:
            shape = Shape::EllipticArc;
            return true;
        case QzEntityType_BSpline3d:
            shape = Shape::Spline;
            return true;
        default:
            return false;
    }
}

void Append(std::vector<double>& values, const P3& p) {
    values.insert(values.end(), {p.X(), p.Y(), p.Z()});
}

void Append(std::vector<double>& values, const V3& v) {
    values.insert(values.end(), {v.X(), v.Y(), v.Z()});
}

P3 PointAt(const std::vector<double>& v, int at) {
    return P3(v[at], v[at + 1], v[at + 2]);
}

V3 VectorAt(const std::vector<double>& v, int at) {
    return V3(v[at], v[at + 1], v[at + 2]);
}

// Values of a geometry in the order its parameters are added (see the header), into values (its
// room reused).
bool ValuesOf(QzGeom3d* g, Shape shape, std::vector<double>& values, SplineLayout3d& layout) {
    values.clear();
    switch (shape) {
        case Shape::Point:
            Append(values, static_cast<QzPoint3d*>(g)->getPosition(false));
            return true;
        case Shape::Line: {
            auto* line = static_cast<QzLine3d*>(g);
            Append(values, line->getStartPoint());
            Append(values, line->getEndPoint());
            return true;
        }
        case Shape::Circle:
        case Shape::Arc: {
            auto* circle = static_cast<QzCircleForm3d*>(g);
            const zRcbFrame frame = circle->getFrame();
            Append(values, frame.Origin());
            Append(values, V3(frame.DirZ()));
            values.push_back(circle->getRadius());
            // An arc adds its key points as parameters of their own instead of angles, so point
            // constraints can bind them directly. AddShapeEquations ties them back to the circle,
            // and WriteValues turns the two ends into angles again.
            if (shape == Shape::Arc) {
                Append(values, circle->getPosition(QzPoint2d_CurveStart));
                Append(values, circle->getPosition(QzPoint2d_CurveEnd));
                Append(values, circle->getPosition(QzPoint2d_CurveMid));
            }
            return true;
        }
        case Shape::Ellipse:
        case Shape::EllipticArc: {
            auto* ellipse = static_cast<QzEllipseForm3d*>(g);
            const zRcbFrame frame = ellipse->getFrame();
            Append(values, frame.Origin());
            Append(values, V3(frame.DirZ()));
            Append(values, V3(ellipse->getMajorAxisDir()));
            values.push_back(ellipse->getMajorRadius());
            values.push_back(ellipse->getMinorRadius());
            if (shape == Shape::EllipticArc) {
                Append(values, ellipse->getPosition(QzPoint2d_CurveStart));
                Append(values, ellipse->getPosition(QzPoint2d_CurveEnd));
                Append(values, ellipse->getPosition(QzPoint2d_CurveMid));
            }
            return true;
        }
        case Shape::Spline:
            layout = LayoutOfSpline(static_cast<QzBSpline3d*>(g));
            layout.AppendValues(values);
            // A spline with an empty layout counts as unreadable: GeometryOf makes no geometry for
            // it, and Refresh reports that a kept one no longer fits.
            return !layout.Empty();
    }
    return false;
}

// The frame turned by the smallest rotation that takes its Z to the normal, at a new origin.
zRcbFrame TurnedFrame(const zRcbFrame& frame, const P3& origin, V3 normal) {
    // The solved normal has unit length only to within the solver's tolerance, so it is normalised
    // again before its dot and cross products serve as cosine and sine. The floor of 1e-300 avoids
    // a division by zero for a null vector.
    normal = normal / std::max(normal.Length(), 1e-300);
    const V3 z(frame.DirZ());
    const V3 x(frame.DirX());
    const V3 axis = z.Cross(normal);
    const double s = axis.Length();
    const double c = z.Dot(normal);
    V3 turnedX = x;
    // With unit vectors the cross product's length is the sine of the turn. Near zero there is no
    // usable rotation axis, so X is kept as it is.
    if (s > 1e-15) {
        const V3 k = axis / s;
        const double angle = std::atan2(s, c);
        // Rodrigues' rotation of X about k. With Z (0,0,1), X (1,0,0) and a new normal (1,0,0), k
        // is (0,1,0) and the angle 90 degrees, so X becomes (0,0,-1) and Y, the normal crossed
        // with it, stays (0,1,0). Turning by the smallest angle keeps the frame from spinning
        // about its own normal, from which the written angles are measured.
        turnedX = x * std::cos(angle) + k.Cross(x) * std::sin(angle) +
                  k * (k.Dot(x) * (1.0 - std::cos(angle)));
    }
    // Antiparallel normals turn half about X, which keeps X.
    return zRcbFrame(origin, turnedX, normal.Cross(turnedX), true);
}

// Calls setFrame only when the origin, X or Z differs, so a conic whose solve moved just its
// radius or its ends gets no frame write.
void WriteConic(QzFramedCurve3d* curve, const zRcbFrame& frame) {
    const zRcbFrame old = curve->getFrame();
    if (!(old.Origin() == frame.Origin()) || !(V3(old.DirX()) == V3(frame.DirX())) ||
        !(V3(old.DirZ()) == V3(frame.DirZ()))) {
        curve->setFrame(frame);
    }
}

// Writes the frame first and then expresses the solved major direction as an angle in that frame.
// Only the centre, normal, major direction and radii (v[0] to v[10]) are read, so an elliptical
// arc's longer value list can be passed as well.
void WriteEllipse(QzEllipseForm3d* ellipse, const std::vector<double>& v) {
    const zRcbFrame frame = TurnedFrame(ellipse->getFrame(), PointAt(v, 0), VectorAt(v, 3));
    const V3 normal(frame.DirZ());
    V3 major = VectorAt(v, 6);
    // Removes what the solved major direction has along the normal. The solver holds the two
    // perpendicular only to its tolerance, and the angle below is meant within the frame's plane.
    major = major - normal * major.Dot(normal);
    const double majorAngle = std::atan2(major.Dot(V3(frame.DirY())), major.Dot(V3(frame.DirX())));
    // The primary axis keeps its role: an elliptical arc's angles are measured from it.
    const bool primaryMajor = ellipse->getPrimaryRadius() >= ellipse->getSecondaryRadius();
    WriteConic(ellipse, frame);
    // A radius that the solve brought out negative describes the same ellipse as its magnitude, so
    // the magnitude is what gets written.
    const double R = std::abs(v[9]);
    const double r = std::abs(v[10]);
    // When the primary radius is the smaller one, the primary axis lies a quarter turn behind the
    // major one: a major axis at 120 degrees puts the primary at 30. The radii below are assigned
    // by the same flag, which was read before any radius changed.
    ellipse->setPrimaryAxisAngle(zRcbInterval::AngleClampMin(
        majorAngle - (primaryMajor ? 0.0 : std::numbers::pi / 2.0), 0.0, 2.0 * std::numbers::pi));
    ellipse->setPrimaryRadius(primaryMajor ? R : r);
    ellipse->setSecondaryRadius(primaryMajor ? r : R);
}

// The ends go where the solve put them, measured on the written ellipse in the arc's own sense.
void WriteEllipticArc(QzEllipticalArc3d* arc, const std::vector<double>& v) {
    // The ellipse must be written before the ends are measured, since parameterOf reads the
    // centre, axes and radii back from the arc. Measuring first would give parameters on the old
    // ellipse.
    WriteEllipse(arc, v);
    const P3 centre = arc->getFrame().Origin();
    // Turns a solved point into the ellipse parameter from its components along the major and
    // minor directions, each seen against its own radius. On a non-circular ellipse this differs
    // from the plain angle at the centre.
    auto parameterOf = [&](const P3& p) {
        const V3 d = p - centre;
        return QzEllipseParameter(d.Dot(V3(arc->getMajorAxisDir())),
                                  d.Dot(V3(arc->getMinorAxisDir())), arc->getMajorRadius(),
                                  arc->getMinorRadius());
    };
    WriteEllipticArcEnds(*arc, parameterOf(PointAt(v, kEllipticStart)),
                         parameterOf(PointAt(v, kEllipticEnd)));
}

// The way an elliptical arc runs on the solver's ellipse, whose parameter turns from the major
// direction towards the normal's cross the major one: +1 that way, -1 the other. The arc's own
// minor direction may point either way across the major one.
int SenseOfArc(const QzEllipticalArc3d& arc) {
    const V3 normal(arc.getFrame().DirZ());
    const V3 across = normal.Cross(V3(arc.getMajorAxisDir()));
    const bool alongMinor = across.Dot(V3(arc.getMinorAxisDir())) >= 0.0;
    return EllipticArcSense(arc.isCouterClockwise(), alongMinor);
}

// Zero stands for every shape other than an elliptical arc, so the sense comparison in Refresh can
// run without a check of the shape.
int ArcSenseOf(const QzGeom3d* g, Shape shape) {
    return shape == Shape::EllipticArc ? SenseOfArc(*static_cast<const QzEllipticalArc3d*>(g)) : 0;
}

// Writes solved values through the geometry's public setters.
void WriteValues(QzGeom3d* g, Shape shape, const SplineLayout3d& layout,
                 const std::vector<double>& v) {
    // The counterpart of ValuesOf: v has the same order and length as the values read there. The
    // middle points of arcs are not written, because they follow from the ends.
    switch (shape) {
        case Shape::Point:
            static_cast<QzPoint3d*>(g)->setPosition(PointAt(v, 0));
            return;
        case Shape::Line: {
            auto* line = static_cast<QzLine3d*>(g);
            line->setStartPoint(PointAt(v, 0));
            line->setEndPoint(PointAt(v, 3));
            return;
        }
        case Shape::Circle:
        case Shape::Arc: {
            auto* circle = static_cast<QzCircleForm3d*>(g);
            const zRcbFrame frame = TurnedFrame(circle->getFrame(), PointAt(v, 0), VectorAt(v, 3));
            WriteConic(circle, frame);
            circle->setRadius(v[6]);
            if (shape == Shape::Arc) {
                auto* arc = static_cast<QzArc3d*>(g);
                // Both angles are measured in the turned frame that was just written, about the
                // solved centre. The old frame would give angles that are off by whatever the
                // conic turned.
                arc->setStartAngle(AngleOnArc3d(frame.Origin(), PointAt(v, kArcStart), frame));
                arc->setEndAngle(AngleOnArc3d(frame.Origin(), PointAt(v, kArcEnd), frame));
            }
            return;
        }
        case Shape::Ellipse:
            WriteEllipse(static_cast<QzEllipseForm3d*>(g), v);
            return;
        case Shape::EllipticArc:
            WriteEllipticArc(static_cast<QzEllipticalArc3d*>(g), v);
            return;
        case Shape::Spline:
            WriteSolvedSpline(*static_cast<QzBSpline3d*>(g), layout, v);
            return;
    }
}

// The result starts at 0.0, so that value stands when GetDValue delivers nothing for the index.
double DoubleAt(const QzConstraint3dParam& p, int i) {
    double value = 0.0;
    p.GetDValue(value, i);
    return value;
}

// Reduces a side integer to a sign: -5 gives -1, while 0 and 3 both give +1. Without a stored
// integer the side is +1.
int SideAt(const QzConstraint3dParam& p, int i) {
    int side = 1;
    p.GetIValue(side, i);
    return side < 0 ? -1 : 1;
}

// Groups three consecutive parameters, starting at the given position, into one reference. It
// serves for directions as well as for positions: P(p, 3) on a conic is its normal.
PointRef P(const std::vector<ParameterId>& params, int at) {
    return PointRef::Of(params[at], params[at + 1], params[at + 2]);
}

// Wraps a single equation. A null one becomes an empty list, which addConstraintToSolver reads as
// a refusal, so the builders can pass the result of a Make function on without testing it.
Equations One(std::unique_ptr<Equation> equation) {
    Equations equations;
    if (equation != nullptr) {
        equations.push_back(std::move(equation));
    }
    return equations;
}

// Only complete sets count: a null equation refuses the whole constraint.
Equations All(std::vector<std::unique_ptr<Equation>> equations) {
    for (const auto& equation : equations) {
        if (equation == nullptr) {
            return {};
        }
    }
    return equations;
}

// Collects equations given as separate arguments. They are pushed one by one because unique_ptr
// cannot be copied out of an initializer list. Through All, one null among them empties the whole
// list.
template <class... E>
Equations AllOf(E&&... equations) {
    std::vector<std::unique_ptr<Equation>> list;
    (list.push_back(std::forward<E>(equations)), ...);
    return All(std::move(list));
}

// Ids of the equations beyond a constraint's or geometry's first: below zero, never a UUID.
// A geometry's own rows count from kOwnRows, a spline's defining points among them.
constexpr int kOwnRows = 16;
// The block of ids set aside for each UUID. The k passed to ExtraId must stay below this number,
// otherwise an id would fall into the block of the next UUID.
constexpr std::int64_t kIdsPerEntity = kOwnRows + kMostSplinePoints + 16;

// Entity u with row k gets -(u * kIdsPerEntity + k), so two entities never share an id while k
// stays in range. The first equation of a constraint uses the plain UUID instead, which is
// positive and cannot meet these.
ConstraintId ExtraId(std::int64_t uuid, std::int64_t k) {
    return -(uuid * kIdsPerEntity + k);
}

// Whose parameters hold g: a key point the parameters of its curve hold is a view of the curve.
// A spline's key points on its interior defining points and control points are views of it too;
// on other curves those kinds are points of their own.
QzGeom3d* HolderOf(QzGeom3d* g) {
    if (g == nullptr || g->GetEntityType() != QzEntityType_Point3d) {
        return g;
    }
    auto* point = static_cast<QzPoint3d*>(g);
    QzCurve3d* curve = point->getRefGeom3d();
    const QzPoint3dType_e kind = point->getRefType();
    const bool ofSpline = curve != nullptr && curve->GetEntityType() == QzEntityType_BSpline3d;
    // The test for start to centre is a range test and depends on the order of the enum values.
    // For a spline every kind but the simple one counts as a view. Mapping a view to its curve
    // makes a constraint on an end point move the curve's own parameters, with no join between two
    // sets of them.
    const bool view =
        curve != nullptr && ((kind >= QzPoint2d_CurveStart && kind <= QzPoint2d_CurveCenter) ||
                             (ofSpline && kind != QzPoint2d_Simple));
    return view ? curve : g;
}

}  // namespace

// One geometry in the system. The kept records own it, first in the map by UUID and after Retire
// in the retired list; Taken::solved and the group table hold plain pointers to it. params and
// initial run in step, index by index, in the order of ValuesOf.
struct Sketch3DSolver::Geometry {
    QzGeom3d* model = nullptr;  // followed only while seen in the current solve
    Shape shape = Shape::Point;
    std::vector<ParameterId> params;
    std::vector<double> initial;  // the model's values when the solve began
    bool fixed = false;
    QzGeom3d_CS_Status status = QzGeom3d_CS_Unknown;  // the model's when the solve began
    std::uint64_t seenIn = 0;                         // the last solve that reached it
    GroupId group = kNoGroup;
    SplineLayout3d layout;
    int arcSense = 0;                 // an elliptical arc's, which its middle's equation keeps
    std::vector<ParameterId> middle;  // a line's middle point, made on first use
    // Includes the row that ties a line's middle, so DropOwnEquations removes that one too.
    std::vector<ConstraintId> rows;   // its own equations held in the system
    // Set even for a shape that has no equations. It tells a geometry whose rows were dropped,
    // which Refresh must give them again, from one that simply has none.
    bool rowsHeld = false;
    // Checked by TakeAgain before it uses a pointer from Taken::solved, so that a constraint made
    // on the old parameters is built anew.
    bool retired = false;
};

// What a taken constraint was made from, so that handing it over unchanged keeps its equations.
struct Sketch3DSolver::Taken {
    QzConstraint3d* constraint = nullptr;
    QzConstraint3dType_e type = QzConstraint3d_None;
    // The UUIDs of the geometries as last read. The parallel list of solver records is solved,
    // below, which names the holder when a geometry is a key point.
    std::vector<std::int64_t> geometries;
    QzConstraint3dParam param;
    std::vector<double> result;
    std::vector<Geometry*> solved;  // what each geometry reads: a key point its curve's values
    // The ids by which Forget takes the constraint out of the system. A join lists its id here
    // even while it has no equation.
    std::vector<ConstraintId> equations;
    std::vector<ParameterId> loose;  // parameters of its own (mirrored tips, the set's anchor)
    // Result data captured when the equations were built. It outlives a failed solve, since
    // TakeAgain puts it back into newResults_, and is cleared once WriteBack has stored it.
    std::optional<QzParam> pending;  // result data still to be written
    ConstraintId id = 0;
    std::uint64_t changes = 0;  // the constraint's property changes when it was read
    bool retired = false;       // forgotten; kept alive while the solver's order lists may name it
    std::uint64_t seenIn = 0;
    bool join = false;        // a Coincident of two points
    bool noEquation = false;  // a join the points already had
    // The two points of a join, kept so that RecheckJoin can ask about them again without going
    // through the geometries.
    PointRef p, q;
};

Sketch3DSolver::Sketch3DSolver() = default;
Sketch3DSolver::~Sketch3DSolver() = default;

void Sketch3DSolver::TakeOverRecords(Sketch3DSolver& previous) {
    kept_.TakeOver(previous.kept_);
    if (kept_.solve > 1) {
        // The records came over, not only the system's solve records begun anew.
        byEquation_ = std::move(previous.byEquation_);
        previous.byEquation_.clear();
    }
}

// Re-reads a kept geometry; false when its layout no longer fits its parameters. Reads into the
// solver's room for values, so that a kept geometry allocates nothing.
bool Sketch3DSolver::Refresh(Geometry& geometry, QzGeom3d* model) {
    // All checks run before the record is touched, so a false return leaves it as it was for
    // Retire. The type, the number of values, the spline's shape and an elliptical arc's sense
    // must all match, because the existing equations were built on them.
    Shape shape = Shape::Point;
    SplineLayout3d layout;
    if (!ShapeOf(model, shape) || shape != geometry.shape ||
        !ValuesOf(model, shape, values_, layout) || values_.size() != geometry.params.size()) {
        return false;
    }
    if ((shape == Shape::Spline && !layout.SameShape(geometry.layout)) ||
        geometry.arcSense != ArcSenseOf(model, shape)) {
        return false;
    }
    // From here on the record takes the model's values. Marking it as seen in this solve also lets
    // later constraints get it from GeometryOf without another read.
    System& system = kept_.system;
    geometry.model = model;
    geometry.seenIn = kept_.solve;
    geometry.status = model->get_cs_Status();
    geometry.initial.assign(values_.begin(), values_.end());
    if (shape == Shape::Spline) {
        geometry.layout = std::move(layout);
    }
    // Values written back may come back through a conversion: within 1e-12 they stand.
    auto hold = [&system](ParameterId p, double value) {
        if (ValueDiffers(system.Value(p), value)) {
            system.SetValue(p, value);
        }
    };
    for (std::size_t i = 0; i < geometry.params.size(); ++i) {
        hold(geometry.params[i], geometry.initial[i]);
    }
    geometry.fixed = model->getIsFixed();
    // Set on every refresh, also when the model's flag did not change: DropOwnEquations may have
    // fixed these parameters while no constraint used the geometry, and this frees them again.
    for (ParameterId p : geometry.params) {
        system.SetFixed(p, geometry.fixed);
    }
    // A line's middle is no part of the model's values, so its start is computed from the ends: x
    // values of 2 and 6 give 4.
    for (std::size_t i = 0; i < geometry.middle.size(); ++i) {
        hold(geometry.middle[i], 0.5 * (geometry.initial[i] + geometry.initial[3 + i]));
        system.SetFixed(geometry.middle[i], geometry.fixed);
    }
    if (!geometry.rowsHeld) {
        AddShapeEquations(geometry);
    }
    return true;
}

// The geometry's own equations leave the system and its parameters hold still.
void Sketch3DSolver::DropOwnEquations(Geometry& geometry) {
    // Fixing the parameters keeps the system from moving a geometry that has lost the equations
    // holding its shape. A later Refresh restores both the fixed flag and the rows.
    for (ParameterId p : geometry.params) {
        kept_.system.SetFixed(p, true);
    }
    for (ParameterId p : geometry.middle) {
        kept_.system.SetFixed(p, true);
    }
    for (ConstraintId row : geometry.rows) {
        kept_.system.RemoveConstraint(row);
    }
    geometry.rows.clear();
    // With the list empty, MiddleOf makes new parameters and a new row on the next request.
    // Keeping the old ones would leave a middle that no equation ties to the line.
    geometry.middle.clear();
    geometry.rowsHeld = false;
}

// A geometry that no longer fits its parameters (a spline drawn anew) leaves the system; its
// constraints are made again on the new one.
void Sketch3DSolver::Retire(std::unique_ptr<Geometry> geometry) {
    DropOwnEquations(*geometry);
    geometry->retired = true;
    kept_.byGroup[geometry->group] = nullptr;
    // Ownership moves to the retired list and the object is not destroyed yet, because
    // Taken::solved may still point at it and TakeAgain reads its retired flag.
    kept_.retiredGeometries.push_back(std::move(geometry));
}

// Gives the one record of a geometry, making it on first use. Within a solve the model is read
// once and later calls return the same record, which is how constraints on one geometry share
// parameters. Null, an unknown type or unreadable values give null.
Sketch3DSolver::Geometry* Sketch3DSolver::GeometryOf(QzGeom3d* g) {
    if (g == nullptr) {
        return nullptr;
    }
    if (auto found = kept_.geometries.find(g->UUID()); found != kept_.geometries.end()) {
        Geometry& kept = *found->second;
        if (kept.seenIn == kept_.solve) {
            return &kept;
        }
        if (Refresh(kept, g)) {
            ++kept_.seenGeometries;
            return &kept;
        }
        // The old record leaves the map before a new one is made. The emplace further down would
        // not replace an entry that still had this UUID.
        Retire(std::move(found->second));
        kept_.geometries.erase(found);
    }
    auto geometry = std::make_unique<Geometry>();
    geometry->model = g;
    if (!ShapeOf(g, geometry->shape) ||
        !ValuesOf(g, geometry->shape, geometry->initial, geometry->layout)) {
        return nullptr;
    }
    const Shape shape = geometry->shape;
    geometry->fixed = g->getIsFixed();
    geometry->status = g->get_cs_Status();
    geometry->arcSense = ArcSenseOf(g, shape);
    geometry->seenIn = kept_.solve;
    // The group must exist before the parameters, which are added under its id. Up to this point
    // nothing has entered the system, so the null return above needs no undo.
    geometry->group = kept_.AddGroup(geometry.get());
    const bool conic = IsConic(shape);
    // A unit of a direction parameter moves a conic by about its radius.
    const double size =
        conic ? std::max(std::abs(geometry->initial[IsEllipse(shape) ? 9 : 6]), 1e-9) : 1.0;
    for (std::size_t i = 0; i < geometry->initial.size(); ++i) {
        // Positions 3 to 5 hold the normal and, for an ellipse, 6 to 8 the major direction; the
        // bound 6 or 9 is where the radii begin. A circle of radius 50 gets a scale of 50 for its
        // three normal parameters and 1 for its centre and radius.
        const bool direction = conic && i >= 3 && i < (IsEllipse(shape) ? 9u : 6u);
        geometry->params.push_back(kept_.system.AddParameter(
            geometry->initial[i], geometry->group, geometry->fixed, direction ? size : 1.0));
    }
    // The plain pointer is taken before the move. It stays valid because the map holds a
    // unique_ptr, so the record itself does not move.
    Geometry* made = geometry.get();
    kept_.geometries.emplace(g->UUID(), std::move(geometry));
    AddShapeEquations(*made);
    ++kept_.seenGeometries;
    return made;
}

// Adds what makes the parameters a real shape, since they are more than its freedoms. Conics
// number their rows from 9 and splines from kOwnRows; a row the system refuses is not recorded.
void Sketch3DSolver::AddShapeEquations(Geometry& geometry) {
    const auto& p = geometry.params;
    const std::int64_t uuid = geometry.model->UUID();
    geometry.rowsHeld = true;
    auto add = [&](std::int64_t k, EquationPtr equation) {
        if (kept_.system.AddConstraint(ExtraId(uuid, k), std::move(equation)) >= 0) {
            geometry.rows.push_back(ExtraId(uuid, k));
        }
    };
    switch (geometry.shape) {
        case Shape::Circle:
            // A circle has 7 parameters but 6 freedoms: centre 3, orientation 2, radius 1. Without
            // this row the normal's length would be one more freedom, and a circle could never be
            // reported as fully held.
            add(9, MakeUnitLength(P(p, 3)));
            return;
        case Shape::Arc: {
            // The ends on the circle; the middle on it as far from either end, on the side of
            // the arc as drawn.
            add(9, MakeUnitLength(P(p, 3)));
            // An arc's 16 parameters less the unit length, two freedoms for each of the three
            // points on the circle and one for the equal distances leave 8: a circle's 6 and one
            // for each end.
            const CurveRef circle = CurveRef::Circle(P(p, 0), P(p, 3), p[6]);
            const PointRef start = P(p, kArcStart), end = P(p, kArcEnd), middle = P(p, kArcMiddle);
            add(10, MakePointOnCircle(start, circle));
            add(11, MakePointOnCircle(end, circle));
            add(12, MakePointOnCircle(middle, circle));
            add(13, MakeEqualLength({middle, start}, {middle, end}));
            return;
        }
        case Shape::Ellipse:
        case Shape::EllipticArc: {
            // Two unit lengths and one right angle take the 11 parameters down to 8 freedoms:
            // centre 3, orientation of the plane 2, direction of the major axis 1 and two radii.
            add(9, MakeUnitLength(P(p, 3)));
            add(10, MakeUnitLength(P(p, 6)));
            add(11, MakePerpendicular(DirectionRef::OfVector(P(p, 3)),
                                      DirectionRef::OfVector(P(p, 6))));
            if (geometry.shape == Shape::EllipticArc) {
                const CurveRef ellipse = CurveRef::Ellipse(P(p, 0), P(p, 3), P(p, 6), p[9], p[10]);
                std::int64_t row = 12;
                for (EquationPtr& equation :
                     EllipticArcRows(P(p, kEllipticStart), P(p, kEllipticEnd),
                                     P(p, kEllipticMiddle), ellipse, geometry.arcSense)) {
                    add(row++, std::move(equation));
                }
            }
            return;
        }
        case Shape::Spline: {
            // Starting at kOwnRows keeps a spline's rows clear of the small numbers used by the
            // conics, however many defining points it has within the limit.
            std::int64_t row = kOwnRows;
            for (EquationPtr& equation : geometry.layout.OwnRows(p)) {
                add(row++, std::move(equation));
            }
            return;
        }
        default:
            return;
    }
}

// Makes the middle of a line when a constraint first asks for it, so other lines carry no extra
// parameters. The three values stay out of params, whose length Refresh compares with the model's
// six values and from which the line is written back.
PointRef Sketch3DSolver::MiddleOf(Geometry& line) {
    if (line.middle.empty()) {
        const auto& p = line.params;
        for (int i = 0; i < 3; ++i) {
            const double value = 0.5 * (line.initial[i] + line.initial[3 + i]);
            line.middle.push_back(kept_.system.AddParameter(value, kNoGroup, line.fixed));
        }
        const ConstraintId row = ExtraId(line.model->UUID(), 12);
        if (kept_.system.AddConstraint(
                row, MakeLinearCombination(P(line.middle, 0), {P(p, 0), P(p, 3)}, {0.5, 0.5})) >=
            0) {
            line.rows.push_back(row);
        }
    }
    return P(line.middle, 0);
}

// Finds the three parameters that stand for a point: its own, or those inside the curve that it is
// a view of. Asking also registers the holder in the current solve. False means that the entity is
// no point or that its curve has no such key point, a line's centre for instance.
bool Sketch3DSolver::PointOf(QzGeom3d* g, PointRef& point) {
    if (g == nullptr || g->GetEntityType() != QzEntityType_Point3d) {
        return false;
    }
    auto* asPoint = static_cast<QzPoint3d*>(g);
    const QzPoint3dType_e kind = asPoint->getRefType();
    QzGeom3d* holder = HolderOf(g);
    const bool view = holder != g;
    Geometry* geometry = GeometryOf(holder);
    if (geometry == nullptr) {
        return false;
    }
    const auto& p = geometry->params;
    if (!view || geometry->shape == Shape::Point) {
        point = P(p, 0);
        return true;
    }
    const bool isEnd = kind == QzPoint2d_CurveStart || kind == QzPoint2d_CurveEnd;
    switch (geometry->shape) {
        case Shape::Line:
            if (kind == QzPoint2d_CurveMid) {
                point = MiddleOf(*geometry);
                return true;
            }
            if (!isEnd) {
                return false;
            }
            point = P(p, kind == QzPoint2d_CurveStart ? 0 : 3);
            return true;
        case Shape::Arc:
            if (isEnd || kind == QzPoint2d_CurveMid) {
                point = P(p, kind == QzPoint2d_CurveStart ? kArcStart
                             : kind == QzPoint2d_CurveEnd ? kArcEnd
                                                          : kArcMiddle);
                return true;
            }
            // What is left for an arc is its centre, which sits at position 0 as for the full
            // circle and the ellipse.
            [[fallthrough]];
        case Shape::Circle:
        case Shape::Ellipse:
            if (kind != QzPoint2d_CurveCenter) {
                return false;
            }
            point = P(p, 0);
            return true;
        case Shape::EllipticArc:
            if (isEnd) {
                point = P(p, kind == QzPoint2d_CurveStart ? kEllipticStart : kEllipticEnd);
                return true;
            }
            if (kind == QzPoint2d_CurveMid) {
                point = P(p, kEllipticMiddle);
                return true;
            }
            if (kind != QzPoint2d_CurveCenter) {
                return false;
            }
            point = P(p, 0);
            return true;
        case Shape::Spline: {
            std::size_t at = 0;
            if (!geometry->layout.KeyPointAt(kind, asPoint->Index(), at)) {
                return false;
            }
            point = P(p, static_cast<int>(at));
            return true;
        }
        default:
            return false;
    }
}

// Accepts line entities only. A false answer is also how the builders find out what they were
// given: they try line, point and curve in turn.
bool Sketch3DSolver::LineOf(QzGeom3d* g, LineRef& line) {
    Geometry* geometry =
        g != nullptr && g->GetEntityType() == QzEntityType_Line3d ? GeometryOf(g) : nullptr;
    if (geometry == nullptr) {
        return false;
    }
    line = {P(geometry->params, 0), P(geometry->params, 3)};
    return true;
}

bool Sketch3DSolver::CurveOf(QzGeom3d* g, CurveRef& curve) {
    Geometry* geometry =
        g != nullptr && g->GetEntityType() != QzEntityType_Point3d ? GeometryOf(g) : nullptr;
    if (geometry == nullptr) {
        return false;
    }
    const auto& p = geometry->params;
    switch (geometry->shape) {
        case Shape::Line:
            curve = CurveRef::Line({P(p, 0), P(p, 3)});
            return true;
        // An arc gives the full circle that carries it, so tangency or a point on an arc may be
        // met outside its ends. Elliptical arcs give their full ellipse in the same way.
        case Shape::Circle:
        case Shape::Arc:
            curve = CurveRef::Circle(P(p, 0), P(p, 3), p[6]);
            return true;
        case Shape::Ellipse:
        case Shape::EllipticArc:
            curve = CurveRef::Ellipse(P(p, 0), P(p, 3), P(p, 6), p[9], p[10]);
            return true;
        case Shape::Spline:
            curve = CurveRef::Spline(geometry->layout.ControlRefs(p), geometry->layout.degree,
                                     geometry->layout.knots);
            return true;
        default:
            return false;
    }
}

// PointOf is asked first, so a key point counts as its own centre: the start point of an arc
// stands for that start and not for the arc's centre. Lines and splines have none.
bool Sketch3DSolver::CentreOf(QzGeom3d* g, PointRef& centre) {
    CurveRef curve;
    if (PointOf(g, centre)) {
        return true;
    }
    if (!CurveOf(g, curve) || curve.kind == CurveKind::Line || curve.kind == CurveKind::Spline) {
        return false;
    }
    centre = P(curve.params, 0);
    return true;
}

bool Sketch3DSolver::DirectionOf(QzGeom3d* g, DirectionRef& direction) {
    LineRef line;
    if (LineOf(g, line)) {
        direction = DirectionRef::OfLine(line);
        return true;
    }
    CurveRef curve;
    if (!CurveOf(g, curve) || curve.kind == CurveKind::Spline) {
        return false;
    }
    // For a circle or an ellipse the direction is the normal, not anything within its plane.
    // Parallel between a line and a circle therefore stands the line upright on the circle's
    // plane.
    direction = DirectionRef::OfVector(P(curve.params, 3));
    return true;
}

// A join of two points records them on taken (null where the caller keeps no record).
Equations Sketch3DSolver::CoincidentEquations(QzGeom3d* a, QzGeom3d* b, Taken* taken) {
    PointRef p, q;
    LineRef la, lb;
    CurveRef cb;
    // The order of the two geometries matters. A line given first pairs with another line only; a
    // point on a line has to name the point first, which leads to the branch further down.
    if (LineOf(a, la)) {
        // Two lines collinear: both ends of the second on the first.
        return LineOf(b, lb) ? AllOf(MakePointOnLine(lb.start, la), MakePointOnLine(lb.end, la))
                             : Equations{};
    }
    if (!PointOf(a, p)) {
        return {};
    }
    if (PointOf(b, q)) {
        if (taken == nullptr) {
            return One(MakeCoincident(p, q));
        }
        taken->join = true;
        taken->p = p;
        taken->q = q;
        // An empty list normally means refusal. For a repeated join, say the same two corners
        // joined once more, noEquation tells addConstraintToSolver that the empty list is a
        // success.
        taken->noEquation = joins_.AlreadyJoined(p, q);
        return taken->noEquation ? Equations{} : One(MakeCoincident(p, q));
    }
    if (LineOf(b, lb)) {
        return One(MakePointOnLine(p, lb));
    }
    if (!CurveOf(b, cb) || cb.kind == CurveKind::Spline) {
        return {};
    }
    return One(cb.kind == CurveKind::Circle ? MakePointOnCircle(p, cb) : MakePointOnCurve(p, cb));
}

Equations Sketch3DSolver::ConcentricEquations(QzGeom3d* a, QzGeom3d* b) {
    PointRef p, q;
    LineRef la;
    DirectionRef db;
    // Without a line in front, both sides must have a centre and the centres are joined. A circle
    // followed by a line is refused, because a line has no centre; the axis must come first.
    if (!LineOf(a, la)) {
        return CentreOf(a, p) && CentreOf(b, q) ? One(MakeCoincident(p, q)) : Equations{};
    }
    if (b != nullptr && b->GetEntityType() == QzEntityType_Line3d) {
        return CoincidentEquations(a, b, nullptr);
    }
    if (!CentreOf(b, q)) {
        return {};
    }
    if (b->GetEntityType() == QzEntityType_Point3d) {
        return One(MakePointOnLine(q, la));
    }
    // The line is the conic's axis: its centre on the line, its normal along it.
    return DirectionOf(b, db)
               ? AllOf(MakePointOnLine(q, la), MakeParallel(DirectionRef::OfLine(la), db))
               : Equations{};
}

// Symmetry in space is a half-turn about the axis line. Both geometries must be of the same sort,
// and points, line ends and arc ends are paired in their own order, start with start.
Equations Sketch3DSolver::SymmetricEquations(QzGeom3d* axis, QzGeom3d* a, QzGeom3d* b) {
    LineRef mirror;
    if (!LineOf(axis, mirror) || a == nullptr || b == nullptr) {
        return {};
    }
    PointRef p, q;
    LineRef la, lb;
    CurveRef ca, cb;
    if (PointOf(a, p)) {
        return PointOf(b, q) ? One(MakeSymmetric(p, q, mirror)) : Equations{};
    }
    if (LineOf(a, la)) {
        return LineOf(b, lb) ? AllOf(MakeSymmetric(la.start, lb.start, mirror),
                                     MakeSymmetric(la.end, lb.end, mirror))
                             : Equations{};
    }
    // The entity types are compared as well as the curve kinds: a circle and an arc share
    // CurveKind::Circle, but the circle has no parameters at the positions of an arc's ends.
    if (!CurveOf(a, ca) || !CurveOf(b, cb) || ca.kind != cb.kind || ca.kind == CurveKind::Spline ||
        a->GetEntityType() != b->GetEntityType()) {
        return {};
    }
    // The lookups cannot give null here. CurveOf has just succeeded on both, which required their
    // records.
    const Geometry& ga = *GeometryOf(a);
    const Geometry& gb = *GeometryOf(b);
    Equations equations;
    auto mirrored = [&](int at) {
        equations.push_back(MakeSymmetric(P(ga.params, at), P(gb.params, at), mirror));
    };
    auto equal = [&](int at) {
        equations.push_back(MakeEqualRadius(ga.params[at], gb.params[at]));
    };
    mirrored(0);
    MirroredDirection(ga, gb, 3, mirror, equations);
    if (ca.kind == CurveKind::Circle) {
        equal(6);
    } else {
        equal(9);
        equal(10);
        MirroredDirection(ga, gb, 6, mirror, equations);
    }
    // The middle points are left out because each arc's own equations already hold them. Mirroring
    // them too would add redundant equations.
    if (ga.shape == Shape::Arc || ga.shape == Shape::EllipticArc) {
        const bool circular = ga.shape == Shape::Arc;
        mirrored(circular ? kArcStart : kEllipticStart);
        mirrored(circular ? kArcEnd : kEllipticEnd);
    }
    return All(std::move(equations));
}

// The unit vector at a's parameters `at` and b's, mirrored: the tips of the vectors laid off
// from the centres are mirror images, as the centres are. The half-turn keeps a vector's sense
// only up to how b was drawn, so b's vector is paired with the mirror of a's or its opposite,
// whichever is nearer.
void Sketch3DSolver::MirroredDirection(const Geometry& a, const Geometry& b, int at,
                                       const LineRef& mirror, Equations& equations) {
    auto value = [this](const PointRef& p) {
        return V3(kept_.system.Value(p.c[0]), kept_.system.Value(p.c[1]),
                  kept_.system.Value(p.c[2]));
    };
    const PointRef centreA = P(a.params, 0), centreB = P(b.params, 0);
    const PointRef vectorA = P(a.params, at), vectorB = P(b.params, at);
    // The floor keeps a mirror line of zero length from dividing by zero.
    V3 axis = value(mirror.end) - value(mirror.start);
    axis = axis / std::max(axis.Length(), 1e-300);
    const V3 va = value(vectorA);
    // The half-turn of a vector about a unit axis. With the axis (1,0,0) and va (1,2,0) the result
    // is 2 * (1,0,0) - (1,2,0) = (1,-2,0): the part along the axis stays and the rest is reversed.
    const V3 image = axis * (2.0 * va.Dot(axis)) - va;
    // Decided once from the values at the time the equations are built. An image of (0,0,-1)
    // against a vector (0,0,1) gives a dot product of -1, so b's tip is laid off backwards and b
    // need not flip over.
    const double sense = image.Dot(value(vectorB)) < 0.0 ? -1.0 : 1.0;
    // Makes a new free point at centre + scale * vector and an equation that keeps it there. It
    // starts exactly where the equation wants it. The detour is needed because MakeSymmetric takes
    // positions, while a vector alone has none.
    auto tip = [&](const PointRef& centre, const PointRef& vector, double scale) {
        const V3 at = value(centre) + value(vector) * scale;
        const PointRef made =
            PointRef::Of(LooseParameter(at.X(), false), LooseParameter(at.Y(), false),
                         LooseParameter(at.Z(), false));
        equations.push_back(MakeLinearCombination(made, {centre, vector}, {1.0, scale}));
        return made;
    };
    const PointRef tipA = tip(centreA, vectorA, 1.0);
    const PointRef tipB = tip(centreB, vectorB, sense);
    equations.push_back(MakeSymmetric(tipA, tipB, mirror));
}

Equations Sketch3DSolver::CurvePropertyEquations(QzGeom3d* a, QzGeom3d* b,
                                                 const QzConstraint3dParam& param) {
    CurveRef ca, cb;
    if (!CurveOf(a, ca)) {
        return {};
    }
    // With one geometry the curve is compared with itself, so EqualK can ask for the same
    // curvature at t1 and t2 of a single spline. A second geometry that is no curve refuses the
    // constraint.
    cb = ca;
    if (b != nullptr && !CurveOf(b, cb)) {
        return {};
    }
    const double t1 = DoubleAt(param, 0);
    const double t2 = DoubleAt(param, 1);
    int order = 1;
    param.GetIValue(order, 0);
    switch (param.Type()) {
        case QzConstraint3dParam::EqualK:
            return One(MakeCurvatureEqual(ca, t1, cb, t2));
        case QzConstraint3dParam::EqualD:
            return One(MakeDerivativeEqual(ca, t1, cb, t2, order));
        case QzConstraint3dParam::SetK:
            // The second double is the wanted curvature here, not a curve parameter.
            return One(MakeCurvatureAt(ca, t1, t2));
        case QzConstraint3dParam::SetD: {
            // The derivative of length t2 at the angle (degrees) from the X of the curve's
            // dimension plane as drawn, in that plane.
            const zRcbPlane plane = static_cast<QzCurve3d*>(a)->getDimPlane();
            // A length of 2 at 90 degrees gives twice the plane's Y direction. The plane is read
            // when the equation is built and the vector enters as three constants, so it does not
            // turn along with the curve during the solve.
            const double angle = DoubleAt(param, 2) / kDegrees;
            const V3 d = V3(plane.DirX()) * (t2 * std::cos(angle)) +
                         V3(plane.DirY()) * (t2 * std::sin(angle));
            return One(MakeDerivativeAt(ca, order, t1, {d.X(), d.Y(), d.Z()}));
        }
        case QzConstraint3dParam::EqualN:
            return One(MakeNormalEqual(ca, t1, cb, t2));
        default:
            return {};
    }
}

Equations Sketch3DSolver::GeometrySetEquations(QzConstraint3d* constraint,
                                               const std::vector<QzGeom3d*>& g) {
    const QzConstraint3dParam& param = constraint->Params();
    std::vector<PointRef> points;
    std::vector<double> reference = constraint->ResultData().DoubleValues();
    // The stored shape counts only if it has three doubles for each point: four points need 12.
    // After a point was added or removed the numbers disagree, and the current positions become
    // the new reference.
    const bool keepShape = reference.size() == g.size() * 3;
    std::vector<double> drawn;
    for (QzGeom3d* geometry : g) {
        PointRef point;
        if (!PointOf(geometry, point)) {
            return {};
        }
        points.push_back(point);
        for (int i = 0; i < 3; ++i) {
            drawn.push_back(kept_.system.Value(point.c[i]));
        }
    }
    if (points.empty()) {
        return {};
    }
    // The new reference waits in newResults_ and reaches the constraint only after a successful
    // solve. A refusal or Forget erases it.
    if (!keepShape) {
        reference = drawn;
        QzParam kept;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            kept.SetDValue(drawn[i], static_cast<int>(i));
        }
        newResults_[constraint] = kept;
    }
    Equations equations;
    // A single point has no shape to keep, so it gets no set equation. Without an anchor the list
    // then stays empty and the constraint is refused.
    if (points.size() > 1) {
        // Indexed by the distance from RigidSet, so the order must follow that of the four set
        // types in QzConstraint3dParam.
        static const SetKind kinds[] = {SetKind::Rigid, SetKind::Similar, SetKind::Uniform,
                                        SetKind::PerAxis};
        equations.push_back(MakeGeometrySet(kinds[param.Type() - QzConstraint3dParam::RigidSet],
                                            points, reference));
    }
    if (param.DoubleValues().size() >= 3) {
        // The anchor: the first point at the three doubles, through fixed parameters.
        const ParameterId x = LooseParameter(DoubleAt(param, 0), true);
        const ParameterId y = LooseParameter(DoubleAt(param, 1), true);
        const ParameterId z = LooseParameter(DoubleAt(param, 2), true);
        equations.push_back(MakeCoincident(points[0], PointRef::Of(x, y, z)));
    }
    return All(std::move(equations));
}

Equations Sketch3DSolver::EquationsFor(QzConstraint3d* constraint, const std::vector<QzGeom3d*>& g,
                                       Taken& taken) {
    // Chooses the builder by constraint type. An empty result means refusal unless
    // taken.noEquation is set. Missing geometries arrive as null, which PointOf, LineOf and
    // CurveOf answer with false.
    taken.noEquation = false;
    const QzConstraint3dParam& param = constraint->Params();
    QzGeom3d* a = g.empty() ? nullptr : g[0];
    QzGeom3d* b = g.size() > 1 ? g[1] : nullptr;
    PointRef p, q;
    LineRef la, lb;
    CurveRef ca, cb;
    DirectionRef da, db;
    switch (constraint->Type()) {
        case QzConstraint3d_Coincident:
            return CoincidentEquations(a, b, &taken);
        case QzConstraint3d_Concentric:
            return ConcentricEquations(a, b);
        case QzConstraint3d_Tangent:
            return CurveOf(a, ca) && CurveOf(b, cb) ? One(MakeTangent(ca, cb)) : Equations{};
        case QzConstraint3d_Parallel:
        case QzConstraint3d_Perpendicular:
        case QzConstraint3d_Angle:
            if (!DirectionOf(a, da) || !DirectionOf(b, db)) {
                return {};
            }
            if (constraint->Type() == QzConstraint3d_Parallel) {
                return One(MakeParallel(da, db));
            }
            if (constraint->Type() == QzConstraint3d_Perpendicular) {
                return One(MakePerpendicular(da, db));
            }
            return One(MakeAngle(da, SideAt(param, 0), db, SideAt(param, 1), DoubleAt(param, 0)));
        case QzConstraint3d_Symmetric:
            return g.size() == 3 ? SymmetricEquations(a, b, g[2]) : Equations{};
        case QzConstraint3d_Equal:
            // Equal compares lengths for two lines and radii for two circles or arcs. Other pairs,
            // ellipses included, are refused.
            if (LineOf(a, la) && LineOf(b, lb)) {
                return One(MakeEqualLength(la, lb));
            }
            if (!CurveOf(a, ca) || !CurveOf(b, cb) || ca.kind != CurveKind::Circle ||
                cb.kind != CurveKind::Circle) {
                return {};
            }
            return One(MakeEqualRadius(ca.params[6], cb.params[6]));
        case QzConstraint3d_Radius:
            if (!CurveOf(a, ca) ||
                (ca.kind != CurveKind::Circle && ca.kind != CurveKind::Ellipse)) {
                return {};
            }
            return One(
                MakeRadius(ca.params[ca.kind == CurveKind::Circle ? 6 : 9], DoubleAt(param, 0)));
        case QzConstraint3d_Distance: {
            if (!PointOf(a, p) || !PointOf(b, q)) {
                return {};
            }
            int mode = 0;
            param.GetIValue(mode, 0);
            // Modes 1, 2 and 3 measure along axis 0, 1 and 2. Any other value, including the
            // default 0, means the straight distance between the points.
            if (mode >= 1 && mode <= 3) {
                return One(MakeAxisDistance(p, q, mode - 1, DoubleAt(param, 0)));
            }
            return One(MakeDistance(p, q, DoubleAt(param, 0)));
        }
        case QzConstraint3d_CurveProperties:
            return CurvePropertyEquations(a, b, param);
        case QzConstraint3d_GeometrySet:
            return GeometrySetEquations(constraint, g);
        default:
            // Pattern and KinematicPair are the assembly solver's.
            return {};
    }
}

// Makes a parameter that belongs to a constraint and to no geometry. Noting it in loose_ lets
// addConstraintToSolver hand it to the Taken record, so it can be fixed when the constraint goes.
ParameterId Sketch3DSolver::LooseParameter(double value, bool fixed) {
    const ParameterId made = kept_.system.AddParameter(value, kNoGroup, fixed);
    loose_.push_back(made);
    return made;
}

// A constraint handed over as it was keeps its equations; a join is asked again whether its
// points are already one, since the joins before it may have changed. Without geometries (no
// link changed since the last solve) each is read where the last solve found it.
bool Sketch3DSolver::TakeAgain(Taken& taken, const std::vector<QzGeom3d*>* geometries) {
    // solved runs in step with the constraint's geometries, which is why index i serves for both.
    // False may come after some geometries were refreshed already; that does no harm, since their
    // records stay valid for the constraint's new equations.
    for (std::size_t i = 0; i < taken.solved.size(); ++i) {
        Geometry* solved = taken.solved[i];
        if (solved == nullptr || solved->retired) {
            return false;
        }
        QzGeom3d* model = geometries != nullptr ? HolderOf((*geometries)[i]) : solved->model;
        if (model == nullptr) {
            return false;
        }
        if (solved->seenIn != kept_.solve) {
            // What no longer fits is made again with the constraint.
            if (!Refresh(*solved, model)) {
                return false;
            }
            ++kept_.seenGeometries;
        }
    }
    // TakeOverRecords does not bring newResults_ along, so result data from a solve that failed is
    // entered again here.
    if (taken.pending) {
        newResults_[taken.constraint] = *taken.pending;
    }
    return !taken.join || RecheckJoin(kept_.system, joins_, taken);
}

void Sketch3DSolver::Forget(ConstraintId id) {
    Taken* taken = kept_.Retire(id);
    if (taken == nullptr) {
        return;
    }
    // Takes the equations out of the system and out of byEquation_, which holds plain pointers to
    // this record. The constraint's own parameters are then fixed, so they add no freedom.
    for (ConstraintId equation : taken->equations) {
        kept_.system.RemoveConstraint(equation);
        byEquation_.erase(equation);
    }
    for (ParameterId p : taken->loose) {
        kept_.system.SetFixed(p, true);
    }
    newResults_.erase(taken->constraint);
}

int Sketch3DSolver::addConstraintToSolver(QzConstraint3d* constraint) {
    if (constraint == nullptr) {
        return -1;
    }
    // Unchanged properties on unchanged links leave its equations as they were.
    if (Taken* same = kept_.Unchanged(constraint); same != nullptr && TakeAgain(*same, nullptr)) {
        // The shortest of three ways: nothing is rebuilt. If it fails, the constraint is looked up
        // by UUID and compared with its geometries, and only if that fails as well are its
        // equations made anew.
        return kept_.Accept(same);
    }
    const ConstraintId id = constraint->UUID();
    const std::vector<QzGeom3d*> geometries = constraint->ValidGeometries();
    if (Taken* kept = kept_.Kept(id); kept != nullptr) {
        kept->constraint = constraint;
        if (kept_.ReadAlike(*kept, constraint, geometries) && TakeAgain(*kept, &geometries)) {
            // Stores the property count just compared, so that the next solve can take the
            // shortcut above.
            kept->changes = constraint->PropertyChanges();
            return kept_.Accept(kept);
        }
        // The old equations must go first, because the new ones are added under the same ids.
        Forget(id);
    }
    auto taken = std::make_unique<Taken>();
    taken->constraint = constraint;
    taken->id = id;
    loose_.clear();
    Equations equations = EquationsFor(constraint, geometries, *taken);
    taken->loose = std::exchange(loose_, {});
    // Undoes a half-made constraint: equations added so far leave the system, its own parameters
    // are fixed and captured result data is dropped. Geometries registered on the way stay, since
    // other constraints may use them.
    auto refuse = [&] {
        for (ConstraintId added : taken->equations) {
            kept_.system.RemoveConstraint(added);
        }
        for (ParameterId p : taken->loose) {
            kept_.system.SetFixed(p, true);
        }
        newResults_.erase(constraint);
        return -1;
    };
    // A join lists its id before anything is added and whether or not it has an equation now, so
    // Forget and byEquation_ cover it either way. The loop below skips joins to avoid listing the
    // id twice.
    if (taken->join) {
        taken->equations.push_back(id);
    }
    if (!taken->noEquation && equations.empty()) {
        return refuse();
    }
    for (std::size_t i = 0; i < equations.size(); ++i) {
        // A constraint with UUID 7 and three equations uses 7, then ExtraId(7, 1) and ExtraId(7,
        // 2). The plain UUID always names the first one.
        const ConstraintId equationId = i == 0 ? id : ExtraId(id, static_cast<int>(i));
        if (kept_.system.AddConstraint(equationId, std::move(equations[i])) < 0) {
            return refuse();  // a constraint binds whole or not at all
        }
        if (!taken->join) {
            taken->equations.push_back(equationId);
        }
    }
    kept_.NoteReadFrom(*taken, constraint, geometries);
    if (const auto found = newResults_.find(constraint); found != newResults_.end()) {
        taken->pending = found->second;
    }
    for (QzGeom3d* g : geometries) {
        // One entry for each geometry, in order, as TakeAgain expects. Those seen in this solve
        // are simply looked up; a null entry makes TakeAgain fail, so such a constraint is built
        // anew each time.
        taken->solved.push_back(GeometryOf(HolderOf(g)));
    }
    for (ConstraintId equation : taken->equations) {
        byEquation_[equation] = taken.get();
    }
    Taken* made = taken.get();
    kept_.taken[id] = std::move(taken);
    return kept_.Accept(made);
}

// Constraints not handed over again leave the system; geometries no constraint reached are not
// followed (they may be gone) and hold still.
void Sketch3DSolver::DropUnseen() {
    kept_.DropUnseen([this](ConstraintId id) { Forget(id); },
                     [this](Geometry& geometry) { DropOwnEquations(geometry); });
}

bool Sketch3DSolver::Solve() {
    // Must come before the system is solved, or constraints that were not handed over this time
    // would still bind the result.
    DropUnseen();
    report_ = kept_.system.Solve();
    // The report is kept on failure, because ConflictingConstraints reads the conflicting ids from
    // it.
    if (!report_.success) {
        return false;
    }
    WriteBack();
    return true;
}

void Sketch3DSolver::WriteBack() {
    WriteSolvedGroups<QzGeom3d_CS_Status>(
        report_, kept_,
        [](QzGeom3d* model, const Geometry& geometry, const std::vector<double>& values) {
            WriteValues(model, geometry.shape, geometry.layout, values);
        });
    for (const auto& [constraint, result] : newResults_) {
        constraint->SetResultData(result);
        // The lookup expects a record for each constraint in newResults_. Refusal and Forget erase
        // the entry there, so a constraint without a record leaves none behind.
        Taken& taken = *kept_.taken.at(constraint->UUID());
        taken.result = result.DoubleValues();
        // Read after SetResultData, so that a change counted for this write is already included
        // and does not make the constraint look edited in the next solve.
        taken.changes = constraint->PropertyChanges();
        taken.pending.reset();
    }
}

std::vector<QzConstraint3d*> Sketch3DSolver::ConflictingConstraints() const {
    // Several equation ids lead back to one constraint through byEquation_. An id not found there,
    // such as a geometry's own row, gives null, as no constraint stands behind it.
    auto find = [this](ConstraintId id) -> QzConstraint3d* {
        const auto found = byEquation_.find(id);
        return found != byEquation_.end() ? found->second->constraint : nullptr;
    };
    return NamedConflicts<QzConstraint3d>(
        report_.conflicting, find, [](QzConstraint3d* constraint) {
            // Marks the Coincidents of two point entities, key points included, for the special
            // treatment of NamedConflicts. A point on a line or curve is not among them.
            const auto geometries = constraint->ValidGeometries();
            return constraint->Type() == QzConstraint3d_Coincident && geometries.size() == 2 &&
                   geometries[0]->GetEntityType() == QzEntityType_Point3d &&
                   geometries[1]->GetEntityType() == QzEntityType_Point3d;
        });
}

}  // namespace QzAsmSolver
