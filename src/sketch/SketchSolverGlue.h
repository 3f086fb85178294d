// What the 2D and 3D sketch solvers share around the solver core: joins of coincident points
// (a repeated join adds no equation), a spline held by its poles with its defining points tied
// to them, the write-back of the groups a solve changed, the cs status of a group and the
// conflicting constraints named to the user, the rows and the write-back of an elliptical arc's
// ends, and the records a solver keeps so that the next one takes over its system. Nothing here
// fails: a spline the solver cannot hold has a layout without poles.
#pragma once

#include "QzAsmSolver/Equations.h"
#include "QzAsmSolver/SolverTypes.h"
#include "QzAsmSolver/System.h"
#include "entity/QzEntityLinks.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSplineOf.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbBCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QzAsmSolver {

// Whether a solved value differs from the drawn one by more than rounding.
inline bool ValueDiffers(double a, double b) {
    return std::abs(a - b) > 1e-12 * std::max(1.0, std::abs(a));
}

inline bool ValuesDiffer(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ValueDiffers(a[i], b[i])) {
            return true;
        }
    }
    return false;
}

// Whether two angles differ by more than rounding, whole turns aside.
inline bool AngleDiffers(double a, double b) {
    return std::abs(std::remainder(a - b, 2.0 * std::numbers::pi)) >
           1e-12 * std::max(1.0, std::abs(a));
}

// The way an elliptical arc runs on the solver's ellipse, whose parameter turns from the major
// direction towards the minor one the solver holds: +1 that way, -1 the other. alongMinor tells
// whether the arc's own minor direction is the solver's.
inline int EllipticArcSense(bool counterClockwise, bool alongMinor) {
    return counterClockwise == alongMinor ? 1 : -1;
}

// The rows that tie an elliptical arc's key points to its ellipse: both ends on it, the middle
// on it halfway between them in the arc's sense. Null rows where the system cannot hold them.
inline std::vector<EquationPtr> EllipticArcRows(const PointRef& start, const PointRef& end,
                                                const PointRef& middle, const CurveRef& ellipse,
                                                int sense) {
    std::vector<EquationPtr> rows;
    rows.push_back(MakePointOnCurve(start, ellipse));
    rows.push_back(MakePointOnCurve(end, ellipse));
    rows.push_back(MakeEllipticArcMiddle(middle, start, end, ellipse, sense));
    return rows;
}

// Writes an elliptical arc's ends, given as parameters of its written ellipse: the start angle
// and the sweep from it in the arc's own sense. Each setter runs only where its value changes, so
// that an arc solved where it was drawn gets no undo entry.
template <class Arc>
void WriteEllipticArcEnds(Arc& arc, double start, double end) {
    const double sweep = arc.isCouterClockwise() ? end - start : start - end;
    if (AngleDiffers(arc.getStartAngle(), start)) {
        arc.setStartAngle(start);
    }
    if (AngleDiffers(arc.getAngle(), sweep)) {
        arc.setAngle(sweep);
    }
}

// The point of dim (2 or 3) coordinates whose first is params[at].
inline PointRef PointAt(const std::vector<ParameterId>& params, std::size_t at, int dim) {
    return dim == 3 ? PointRef::Of(params[at], params[at + 1], params[at + 2])
                    : PointRef::Of(params[at], params[at + 1]);
}

inline void AppendCoordinates(std::vector<double>& values, const zRPoint2<double>& p) {
    values.insert(values.end(), {p.X(), p.Y()});
}

inline void AppendCoordinates(std::vector<double>& values, const zRPoint3<double>& p) {
    values.insert(values.end(), {p.X(), p.Y(), p.Z()});
}

inline void PointFromCoordinates(const double* v, zRPoint2<double>& p) {
    p = zRPoint2<double>(v[0], v[1]);
}

inline void PointFromCoordinates(const double* v, zRPoint3<double>& p) {
    p = zRPoint3<double>(v[0], v[1], v[2]);
}

// A polynomial spline as a sketch solver holds it: its distinct poles (a periodic curve repeats
// its first degree poles at the end) and, per defining point, the poles whose basis functions do
// not vanish at the parameter where the curve passes the point, with their values (at most
// degree + 1 of them, so that a long spline's rows stay short). Parameters are the poles, then the
// defining points, Dim coordinates each; the defining points are tied to the poles by one linear
// row each. Written back by WriteSolvedSpline.
template <class Position>
struct SplineLayout {
    static constexpr int Dim = std::is_same_v<Position, zRPoint3<double>> ? 3 : 2;

