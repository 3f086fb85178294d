// zRcbCompositeCurve: chains of trimmed curves and the curve queries over them, piece by piece.
// A piece that does not meet the chain is refused (false); an empty composite answers the origin.
#include "zRCommonBase/zRcbCompositeCurve.h"

#include "zRCommonBase/zRcbPlane.h"

#include "BSplineMath.h"

#include <algorithm>
#include <cmath>

// Each piece owns its curve, so the copy clones them one by one. The starts are taken over as they
// are, since the order and the lengths do not change.
zRcbCompositeCurve::zRcbCompositeCurve(const zRcbCompositeCurve& other)
    : zRcbCurve(other), tolerance_(other.tolerance_) {
    for (const Piece& piece : other.pieces_) {
        Piece copy{std::unique_ptr<zRcbTrimmedCurve>(piece.curve->Clone()), piece.reversed, nullptr,
                   piece.start};
        // A copy's own pieces stand for themselves; the caller's curves stay with the original.
        copy.source = piece.source == piece.curve.get() ? copy.curve.get() : piece.source;
        pieces_.push_back(std::move(copy));
    }
}

zRcbCompositeCurve& zRcbCompositeCurve::operator=(const zRcbCompositeCurve& other) {
    if (this != &other) {
        // All cloning happens in a temporary, so a failure there leaves this object as it was.
        // Moving the vector keeps the curves at their addresses, and sources that point to a
        // piece's own curve stay valid.
        zRcbCompositeCurve copy(other);
        zRcbCurve::operator=(other);
        tolerance_ = copy.tolerance_;
        pieces_ = std::move(copy.pieces_);
    }
    return *this;
}

zRcbCompositeCurve::~zRcbCompositeCurve() = default;

// tolerance_ is a squared distance: a value of 1e-6 lets ends meet that are up to 1e-3 apart.
bool zRcbCompositeCurve::Meets(const zRPoint3<double>& a, const zRPoint3<double>& b) const {
    return a.SquaredDistanceTo(b) <= tolerance_;
}

// Each piece starts where the lengths before it add up to: lengths 2, 3 and 1 give starts 0, 2 and
// 5. It must run after each change to the order or the ranges of the pieces, since Locate and
// Overlap depend on these starts.
void zRcbCompositeCurve::Renumber() {
    double start = 0.0;
    for (Piece& piece : pieces_) {
        piece.start = start;
        start += std::abs(piece.curve->Interval().Length());
    }
}

void zRcbCompositeCurve::Append(const zRcbTrimmedCurve& curve, bool reversed,
                                const zRcbTrimmedCurve* source) {
    Piece piece{std::unique_ptr<zRcbTrimmedCurve>(curve.Clone()), reversed, source, 0.0};
    // Without a source the piece's own clone stands in. The pointer survives the move below,
    // because moving a unique_ptr does not move the curve it owns.
    if (!piece.source)
        piece.source = piece.curve.get();
    pieces_.push_back(std::move(piece));
    Renumber();
}

// The source is stored as given, so it must not be null; Create passes the caller's curve. A piece
// at the front shifts the start of each later one, hence the renumbering.
void zRcbCompositeCurve::Prepend(const zRcbTrimmedCurve& curve, bool reversed,
                                 const zRcbTrimmedCurve* source) {
    Piece piece{std::unique_ptr<zRcbTrimmedCurve>(curve.Clone()), reversed, source, 0.0};
    pieces_.insert(pieces_.begin(), std::move(piece));
    Renumber();
}

// Curves join at the end of the chain only. The first one is taken forwards without a test, and
// later ones are tried forwards first, so a curve with both ends at the joint is not reversed. The
// curve is cloned, so the caller need not keep it.
bool zRcbCompositeCurve::AddCurve(const zRcbTrimmedCurve* curve, bool* reversed,
                                  bool allowReverse) {
    if (reversed)
        *reversed = false;
    if (!curve || !curve->Curve())
        return false;
    if (pieces_.empty() || Meets(curve->StartPoint(), EndPoint())) {
        Append(*curve, false, nullptr);
        return true;
    }
    if (allowReverse && Meets(curve->EndPoint(), EndPoint())) {
        Append(*curve, true, nullptr);
        if (reversed)
            *reversed = true;
        return true;
    }
    return false;
}

