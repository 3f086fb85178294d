// Forward-mode differentiation: a value with its exact gradient over an equation's local
// parameters, so that the curve forms get their analytic Jacobians from their closed forms.
// Gradients hold at most kJetCapacity entries; the equation makers refuse more.
#pragma once

#include <cmath>

namespace QzAsmSolver::detail {

constexpr int kJetCapacity = 64;

struct Jet {
    double v = 0.0;
    int n = 0;  // entries of d in use; a constant has none
    double d[kJetCapacity];

    Jet() = default;
    Jet(double value) : v(value) {}  // NOLINT: constants mix freely with jets
    static Jet Variable(double value, int index, int count) {
        Jet j(value);
        j.n = count;
        for (int i = 0; i < count; ++i)
            j.d[i] = 0.0;
        j.d[index] = 1.0;
        return j;
    }
    Jet(const Jet& o) : v(o.v), n(o.n) {
        for (int i = 0; i < n; ++i)
            d[i] = o.d[i];
    }
    Jet& operator=(const Jet& o) {
        v = o.v;
        n = o.n;
        for (int i = 0; i < n; ++i)
            d[i] = o.d[i];
        return *this;
    }
    double Slope(int i) const { return i < n ? d[i] : 0.0; }
};

// a * x + b * y on the gradients, with value v.
inline Jet Combine(double v, double a, const Jet& x, double b, const Jet& y) {
    Jet r(v);
    r.n = x.n > y.n ? x.n : y.n;
    for (int i = 0; i < r.n; ++i)
        r.d[i] = a * x.Slope(i) + b * y.Slope(i);
    return r;
}
inline Jet Chain(double v, double slope, const Jet& x) {
    Jet r(v);
    r.n = x.n;
    for (int i = 0; i < r.n; ++i)
        r.d[i] = slope * x.d[i];
    return r;
}

inline Jet operator+(const Jet& a, const Jet& b) {
    return Combine(a.v + b.v, 1, a, 1, b);
}
inline Jet operator-(const Jet& a, const Jet& b) {
    return Combine(a.v - b.v, 1, a, -1, b);
}
inline Jet operator*(const Jet& a, const Jet& b) {
    return Combine(a.v * b.v, b.v, a, a.v, b);
}
inline Jet operator/(const Jet& a, const Jet& b) {
    return Combine(a.v / b.v, 1.0 / b.v, a, -a.v / (b.v * b.v), b);
}
inline Jet operator+(const Jet& a, double b) {
    return Chain(a.v + b, 1.0, a);
}
inline Jet operator+(double a, const Jet& b) {
    return Chain(a + b.v, 1.0, b);
}
inline Jet operator-(const Jet& a, double b) {
    return Chain(a.v - b, 1.0, a);
}
inline Jet operator-(double a, const Jet& b) {
    return Chain(a - b.v, -1.0, b);
}
inline Jet operator*(const Jet& a, double b) {
    return Chain(a.v * b, b, a);
}
inline Jet operator*(double a, const Jet& b) {
    return Chain(a * b.v, a, b);
}
inline Jet operator/(const Jet& a, double b) {
    return Chain(a.v / b, 1.0 / b, a);
}
inline Jet operator-(const Jet& a) {
    return Chain(-a.v, -1.0, a);
}
inline Jet& operator+=(Jet& a, const Jet& b) {
    return a = a + b;
}
inline Jet& operator-=(Jet& a, const Jet& b) {
    return a = a - b;
}

inline Jet sqrt(const Jet& a) {
    const double s = std::sqrt(a.v);
    return Chain(s, s > 0.0 ? 0.5 / s : 0.0, a);
}
inline Jet sin(const Jet& a) {
    return Chain(std::sin(a.v), std::cos(a.v), a);
}
inline Jet cos(const Jet& a) {
    return Chain(std::cos(a.v), -std::sin(a.v), a);
}
inline Jet atan2(const Jet& y, const Jet& x) {
    const double q = x.v * x.v + y.v * y.v;
    if (q == 0.0)
        return Jet(0.0);
    return Combine(std::atan2(y.v, x.v), -y.v / q, x, x.v / q, y);
}

inline double ValueOf(double x) {
    return x;
}
inline double ValueOf(const Jet& x) {
    return x.v;
}

// x with its gradient extended by slope times the gradient of t: how a value computed at a
// fixed curve parameter moves when the parameter t itself moves.
inline double WithParameterSlope(double x, double, double) {
    return x;
}
inline Jet WithParameterSlope(const Jet& x, const Jet& t, double slope) {
    return Combine(x.v, 1.0, x, slope, t);
}

}  // namespace QzAsmSolver::detail