    int degree = 0;
    std::vector<double> knots;
    std::vector<int> poleOf;  // per control point, its distinct pole
    std::vector<Position> poles;
    std::vector<Position> points;              // the defining points
    std::vector<std::vector<int>> rowPoles;    // per defining point, its distinct poles
    std::vector<std::vector<double>> weights;  // and their weights
    // The curve came from B-spline data, not from interpolating its points: a rebuild through
    // its points would replace it by another curve.
    bool fromData = false;

    bool Empty() const { return poles.empty(); }

    bool SameShape(const SplineLayout& other) const {
        if (degree != other.degree || fromData != other.fromData || poleOf != other.poleOf ||
            points.size() != other.points.size() || rowPoles != other.rowPoles ||
            weights.size() != other.weights.size() || ValuesDiffer(knots, other.knots)) {
            return false;
        }
        for (std::size_t j = 0; j < weights.size(); ++j) {
            if (ValuesDiffer(weights[j], other.weights[j])) {
                return false;
            }
        }
        return true;
    }

    // The values in parameter order, poles then defining points, appended to values (its room
    // reused by the solvers, which read every spline on every solve).
    void AppendValues(std::vector<double>& values) const {
        for (const Position& p : poles) {
            AppendCoordinates(values, p);
        }
        for (const Position& p : points) {
            AppendCoordinates(values, p);
        }
    }

    // Where a key point's coordinates start among the parameters: a defining point (start, on,
    // end) by its index, a control point by the distinct pole it is; false for any other kind
    // or index.
    bool KeyPointAt(QzPoint2dType_e kind, int index, std::size_t& at) const {
        const bool defining = kind != QzPoint2d_CurveFeature;
        const int count = static_cast<int>(defining ? points.size() : poleOf.size());
        if (kind == QzPoint2d_CurveMid || kind == QzPoint2d_CurveCenter || index < 0 ||
            index >= count) {
            return false;
        }
        at = Dim * (defining ? poles.size() + static_cast<std::size_t>(index)
                             : static_cast<std::size_t>(poleOf[index]));
        return true;
    }

    // Every control point in curve order, repeated poles included.
    std::vector<PointRef> ControlRefs(const std::vector<ParameterId>& params) const {
        std::vector<PointRef> refs;
        for (int pole : poleOf) {
            refs.push_back(PointAt(params, Dim * static_cast<std::size_t>(pole), Dim));
        }
        return refs;
    }

    // The rows that put each defining point on the curve of the poles.
    std::vector<EquationPtr> OwnRows(const std::vector<ParameterId>& params) const {
        std::vector<EquationPtr> rows;
        for (std::size_t j = 0; j < points.size(); ++j) {
            std::vector<PointRef> refs;
            for (int pole : rowPoles[j]) {
                refs.push_back(PointAt(params, Dim * static_cast<std::size_t>(pole), Dim));
            }
            rows.push_back(MakeLinearCombination(PointAt(params, Dim * (poles.size() + j), Dim),
                                                 refs, weights[j]));
        }
        return rows;
    }

    // The solved poles, the first poles.size() of the values.
    std::vector<Position> SolvedPoles(const std::vector<double>& values) const {
        std::vector<Position> solved(poles.size());
        for (std::size_t i = 0; i < poles.size(); ++i) {
            PointFromCoordinates(&values[Dim * i], solved[i]);
        }
        return solved;
    }

    // The solved defining points, the last points.size() of the values.
    std::vector<Position> SolvedPoints(const std::vector<double>& values) const {
        std::vector<Position> solved(points.size());
        const std::size_t first = values.size() - Dim * points.size();
        for (std::size_t j = 0; j < points.size(); ++j) {
            PointFromCoordinates(&values[first + Dim * j], solved[j]);
        }
        return solved;
    }
};

// The most defining points a spline held by the solver may have.
constexpr std::size_t kMostSplinePoints = 2000;

