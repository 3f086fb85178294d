// Sketch3DSolver: the glue between a 3D sketch's constraints and the solver core, beside the 2D
// solver and on the same pattern. It turns geometries into parameters and constraints into
// equations; a refused constraint answers -1, and a failed solve writes nothing and keeps the
// ids of the conflicting constraints.
//
// Parameters (model space; a key point is a view of its curve's values):
//   point          x, y, z
//   line           start, end; its middle key point is a point of its own held at their mean
//   circle         centre, normal, radius
//   arc            centre, normal, radius, start, end and middle points (all kept on the
//                  circle, the middle as far from either end, on the side of the arc as drawn)
//   ellipse        centre, normal, major direction, major and minor radius
//   elliptical arc the ellipse's, then its start, end and middle points (the ends kept on the
//                  ellipse, the middle on it at the mean of their parameters, on the side of the
//                  arc as drawn, clockwise or not)
//   B-spline       its distinct poles (a periodic spline repeats its first ones), then its
//                  defining points, each tied to the poles where the curve passes it; written
//                  back as the solved defining points through setPoints with a rebuild, or, for
//                  a spline taken from B-spline data, as that data with the solved poles (its
//                  knots, weights and periodicity kept) and its points moved without a rebuild,
//                  which would make it their interpolation. Key points: start, on and end by
//                  their defining point, control points by their pole. A rational spline is not
//                  held (its poles do not enter linearly): its constraints are refused, as in 2D.
// A conic's orientation is its unit normal, three parameters kept of unit length by an equation
// (an ellipse's major direction also unit and across the normal). What is written back is the
// current frame turned by the smallest rotation that takes its Z to the solved normal, an
// incremental rotation of the frame as drawn: X stays where it was as far as the plane allows,
// arcs keep the meaning of their angles and the step is well conditioned near the solution.
// An elliptical arc's angles are then measured to its solved ends on the written ellipse, in
// the arc's own sense.
//
// What each constraint keeps:
//   Coincident     point on point, on a line, in a circle or on an ellipse; two lines collinear.
//   Concentric     equal centres (a point is its own centre); with a line, the other's centre on
//                  it and, for a conic, its normal along the line (the line is the conic's
//                  axis); two lines collinear.
//   Tangent        tangent contact in space at contact parameters of the equation's own; a
//                  B-spline moves by its poles, and its rebuild through the solved defining
//                  points comes near the solved curve rather than onto it.
//   Parallel, Perpendicular   of the directions: a line's from start to end, a conic's normal.
//   Symmetric      in space the mirror is the half-turn about the axis line (the reflection
//                  through the line): points pair up, a line's start and end with the other's,
//                  conics of one kind pair their centres, their normals (and an ellipse's
//                  major directions), with equal radii, and arcs their start and end points.
//                  A normal is paired through its tip laid off from the centre; since the
//                  half-turn cannot tell a conic drawn the other way round, the second conic's
//                  vector is paired with the mirror of the first one's or its opposite,
//                  whichever is nearer as drawn.
//   Equal          equal length of two lines, equal radius of two circles or arcs.
//   Angle          the angle in degrees between the half-lines the two side integers choose (+1
//                  the direction, -1 its opposite; 0 counts as +1), each a line direction or a
//                  conic normal: between a line and a conic the angle of the line to the conic's
//                  normal, so 0 is a line along the conic's axis.
//   Radius         the radius of a circle or arc, the major radius of an ellipse.
//   Distance       |q - p|; with the mode integer 1, 2 or 3 |dx|, |dy| or |dz|.
//   CurveProperties   as in 2D with the 3D curvature, derivatives and principal normals (t the
//                  solver's curve parameter); SetD's direction is its angle in the curve's
//                  dimension plane as drawn, measured from the plane's X towards its Y.
//   GeometrySet    the points stay a rigid, similar, uniformly or per-axis scaled image of the
//                  shape they had when first solved (kept in the result data); with three
//                  doubles the first point is anchored there.
// Pattern and KinematicPair belong to the assembly solver and are refused.
// cs status: 1 no freedom left, 2 held by redundant constraints, 0 freedom left.
//
// A solver takes over the system of the solver before it: a constraint handed over again with
// the same kind, geometries, parameter and result data keeps its equations, a geometry whose
// values did not change keeps its parameters, one whose layout changed (a spline of another pole
// count, another kind) gets new parameters and own equations with its constraints made anew,
// and the components nothing touched are neither iterated nor written. While no entity link
// changed (QzEntityLinks) and a constraint's properties did not, handing it over again reads only
// its geometries' values.
#pragma once

