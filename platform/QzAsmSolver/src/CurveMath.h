// Small vectors and the closed forms of the curves, written once for plain values and for jets.
// Nothing fails: a zero vector normalises to itself, a spline parameter outside the knots
// evaluates the end span's polynomial.
#pragma once

#include "BSplineMath.h"  // the base library's spline basis
#include "Jet.h"
#include "QzAsmSolver/SolverTypes.h"

#include <cmath>
#include <vector>

namespace QzAsmSolver::detail {

using std::atan2;
using std::cos;
using std::sin;
using std::sqrt;

template <class T>
struct Vec {
    int dim = 2;
    T c[3];
};

template <class T>
Vec<T> MakeVec(int dim) {
    Vec<T> v;
    v.dim = dim;
    for (int i = 0; i < 3; ++i)
        v.c[i] = T(0.0);
    return v;
}
template <class T>
Vec<T> operator+(const Vec<T>& a, const Vec<T>& b) {
    Vec<T> r = a;
    for (int i = 0; i < a.dim; ++i)
        r.c[i] = a.c[i] + b.c[i];
    return r;
}
template <class T>
Vec<T> operator-(const Vec<T>& a, const Vec<T>& b) {
    Vec<T> r = a;
    for (int i = 0; i < a.dim; ++i)
        r.c[i] = a.c[i] - b.c[i];
    return r;
}
template <class T, class S>
Vec<T> operator*(const S& s, const Vec<T>& a) {
    Vec<T> r = a;
    for (int i = 0; i < a.dim; ++i)
        r.c[i] = s * a.c[i];
    return r;
}
template <class T>
T Dot(const Vec<T>& a, const Vec<T>& b) {
    T r = a.c[0] * b.c[0];
    for (int i = 1; i < a.dim; ++i)
        r = r + a.c[i] * b.c[i];
    return r;
}
template <class T>
T Norm(const Vec<T>& a) {
    return sqrt(Dot(a, a));
}
template <class T>
Vec<T> Normalised(const Vec<T>& a) {
    const T n = Norm(a);
    if (ValueOf(n) == 0.0)
        return a;
    return (T(1.0) / n) * a;
}
// The z component of a x b in 2D.
template <class T>
T Cross2(const Vec<T>& a, const Vec<T>& b) {
    return a.c[0] * b.c[1] - a.c[1] * b.c[0];
}
template <class T>
Vec<T> Cross3(const Vec<T>& a, const Vec<T>& b) {
    Vec<T> r = MakeVec<T>(3);
    r.c[0] = a.c[1] * b.c[2] - a.c[2] * b.c[1];
    r.c[1] = a.c[2] * b.c[0] - a.c[0] * b.c[2];
    r.c[2] = a.c[0] * b.c[1] - a.c[1] * b.c[0];
    return r;
}
// 2D: a's component across b (the 2D cross product as one row); 3D: the cross product.
template <class T>
int CrossRows(int dim) {
    return dim == 2 ? 1 : 3;
}
template <class T>
void CrossInto(const Vec<T>& a, const Vec<T>& b, T* out) {
    if (a.dim == 2) {
        out[0] = Cross2(a, b);
        return;
    }
    const Vec<T> c = Cross3(a, b);
    for (int i = 0; i < 3; ++i)
        out[i] = c.c[i];
}

// Local indices of a point's coordinates inside an equation's parameter list.
struct LocalPoint {
    int dim = 0;
    int c[3] = {-1, -1, -1};
};

template <class T>
Vec<T> Read(const LocalPoint& p, const T* x) {
    Vec<T> v = MakeVec<T>(p.dim);
    for (int i = 0; i < p.dim; ++i)
        v.c[i] = x[p.c[i]];
    return v;
}

// A curve with its parameters as local indices; refAxis is the axis a 3D circle's frame is
// built from (the one least aligned with its normal when the equation was made).
struct LocalCurve {
    CurveKind kind = CurveKind::Line;
    int dim = 2;
    std::vector<int> p;
    int degree = 0;
    std::vector<double> knots;
    int refAxis = 0;
};

// A frame of unit vectors X, Y perpendicular to the normal n (3D circles and ellipses).
template <class T>
void CircleFrame(const Vec<T>& n, int refAxis, Vec<T>& x, Vec<T>& y) {
    const Vec<T> nz = Normalised(n);
    Vec<T> e = MakeVec<T>(3);
    e.c[refAxis] = T(1.0);
    x = Normalised(Cross3(nz, e));
    y = Cross3(nz, x);
}

template <class T>
void EllipseFrame3(const Vec<T>& n, const Vec<T>& major, Vec<T>& u, Vec<T>& v) {
    const Vec<T> nz = Normalised(n);
    u = Normalised(major - Dot(major, nz) * nz);
    v = Cross3(nz, u);
}

// Derivatives 0..order of the curve at t (out has order + 1 entries).
template <class T>
void CurveDerivatives(const LocalCurve& curve, const T* x, const T& t, int order, Vec<T>* out) {
    const int dim = curve.dim;
    auto point = [&](int first) {
        LocalPoint lp;
        lp.dim = dim;
        for (int i = 0; i < dim; ++i)
            lp.c[i] = curve.p[first + i];
        return Read(lp, x);
    };
    for (int k = 0; k <= order; ++k)
        out[k] = MakeVec<T>(dim);
    switch (curve.kind) {
        case CurveKind::Line: {
            const Vec<T> a = point(0);
            const Vec<T> d = point(dim) - a;
            out[0] = a + t * d;
            if (order >= 1)
                out[1] = d;
            return;
        }
        case CurveKind::Circle:
        case CurveKind::Ellipse: {
            const Vec<T> c = point(0);
            Vec<T> u, v;
            T ru, rv;
            if (curve.kind == CurveKind::Circle) {
                ru = rv = x[curve.p[dim == 2 ? 2 : 6]];
                if (dim == 2) {
                    u = MakeVec<T>(2);
                    v = MakeVec<T>(2);
                    u.c[0] = T(1.0);
                    v.c[1] = T(1.0);
                } else {
                    CircleFrame(point(3), curve.refAxis, u, v);
                }
            } else if (dim == 2) {
                ru = x[curve.p[2]];
                rv = x[curve.p[3]];
                const T phi = x[curve.p[4]];
                u = MakeVec<T>(2);
                v = MakeVec<T>(2);
                u.c[0] = cos(phi);
                u.c[1] = sin(phi);
                v.c[0] = -sin(phi);
                v.c[1] = cos(phi);
            } else {
                ru = x[curve.p[9]];
                rv = x[curve.p[10]];
                EllipseFrame3(point(3), point(6), u, v);
            }
            const T ct = cos(t), st = sin(t);
            // d^k/dt^k of (cos t, sin t) cycles through (c, s), (-s, c), (-c, -s), (s, -c).
            const T cs[4][2] = {{ct, st}, {-st, ct}, {-ct, -st}, {st, -ct}};
            for (int k = 0; k <= order; ++k) {
                out[k] = (ru * cs[k % 4][0]) * u + (rv * cs[k % 4][1]) * v;
                if (k == 0)
                    out[k] = c + out[k];
            }
            return;
        }
        case CurveKind::Spline: {
            const int poles = static_cast<int>(curve.p.size()) / dim;
            const double tv = ValueOf(t);
            const int span = zRcbBSplineMath::FindSpan(curve.degree, curve.knots, poles, tv);
            // Orders above the degree are not written: they vanish.
            zRcbBSplineMath::BasisTable ders{};
            zRcbBSplineMath::BasisDerivatives(span, tv, curve.degree, order + 1, curve.knots, ders);
            for (int k = 0; k <= order; ++k) {
                for (int i = 0; i < dim; ++i) {
                    T sum(0.0);
                    double slope = 0.0;
                    for (int j = 0; j <= curve.degree; ++j) {
                        const T& pole = x[curve.p[(span - curve.degree + j) * dim + i]];
                        sum = sum + ders[k][j] * pole;
                        slope += ders[k + 1][j] * ValueOf(pole);
                    }
                    out[k].c[i] = WithParameterSlope(sum, t, slope);
                }
            }
            return;
        }
    }
}

// Signed curvature in 2D, its magnitude in 3D.
template <class T>
T Curvature(const Vec<T>& d1, const Vec<T>& d2) {
    const T speed = Norm(d1);
    const T cube = speed * speed * speed;
    if (ValueOf(cube) == 0.0)
        return T(0.0);
    if (d1.dim == 2)
        return Cross2(d1, d2) / cube;
    return Norm(Cross3(d1, d2)) / cube;
}

// 2D: the tangent turned left; 3D: the principal normal.
template <class T>
Vec<T> CurveNormal(const Vec<T>& d1, const Vec<T>& d2) {
    if (d1.dim == 2) {
        Vec<T> n = MakeVec<T>(2);
        n.c[0] = -d1.c[1];
        n.c[1] = d1.c[0];
        return Normalised(n);
    }
    const Vec<T> tangent = Normalised(d1);
    return Normalised(d2 - Dot(d2, tangent) * tangent);
}

}  // namespace QzAsmSolver::detail