// The parameters where an interpolated curve passes its points: the chord-length guesses over
// the interval, each refined by a few Newton steps on the distance; a point the refinement does
// not reach (a curve taken from data) is projected onto the whole curve. Linear in the points,
// where projecting each onto the whole curve is not. An open curve's ends pass at the ends of
// the interval.
template <class Spline, class Position>
std::vector<double> PassingParameters(const Spline* spline, const zRcbBCurve& curve,
                                      const std::vector<Position>& points, double start,
                                      double end) {
    const std::vector<zRPoint3<double>> inSpace = QzSplineShared::InSpace(points);
    const bool closed = spline->isClosed();
    std::vector<double> run{0.0};
    for (std::size_t j = 1; j < inSpace.size(); ++j) {
        run.push_back(run.back() + inSpace[j].DistanceTo(inSpace[j - 1]));
    }
    const double total =
        run.back() + (closed && inSpace.size() > 1 ? inSpace.back().DistanceTo(inSpace[0]) : 0.0);
    std::vector<double> parameters;
    std::vector<zRVector3<double>> d;
    for (std::size_t j = 0; j < inSpace.size(); ++j) {
        if (j == 0 || (j + 1 == inSpace.size() && !closed)) {
            parameters.push_back(j == 0 ? start : end);
            continue;
        }
        double t = total > 0.0 ? start + (end - start) * run[j] / total : start;
        const double tolerance = 1e-10 * std::max(1.0, total);
        for (int step = 0; step < 8; ++step) {
            curve.EvaluateDerivatives(t, 2, d);
            const zRVector3<double> off =
                zRPoint3<double>(d[0].X(), d[0].Y(), d[0].Z()) - inSpace[j];
            if (off.Length() <= tolerance) {
                break;
            }
            const double slope = d[1].Dot(d[1]) + off.Dot(d[2]);
            if (!(slope > 0.0)) {
                break;
            }
            t = std::clamp(t - off.Dot(d[1]) / slope, start, end);
        }
        curve.EvaluateDerivatives(t, 0, d);
        const bool reached =
            zRPoint3<double>(d[0].X(), d[0].Y(), d[0].Z()).DistanceTo(inSpace[j]) <= tolerance;
        parameters.push_back(reached ? t : spline->ProjectPoint(points[j]));
    }
    return parameters;
}

// The layout of a 2D or 3D sketch spline; without poles for a rational spline (its poles do not
// enter the curve linearly), a spline without curve or points, or one of too many points.
template <class Spline,
          class Position = typename decltype(std::declval<Spline>().getPoints())::value_type>
SplineLayout<Position> LayoutOfSpline(const Spline* spline) {
    SplineLayout<Position> layout;
    const zRcbBCurve* curve = spline->getBCurve();
    const std::vector<Position> points = spline->getPoints();
    if (curve == nullptr || curve->IsRational() || points.empty() ||
        points.size() > kMostSplinePoints) {
        return layout;
    }
    const auto& controls = curve->ControlPoints();
    const int count = static_cast<int>(controls.size());
    const int distinct = curve->IsPeriodic() ? count - curve->Degree() : count;
    if (distinct < 1) {
        return layout;
    }
    layout.degree = curve->Degree();
    layout.knots = curve->FlatKnots();
    for (int k = 0; k < count; ++k) {
        layout.poleOf.push_back(k % distinct);
    }
    QzSplineShared::FromSpace(
        std::vector<zRPoint3<double>>(controls.begin(), controls.begin() + distinct), layout.poles);
    layout.points = points;
    layout.fromData = spline->ModifiedFromInterpolating();
    // An interpolated curve passes its end points at the ends of its own range; a curve taken
    // from data (a model edge's) at the ends of the part the sketch uses.
    const zRcbInterval trim = spline->getInterval();
    const auto range =
        layout.fromData && trim.Start() < trim.End() ? trim : spline->getFullInterval();
    const std::vector<double> passing =
        PassingParameters(spline, *curve, points, range.Start(), range.End());
    std::vector<double> values;
    for (std::size_t j = 0; j < points.size(); ++j) {
        int first = 0;
        curve->BasisFunctions(passing[j], first, values);
        std::vector<int> rowPoles;
        std::vector<double> weights;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int control = first + static_cast<int>(i);
            if (control < 0 || control >= count) {
                return {};
            }
            // A small periodic curve may meet one pole twice among the controls.
            const int pole = layout.poleOf[control];
            const auto found = std::find(rowPoles.begin(), rowPoles.end(), pole);
            if (found == rowPoles.end()) {
                rowPoles.push_back(pole);
                weights.push_back(values[i]);
            } else {
                weights[found - rowPoles.begin()] += values[i];
            }
        }
        layout.rowPoles.push_back(std::move(rowPoles));
        layout.weights.push_back(std::move(weights));
    }
    return layout;
}

