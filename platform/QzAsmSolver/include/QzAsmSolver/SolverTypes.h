// Identifiers, geometry references, options and the report of a solve: plain values that
// cannot fail. A reference names parameters of one System; the System checks them when a
// constraint is added.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace QzAsmSolver {

// Index of a parameter inside its System.
using ParameterId = int;
// The caller's id of a geometry (a set of parameters reported together).
using GroupId = std::int64_t;
// The caller's id of a constraint.
using ConstraintId = std::int64_t;

constexpr GroupId kNoGroup = -1;

// A point or a free vector of two or three parameters.
struct PointRef {
    int dim = 0;
    std::array<ParameterId, 3> c{-1, -1, -1};

    static PointRef Of(ParameterId x, ParameterId y) { return {2, {x, y, -1}}; }
    static PointRef Of(ParameterId x, ParameterId y, ParameterId z) { return {3, {x, y, z}}; }
};
using VectorRef = PointRef;

struct LineRef {
    PointRef start;
    PointRef end;
};

// A direction: the vector from a line's start to its end, or a vector held as parameters
// (the normal of a 3D conic).
struct DirectionRef {
    PointRef head;
    PointRef tail;  // dim 0 for a plain vector

    static DirectionRef OfLine(const LineRef& line) { return {line.end, line.start}; }
    static DirectionRef OfVector(const VectorRef& vector) { return {vector, {}}; }
};

enum class CurveKind {
    Line,
    Circle,
    Ellipse,
    Spline
};

// A curve on plain parameters, with its own curve parameter t:
//   line      start + t (end - start)
//   circle    centre + r (cos t X + sin t Y); 2D: X, Y the axes; 3D: a frame about the normal
//   ellipse   centre + R cos t U + r sin t V; 2D: U at the angle parameter; 3D: U the major
//             direction made perpendicular to the normal, V = N x U
//   spline    a non-rational B-spline over its poles, full knot vector (poles + degree + 1)
// Parameters, in order: line start, end; circle centre, [3D normal], radius; ellipse centre,
// 2D: major, minor, angle; 3D: normal, major direction, major, minor; spline poles.
struct CurveRef {
    CurveKind kind = CurveKind::Line;
    int dim = 2;
    std::vector<ParameterId> params;
    int degree = 0;
    std::vector<double> knots;

    static CurveRef Line(const LineRef& line);
    static CurveRef Circle(const PointRef& centre, ParameterId radius);
    static CurveRef Circle(const PointRef& centre, const VectorRef& normal, ParameterId radius);
    static CurveRef Ellipse(const PointRef& centre, ParameterId major, ParameterId minor,
                            ParameterId angle);
    static CurveRef Ellipse(const PointRef& centre, const VectorRef& normal,
                            const VectorRef& majorDirection, ParameterId major, ParameterId minor);
    static CurveRef Spline(const std::vector<PointRef>& poles, int degree,
                           std::vector<double> knots);
};

// How a point set keeps to its reference shape (relative to its first point).
enum class SetKind {
    Rigid,    // rotation
    Similar,  // rotation and uniform scale
    Uniform,  // uniform scale, no rotation
    PerAxis   // one scale per axis, no rotation (bi-axial in 2D)
};

struct SolveOptions {
    // Largest residual row (lengths in the system unit; angles and direction rows unitless).
    double residualTolerance = 1e-10;
    int iterationCap = 100;
    // Wall-clock budget of the iterations of one solve; the analysis of a failure is bounded
    // on its own so that a failing solve ends within two seconds.
    double timeBudgetSeconds = 1.5;
    // Ignore the records of the previous solve: every component is iterated and analysed.
    bool fullCalculation = false;
    // Components with more rows than this use the sparse factorisations.
    int denseRowLimit = 120;
};

enum class GroupStatus {
    Under,  // some freedom is left
    Well,   // no freedom and no redundant constraint on it
    Over    // no freedom, and a redundant (consistent) or conflicting constraint touches it
};

struct ComponentReport {
    std::vector<ConstraintId> constraints;  // ascending
    int iterations = 0;
    bool iterated = false;  // false when the previous solve's record was taken over
    bool converged = false;
    int degreesOfFreedom = 0;
    int rank = 0;
    double residual = 0.0;  // largest row at the end
};

struct GroupResult {
    GroupId group = kNoGroup;
    GroupStatus status = GroupStatus::Under;
    // The group lies in a component that was iterated in this solve.
    bool changed = false;
    // New values in the order the group's parameters were added; empty unless the solve
    // succeeded and the group changed.
    std::vector<double> values;
};

// A kept system whose constraints and fixed flags did not change since its last successful
// solve reports only what its solve touched: the components it iterated and their groups; the
// counts, the freedom and the redundant constraints stand for the whole system.
struct SolveReport {
    bool success = false;
    std::vector<ComponentReport> components;
    int componentsIterated = 0;
    int componentsSkipped = 0;
    int degreesOfFreedom = 0;
    std::vector<GroupResult> groups;  // ascending group id
    // Consistent, implied by the others. Of a set of mutually dependent constraints, a small
    // component names those its pivoted factorisation leaves out; a large one names the later
    // ones by id (the earliest constraints that pin distinct unknowns are kept), except where
    // the kept ones depend on each other through their values alone, when the factorisation's
    // order picks which of them gives way.
    std::vector<ConstraintId> redundant;
    std::vector<ConstraintId> conflicting;  // the smallest unsatisfied dependent set
    double seconds = 0.0;
    double analysisSeconds = 0.0;
};

}  // namespace QzAsmSolver
