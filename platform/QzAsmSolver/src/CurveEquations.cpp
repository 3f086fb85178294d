// The forms on lines, directions and curves, written once over plain values and jets so that
// their analytic Jacobians follow from the closed forms. Makers answer null for references of
// mixed dimension, a curve kind the form does not take, or more parameters than a jet holds.
#include "QzAsmSolver/Equations.h"

#include "LocalLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QzAsmSolver {
namespace {

using namespace detail;

// Expresses geometric constraints on lines, directions and curves as residuals that vanish when
// the constraint holds. A maker checks kinds and dimensions, and Build then constructs the
// equation over a fresh layout of local parameters and lets it adopt that layout. The residuals
// are written in Compute, a template that takes plain values or jets. Prepare looks at the current
// values beforehand: it guesses the equation's internal unknowns, such as a curve parameter, and
// settles discrete choices, such as a side or a reference axis, which Compute then treats as
// fixed.
constexpr double kPi = 3.14159265358979323846;

// Copies the equation's parameters from the array indexed by ParameterId into local order, the
// order in which the LocalPoint and LocalCurve members index them. The target must hold as many
// values as the equation has parameters; the callers use arrays of kJetCapacity.
void Gather(const Equation& e, const double* values, double* local) {
    const auto& ids = e.Parameters();
    for (size_t i = 0; i < ids.size(); ++i)
        local[i] = values[ids[i]];
}

// The range a curve's parameter is searched over when a first value is guessed.
void SearchRange(const LocalCurve& c, double& t0, double& t1) {
    // A spline is defined between knot number degree and knot number poles. With 8 coordinate
    // entries in 2D there are 4 poles, so a cubic runs from knots[3] to knots[4].
    if (c.kind == CurveKind::Spline) {
        const int poles = static_cast<int>(c.p.size()) / c.dim;
        t0 = c.knots[c.degree];
        t1 = c.knots[poles];
    } else if (c.kind == CurveKind::Line) {
        // This window only seeds the search. The Newton steps in Project are not clamped to it, so
        // a foot point further along the line can still be reached.
        t0 = -1.0;
        t1 = 2.0;
    } else {
        t0 = 0.0;
        t1 = 2.0 * kPi;
    }
}

Vec<double> PointAt(const LocalCurve& c, const double* x, double t) {
    Vec<double> d[1];
    CurveDerivatives(c, x, t, 0, d);
    return d[0];
}

// The curve parameter nearest to p: sampled, then refined by Newton steps on (C - p) . C'.
double Project(const LocalCurve& c, const double* x, const Vec<double>& p) {
    // Sampling comes first because the distance to a curve can have several local minima, and
    // Newton alone would settle in whichever is near its start. The 97 samples include both ends;
    // on a circle they lie 3.75 degrees apart. Equal distances keep the earlier sample.
    double t0, t1;
    SearchRange(c, t0, t1);
    const int samples = 96;
    double best = t0, bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i <= samples; ++i) {
        const double t = t0 + (t1 - t0) * i / samples;
        const double dist = Dot(PointAt(c, x, t) - p, PointAt(c, x, t) - p);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = t;
        }
    }
    for (int step = 0; step < 12; ++step) {
        Vec<double> d[3];
        CurveDerivatives(c, x, best, 2, d);
        const Vec<double> w = d[0] - p;
        const double f = Dot(w, d[1]);
        // This is the derivative of f, hence half the second derivative of the squared distance.
        // When it is not positive the step would head for a maximum or divide by zero, so the
        // current parameter stands. For p at the centre of a circle of radius 2 it is 4 - 4 = 0.
        const double df = Dot(d[1], d[1]) + Dot(w, d[2]);
        if (df <= 0.0)
            break;
        best -= f / df;
    }
    return best;
}

// A length that one unit of the curve's parameter moves along it.
double ParameterScale(const LocalCurve& c, const double* x) {
    // Takes the speed at the middle of the search range as typical of the whole curve: a circle of
    // radius 5 gives 5 per radian. A vanishing derivative there answers 1, so the scale is never
    // zero.
    double t0, t1;
    SearchRange(c, t0, t1);
    Vec<double> d[2];
    CurveDerivatives(c, x, 0.5 * (t0 + t1), 1, d);
    const double speed = Norm(d[1]);
    return speed > 0.0 ? speed : 1.0;
}

// Brings an angle into (-pi, pi] by whole turns: 3.5 becomes about -2.783, and -pi becomes pi. The
// shift is a plain number found from the value alone, so the derivatives of a jet pass through
// unchanged.
template <class T>
T WrapAngle(const T& a) {
    double shift = 0.0;
    const double v = ValueOf(a);
    while (v + shift > kPi)
        shift -= 2.0 * kPi;
    while (v + shift <= -kPi)
        shift += 2.0 * kPi;
    return a + shift;
}

// Signed distance of p from the line through a along d (left positive); the distance from a
// when the line has no direction.
template <class T>
T SignedDistanceToLine(const Vec<T>& a, const Vec<T>& d, const Vec<T>& p) {
    const T length = Norm(d);
    // Dividing by the length makes the result a true distance however long d is: d = (2, 0) and p
    // - a = (1, 3) give 6 / 2 = 3. The branch is chosen on the plain value, for numbers and jets
    // alike.
    return ValueOf(length) > 0.0 ? Cross2(d, p - a) / length : Norm(p - a);
}

// Supplies an empty Prepare, so that equations with neither internal unknowns nor a choice to
// settle need not write one. Classes that have either override it.
template <class E>
class CurveEquation : public JetEquation<E> {
public:
    using JetEquation<E>::JetEquation;
    void Prepare(const double*, double*) override {}
};