// Writes a solved spline back. One taken from B-spline data keeps its knots, weights, degree and
// periodicity with the solved poles in place of its own (a periodic curve's repeated poles
// repeat them), and its defining points move onto the solved ones without a rebuild, which would
// replace the curve by their interpolation (or, with two points, leave it where it was); an
// interpolated spline is interpolated anew through its solved points. False, nothing written,
// when the solved poles make no curve.
template <class Spline, class Position>
bool WriteSolvedSpline(Spline& spline, const SplineLayout<Position>& layout,
                       const std::vector<double>& values) {
    if (!layout.fromData) {
        return spline.setPoints(layout.SolvedPoints(values), true);
    }
    zRBSplineData data;
    const zRcbBCurve* curve = spline.getBCurve();
    if (curve == nullptr || !curve->GetBSplineData(data) ||
        data.vertexCoords.size() != 3 * layout.poleOf.size()) {
        return false;
    }
    const std::vector<Position> poles = layout.SolvedPoles(values);
    for (std::size_t k = 0; k < layout.poleOf.size(); ++k) {
        const zRPoint3<double> pole = QzSplineShared::InSpace({poles[layout.poleOf[k]]})[0];
        data.vertexCoords[3 * k] = pole.X();
        data.vertexCoords[3 * k + 1] = pole.Y();
        data.vertexCoords[3 * k + 2] = pole.Z();
    }
    bool written = false;
    if constexpr (SplineLayout<Position>::Dim == 3) {
        written = spline.SetBSpline3dData(data);
    } else {
        written = spline.SetBSpline2dData(data);
    }
    return written && spline.setPoints(layout.SolvedPoints(values), false);
}

// 1 no freedom left, 2 held by redundant or conflicting constraints, 0 freedom left.
template <class Status>
Status CsStatusOf(GroupStatus status) {
    switch (status) {
        case GroupStatus::Well:
            return static_cast<Status>(1);
        case GroupStatus::Over:
            return static_cast<Status>(2);
        default:
            return static_cast<Status>(0);
    }
}

// The points already joined into one by Coincident constraints, coordinate by coordinate: a
// union-find over the parameter ids, grown as higher ids are met.
class PointJoins {
public:
    // True when p and q are joined already; otherwise joins them and answers false.
    bool AlreadyJoined(const PointRef& p, const PointRef& q) {
        bool joined = true;
        for (int i = 0; i < p.dim; ++i) {
            joined = joined && Root(p.c[i]) == Root(q.c[i]);
        }
        if (joined) {
            return true;
        }
        for (int i = 0; i < p.dim; ++i) {
            const ParameterId a = Root(p.c[i]);
            roots_[a] = Root(q.c[i]);
        }
        return false;
    }

private:
    ParameterId Root(ParameterId p) {
        if (p >= std::ssize(roots_)) {
            const auto have = static_cast<ParameterId>(roots_.size());
            roots_.resize(static_cast<std::size_t>(p) + 1);
            for (ParameterId i = have; i <= p; ++i) {
                roots_[i] = i;
            }
        }
        while (roots_[p] != p) {
            p = roots_[p] = roots_[roots_[p]];
        }
        return p;
    }
    std::vector<ParameterId> roots_;  // per parameter, the one a join merged it into
};

// Writes the groups the solve changed through write(model, geometry, values), skipping fixed
// geometry, values that did not move and geometries no constraint of this solve reached, and
// sets every reported geometry's cs status where it differs from the one the model had when the
// solve began (undo included). Each geometry record has `model`, `fixed`, `initial`, `status`
// and `seenIn`.
template <class Status, class Records, class Write>
void WriteSolvedGroups(const SolveReport& report, Records& records, Write write) {
    for (const GroupResult& result : report.groups) {
        auto* geometry = records.Group(result.group);
        if (geometry == nullptr || geometry->seenIn != records.solve) {
            continue;
        }
        auto* model = geometry->model;
        if (!geometry->fixed && result.changed && ValuesDiffer(result.values, geometry->initial)) {
            write(model, *geometry, result.values);
        }
        const Status status = CsStatusOf<Status>(result.status);
        if (geometry->status != status) {
            model->set_cs_Status(status);
            geometry->status = status;
        }
    }
}

template <class Param>
bool SameParam(const Param& a, const Param& b) {
    return a.Type() == b.Type() && a.IntValues() == b.IntValues() &&
           a.DoubleValues() == b.DoubleValues();
}

