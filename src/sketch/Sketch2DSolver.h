// Sketch2DSolver: the glue between a 2D sketch's constraints and the solver core. It turns
// geometries into parameters and constraints into equations; a refused constraint answers -1,
// and a failed solve writes nothing and keeps the ids of the conflicting constraints.
//
// What each constraint keeps (sketch coordinates; a key point is a view of its curve's values):
//   Coincident     point on point, or the point on the carrier line, circle or ellipse.
//   Concentric     equal centres; a point is its own centre.
//   Tangent        tangent contact, on the side (and inside or outside) it was drawn.
//   Parallel, Perpendicular, Horizontal, Vertical   line directions in sketch coordinates.
//   Angle          the angle in degrees between the halves chosen by the two side integers
//                  (+1 the line's own direction, -1 the opposite one; 0 counts as +1).
//   Radius         the radius of a circle or arc, the major radius of an ellipse.
//   Distance       |q - p|; HorizonDistance |du|; VerticalDistance |dv|.
//   CurveProperties, with t the solver's curve parameter (a line 0 at its start to 1 at its end,
//                  a circle or ellipse the angle from its (major) axis):
//                  EqualK {t1, t2} equal curvature of the first curve at t1 and of the second (or
//                  the same) at t2; EqualD {n; t1, t2} equal n-th derivative; SetK {t, k}
//                  curvature k at t; SetD {n; t, length, angle} the n-th derivative of that
//                  length and direction (degrees from u) at t; EqualN {t1, t2} equal normals.
//   GeometrySet    the points stay a rigid, similar, uniformly or bi-axially scaled image of the
//                  shape they had when first solved (kept in the result data), the first point
//                  anchored at the two doubles.
// cs status: 1 no freedom left, 0 freedom left, 2 held by redundant constraints. A Coincident
// that repeats a join its points already have (the corner of a snapped rectangle, joined by the
// loop and by the snap) adds no equation and counts as no redundancy.
// A spline is held by its distinct poles, with its defining points tied to them at the
// parameters the curve passes them at; a solved spline gets its new defining points through
// setPoints and is interpolated anew, so a constraint on its curve (not on its points) holds as
// closely as the new interpolation follows the solved one; a spline taken from B-spline data
// keeps that data with the solved poles in place of its own, its points moved onto the solved
// curve without a rebuild. Rational splines answer -1.
// An arc's middle key point stays on the arc, as far from either end; a free line's middle key
// point stays halfway between the line's ends, which alone are written back (the middle of a
// fixed line, the sketch origin among them, is a fixed point).
//
// A solver takes over the system of the solver before it: a constraint handed over again with
// the same kind, geometries, parameter and result data keeps its equation, a geometry whose
// values did not change keeps its parameters, and the components nothing touched are neither
// iterated nor written. While no entity link changed (QzEntityLinks) and a constraint's
// properties did not, handing it over again reads only its geometries' values.
#pragma once

#include "QzAsmSolver/System.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/SketchSolverGlue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace QzAsmSolver {

class Sketch2DSolver {
public:
    Sketch2DSolver();
    virtual ~Sketch2DSolver();
    Sketch2DSolver(const Sketch2DSolver&) = delete;
    Sketch2DSolver& operator=(const Sketch2DSolver&) = delete;

    // Takes over the previous solver's system, equations and geometries (previous is left
    // empty); components found unchanged are neither iterated nor written.
    void TakeOverRecords(Sketch2DSolver& previous);
    // Takes one constraint; its index, or -1 for a constraint the solver cannot take.
    int addConstraintToSolver(QzConstraint2d* constraint);
    // Solves every taken constraint; on success writes the geometries whose values changed,
    // their cs status, the result data and the solver ids. False leaves the model untouched.
    virtual bool Solve();

    const SolveReport& LastReport() const { return report_; }
    // The constraints of the smallest unsatisfied set of a failed solve; Coincident joins of
    // two points are left out unless nothing else conflicts.
    std::vector<QzConstraint2d*> ConflictingConstraints() const;

private:
    struct Geometry;
    struct Taken;

    Geometry* GeometryOf(QzGeom2d* geometry);
    bool Refresh(Geometry& geometry, QzGeom2d* model);
    void AddOwnRows(Geometry& geometry);
    void Retire(std::unique_ptr<Geometry> geometry);
    bool PointOf(QzGeom2d* geometry, PointRef& point);
    bool CurveOf(QzGeom2d* geometry, CurveRef& curve);
    bool LineOf(QzGeom2d* geometry, LineRef& line);
    std::unique_ptr<Equation> EquationFor(QzConstraint2d* constraint,
                                          const std::vector<QzGeom2d*>& geometries, Taken& taken);
    bool TakeAgain(Taken& taken, const std::vector<QzGeom2d*>* geometries);
    int TakenAgain(Taken& taken);
    void AddLineMiddleRow(Geometry& geometry);
    void HoldLineMiddle(Geometry& geometry);
    void Forget(ConstraintId id);
    void DropUnseen();
    void WriteBack();

    KeptSolverRecords<Geometry, Taken> kept_;
    PointJoins joins_;
    std::map<QzConstraint2d*, QzParam> newResults_;
    std::vector<Taken*> newIds_;  // taken in this solve without their solver id written yet
    std::vector<double> values_;  // room for a geometry's values while it is read
    SolveReport report_;
};

}  // namespace QzAsmSolver