// Holds a point on the infinite line through two points. In 2D one signed distance is enough. In
// 3D the position along the line becomes an internal unknown and three rows compare the point with
// that position, so three rows less one unknown leave the two conditions a line imposes.
class PointOnLine final : public CurveEquation<PointOnLine> {
public:
    PointOnLine(LocalLayout& l, const PointRef& p, const LineRef& line)
        : CurveEquation(EquationKind::PointOnLine, p.dim == 2 ? 1 : 3, p.dim == 2 ? 1 : 3, {}, {},
                        p.dim == 2 ? 0 : 1) {
        p_ = l.Point(p);
        a_ = l.Point(line.start);
        b_ = l.Point(line.end);
    }
    void Prepare(const double* values, double* internal) override {
        if (p_.dim == 2)
            return;
        double x[kJetCapacity];
        Gather(*this, values, x);
        const Vec<double> d = Read(b_, x) - Read(a_, x);
        const double dd = Dot(d, d);
        // The parameter of the perpendicular foot, 0 at the start and 1 at the end. With a = (0,
        // 0, 0), b = (4, 0, 0) and p = (1, 2, 0) it is 4 / 16 = 0.25. A line of no length starts
        // at 0 to avoid dividing by zero.
        internal[0] = dd > 0.0 ? Dot(Read(p_, x) - Read(a_, x), d) / dd : 0.0;
    }
    double InternalScale(int, const double* values) const override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        // One unit of the internal parameter moves the point by the whole length of the line, so
        // that length is its scale; 1 stands in when the two ends coincide.
        const double length = Norm(Read(b_, x) - Read(a_, x));
        return length > 0.0 ? length : 1.0;
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        const Vec<T> a = Read(a_, x), d = Read(b_, x) - a, p = Read(p_, x);
        if (p_.dim == 2) {
            r[0] = SignedDistanceToLine(a, d, p);
            return;
        }
        const Vec<T> e = p - (a + x[InternalBase()] * d);
        for (int i = 0; i < 3; ++i)
            r[i] = e.c[i];
    }
    LocalPoint p_, a_, b_;
};

// Holds a point on a circle without an internal unknown: its distance from the centre equals the
// radius and, in 3D, it lies in the circle's plane. Compute relies on the parameter order centre,
// radius in 2D and centre, normal, radius in 3D.
class PointOnCircle final : public CurveEquation<PointOnCircle> {
public:
    PointOnCircle(LocalLayout& l, const PointRef& p, const CurveRef& circle)
        : CurveEquation(EquationKind::PointOnCircle, p.dim == 2 ? 1 : 2, p.dim == 2 ? 1 : 2, {}, {},
                        0) {
        p_ = l.Point(p);
        c_ = l.Curve(circle);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        LocalPoint centre{c_.dim, {c_.p[0], c_.p[1], c_.dim == 3 ? c_.p[2] : -1}};
        const Vec<T> w = Read(p_, x) - Read(centre, x);
        r[0] = Norm(w) - x[c_.p[c_.dim == 2 ? 2 : 6]];
        if (c_.dim == 3) {
            LocalPoint normal{3, {c_.p[3], c_.p[4], c_.p[5]}};
            // The height above the circle's plane. Normalising the normal keeps this a length, so
            // that the row does not grow with the normal's magnitude.
            r[1] = Dot(Normalised(Read(normal, x)), w);
        }
    }
    LocalPoint p_;
    LocalCurve c_;
};

// Holds a point on a curve of any kind by making the curve parameter an internal unknown and
// comparing the point with the curve there, one row per coordinate. Prepare starts that parameter
// at the nearest point, which decides the stretch of the curve the solution begins from.
class PointOnCurve final : public CurveEquation<PointOnCurve> {
public:
    PointOnCurve(LocalLayout& l, const PointRef& p, const CurveRef& curve)
        : CurveEquation(EquationKind::PointOnCurve, p.dim, p.dim, {}, {}, 1) {
        p_ = l.Point(p);
        c_ = l.Curve(curve);
    }
    void Prepare(const double* values, double* internal) override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        // The axis goes into c_ before the projection, so that the parameter found is measured on
        // the same curve description that Compute evaluates later.
        ChooseReferenceAxis(c_, x);
        internal[0] = Project(c_, x, Read(p_, x));
    }
    double InternalScale(int, const double* values) const override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        return ParameterScale(c_, x);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        Vec<T> d[1];
        CurveDerivatives(c_, x, x[InternalBase()], 0, d);
        const Vec<T> e = Read(p_, x) - d[0];
        for (int i = 0; i < p_.dim; ++i)
            r[i] = e.c[i];
    }
    // Picks, for a 3D circle, the coordinate axis least aligned with the normal, so that the two
    // are never parallel for a nonzero normal. A normal of (0.1, -0.9, 0.4) picks axis 0, and ties
    // keep the lower index. The choice is stored instead of being made in Compute, because a
    // switch during the iteration would move the zero of the circle's parameter.
    static void ChooseReferenceAxis(LocalCurve& c, const double* x) {
        if (c.kind != CurveKind::Circle || c.dim != 3)
            return;
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(x[c.p[3 + i]]) < std::abs(x[c.p[3 + axis]]))
                axis = i;
        c.refAxis = axis;
    }
    LocalPoint p_;
    LocalCurve c_;
};

