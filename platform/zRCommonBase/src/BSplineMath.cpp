// B-spline arithmetic: spans, basis functions, evaluation and global interpolation (sparse solve).
// Interpolation answers nothing when its linear system is singular; evaluation never fails.
#include "BSplineMath.h"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>

namespace zRcbBSplineMath {

// Evaluates B-spline curves at a parameter and builds curves that pass through given points. Both
// uses start the same way: find the knot span that holds the parameter, then compute the degree +
// 1 basis functions that can be nonzero there. Evaluation sums control points with those values,
// while interpolation writes them as rows of a linear system whose solution is the control points.
// Open curves give a banded system and closed ones a wrapped system, so each has its own solver.
// Knot vectors are flat here, with repeated knots written out and in non-decreasing order.
int FindSpan(int degree, const std::vector<double>& U, int n, double u) {
    const int p = degree;
    // U[n] ends the domain. Spans are half-open, so the end value needs this case to land in the
    // last span; larger parameters are clamped to it as well.
    if (u >= U[n])
        return n - 1;
    if (u <= U[p])
        return p;
    int low = p, high = n;
    int mid = (low + high) / 2;
    // Half-open spans make the search step over zero-length ones at repeated knots. With knots 0,
    // 0, 0, 0.5, 1, 1, 1, degree 2 and n = 4, u = 0.5 gives span 3, not 2.
    while (u < U[mid] || u >= U[mid + 1]) {
        if (u < U[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// Fills ders[k][j] with the k-th derivative of basis function span - p + j. Orders above the
// degree are cut off and their rows are not written, so callers must not read them.
void BasisDerivatives(int span, double u, int degree, int order, const std::vector<double>& U,
                      BasisTable& ders) {
    const int p = degree;
    order = std::min(order, p);
    // Column j of the upper triangle, diagonal included, holds the degree j basis functions; the
    // lower triangle holds the knot differences they were divided by. The derivative pass below
    // needs both.
    BasisTable ndu;
    std::array<double, kMaxDegree + 1> left{}, right{};
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            // A zero knot difference comes from repeated knots; its quotient counts as 0, which
            // avoids a division by zero. For degree 1, knots 0, 0, 1, 1 and u = 0.25 the loop
            // yields 0.75 and 0.25.
            const double temp = ndu[j][r] == 0.0 ? 0.0 : ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    // Two rows suffice, because the coefficients of derivative k depend only on those of k - 1; s1
    // and s2 swap roles after each order.
    std::array<std::array<double, kMaxDegree + 1>, 2> a;
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= order; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] == 0.0 ? 0.0 : a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // The bounds keep rk + j within the lower degree functions that exist on this span;
            // outside them the table holds no matching entry.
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
    // The loop above leaves out the degree factors, applied here as p, p(p - 1) and so on: for
    // degree 3 they are 3, 6 and 6.
    double factor = p;
    for (int k = 1; k <= order; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k][j] *= factor;
        factor *= (p - k);
    }
}

// Returns the point (order 0) and its derivatives up to the given order. Empty weights mean a
// non-rational curve; otherwise there must be one weight per control point.
std::vector<Vector> Derivatives(int degree, const std::vector<double>& knots,
                                const std::vector<Point>& points,
                                const std::vector<double>& weights, double u, int order) {
    const int p = degree;
    const int span = FindSpan(p, knots, static_cast<int>(points.size()), u);
    BasisTable ders;
    BasisDerivatives(span, u, p, order, knots, ders);
    const bool rational = !weights.empty();
    std::vector<Vector> weighted(order + 1);
    std::vector<double> w(order + 1, 0.0);
    // Beyond the degree the polynomial sums get no contribution. The rational result may still be
    // nonzero there, so the quotient loop below runs to the full order.
    for (int k = 0; k <= std::min(order, p); ++k) {
        for (int j = 0; j <= p; ++j) {
            const int i = span - p + j;
            const double wi = rational ? weights[i] : 1.0;
            weighted[k] += points[i].AsVector() * (ders[k][j] * wi);
            w[k] += ders[k][j] * wi;
        }
    }
    if (!rational)
        return weighted;
    // Derivatives of A(u) / w(u) by the Leibniz rule.
    std::vector<Vector> result(order + 1);
    // Orders must rise, since each uses the lower results already divided by the weight. For k = 2
    // the binomials are 2 and 1, giving (A'' - 2 w' C' - w'' C) / w, with C the curve.
    for (int k = 0; k <= order; ++k) {
        Vector v = weighted[k];
        double binomial = 1.0;
        for (int i = 1; i <= k; ++i) {
            binomial = binomial * (k - i + 1) / i;
            v -= result[k - i] * (binomial * w[i]);
        }
        result[k] = v / w[0];
    }
    return result;
}

// Takes the point farthest from the first, then the one farthest from that chord, so the normal
// comes from a wide triangle and is less sensitive to noise. The outputs are written only on
// success, and the normal's sign depends on the order of the points.
bool PlaneOfPoints(const std::vector<Point>& points, double tolerance, Point& origin,
                   Vector& normal) {
    if (points.size() < 3)
        return false;
    const Point& p0 = points.front();
    std::size_t far1 = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].SquaredDistanceTo(p0) > points[far1].SquaredDistanceTo(p0))
            far1 = i;
    const Vector chord = points[far1] - p0;
    const double chordLength = chord.Length();
    if (chordLength <= tolerance)
        return false;
    std::size_t far2 = 0;
    double best = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = (points[i] - p0).Cross(chord).Length() / chordLength;
        if (d > best) {
            best = d;
            far2 = i;
        }
    }
    // All points lie on one line within the tolerance, so no single plane is determined.
    if (best <= tolerance)
        return false;
    Vector n = chord.Cross(points[far2] - p0);
    n = n / n.Length();
    for (const Point& p : points)
        if (std::abs((p - p0).Dot(n)) > tolerance)
            return false;
    origin = p0;
    normal = n;
    return true;
}