// Chains grow greedily, so the order of the input decides which curve wins at a branch and where
// each chain begins. The tolerance is squared, as Meets expects. Each piece remembers the caller's
// curve as its source, so those curves must live as long as the sources are used.
std::vector<zRPtrWrapper<zRcbCompositeCurve*>> zRcbCompositeCurve::Create(
    const std::vector<const zRcbTrimmedCurve*>& curves, double toleranceSquared, bool /*ordered*/) {
    std::vector<zRPtrWrapper<zRcbCompositeCurve*>> chains;
    std::vector<bool> used(curves.size(), false);
    // Null entries and entries without a curve are marked as used, so both loops below pass over
    // them and may dereference the rest.
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (!curves[i] || !curves[i]->Curve())
            used[i] = true;
    for (std::size_t seed = 0; seed < curves.size(); ++seed) {
        if (used[seed])
            continue;
        used[seed] = true;
        zRPtrWrapper<zRcbCompositeCurve*> chain(new zRcbCompositeCurve(toleranceSquared));
        chain->Append(*curves[seed], false, curves[seed]);
        // Grow at the end, then at the start, each time by the first curve that fits.
        for (bool atEnd : {true, false}) {
            // A closed chain stops growing; otherwise another curve touching the joint would be
            // added to a finished loop. A seed that is closed by itself therefore stays alone.
            for (bool grown = true; grown && !chain->IsClosed();) {
                grown = false;
                const zRPoint3<double> end = atEnd ? chain->EndPoint() : chain->StartPoint();
                // The search stops after one hit, because the chain's end has moved and the point
                // held in end is out of date. The outer loop then starts again from the first
                // curve.
                for (std::size_t j = 0; j < curves.size() && !grown; ++j) {
                    if (used[j])
                        continue;
                    const bool startMeets = chain->Meets(curves[j]->StartPoint(), end);
                    const bool endMeets = chain->Meets(curves[j]->EndPoint(), end);
                    if (!startMeets && !endMeets)
                        continue;
                    // At the end a curve runs on from its start; at the start it must lead in with
                    // its end.
                    const bool reversed = atEnd ? !startMeets : !endMeets;
                    if (atEnd)
                        chain->Append(*curves[j], reversed, curves[j]);
                    else
                        chain->Prepend(*curves[j], reversed, curves[j]);
                    used[j] = true;
                    grown = true;
                }
            }
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

void zRcbCompositeCurve::Transform(const zRXform& xform) {
    for (Piece& piece : pieces_) {
        piece.curve->Transform(xform);
        // The caller's curve has not been transformed and no longer matches the piece, so the
        // piece's own curve becomes its source.
        if (piece.source != piece.curve.get())
            piece.source = piece.curve.get();
    }
    // A transform may change the parameter ranges of the pieces, so the starts are worked out
    // again.
    Renumber();
}

// The composite runs from 0 to the sum of the pieces' parameter lengths. These are not arc
// lengths: a full circle of any radius adds 2 pi.
zRcbInterval zRcbCompositeCurve::Interval() const {
    if (pieces_.empty())
        return {0.0, 0.0};
    const Piece& last = pieces_.back();
    return {0.0, last.start + std::abs(last.curve->Interval().Length())};
}

bool zRcbCompositeCurve::IsPeriodic(double* period) const {
    const bool closed = IsClosed();
    if (period)
        *period = closed ? Interval().Length() : 0.0;
    return closed;
}

// The first start and the last end are compared with the squared tolerance. The empty test comes
// first because those points say nothing about an empty chain.
bool zRcbCompositeCurve::IsClosed() const {
    return !pieces_.empty() && Meets(StartPoint(), EndPoint());
}

// There must be at least one piece. A joint belongs to the later piece, and a t outside the
// composite goes to the first or last piece with a parameter beyond its range. With starts 0, 2
// and 5, t = 3 is offset 1 in the second piece: for range [10, 13] that is 11, or 12 when
// reversed.
int zRcbCompositeCurve::Locate(double t, double& pieceParameter) const {
    int index = 0;
    while (index + 1 < static_cast<int>(pieces_.size()) && t >= pieces_[index + 1].start)
        ++index;
    const Piece& piece = pieces_[index];
    const zRcbInterval& range = piece.curve->Interval();
    const double offset = t - piece.start;
    pieceParameter = piece.reversed ? range.End() - offset : range.Start() + offset;
    return index;
}

void zRcbCompositeCurve::EvaluateDerivatives(double t, int order,
                                             std::vector<zRVector3<double>>& derivatives) const {
    if (pieces_.empty()) {
        derivatives.assign(std::max(order, 0) + 1, zRVector3<double>());
        return;
    }
    double u = 0.0;
    const Piece& piece = pieces_[Locate(t, u)];
    piece.curve->Curve()->EvaluateDerivatives(u, order, derivatives);
    // In a reversed piece u falls as t rises, so each differentiation brings a factor of -1. Odd
    // orders change sign, and even orders and the position stay.
    if (piece.reversed)
        for (int k = 1; k <= order; k += 2)
            derivatives[k] = -derivatives[k];
}

namespace {

// The composite parameter of a piece's own parameter.
double CompositeParameter(double start, bool reversed, const zRcbInterval& range, double u) {
    return reversed ? start + (range.End() - u) : start + (u - range.Start());
}

// The part of a piece within [a, b] of the composite, in the piece's own parameters.
bool Overlap(double start, bool reversed, const zRcbInterval& range, double a, double b,
             zRcbInterval& part) {
    const double length = std::abs(range.Length());
    // Take a piece with start 2 and range [10, 13], and [a, b] = [3, 5]. The overlap is offsets 1
    // to 3, which is [11, 13] forwards and [10, 12] reversed.
    const double lo = std::max(a, start), hi = std::min(b, start + length);
    // Touching at a single point counts only for a piece of zero length. A neighbour that merely
    // shares a joint with [a, b] is left out, and so is a longer piece when a equals b.
    if (hi < lo || (hi == lo && length > 0.0))
        return false;
    // For a reversed piece the two ends change places, so the part still runs upwards in the
    // piece's own parameter.
    const double u0 = reversed ? range.End() - (hi - start) : range.Start() + (lo - start);
    const double u1 = reversed ? range.End() - (lo - start) : range.Start() + (hi - start);
    part = zRcbInterval(u0, u1, range.Tolerance());
    return true;
}

}  // namespace

// Each overlapping piece is projected on by itself and the nearest result wins; a tie keeps the
// earlier piece. Pieces whose projection fails are passed over. When none answers, t is left as it
// was.
int zRcbCompositeCurve::ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range,
                                     double& t) const {
    const double a = std::min(range.Start(), range.End()), b = std::max(range.Start(), range.End());
    // A distance cannot be negative, so -1 marks that no piece has answered yet.
    double bestDistance = -1.0, best = 0.0;
    for (const Piece& piece : pieces_) {
        zRcbInterval part;
        if (!Overlap(piece.start, piece.reversed, piece.curve->Interval(), a, b, part))
            continue;
        double u = 0.0;
        if (piece.curve->Curve()->ProjectPoint(p, part, u) != zRcbNoError)
            continue;
        const double d = p.DistanceTo(piece.curve->Curve()->Evaluate(u));
        if (bestDistance < 0.0 || d < bestDistance) {
            bestDistance = d;
            best = CompositeParameter(piece.start, piece.reversed, piece.curve->Interval(), u);
        }
    }
    if (bestDistance < 0.0)
        return zRcbNoSolution;
    t = best;
    return zRcbNoError;
}

// The order of the interval's ends does not matter: points come out in rising composite parameter.
// When a piece fails, the lists may already hold the points of earlier pieces, so they are
// meaningful only on true.
bool zRcbCompositeCurve::Tessellate(const zRcbInterval& interval, double distanceTolerance,
                                    double angleDegrees, int minimumSegments,
                                    std::vector<double>& parameters,
                                    std::vector<zRPoint3<double>>& points) const {
    parameters.clear();
    points.clear();
    const double a = std::min(interval.Start(), interval.End()),
                 b = std::max(interval.Start(), interval.End());
    for (const Piece& piece : pieces_) {
        zRcbInterval part;
        if (!Overlap(piece.start, piece.reversed, piece.curve->Interval(), a, b, part))
            continue;
        std::vector<double> ts;
        std::vector<zRPoint3<double>> ps;
        if (!piece.curve->Curve()->Tessellate(part, distanceTolerance, angleDegrees,
                                              minimumSegments, ts, ps))
            return false;
        // The piece was sampled along its own direction, which runs against the composite, so both
        // lists are turned round together.
        if (piece.reversed) {
            std::reverse(ts.begin(), ts.end());
            std::reverse(ps.begin(), ps.end());
        }
        // Neighbouring pieces share their joint: keep it once.
        for (std::size_t i = points.empty() ? 0 : 1; i < ts.size(); ++i) {
            parameters.push_back(
                CompositeParameter(piece.start, piece.reversed, piece.curve->Interval(), ts[i]));
            points.push_back(ps[i]);
        }
    }
    return points.size() >= 2;
}

// When no piece overlaps the interval the box stays empty.
zRBox3<double> zRcbCompositeCurve::GetBoundingBox(const zRcbInterval& interval) const {
    zRBox3<double> box;
    const double a = std::min(interval.Start(), interval.End()),
                 b = std::max(interval.Start(), interval.End());
    for (const Piece& piece : pieces_) {
        zRcbInterval part;
        if (Overlap(piece.start, piece.reversed, piece.curve->Interval(), a, b, part))
            box.Add(piece.curve->Curve()->GetBoundingBox(part));
    }
    return box;
}

// The direction of the interval is ignored and parts outside the composite add nothing. The sum is
// kept apart so that length is written only when each piece succeeded.
zRcbError zRcbCompositeCurve::GetLength(const zRcbInterval& interval, double& length) const {
    const double a = std::min(interval.Start(), interval.End()),
                 b = std::max(interval.Start(), interval.End());
    double total = 0.0;
    for (const Piece& piece : pieces_) {
        zRcbInterval part;
        if (!Overlap(piece.start, piece.reversed, piece.curve->Interval(), a, b, part))
            continue;
        double piece_length = 0.0;
        const zRcbError error = piece.curve->Curve()->GetLength(part, piece_length);
        if (error != zRcbNoError)
            return error;
        total += piece_length;
    }
    length = total;
    return zRcbNoError;
}

// The plane is sought for the whole pieces this object owns, not for their sources.
bool zRcbCompositeCurve::GetPlane(zRcbPlane& plane) const {
    std::vector<const zRcbTrimmedCurve*> curves;
    for (const Piece& piece : pieces_)
        curves.push_back(piece.curve.get());
    return zRcbTrimmedCurve::IsPlanarSet(curves, plane);
}

// The pointers are not owned by the caller of this method. They lead to the curves given to
// Create, or to the composite's own clones after AddCurve or Transform, and the latter are valid
// only while the composite keeps those pieces.
void zRcbCompositeCurve::TrimmedCurves(std::vector<const zRcbTrimmedCurve*>& curves,
                                       std::vector<bool>& reversed) const {
    curves.clear();
    reversed.clear();
    for (const Piece& piece : pieces_) {
        curves.push_back(piece.source);
        reversed.push_back(piece.reversed);
    }
}

std::vector<const zRcbTrimmedCurve*> zRcbCompositeCurve::TrimmedCurves2() const {
    std::vector<const zRcbTrimmedCurve*> curves;
    for (const Piece& piece : pieces_)
        curves.push_back(piece.source);
    return curves;
}

// Pieces are cut to the interval and returned as new curves in composite order. Each keeps its own
// direction, and the reversed mark is not passed on; TrimmedCurves reports it.
std::vector<zRPtrWrapper<zRcbTrimmedCurve*>> zRcbCompositeCurve::GetExpandedCurves(
    const zRcbInterval& interval) const {
    std::vector<zRPtrWrapper<zRcbTrimmedCurve*>> result;
    const double a = std::min(interval.Start(), interval.End()),
                 b = std::max(interval.Start(), interval.End());
    for (const Piece& piece : pieces_) {
        zRcbInterval part;
        if (!Overlap(piece.start, piece.reversed, piece.curve->Interval(), a, b, part))
            continue;
        // An empty overlap at a joint is no piece.
        if (part.Length() <= 0.0 && piece.curve->Interval().Length() > 0.0)
            continue;
        zRPtrWrapper<zRcbTrimmedCurve*> expanded(new zRcbTrimmedCurve(piece.curve->Curve(), part));
        // The new curve is built from the bare curve and a range, so the tag has to be carried
        // over by hand.
        expanded->SetTag(piece.curve->Tag());
        result.push_back(std::move(expanded));
    }
    return result;
}