// Parallel (kind Parallel), perpendicular (Perpendicular) or at an angle (Angle) directions.
class DirectionPair final : public CurveEquation<DirectionPair> {
public:
    DirectionPair(LocalLayout& l, EquationKind kind, const DirectionRef& a, const DirectionRef& b,
                  std::vector<double> constants)
        : CurveEquation(kind, RowsFor(kind, a.head.dim), RankFor(kind, a.head.dim), {},
                        std::move(constants), 0) {
        a_ = MakeLocalDirection(l, a);
        b_ = MakeLocalDirection(l, b);
        kept_ = {1.0};
    }
    static int RowsFor(EquationKind kind, int dim) {
        return kind == EquationKind::Parallel && dim == 3 ? 3 : 1;
    }
    static int RankFor(EquationKind kind, int dim) {
        // Every change of u x v near parallel directions is perpendicular to them, so its three
        // rows carry two independent conditions.
        return kind == EquationKind::Parallel && dim == 3 ? 2 : 1;
    }
    // Records on which side of a the direction b now lies, so that a 2D angle is held with the
    // turn it already has. The side factors apply first, as in Compute: with scaled directions (1,
    // 0) and (1, -1) the cross product is -1, and the target becomes the negative angle. A zero
    // turn counts as positive.
    void Prepare(const double* values, double*) override {
        if (Kind() != EquationKind::Angle || a_.head.dim != 2)
            return;
        double x[kJetCapacity];
        Gather(*this, values, x);
        const double turn =
            Cross2(Constants()[1] * ReadDirection(a_, x), Constants()[2] * ReadDirection(b_, x));
        kept_ = {turn < 0.0 ? -1.0 : 1.0};
    }
    // Parallel and Perpendicular, the commonest constraints of a sketch, have their Jacobian
    // written out (forward differentiation of the two normalisations costs several times more);
    // the Angle, and any zero direction, go through the closed form on jets.
    void Evaluate(const double* values, double* residuals, double* jacobian) const override {
        if (!jacobian || Kind() == EquationKind::Angle ||
            !ProjectedJacobian(values, residuals, jacobian))
            CurveEquation::Evaluate(values, residuals, jacobian);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        const Vec<T> a = Normalised(ReadDirection(a_, x)), b = Normalised(ReadDirection(b_, x));
        if (Kind() == EquationKind::Parallel) {
            CrossInto(a, b, r);
        } else if (Kind() == EquationKind::Perpendicular) {
            r[0] = Dot(a, b);
        } else {
            const Vec<T> u = Constants()[1] * a, v = Constants()[2] * b;
            const T cosine = Dot(u, v);
            // In 2D the angle is signed and the difference is wrapped: a measured -179 degrees
            // against a target of 180 gives -359, which wraps to 1. In 3D the norm of the cross
            // product makes the angle run from 0 to pi, so neither a sign nor wrapping is needed.
            // Using atan2 instead of acos keeps the derivative finite near parallel directions in
            // 2D.
            if (a.dim == 2)
                r[0] = WrapAngle(atan2(Cross2(u, v), cosine) - kept_[0] * Constants()[0]);
            else
                r[0] = atan2(Norm(Cross3(u, v)), cosine) - Constants()[0];
        }
    }
    LocalDirection a_, b_;

private:
    // Each row's gradient in the unit directions u = A/|A| and v = B/|B|, taken through
    // du/dA = (I - u u^T) / |A| onto the directions' points.
    bool ProjectedJacobian(const double* values, double* residuals, double* jacobian) const {
        double x[kJetCapacity];
        Gather(*this, values, x);
        const Vec<double> rawA = ReadDirection(a_, x), rawB = ReadDirection(b_, x);
        const double lengthA = Norm(rawA), lengthB = Norm(rawB);
        // Leaves before anything is written, so Evaluate can fall back on the jets with untouched
        // outputs. The negated comparisons send a NaN length the same way.
        if (!(lengthA > 0.0) || !(lengthB > 0.0))
            return false;
        const Vec<double> u = (1.0 / lengthA) * rawA, v = (1.0 / lengthB) * rawB;
        Compute(x, residuals);
        const int n = static_cast<int>(Parameters().size());
        // Scatter adds into the rows, so they must start at zero.
        std::fill(jacobian, jacobian + Rows() * n, 0.0);
        for (int row = 0; row < Rows(); ++row) {
            Vec<double> du = MakeVec<double>(u.dim), dv = MakeVec<double>(u.dim);
            UnitGradients(row, u, v, du, dv);
            // Subtracting the part of du along u drops the change that would merely lengthen the
            // direction, which its unit vector does not feel. Dividing by the length then turns a
            // gradient in the unit vector into one in the raw direction.
            Scatter(a_, (1.0 / lengthA) * (du - Dot(du, u) * u), jacobian + row * n);
            Scatter(b_, (1.0 / lengthB) * (dv - Dot(dv, v) * v), jacobian + row * n);
        }
        return true;
    }
    // d r / d u and d r / d v of one row: u . v for Perpendicular; the cross product's rows for
    // Parallel (its z component in 2D).
    void UnitGradients(int row, const Vec<double>& u, const Vec<double>& v, Vec<double>& du,
                       Vec<double>& dv) const {
        if (Kind() == EquationKind::Perpendicular) {
            du = v;
            dv = u;
            return;
        }
        // Row k of u x v is u[i] v[j] - u[j] v[i] for (i, j) the two axes after k, in turn.
        const int k = u.dim == 2 ? 2 : row, i = (k + 1) % 3, j = (k + 2) % 3;
        // In 2D k is 2, which makes i = 0 and j = 1: the row is u0 v1 - u1 v0, with du = (v1, -v0)
        // and dv = (-u1, u0).
        du.c[i] = v.c[j];
        du.c[j] = -v.c[i];
        dv.c[j] = u.c[i];
        dv.c[i] = -u.c[j];
    }
    static void Scatter(const LocalDirection& d, const Vec<double>& g, double* row) {
        // A direction with a tail is head minus tail, hence the opposite signs. Adding instead of
        // assigning keeps both shares where the two directions refer to the same local parameter.
        for (int c = 0; c < g.dim; ++c) {
            row[d.head.c[c]] += g.c[c];
            if (d.hasTail)
                row[d.tail.c[c]] -= g.c[c];
        }
    }
};

// Holds a 2D line and circle tangent: the centre's distance from the line equals the radius. The
// side is fixed in Prepare instead of by an absolute value in Compute, which keeps the residual
// smooth across the line and keeps the circle on its present side.
class TangentLineCircle final : public CurveEquation<TangentLineCircle> {
public:
    TangentLineCircle(LocalLayout& l, const CurveRef& line, const CurveRef& circle)
        : CurveEquation(EquationKind::TangentLineCircle, 1, 1, {}, {}, 0) {
        line_ = l.Curve(line);
        circle_ = l.Curve(circle);
        kept_ = {1.0};
    }
    void Prepare(const double* values, double*) override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        // A centre on the line itself counts as lying to the left.
        kept_ = {SignedDistance(x) < 0.0 ? -1.0 : 1.0};
    }
    template <class T>
    T SignedDistance(const T* x) const {
        LocalPoint a{2, {line_.p[0], line_.p[1], -1}}, b{2, {line_.p[2], line_.p[3], -1}};
        LocalPoint c{2, {circle_.p[0], circle_.p[1], -1}};
        return SignedDistanceToLine(Read(a, x), Read(b, x) - Read(a, x), Read(c, x));
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        // With the centre 5 to the right of the line and a radius of 3, the signed distance is -5
        // and the kept sign -1, so the residual is 5 - 3 = 2.
        r[0] = kept_[0] * SignedDistance(x) - x[circle_.p[2]];
    }
    LocalCurve line_, circle_;
};

