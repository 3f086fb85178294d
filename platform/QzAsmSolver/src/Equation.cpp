// The equation base, the curve references, the local layout and the spline basis. Nothing here
// fails; bad references are caught by the layout and refused by the makers.
#include "QzAsmSolver/Equation.h"

#include "LocalLayout.h"

#include <algorithm>
#include <utility>

namespace QzAsmSolver {

Equation::Equation(EquationKind kind, int rows, int nominalRank, std::vector<ParameterId> params,
                   std::vector<double> constants, int internalCount)
    : kind_(kind),
      rows_(rows),
      nominalRank_(nominalRank),
      params_(std::move(params)),
      constants_(std::move(constants)),
      internalCount_(internalCount),
      internalBase_(static_cast<int>(params_.size())) {}

void Equation::AdoptParameters(std::vector<ParameterId> params) {
    params_ = std::move(params);
    internalBase_ = static_cast<int>(params_.size());
}

void Equation::BindInternal(ParameterId first) {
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
    c.params.insert(c.params.end(), {major, minor});
    return c;
}

CurveRef CurveRef::Spline(const std::vector<PointRef>& poles, int degree,
                          std::vector<double> knots) {
    CurveRef c;
    c.kind = CurveKind::Spline;
    c.dim = poles.empty() ? 0 : poles.front().dim;
    for (const PointRef& p : poles) {
        if (p.dim != c.dim)
            c.dim = 0;
        AppendPoint(c.params, p);
    }
    c.degree = degree;
    c.knots = std::move(knots);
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
    for (ParameterId id : c.params)
        lc.p.push_back(Add(id));
    return lc;
}

LocalDirection MakeLocalDirection(LocalLayout& layout, const DirectionRef& d) {
    LocalDirection ld;
    ld.head = layout.Point(d.head);
    ld.hasTail = d.tail.dim != 0;
    if (ld.hasTail) {
        ld.tail = layout.Point(d.tail);
        if (d.tail.dim != d.head.dim)
            layout.Add(-1);
    }
    return ld;
}

int FindSpan(int poleCount, int degree, const std::vector<double>& knots, double t) {
    const int last = poleCount - 1;
    if (t >= knots[last + 1])
        return last;
    if (t <= knots[degree])
        return degree;
    const auto it = std::upper_bound(knots.begin() + degree, knots.begin() + last + 2, t);
    return static_cast<int>(it - knots.begin()) - 1;
}

void BasisDerivatives(int span, double t, int degree, int order, const std::vector<double>& knots,
                      std::vector<std::vector<double>>& ders) {
    const int p = degree;
    std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1, 0.0));
    std::vector<double> left(p + 1), right(p + 1);
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[j][r] == 0.0 ? 0.0 : ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    ders.assign(order + 1, std::vector<double>(p + 1, 0.0));
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    std::vector<std::vector<double>> a(2, std::vector<double>(p + 1, 0.0));
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= order && k <= p; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] == 0.0 ? 0.0 : a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] == 0.0
                               ? 0.0
                               : (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] == 0.0 ? 0.0 : -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (int k = 1; k <= order && k <= p; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k][j] *= factor;
        factor *= (p - k);
    }
}

}  // namespace detail
}  // namespace QzAsmSolver