template <class Geom>
std::vector<std::int64_t> IdsOf(const std::vector<Geom*>& geometries) {
    std::vector<std::int64_t> ids;
    ids.reserve(geometries.size());
    for (const Geom* g : geometries) {
        ids.push_back(g->UUID());
    }
    return ids;
}

template <class Geom>
bool SameGeometries(const std::vector<std::int64_t>& ids, const std::vector<Geom*>& geometries) {
    if (ids.size() != geometries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != geometries[i]->UUID()) {
            return false;
        }
    }
    return true;
}

// What a sketch solver keeps for the next one: the system, its geometry records (by UUID and by
// parameter group) and its taken constraints (by id and in the order the sketch handed them
// over). Records that no longer fit are retired, not freed, while an order list may name them.
// A Taken record has `id`, `retired` and `seenIn`.
template <class Geometry, class Taken>
struct KeptSolverRecords {
    System system;
    std::unordered_map<std::int64_t, std::unique_ptr<Geometry>> geometries;  // by UUID
    std::vector<Geometry*> byGroup;  // by group id; null for none or a retired one
    GroupId nextGroup = 1;
    std::vector<std::unique_ptr<Geometry>> retiredGeometries;
    std::unordered_map<ConstraintId, std::unique_ptr<Taken>> taken;
    std::vector<Taken*> order;          // handed over to this solver, in order
    std::vector<Taken*> previousOrder;  // as the previous solver was handed them
    std::vector<std::unique_ptr<Taken>> retired;
    std::uint64_t solve = 1;    // this solver's number in the sketch's chain
    std::size_t seenTaken = 0;  // handed over again to this solver
    std::size_t seenGeometries = 0;
    // The entity links (QzEntityLinks) when this solver and the one whose records it took over
    // were handed their first constraint; 0 for none.
    std::uint64_t links = 0;
    std::uint64_t previousLinks = 0;

    // Takes over the previous solver's records (previous is left empty). A system that has shed
    // more constraints than it holds is begun anew from the previous one's solve records.
    void TakeOver(KeptSolverRecords& previous) {
        if (previous.system.RemovedCount() >
            std::max(64, static_cast<int>(previous.taken.size()))) {
            system.TakeOverRecords(previous.system);
            return;
        }
        system = std::exchange(previous.system, System());
        geometries = std::move(previous.geometries);
        byGroup = std::move(previous.byGroup);
        nextGroup = previous.nextGroup;
        taken = std::move(previous.taken);
        previous.geometries.clear();
        previous.byGroup.clear();
        previous.taken.clear();
        previousOrder = std::move(previous.order);
        previous.order.clear();
        // Entries forgotten late in the previous solve die with it.
        std::erase_if(previousOrder, [](const Taken* t) { return t->retired; });
        order.reserve(previousOrder.size());
        solve = previous.solve + 1;
        previousLinks = previous.links;
    }

    // A new group of parameters for geometry.
    GroupId AddGroup(Geometry* geometry) {
        const GroupId group = nextGroup++;
        byGroup.resize(static_cast<std::size_t>(group) + 1, nullptr);
        byGroup[group] = geometry;
        return group;
    }

    Geometry* Group(GroupId group) const {
        return group >= 0 && group < std::ssize(byGroup) ? byGroup[group] : nullptr;
    }

    // The record of the constraint handed over at the next place of the order: the sketch hands
    // its constraints over in the same order each time, so the previous solve's entry at this
    // place is tried before the lookup. Null for a constraint not taken before.
    Taken* Kept(ConstraintId id) {
        const std::size_t place = order.size();
        Taken* kept = place < previousOrder.size() ? previousOrder[place] : nullptr;
        if (kept == nullptr || kept->id != id || kept->retired) {
            const auto found = taken.find(id);
            kept = found != taken.end() ? found->second.get() : nullptr;
        }
        return kept;
    }

    // The record of the constraint handed over at the next place when nothing it was read from
    // can have changed: the previous solver was handed the same constraint at this place, no
    // entity link changed since (the same pointer is then the same constraint on the same
    // geometries) and neither did its properties. Null otherwise. Taken also has `constraint`
    // and `changes` (the constraint's property changes when it was read).
    template <class Constraint>
    Taken* Unchanged(const Constraint* constraint) {
        const std::size_t place = order.size();
        if (place == 0) {
            links = QzEntityLinks::Epoch();
        }
        if (previousLinks == 0 || previousLinks != links || place >= previousOrder.size()) {
            return nullptr;
        }
        Taken* kept = previousOrder[place];
        const bool same = kept->constraint == constraint && !kept->retired &&
                          kept->seenIn != solve && kept->changes == constraint->PropertyChanges();
        return same ? kept : nullptr;
    }