// Holds two 2D circles tangent through the distance of their centres: it equals the sum of the
// radii for an outside touch and their difference for an inside one. Prepare decides which touch
// is meant, and Compute follows that decision without looking again.
class TangentCircleCircle final : public CurveEquation<TangentCircleCircle> {
public:
    TangentCircleCircle(LocalLayout& l, const CurveRef& a, const CurveRef& b)
        : CurveEquation(EquationKind::TangentCircleCircle, 1, 1, {}, {}, 0) {
        a_ = l.Curve(a);
        b_ = l.Curve(b);
        kept_ = {0.0, 1.0};
    }
    // kept: [0] 0 outside, 1 inside; [1] the sign of ra - rb for an inside touch.
    void Prepare(const double* values, double*) override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        const double d = Norm(Centre(a_, x) - Centre(b_, x));
        const double ra = x[a_.p[2]], rb = x[b_.p[2]];
        // Chooses the touch the circles are nearer to. With d = 2, ra = 5 and rb = 2 the inside
        // misses by |2 - 3| = 1 and the outside by |2 - 7| = 5, so inside wins and Compute gives 2
        // - 3 = -1. A tie is taken as outside.
        const bool inside = std::abs(d - std::abs(ra - rb)) < std::abs(d - (ra + rb));
        kept_ = {inside ? 1.0 : 0.0, ra < rb ? -1.0 : 1.0};
    }
    template <class T>
    static Vec<T> Centre(const LocalCurve& c, const T* x) {
        return Read(LocalPoint{2, {c.p[0], c.p[1], -1}}, x);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        const T d = Norm(Centre(a_, x) - Centre(b_, x));
        const T ra = x[a_.p[2]], rb = x[b_.p[2]];
        r[0] = kept_[0] == 0.0 ? d - (ra + rb) : d - kept_[1] * (ra - rb);
    }
    LocalCurve a_, b_;
};

// Two curves meeting at contact parameters of the equation's own with parallel tangents.
class TangentCurves final : public CurveEquation<TangentCurves> {
public:
    // The rows are the gap between the contact points followed by the cross product of the
    // tangents: 3 in 2D, 6 in 3D. The rank in 3D is 5, because the cross product adds two
    // independent conditions, not three. The two internal unknowns are the contact parameters on a
    // and on b.
    TangentCurves(LocalLayout& l, const CurveRef& a, const CurveRef& b)
        : CurveEquation(EquationKind::TangentCurves, a.dim + (a.dim == 2 ? 1 : 3), 2 * a.dim - 1,
                        {}, {}, 2) {
        a_ = l.Curve(a);
        b_ = l.Curve(b);
    }
    void Prepare(const double* values, double* internal) override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        // Both axes are settled before any point is sampled, because the contact parameters found
        // below must mean the same positions in Compute.
        PointOnCurve::ChooseReferenceAxis(a_, x);
        PointOnCurve::ChooseReferenceAxis(b_, x);
        // The closest approach: samples along b, each projected onto a.
        double t0, t1;
        SearchRange(b_, t0, t1);
        double bestDistance = std::numeric_limits<double>::max();
        // Each of the 65 samples costs a full projection with its own 97 samples and Newton steps,
        // so this start is far dearer than an evaluation. It guards against beginning at a merely
        // local approach of the two curves.
        for (int i = 0; i <= 64; ++i) {
            const double tb = t0 + (t1 - t0) * i / 64;
            const Vec<double> pb = PointAt(b_, x, tb);
            const double ta = Project(a_, x, pb);
            const Vec<double> gap = PointAt(a_, x, ta) - pb;
            if (Dot(gap, gap) < bestDistance) {
                bestDistance = Dot(gap, gap);
                internal[0] = ta;
                internal[1] = tb;
            }
        }
        // So far the parameter on b is just the best grid value. Projecting the chosen point of a
        // back onto b refines it, so this must follow the loop that settles internal[0].
        internal[1] = Project(b_, x, PointAt(a_, x, internal[0]));
    }
    double InternalScale(int i, const double* values) const override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        return ParameterScale(i == 0 ? a_ : b_, x);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        Vec<T> da[2], db[2];
        CurveDerivatives(a_, x, x[InternalBase()], 1, da);
        CurveDerivatives(b_, x, x[InternalBase() + 1], 1, db);
        const Vec<T> gap = da[0] - db[0];
        for (int i = 0; i < a_.dim; ++i)
            r[i] = gap.c[i];
        // Unit tangents keep the speed of either parametrisation out of these rows. The cross
        // product also vanishes for opposite tangents, so curves may touch while running in
        // contrary directions.
        CrossInto(Normalised(da[1]), Normalised(db[1]), r + a_.dim);
    }
    LocalCurve a_, b_;
};

// Compares the two lengths themselves and not their squares, so that the residual is a length:
// lines of 5 and 3 give 2.
class EqualLength final : public CurveEquation<EqualLength> {
public:
    EqualLength(LocalLayout& l, const LineRef& a, const LineRef& b)
        : CurveEquation(EquationKind::EqualLength, 1, 1, {}, {}, 0) {
        a_ = MakeLocalDirection(l, DirectionRef::OfLine(a));
        b_ = MakeLocalDirection(l, DirectionRef::OfLine(b));
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        r[0] = Norm(ReadDirection(a_, x)) - Norm(ReadDirection(b_, x));
    }
    LocalDirection a_, b_;
};