// Knots 0, 0.5, 1 with multiplicities 3, 1, 3 become 0, 0, 0, 0.5, 1, 1, 1. Negative
// multiplicities count as 0, and surplus entries of the longer list are ignored.
std::vector<double> FlattenKnots(const std::vector<double>& knots,
                                 const std::vector<int>& multiplicities) {
    std::vector<double> flat;
    for (std::size_t i = 0; i < knots.size() && i < multiplicities.size(); ++i)
        flat.insert(flat.end(), static_cast<std::size_t>(std::max(multiplicities[i], 0)), knots[i]);
    return flat;
}

// The reverse of FlattenKnots. The knots output must not be the flat input itself, because it is
// cleared before the input is read.
void CompressKnots(const std::vector<double>& flat, double tolerance, std::vector<double>& knots,
                   std::vector<int>& multiplicities) {
    knots.clear();
    multiplicities.clear();
    for (double k : flat) {
        // Compares with the first value of the group, so a chain of small steps cannot drift: with
        // tolerance 0.1, the values 0, 0.08, 0.16 give knots 0 and 0.16.
        if (!knots.empty() && std::abs(k - knots.back()) <= tolerance) {
            ++multiplicities.back();
        } else {
            knots.push_back(k);
            multiplicities.push_back(1);
        }
    }
}

