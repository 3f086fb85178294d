// The equation base, the curve references, the local layout and the spline basis. Nothing here
// fails; bad references are caught by the layout and refused by the makers.
#include "QzAsmSolver/Equation.h"

#include "LocalLayout.h"

#include <algorithm>
#include <utility>

namespace QzAsmSolver {

// Sets up an equation's parameter list and builds the curve references and local layouts that
// equations are written on. An equation's list holds the outside ids first and the internal ones
// from internalBase_ on. That base is read from the member params_ after the move, so params_ must
// be declared before it. Curve factories flatten ids in a fixed order and mark a malformed curve
// with dim 0, which the layout then turns into its own invalid state.
Equation::Equation(EquationKind kind, int rows, int nominalRank, std::vector<ParameterId> params,
                   std::vector<double> constants, int internalCount)
    : kind_(kind),
      rows_(rows),
      nominalRank_(nominalRank),
      params_(std::move(params)),
      constants_(std::move(constants)),
      internalCount_(internalCount),
      internalBase_(static_cast<int>(params_.size())) {}

// Replaces the whole list, bound internal ids included, so BindInternal has to run again
// afterwards if there are internals.
void Equation::AdoptParameters(std::vector<ParameterId> params) {
    params_ = std::move(params);
    internalBase_ = static_cast<int>(params_.size());
}

void Equation::BindInternal(ParameterId first) {
    // Cutting back to the outside ids first lets a second binding replace the earlier one. With 4
    // outside ids, 2 internals and first = 10, slots 4 and 5 get 10 and 11.
    params_.resize(internalBase_);
    for (int i = 0; i < internalCount_; ++i)
        params_.push_back(first + i);
}

namespace {

void AppendPoint(std::vector<ParameterId>& out, const PointRef& p) {
    for (int i = 0; i < p.dim && i < 3; ++i)
        out.push_back(p.c[i]);
}

}  // namespace

CurveRef CurveRef::Line(const LineRef& line) {
    CurveRef c;
    c.kind = CurveKind::Line;
    c.dim = line.start.dim;
    AppendPoint(c.params, line.start);
    AppendPoint(c.params, line.end);
    if (line.end.dim != c.dim)
        c.dim = 0;
    return c;
}

CurveRef CurveRef::Circle(const PointRef& centre, ParameterId radius) {
    CurveRef c;
    c.kind = CurveKind::Circle;
    c.dim = centre.dim == 2 ? 2 : 0;
    AppendPoint(c.params, centre);
    c.params.push_back(radius);
    return c;
}

CurveRef CurveRef::Circle(const PointRef& centre, const VectorRef& normal, ParameterId radius) {
    CurveRef c;
    c.kind = CurveKind::Circle;
    c.dim = centre.dim == 3 && normal.dim == 3 ? 3 : 0;
    // CurveDerivatives reads by position: centre at 0 to 2, normal at 3 to 5, radius at 6.
    AppendPoint(c.params, centre);
    AppendPoint(c.params, normal);
    c.params.push_back(radius);
    return c;
}

CurveRef CurveRef::Ellipse(const PointRef& centre, ParameterId major, ParameterId minor,
                           ParameterId angle) {
    CurveRef c;
    c.kind = CurveKind::Ellipse;
    c.dim = centre.dim == 2 ? 2 : 0;
    AppendPoint(c.params, centre);
    c.params.insert(c.params.end(), {major, minor, angle});
    return c;
}

CurveRef CurveRef::Ellipse(const PointRef& centre, const VectorRef& normal,
                           const VectorRef& majorDirection, ParameterId major, ParameterId minor) {
    CurveRef c;
    c.kind = CurveKind::Ellipse;
    c.dim = centre.dim == 3 && normal.dim == 3 && majorDirection.dim == 3 ? 3 : 0;
    AppendPoint(c.params, centre);
    AppendPoint(c.params, normal);
    AppendPoint(c.params, majorDirection);
    // The radii land at 9 and 10, after three triples.
    c.params.insert(c.params.end(), {major, minor});
    return c;
}

CurveRef CurveRef::Spline(const std::vector<PointRef>& poles, int degree,
                          std::vector<double> knots) {
    CurveRef c;
    c.kind = CurveKind::Spline;
    c.dim = poles.empty() ? 0 : poles.front().dim;
    for (const PointRef& p : poles) {
        // Once zeroed, dim stays 0, since a later pole can only mismatch it or be 0 too.
        if (p.dim != c.dim)
            c.dim = 0;
        AppendPoint(c.params, p);
    }
    c.degree = degree;
    c.knots = std::move(knots);
    // Four poles of degree 3 need 8 knots; repeated knots pass, as the order need not be strict.
    const bool shaped = degree >= 1 && static_cast<int>(poles.size()) > degree &&
                        c.knots.size() == poles.size() + degree + 1 &&
                        std::is_sorted(c.knots.begin(), c.knots.end());
    if (!shaped)
        c.dim = 0;
    return c;
}

namespace detail {

LocalCurve LocalLayout::Curve(const CurveRef& c) {
    LocalCurve lc;
    lc.kind = c.kind;
    lc.dim = c.dim;
    lc.degree = c.degree;
    lc.knots = c.knots;
    if (c.dim != 2 && c.dim != 3)
        valid_ = false;
    // Order is kept, so the factories' offsets also hold in lc.p.
    for (ParameterId id : c.params)
        lc.p.push_back(Add(id));
    return lc;
}

LocalDirection MakeLocalDirection(LocalLayout& layout, const DirectionRef& d) {
    LocalDirection ld;
    ld.head = layout.Point(d.head);
    // A tail of dim 0 means the head alone gives the direction.
    ld.hasTail = d.tail.dim != 0;
    if (ld.hasTail) {
        ld.tail = layout.Point(d.tail);
        // A mismatch is signalled through the layout with id -1; ld is still returned.
        if (d.tail.dim != d.head.dim)
            layout.Add(-1);
    }
    return ld;
}

}  // namespace detail
}  // namespace QzAsmSolver