// Makes p and q mirror images in an axis. The first rows put their midpoint on the axis, at a
// position that is an internal unknown, and the last makes the segment between them perpendicular
// to it. In 3D this is a half turn about the axis: four rows less one unknown fix the three
// coordinates of q from p.
class Symmetric final : public CurveEquation<Symmetric> {
public:
    Symmetric(LocalLayout& l, const PointRef& p, const PointRef& q, const LineRef& axis)
        : CurveEquation(EquationKind::Symmetric, p.dim + 1, p.dim + 1, {}, {}, 1) {
        p_ = l.Point(p);
        q_ = l.Point(q);
        a_ = l.Point(axis.start);
        b_ = l.Point(axis.end);
    }
    void Prepare(const double* values, double* internal) override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        const Vec<double> a = Read(a_, x), d = Read(b_, x) - a;
        const Vec<double> mid = 0.5 * (Read(p_, x) + Read(q_, x));
        const double dd = Dot(d, d);
        // Starts at the foot of the midpoint on the axis, which leaves the midpoint rows with just
        // the offset across the axis. An axis of no length starts at 0.
        internal[0] = dd > 0.0 ? Dot(mid - a, d) / dd : 0.0;
    }
    double InternalScale(int, const double* values) const override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        const double length = Norm(Read(b_, x) - Read(a_, x));
        return length > 0.0 ? length : 1.0;
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        const Vec<T> a = Read(a_, x), d = Read(b_, x) - a, p = Read(p_, x), q = Read(q_, x);
        const Vec<T> e = T(0.5) * (p + q) - (a + x[InternalBase()] * d);
        for (int i = 0; i < p_.dim; ++i)
            r[i] = e.c[i];
        // The axis is normalised, so this is the shift of q against p along the axis, as a length.
        // It is zero when p and q coincide.
        r[p_.dim] = Dot(q - p, Normalised(d));
    }
    LocalPoint p_, q_, a_, b_;
};

// Curvature, derivative and normal of a curve at a parameter, set to a value or equal on two
// curves. Constants: [0] ta, [1] tb (or the curvature for CurvatureAt), [2] the order of a
// derivative, then a vector value.
class CurveProperty final : public CurveEquation<CurveProperty> {
public:
    CurveProperty(LocalLayout& l, EquationKind kind, const CurveRef& a, const CurveRef* b,
                  std::vector<double> constants)
        : CurveEquation(kind, RowsFor(kind, a.dim), RankFor(kind, a.dim), {}, std::move(constants),
                        0) {
        a_ = l.Curve(a);
        hasB_ = b != nullptr;
        if (b)
            b_ = l.Curve(*b);
    }
    static int RowsFor(EquationKind kind, int dim) {
        switch (kind) {
            case EquationKind::CurvatureAt:
            case EquationKind::CurvatureEqual:
                return 1;
            case EquationKind::DerivativeAt:
            case EquationKind::DerivativeEqual:
                return dim;
            default:
                // The remaining kinds compare normals by a cross product, which has one component
                // in 2D and three in 3D; RankFor lowers the latter to two.
                return dim == 2 ? 1 : 3;
        }
    }
    static int RankFor(EquationKind kind, int dim) {
        const int rows = RowsFor(kind, dim);
        return (kind == EquationKind::NormalAt || kind == EquationKind::NormalEqual) && dim == 3
                   ? 2
                   : rows;
    }
    // No internal unknown is set here, because the curve parameters are constants. Both curves
    // still need their reference axis, since it decides which point of a 3D circle a given
    // parameter denotes.
    void Prepare(const double* values, double*) override {
        double x[kJetCapacity];
        Gather(*this, values, x);
        PointOnCurve::ChooseReferenceAxis(a_, x);
        if (hasB_)
            PointOnCurve::ChooseReferenceAxis(b_, x);
    }
    // Lifts the constant t to T, so a jet carries no derivative with respect to it: the curve may
    // change, but the place on it stays. It computes up to the second derivative, so d must have
    // three entries.
    template <class T>
    void Derivs(const LocalCurve& c, const T* x, double t, Vec<T>* d) const {
        CurveDerivatives(c, x, T(t), 2, d);
    }
    // Reads one constant per coordinate from position first. The callers pass 3, because the
    // makers put three scalars ahead of the vector.
    template <class T>
    Vec<T> ConstantVector(int first) const {
        Vec<T> v = MakeVec<T>(a_.dim);
        for (int i = 0; i < a_.dim; ++i)
            v.c[i] = T(Constants()[first + i]);
        return v;
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        const auto& k = Constants();
        Vec<T> da[3], db[3];
        Derivs(a_, x, k[0], da);
        // Without a second curve db stays unfilled; the three kinds that set a value read da
        // alone, and k[1] is then not a parameter.
        if (hasB_)
            Derivs(b_, x, k[1], db);
        switch (Kind()) {
            case EquationKind::CurvatureAt:
                r[0] = Curvature(da[1], da[2]) - k[1];
                return;
            case EquationKind::CurvatureEqual:
                r[0] = Curvature(da[1], da[2]) - Curvature(db[1], db[2]);
                return;
            case EquationKind::DerivativeAt: {
                // The order indexes the derivatives directly: 1 is the tangent and 2 the second
                // derivative. The maker admits no other order, which keeps the index inside da.
                const Vec<T> e = da[int(k[2])] - ConstantVector<T>(3);
                for (int i = 0; i < a_.dim; ++i)
                    r[i] = e.c[i];
                return;
            }
            case EquationKind::DerivativeEqual: {
                const Vec<T> e = da[int(k[2])] - db[int(k[2])];
                for (int i = 0; i < a_.dim; ++i)
                    r[i] = e.c[i];
                return;
            }
            case EquationKind::NormalAt:
                // Parallel normals satisfy this whichever way they point, and normalising makes
                // the length of the given direction irrelevant.
                CrossInto(CurveNormal(da[1], da[2]), Normalised(ConstantVector<T>(3)), r);
                return;
            default:
                CrossInto(CurveNormal(da[1], da[2]), CurveNormal(db[1], db[2]), r);
                return;
        }
    }
    LocalCurve a_, b_;
    bool hasB_ = false;
};

