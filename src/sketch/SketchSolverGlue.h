// What the 2D and 3D sketch solvers share around the solver core: joins of coincident points
// (a repeated join adds no equation), the write-back of the groups a solve changed, the cs
// status of a group and the conflicting constraints named to the user. Nothing here fails.
#pragma once

#include "QzAsmSolver/SolverTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace QzAsmSolver {

// Whether solved values differ from the drawn ones by more than rounding.
inline bool ValuesDiffer(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > 1e-12 * std::max(1.0, std::abs(a[i]))) {
            return true;
        }
    }
    return false;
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

// The points already joined into one by Coincident constraints, coordinate by coordinate.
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
            roots_[Root(p.c[i])] = Root(q.c[i]);
        }
        return false;
    }

private:
    ParameterId Root(ParameterId p) const {
        auto found = roots_.find(p);
        while (found != roots_.end() && found->second != p) {
            p = found->second;
            found = roots_.find(p);
        }
        return p;
    }
    std::map<ParameterId, ParameterId> roots_;
};

// Writes the groups the solve changed through write(model, geometry, values), skipping fixed
// geometry and values that did not move, and sets every reported geometry's cs status where it
// differs. Geometries maps each model geometry to a record with `initial` values.
template <class Status, class Geometries, class Write>
void WriteSolvedGroups(const SolveReport& report, const Geometries& geometries, Write write) {
    std::map<GroupId, const GroupResult*> results;
    for (const GroupResult& result : report.groups) {
        results[result.group] = &result;
    }
    for (const auto& [model, geometry] : geometries) {
        const auto found = results.find(model->UUID());
        if (found == results.end()) {
            continue;
        }
        const GroupResult& result = *found->second;
        if (!model->getIsFixed() && result.changed &&
            ValuesDiffer(result.values, geometry->initial)) {
            write(model, *geometry, result.values);
        }
        const Status status = CsStatusOf<Status>(result.status);
        if (model->get_cs_Status() != status) {
            model->set_cs_Status(status);
        }
    }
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