// Spaces parameters by the distance between neighbours, scaled to run from 0 to 1: points at x =
// 0, 1, 4 give 0, 0.25, 1. Closing appends one more value for the return to the first point, so
// the first point must not be repeated at the end.
std::vector<double> ChordParameters(const std::vector<Point>& points, bool closing) {
    const std::size_t n = points.size();
    std::vector<double> u(1, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        u.push_back(u.back() + points[i].DistanceTo(points[i - 1]));
    if (closing && n > 0)
        u.push_back(u.back() + points.front().DistanceTo(points.back()));
    const double total = u.back();
    // The negated test also rejects a NaN total.
    if (!(total > 0.0))
        return {};
    for (double& v : u)
        v /= total;
    // Coincident neighbours would give a repeated parameter and a singular system.
    for (std::size_t i = 1; i < u.size(); ++i)
        if (!(u[i] > u[i - 1]))
            return {};
    return u;
}

namespace {

using Triplets = std::vector<Eigen::Triplet<double>>;

// Solves A X = B for three right-hand sides; false when A is singular.
bool SolveSparse(int size, const Triplets& entries, const Eigen::MatrixXd& rhs,
                 Eigen::MatrixXd& solution) {
    Eigen::SparseMatrix<double> a(size, size);
    // Entries with the same row and column are added together. The periodic system relies on this
    // when its wrapped columns coincide, as with 3 points and degree 3.
    a.setFromTriplets(entries.begin(), entries.end());
    // Natural ordering suits the banded (or wrapped banded) systems of interpolation.
    Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::NaturalOrdering<int>> solver;
    solver.analyzePattern(a);
    solver.factorize(a);
    if (solver.info() != Eigen::Success)
        return false;
    solution = solver.solve(rhs);
    // A nearly singular matrix can pass factorisation and still yield infinities or NaN.
    if (solver.info() != Eigen::Success || !solution.allFinite())
        return false;
    return true;
}

// Solves A X = B for a banded A (the open interpolation systems: every row's entries lie within
// a few columns of its diagonal) by Gaussian elimination with partial pivoting inside the band,
// in time linear in the size. False when A is singular.
bool SolveBanded(int size, const Triplets& entries, const Eigen::MatrixXd& rhs,
                 Eigen::MatrixXd& solution) {
    int lower = 0, upper = 0;
    for (const auto& e : entries) {
        lower = std::max(lower, e.row() - e.col());
        upper = std::max(upper, e.col() - e.row());
    }
    // Row i keeps columns i - lower .. i + upper + lower (pivoting widens the upper band).
    const int width = 2 * lower + upper + 1;
    std::vector<double> band(static_cast<std::size_t>(size) * width, 0.0);
    // Valid only for columns inside the row's stored window; with lower = upper = 1 each row has 4
    // slots, for columns row - 1 to row + 2.
    auto at = [&](int row, int col) -> double& {
        return band[static_cast<std::size_t>(row) * width + (col - row + lower)];
    };
    for (const auto& e : entries)
        at(e.row(), e.col()) += e.value();
    Eigen::MatrixXd b = rhs;
    double scale = 0.0;
    for (double v : band)
        scale = std::max(scale, std::abs(v));
    for (int k = 0; k < size; ++k) {
        const int last = std::min(size - 1, k + lower);
        int pivot = k;
        for (int i = k + 1; i <= last; ++i)
            if (std::abs(at(i, k)) > std::abs(at(pivot, k)))
                pivot = i;
        // The threshold is relative to the largest coefficient, so scaling the whole system does
        // not change the verdict. An all-zero or NaN pivot fails too.
        if (!(std::abs(at(pivot, k)) > 1e-14 * scale))
            return false;
        // A row swapped up from as far as k + lower brings entries up to this column.
        const int right = std::min(size - 1, k + upper + lower);
        if (pivot != k) {
            for (int j = k; j <= right; ++j)
                std::swap(at(k, j), at(pivot, j));
            b.row(k).swap(b.row(pivot));
        }
        for (int i = k + 1; i <= last; ++i) {
            const double f = at(i, k) / at(k, k);
            if (f == 0.0)
                continue;
            for (int j = k; j <= right; ++j)
                at(i, j) -= f * at(k, j);
            b.row(i) -= f * b.row(k);
        }
    }
    solution.resize(size, rhs.cols());
    for (int i = size - 1; i >= 0; --i) {
        Eigen::RowVectorXd value = b.row(i);
        for (int j = i + 1; j <= std::min(size - 1, i + upper + lower); ++j)
            value -= at(i, j) * solution.row(j);
        solution.row(i) = value / at(i, i);
    }
    return solution.allFinite();
}

void SetRow(Eigen::MatrixXd& rhs, int row, const Vector& v) {
    rhs(row, 0) = v.X();
    rhs(row, 1) = v.Y();
    rhs(row, 2) = v.Z();
}

}  // namespace

// Solves for one control point per condition: n points plus each derivative given. Derivatives are
// taken with respect to the parameter, so their length must match its scale. The parameters must
// not decrease, which is not checked here.
std::optional<FlatCurve> InterpolateOpen(const std::vector<Point>& points,
                                         const std::vector<double>& parameters, int degree,
                                         const Vector* startDerivative,
                                         const Vector* endDerivative) {
    const int n = static_cast<int>(points.size());
    const int p = degree;
    if (n < 2 || static_cast<int>(parameters.size()) != n || p < 1 || p > kMaxDegree)
        return std::nullopt;
    const int m = n + (startDerivative ? 1 : 0) + (endDerivative ? 1 : 0);
    if (p > m - 1)
        return std::nullopt;

    // Parameters with the ends repeated where a derivative adds an unknown, averaged into knots.
    std::vector<double> extended;
    if (startDerivative)
        extended.push_back(parameters.front());
    extended.insert(extended.end(), parameters.begin(), parameters.end());
    if (endDerivative)
        extended.push_back(parameters.back());

    FlatCurve curve;
    curve.degree = p;
    curve.knots.assign(p + 1, parameters.front());
    // Averaging p consecutive parameters keeps the knots spread like the data, which keeps the
    // system solvable. Parameters 0, 0.25, 0.5, 1 with degree 2 give the single inner knot 0.375.
    for (int j = 1; j <= m - p - 1; ++j) {
        double sum = 0.0;
        for (int i = j; i <= j + p - 1; ++i)
            sum += extended[i];
        curve.knots.push_back(sum / p);
    }
    curve.knots.insert(curve.knots.end(), p + 1, parameters.back());
    curve.points.resize(m);

    Triplets entries;
    Eigen::MatrixXd rhs(m, 3);
    int row = 0;
    auto addRow = [&](double u, int order, const Vector& value) {
        const int span = FindSpan(curve, u);
        BasisTable ders;
        BasisDerivatives(span, u, p, order, curve.knots, ders);
        for (int j = 0; j <= p; ++j)
            if (ders[order][j] != 0.0)
                entries.emplace_back(row, span - p + j, ders[order][j]);
        SetRow(rhs, row, value);
        ++row;
    };
    // The rows go in parameter order, with each derivative next to its end point, so entries stay
    // near the diagonal as SolveBanded expects.
    addRow(parameters.front(), 0, points.front().AsVector());
    if (startDerivative)
        addRow(parameters.front(), 1, *startDerivative);
    for (int k = 1; k < n - 1; ++k)
        addRow(parameters[k], 0, points[k].AsVector());
    if (endDerivative)
        addRow(parameters.back(), 1, *endDerivative);
    addRow(parameters.back(), 0, points.back().AsVector());

    Eigen::MatrixXd solution;
    if (!SolveBanded(m, entries, rhs, solution))
        return std::nullopt;
    for (int i = 0; i < m; ++i)
        curve.points[i] = Point(solution(i, 0), solution(i, 1), solution(i, 2));
    return curve;
}

// Builds a closed curve with period 1 through the points. There are k unknown control points, and
// p more repeat the first ones so that the curve joins smoothly at the seam.
std::optional<FlatCurve> InterpolatePeriodic(const std::vector<Point>& points, int degree,
                                             std::vector<double>* parameterOut) {
    const int k = static_cast<int>(points.size());
    const int p = degree;
    if (k < 3 || p < 1 || p > kMaxDegree)
        return std::nullopt;
    std::vector<double> u = ChordParameters(points, true);
    if (u.empty())
        return std::nullopt;

    // One period of knots: at the parameters for odd degrees, between them for even degrees
    // (knots at the parameters make the even-degree system singular for an even point count).
    std::vector<double> tau(k);
    // For i = 0 the previous parameter is the last one, a period earlier. Four evenly spaced
    // points with degree 2 give -0.125, 0.125, 0.375, 0.625; the shift then starts the knots at 0
    // and moves the points to 0.125, 0.375, 0.625, 0.875.
    for (int i = 0; i < k; ++i)
        tau[i] = (p % 2 == 1) ? u[i] : 0.5 * ((i == 0 ? u[k - 1] - 1.0 : u[i - 1]) + u[i]);
    const double shift = tau[0];
    for (double& t : tau)
        t -= shift;
    std::vector<double> params(u.begin(), u.begin() + k);
    for (double& v : params)
        v -= shift;

    FlatCurve curve;
    curve.degree = p;
    const int controls = k + p;
    curve.knots.resize(controls + p + 1);
    for (int i = 0; i < controls + p + 1; ++i) {
        const int offset = i - p;
        // Floor division, since plain integer division rounds towards zero. With k = 4 and p = 3,
        // i = 0 has offset -3 and wraps -1, so the knot is tau[1] - 1.
        const int wraps = offset >= 0 ? offset / k : -((-offset + k - 1) / k);
        curve.knots[i] = tau[offset - wraps * k] + wraps;
    }
    curve.points.resize(controls);

    Triplets entries;
    Eigen::MatrixXd rhs(k, 3);
    for (int row = 0; row < k; ++row) {
        const int span = FindSpan(curve, params[row]);
        BasisTable ders;
        BasisDerivatives(span, params[row], p, 0, curve.knots, ders);
        for (int j = 0; j <= p; ++j)
            if (ders[0][j] != 0.0)
                entries.emplace_back(row, (span - p + j) % k, ders[0][j]);
        SetRow(rhs, row, points[row].AsVector());
    }
    Eigen::MatrixXd solution;
    if (!SolveSparse(k, entries, rhs, solution))
        return std::nullopt;
    for (int i = 0; i < controls; ++i) {
        const int s = i % k;
        curve.points[i] = Point(solution(s, 0), solution(s, 1), solution(s, 2));
    }
    // Callers need these values because for even degrees the shift makes them differ from the
    // plain chord parameters.
    if (parameterOut)
        *parameterOut = params;
    return curve;
}

}  // namespace zRcbBSplineMath