// Counts the unknowns of a set's transformation: one angle in 2D or a rotation vector in 3D, then
// the scales. A similar set in 3D has 3 + 1 = 4. Map and Prepare depend on this order, with the
// rotation first and the scale last.
int SetInternalCount(SetKind kind, int dim) {
    const int rotation = dim == 2 ? 1 : 3;
    switch (kind) {
        case SetKind::Rigid:
            return rotation;
        case SetKind::Similar:
            return rotation + 1;
        case SetKind::Uniform:
            return 1;
        case SetKind::PerAxis:
            return dim;
    }
    return 0;
}

// Rotates v by the rotation vector w (Rodrigues), smooth through w = 0.
template <class T>
Vec<T> Rotate(const Vec<T>& w, const Vec<T>& v) {
    const T angle2 = Dot(w, w);
    T c, a, b;
    // Below an angle of 1e-4, whose square is 1e-8, the series for cos, sin(angle) / angle and (1
    // - cos) / angle^2 take over. They avoid 0 / 0 and the unbounded derivative of the square root
    // at zero, which matters because Prepare starts the rotation at exactly zero. The first terms
    // left out are of the order of angle^4, about 1e-16.
    if (ValueOf(angle2) < 1e-8) {
        c = T(1.0) - angle2 / 2.0;
        a = T(1.0) - angle2 / 6.0;
        b = T(0.5) - angle2 / 24.0;
    } else {
        const T angle = sqrt(angle2);
        c = cos(angle);
        a = sin(angle) / angle;
        b = (T(1.0) - c) / angle2;
    }
    return c * v + a * Cross3(w, v) + (b * Dot(w, v)) * w;
}

// Holds points in the shape of a reference, up to a transformation that is solved for along with
// them. Everything is measured from the first point, which absorbs the translation, so n points
// give dim * (n - 1) rows: three points in 2D give four. The transformation's parameters are the
// internal unknowns.
class GeometrySet final : public CurveEquation<GeometrySet> {
public:
    GeometrySet(LocalLayout& l, SetKind kind, const std::vector<PointRef>& points,
                std::vector<double> reference)
        : CurveEquation(EquationKind::GeometrySet,
                        points.front().dim * (static_cast<int>(points.size()) - 1),
                        points.front().dim * (static_cast<int>(points.size()) - 1), {},
                        std::move(reference), SetInternalCount(kind, points.front().dim)),
          kind_(kind) {
        for (const PointRef& p : points)
            points_.push_back(l.Point(p));
    }
    void Prepare(const double*, double* internal) override {
        // Starts at the identity, with no rotation and unit scales, since a scale of 0 would
        // collapse the shape. A similar set in 3D starts at (0, 0, 0, 1); uniform and per-axis
        // sets start at ones throughout.
        const bool scales = kind_ != SetKind::Rigid;
        const int count = InternalCount();
        for (int i = 0; i < count; ++i)
            internal[i] = 0.0;
        if (kind_ == SetKind::Similar)
            internal[count - 1] = 1.0;
        else if (scales)
            for (int i = 0; i < count; ++i)
                internal[i] = 1.0;
    }
    double InternalScale(int, const double*) const override {
        const int dim = points_.front().dim;
        double size = 0.0;
        const auto& ref = Constants();
        // The largest distance of a reference point from the first one. A unit change of scale
        // moves that point by this much and a rotation by a comparable amount per radian, so it
        // converts the unknowns to lengths. It falls back to 1 when all reference points coincide.
        for (size_t k = 1; k < points_.size(); ++k) {
            double d2 = 0.0;
            for (int i = 0; i < dim; ++i)
                d2 += std::pow(ref[k * dim + i] - ref[i], 2);
            size = std::max(size, std::sqrt(d2));
        }
        return size > 0.0 ? size : 1.0;
    }
    // Applies the internal unknowns to a reference offset. Rigid and similar sets rotate, by an
    // angle in 2D or a rotation vector in 3D; a similar set then multiplies by the unknown after
    // the rotation, u[1] or u[3]. Uniform and per-axis sets scale without rotating, so per-axis
    // factors act along the coordinate axes.
    template <class T>
    Vec<T> Map(const T* x, const Vec<T>& v) const {
        const int dim = v.dim;
        const T* u = x + InternalBase();
        Vec<T> out = v;
        const bool rotates = kind_ == SetKind::Rigid || kind_ == SetKind::Similar;
        if (rotates && dim == 2) {
            const T c = cos(u[0]), s = sin(u[0]);
            out.c[0] = c * v.c[0] - s * v.c[1];
            out.c[1] = s * v.c[0] + c * v.c[1];
        } else if (rotates) {
            Vec<T> w = MakeVec<T>(3);
            for (int i = 0; i < 3; ++i)
                w.c[i] = u[i];
            out = Rotate(w, v);
        }
        if (kind_ == SetKind::Similar)
            out = u[dim == 2 ? 1 : 3] * out;
        else if (kind_ == SetKind::Uniform)
            out = u[0] * out;
        else if (kind_ == SetKind::PerAxis)
            for (int i = 0; i < dim; ++i)
                out.c[i] = u[i] * out.c[i];
        return out;
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        const int dim = points_.front().dim;
        const Vec<T> origin = Read(points_.front(), x);
        const auto& ref = Constants();
        for (size_t k = 1; k < points_.size(); ++k) {
            Vec<T> shape = MakeVec<T>(dim);
            // The reference is one flat list, dim numbers per point in the order of the points: in
            // 2D the x of point 2 is ref[4].
            for (int i = 0; i < dim; ++i)
                shape.c[i] = T(ref[k * dim + i] - ref[i]);
            const Vec<T> e = Read(points_[k], x) - origin - Map(x, shape);
            for (int i = 0; i < dim; ++i)
                r[(k - 1) * dim + i] = e.c[i];
        }
    }
    SetKind kind_;
    std::vector<LocalPoint> points_;
};