    // Whether the kept record of a constraint handed over again was read from what the
    // constraint holds now (type, geometries, properties and result data), so that its
    // equations stay. Taken also has `type`, `geometries`, `param` and `result`.
    template <class Constraint, class Geom>
    bool ReadAlike(const Taken& kept, const Constraint* constraint,
                   const std::vector<Geom*>& geometries) const {
        return kept.seenIn != solve && kept.type == constraint->Type() &&
               SameGeometries(kept.geometries, geometries) &&
               SameParam(kept.param, constraint->Params()) &&
               kept.result == constraint->ResultData().DoubleValues();
    }

    // Notes in a new record what its equations were read from, for ReadAlike and Unchanged.
    template <class Constraint, class Geom>
    static void NoteReadFrom(Taken& taken, const Constraint* constraint,
                             const std::vector<Geom*>& geometries) {
        taken.type = constraint->Type();
        taken.changes = constraint->PropertyChanges();
        taken.geometries = IdsOf(geometries);
        taken.param = constraint->Params();
        taken.result = constraint->ResultData().DoubleValues();
    }

    // The index of a constraint handed over in this solve.
    int Accept(Taken* t) {
        t->seenIn = solve;
        ++seenTaken;
        order.push_back(t);
        return static_cast<int>(order.size()) - 1;
    }

    // Takes the record out of the kept ones; answers it (null for an id not taken) so that the
    // caller takes its equations out.
    Taken* Retire(ConstraintId id) {
        const auto found = taken.find(id);
        if (found == taken.end()) {
            return nullptr;
        }
        Taken* t = found->second.get();
        seenTaken -= t->seenIn == solve ? 1 : 0;
        t->retired = true;
        retired.push_back(std::move(found->second));
        taken.erase(found);
        return t;
    }

    // Takes the constraints not handed over to this solver out through forget(id) and lets go of
    // the geometries no constraint reached (they may be gone) through drop(geometry), after
    // unlinking their models.
    template <class Forget, class Drop>
    void DropUnseen(Forget forget, Drop drop) {
        if (seenTaken == taken.size() && seenGeometries == geometries.size()) {
            return;
        }
        for (ConstraintId id : Unseen()) {
            forget(id);
        }
        for (auto& [id, geometry] : geometries) {
            if (geometry->seenIn != solve) {
                geometry->model = nullptr;
                drop(*geometry);
            }
        }
    }

    // The ids of the constraints not handed over to this solver.
    std::vector<ConstraintId> Unseen() const {
        std::vector<ConstraintId> gone;
        if (seenTaken == taken.size()) {
            return gone;
        }
        for (const auto& [id, t] : taken) {
            if (t->seenIn != solve) {
                gone.push_back(id);
            }
        }
        return gone;
    }
};

// Asks a kept join (taken.p and taken.q under the equation taken.id) again whether its points
// are already one, since the joins before it may have changed, and takes its equation out or
// puts it back to match. False when the system refuses the equation put back.
template <class Taken>
bool RecheckJoin(System& system, PointJoins& joins, Taken& taken) {
    const bool noEquation = joins.AlreadyJoined(taken.p, taken.q);
    if (noEquation && !taken.noEquation) {
        system.RemoveConstraint(taken.id);
    } else if (!noEquation && taken.noEquation &&
               system.AddConstraint(taken.id, MakeCoincident(taken.p, taken.q)) < 0) {
        return false;
    }
    taken.noEquation = noEquation;
    return true;
}

// The constraints of the smallest unsatisfied set, each once, found by find(id) (null for an id
// of no constraint); isJoin tells the Coincident joins of two points, which take part in every
// conflict of the shape they close, so the user is shown the other constraints unless the joins
// alone conflict.
template <class Constraint, class Find, class IsJoin>
std::vector<Constraint*> NamedConflicts(const std::vector<ConstraintId>& conflicting, Find find,
                                        IsJoin isJoin) {
    std::vector<Constraint*> joins;
    std::vector<Constraint*> others;
    std::set<Constraint*> seen;
    for (ConstraintId id : conflicting) {
        Constraint* constraint = find(id);
        if (constraint == nullptr || !seen.insert(constraint).second) {
            continue;
        }
        (isJoin(constraint) ? joins : others).push_back(constraint);
    }
    return others.empty() ? joins : others;
}

}  // namespace QzAsmSolver