#include "QzAsmSolver/System.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/SketchSolverGlue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace QzAsmSolver {

class Sketch3DSolver {
public:
    Sketch3DSolver();
    virtual ~Sketch3DSolver();
    Sketch3DSolver(const Sketch3DSolver&) = delete;
    Sketch3DSolver& operator=(const Sketch3DSolver&) = delete;

    // Takes over the previous solver's system, equations and geometries (previous is left
    // empty); components found unchanged are neither iterated nor written.
    void TakeOverRecords(Sketch3DSolver& previous);
    // Takes one constraint; its index, or -1 for a constraint the solver cannot take.
    int addConstraintToSolver(QzConstraint3d* constraint);
    // Solves every taken constraint; on success writes the geometries whose values changed,
    // their cs status and the result data. False leaves the model untouched.
    virtual bool Solve();

    const SolveReport& LastReport() const { return report_; }
    // The constraints of the smallest unsatisfied set of a failed solve; Coincident joins of
    // two points are left out unless nothing else conflicts.
    std::vector<QzConstraint3d*> ConflictingConstraints() const;

    struct Geometry;
    struct Taken;

private:
    Geometry* GeometryOf(QzGeom3d* geometry);
    bool Refresh(Geometry& geometry, QzGeom3d* model);
    void Retire(std::unique_ptr<Geometry> geometry);
    void DropOwnEquations(Geometry& geometry);
    bool PointOf(QzGeom3d* geometry, PointRef& point);
    bool LineOf(QzGeom3d* geometry, LineRef& line);
    bool CurveOf(QzGeom3d* geometry, CurveRef& curve);
    bool CentreOf(QzGeom3d* geometry, PointRef& centre);
    bool DirectionOf(QzGeom3d* geometry, DirectionRef& direction);
    PointRef MiddleOf(Geometry& line);
    // Adds the geometry's own equations (unit normals, arc ends on the circle).
    void AddShapeEquations(Geometry& geometry);
    // The equations of a constraint, main one first; empty with taken.noEquation for a
    // repeated join.
    std::vector<std::unique_ptr<Equation>> EquationsFor(QzConstraint3d* constraint,
                                                        const std::vector<QzGeom3d*>& geometries,
                                                        Taken& taken);
    std::vector<std::unique_ptr<Equation>> CoincidentEquations(QzGeom3d* a, QzGeom3d* b,
                                                               Taken* taken);
    std::vector<std::unique_ptr<Equation>> ConcentricEquations(QzGeom3d* a, QzGeom3d* b);
    std::vector<std::unique_ptr<Equation>> SymmetricEquations(QzGeom3d* axis, QzGeom3d* a,
                                                              QzGeom3d* b);
    void MirroredDirection(const Geometry& a, const Geometry& b, int at, const LineRef& mirror,
                           std::vector<std::unique_ptr<Equation>>& equations);
    std::vector<std::unique_ptr<Equation>> CurvePropertyEquations(QzGeom3d* a, QzGeom3d* b,
                                                                  const QzConstraint3dParam& p);
    std::vector<std::unique_ptr<Equation>> GeometrySetEquations(
        QzConstraint3d* constraint, const std::vector<QzGeom3d*>& geometries);
    ParameterId LooseParameter(double value, bool fixed);
    bool TakeAgain(Taken& taken, const std::vector<QzGeom3d*>* geometries);
    void Forget(ConstraintId id);
    void DropUnseen();
    void WriteBack();

    KeptSolverRecords<Geometry, Taken> kept_;
    std::unordered_map<ConstraintId, Taken*> byEquation_;
    std::vector<ParameterId> loose_;  // made for the constraint being taken (tips, anchors)
    PointJoins joins_;
    std::map<QzConstraint3d*, QzParam> newResults_;
    std::vector<double> values_;  // room for a geometry's values while it is read
    SolveReport report_;
};

}  // namespace QzAsmSolver