class UnitLength final : public CurveEquation<UnitLength> {
public:
    UnitLength(LocalLayout& l, const VectorRef& v)
        : CurveEquation(EquationKind::UnitLength, 1, 1, {}, {}, 0) {
        v_ = l.Point(v);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        r[0] = Norm(Read(v_, x)) - 1.0;
    }
    LocalPoint v_;
};

// Holds a point at the middle of an elliptic arc, halfway in the ellipse's parameter and not in
// arc length. The sense is reduced to +1 or -1, with 0 taken as positive, and the residual is the
// point less the curve at that parameter.
class EllipticArcMiddle final : public CurveEquation<EllipticArcMiddle> {
public:
    EllipticArcMiddle(LocalLayout& l, const PointRef& middle, const PointRef& start,
                      const PointRef& end, const CurveRef& ellipse, int sense)
        : CurveEquation(EquationKind::EllipticArcMiddle, middle.dim, middle.dim, {},
                        {sense < 0 ? -1.0 : 1.0}, 0) {
        middle_ = l.Point(middle);
        start_ = l.Point(start);
        end_ = l.Point(end);
        c_ = l.Curve(ellipse);
    }
    template <class T>
    void Compute(const T* x, T* r) const {
        // At parameter 0 the curve stands at centre + major axis and runs along the minor one,
        // which gives the ellipse's axes whatever its dimension.
        Vec<T> d[2];
        CurveDerivatives(c_, x, T(0.0), 1, d);
        LocalPoint centre{c_.dim, {c_.p[0], c_.p[1], c_.dim == 3 ? c_.p[2] : -1}};
        const Vec<T> c = Read(centre, x);
        const Vec<T> major = d[0] - c;
        const Vec<T>& minor = d[1];
        auto parameterOf = [&](const LocalPoint& p) {
            const Vec<T> w = Read(p, x) - c;
            // Dividing by the squared axis lengths gives cosine and sine of the ellipse's own
            // parameter, which is not the geometric angle unless the axes are equal. With axes (4,
            // 0) and (0, 2), the offset (0, 2) gives atan2(1, 0), a quarter turn.
            return atan2(Dot(w, minor) / Dot(minor, minor), Dot(w, major) / Dot(major, major));
        };
        const double sense = Constants()[0];
        const T ts = parameterOf(start_);
        // The sweep from start to end in the arc's sense, in (0, 2 pi]: an arc whose ends meet
        // runs round the whole ellipse.
        T sweep = sense * (parameterOf(end_) - ts);
        // Whole turns are removed as a plain number, which leaves the derivatives alone. A start
        // at 3 and an end at -3 in positive sense give -6; the floor is -1, so the sweep becomes
        // about 0.283 and the middle lies at about 3.142.
        const double turns = std::floor(ValueOf(sweep) / (2.0 * kPi));
        sweep = sweep - 2.0 * kPi * turns;
        if (ValueOf(sweep) <= 0.0)
            sweep = sweep + 2.0 * kPi;
        Vec<T> m[1];
        // The sweep is positive by now, so the sense has to be applied again to walk from the
        // start in the right direction.
        CurveDerivatives(c_, x, ts + 0.5 * sense * sweep, 0, m);
        const Vec<T> e = Read(middle_, x) - m[0];
        for (int i = 0; i < middle_.dim; ++i)
            r[i] = e.c[i];
    }
    LocalPoint middle_, start_, end_;
    LocalCurve c_;
};

// Constructs an equation and hands it the layout that its constructor filled. The layout must be
// the same object, as the equation's members index into it. The limits can be checked only after
// construction, when the parameters and rows are known; an equation that exceeds them, such as a
// set of many points, is dropped and null returned.
template <class E, class... Args>
EquationPtr Build(Args&&... args) {
    LocalLayout layout;
    auto e = std::make_unique<E>(layout, std::forward<Args>(args)...);
    if (!layout.Valid(e->InternalCount()) || e->Rows() > E::kMaxRows)
        return nullptr;
    e->Adopt(layout);
    return e;
}

bool Dim(const PointRef& p) {
    return p.dim == 2 || p.dim == 3;
}
// True when dim is 2 or 3 and every listed dimension equals it. An empty list therefore checks
// just the first.
bool SameDims(int dim, std::initializer_list<int> dims) {
    if (dim != 2 && dim != 3)
        return false;
    for (int d : dims)
        if (d != dim)
            return false;
    return true;
}

}  // namespace

EquationPtr MakePointOnLine(const PointRef& p, const LineRef& line) {
    if (!SameDims(p.dim, {line.start.dim, line.end.dim}))
        return nullptr;
    return Build<PointOnLine>(p, line);
}

EquationPtr MakePointOnCircle(const PointRef& p, const CurveRef& circle) {
    // The kind is tested because PointOnCircle reads the centre, normal and radius from fixed
    // places in the curve's parameters.
    if (circle.kind != CurveKind::Circle || !SameDims(p.dim, {circle.dim}))
        return nullptr;
    return Build<PointOnCircle>(p, circle);
}

EquationPtr MakePointOnCurve(const PointRef& p, const CurveRef& curve) {
    if (!SameDims(p.dim, {curve.dim}))
        return nullptr;
    return Build<PointOnCurve>(p, curve);
}

EquationPtr MakeParallel(const DirectionRef& a, const DirectionRef& b) {
    if (!SameDims(a.head.dim, {b.head.dim}))
        return nullptr;
    return Build<DirectionPair>(EquationKind::Parallel, a, b, std::vector<double>{});
}

EquationPtr MakePerpendicular(const DirectionRef& a, const DirectionRef& b) {
    if (!SameDims(a.head.dim, {b.head.dim}))
        return nullptr;
    return Build<DirectionPair>(EquationKind::Perpendicular, a, b, std::vector<double>{});
}

// Each side is +1 or -1 and says whether the direction is taken as it stands or reversed. The
// range test is written negated so that NaN is refused too. The constants are the angle in radians
// followed by the two sides, the order in which DirectionPair reads them: 90 degrees is stored as
// about 1.571.
EquationPtr MakeAngle(const DirectionRef& a, int sideA, const DirectionRef& b, int sideB,
                      double degrees) {
    if (!SameDims(a.head.dim, {b.head.dim}) || std::abs(sideA) != 1 || std::abs(sideB) != 1 ||
        !(degrees >= 0.0 && degrees <= 180.0))
        return nullptr;
    return Build<DirectionPair>(
        EquationKind::Angle, a, b,
        std::vector<double>{degrees * kPi / 180.0, double(sideA), double(sideB)});
}

// Prefers the closed forms for lines and circles in 2D, which need no contact parameters, and
// swaps the arguments where the line comes second. Other pairs, among them every 3D one, go to
// TangentCurves. Two lines are refused.
EquationPtr MakeTangent(const CurveRef& a, const CurveRef& b) {
    if (!SameDims(a.dim, {b.dim}) || (a.kind == CurveKind::Line && b.kind == CurveKind::Line))
        return nullptr;
    if (a.dim == 2 && a.kind == CurveKind::Line && b.kind == CurveKind::Circle)
        return Build<TangentLineCircle>(a, b);
    if (a.dim == 2 && a.kind == CurveKind::Circle && b.kind == CurveKind::Line)
        return Build<TangentLineCircle>(b, a);
    if (a.dim == 2 && a.kind == CurveKind::Circle && b.kind == CurveKind::Circle)
        return Build<TangentCircleCircle>(a, b);
    return Build<TangentCurves>(a, b);
}

EquationPtr MakeEqualLength(const LineRef& a, const LineRef& b) {
    if (!SameDims(a.start.dim, {a.end.dim, b.start.dim, b.end.dim}))
        return nullptr;
    return Build<EqualLength>(a, b);
}

EquationPtr MakeSymmetric(const PointRef& p, const PointRef& q, const LineRef& axis) {
    if (!SameDims(p.dim, {q.dim, axis.start.dim, axis.end.dim}))
        return nullptr;
    return Build<Symmetric>(p, q, axis);
}

EquationPtr MakeCurvatureAt(const CurveRef& curve, double t, double curvature) {
    if (!SameDims(curve.dim, {}))
        return nullptr;
    return Build<CurveProperty>(EquationKind::CurvatureAt, curve, nullptr,
                                std::vector<double>{t, curvature, 0.0});
}

EquationPtr MakeCurvatureEqual(const CurveRef& a, double ta, const CurveRef& b, double tb) {
    if (!SameDims(a.dim, {b.dim}))
        return nullptr;
    return Build<CurveProperty>(EquationKind::CurvatureEqual, a, &b,
                                std::vector<double>{ta, tb, 0.0});
}

// The order is limited to the derivatives that CurveProperty computes. The constants become t, a
// filler, the order and then the vector: in 2D that is {t, 0, order, vx, vy}, so the vector starts
// at index 3.
EquationPtr MakeDerivativeAt(const CurveRef& curve, int order, double t,
                             const std::vector<double>& vector) {
    if (!SameDims(curve.dim, {static_cast<int>(vector.size())}) || order < 1 || order > 2)
        return nullptr;
    std::vector<double> constants{t, 0.0, double(order)};
    constants.insert(constants.end(), vector.begin(), vector.end());
    return Build<CurveProperty>(EquationKind::DerivativeAt, curve, nullptr, std::move(constants));
}

EquationPtr MakeDerivativeEqual(const CurveRef& a, double ta, const CurveRef& b, double tb,
                                int order) {
    if (!SameDims(a.dim, {b.dim}) || order < 1 || order > 2)
        return nullptr;
    return Build<CurveProperty>(EquationKind::DerivativeEqual, a, &b,
                                std::vector<double>{ta, tb, double(order)});
}

EquationPtr MakeNormalAt(const CurveRef& curve, double t, const std::vector<double>& direction) {
    if (!SameDims(curve.dim, {static_cast<int>(direction.size())}))
        return nullptr;
    // Two fillers keep the direction at index 3, where Compute expects a vector.
    std::vector<double> constants{t, 0.0, 0.0};
    constants.insert(constants.end(), direction.begin(), direction.end());
    return Build<CurveProperty>(EquationKind::NormalAt, curve, nullptr, std::move(constants));
}

EquationPtr MakeNormalEqual(const CurveRef& a, double ta, const CurveRef& b, double tb) {
    if (!SameDims(a.dim, {b.dim}))
        return nullptr;
    return Build<CurveProperty>(EquationKind::NormalEqual, a, &b, std::vector<double>{ta, tb, 0.0});
}

// At least two points are needed, since the first serves as origin and yields no rows; testing the
// size first also keeps front() off an empty list. The reference must hold dim numbers per point,
// so three points in 2D need six.
EquationPtr MakeGeometrySet(SetKind kind, const std::vector<PointRef>& points,
                            const std::vector<double>& reference) {
    if (points.size() < 2 || !Dim(points.front()))
        return nullptr;
    const int dim = points.front().dim;
    for (const PointRef& p : points)
        if (p.dim != dim)
            return nullptr;
    if (reference.size() != points.size() * dim)
        return nullptr;
    return Build<GeometrySet>(kind, points, reference);
}

EquationPtr MakeUnitLength(const VectorRef& v) {
    if (!Dim(v))
        return nullptr;
    return Build<UnitLength>(v);
}

EquationPtr MakeEllipticArcMiddle(const PointRef& middle, const PointRef& start,
                                  const PointRef& end, const CurveRef& ellipse, int sense) {
    if (ellipse.kind != CurveKind::Ellipse ||
        !SameDims(middle.dim, {start.dim, end.dim, ellipse.dim}))
        return nullptr;
    return Build<EllipticArcMiddle>(middle, start, end, ellipse, sense);
}

}  // namespace QzAsmSolver
