// A system of parameters and constraints, split into connected components and solved by damped
// Gauss-Newton with minimum-norm steps, then analysed for freedom, redundancy and conflicts.
// AddConstraint refuses (-1) what it cannot take; a failed Solve hands back no value and leaves
// the system's values as they were. A system kept between solves re-solves only the components
// that a changed value, fixed flag, new or removed constraint touched; when only free values
// changed, its solve costs what the touched components cost, whatever the system's size.
#pragma once

#include "QzAsmSolver/Equation.h"
#include "QzAsmSolver/SolverTypes.h"

#include <map>
#include <memory>
#include <vector>

namespace QzAsmSolver {

struct SolveRecords;
struct SolveCache;

class System {
public:
    System();
    ~System();
    System(System&&) noexcept;
    System& operator=(System&&) noexcept;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // A parameter of geometry group (kNoGroup: reported with no group). scale is the length
    // one unit of the parameter moves the geometry by (1 for lengths, a radius for an angle),
    // so that one tolerance and one minimum-norm step serve lengths and angles alike.
    ParameterId AddParameter(double value, GroupId group = kNoGroup, bool fixed = false,
                             double scale = 1.0);
    // Takes the equation under the caller's id; answers its index, or -1 when the equation is
    // null, names a parameter the system does not have, reads too many parameters, or the id
    // is already used.
    int AddConstraint(ConstraintId id, std::unique_ptr<Equation> equation);

    // A new value or fixed flag for a parameter: the next solve iterates its component again.
    void SetValue(ParameterId id, double value);
    void SetFixed(ParameterId id, bool fixed);
    // Takes the constraint out (its index stays taken); false for an id the system does not
    // hold. The components it belonged to are solved again.
    bool RemoveConstraint(ConstraintId id);
    bool HasConstraint(ConstraintId id) const { return constraintIndex_.count(id) > 0; }
    // Constraints taken out since the system was made: a caller that keeps the system may
    // start a new one when they outnumber the live ones.
    int RemovedCount() const { return removedCount_; }

    int ParameterCount() const { return static_cast<int>(values_.size()); }
    // Indices handed out by AddConstraint, removed constraints included.
    int ConstraintCount() const { return static_cast<int>(constraints_.size()); }
    double Value(ParameterId id) const { return values_[id]; }
    const std::vector<double>& Values() const { return values_; }
    const Equation& EquationAt(int index) const { return *constraints_[index].equation; }

    // Takes over the records of the system that solved before this one: components found
    // unchanged are neither iterated nor analysed, and equations with the same id and kind
    // keep their internal unknowns and the sides they chose.
    void TakeOverRecords(const System& previous);

    SolveReport Solve(const SolveOptions& options = {});

private:
    struct Parameter {
        bool fixed;
        GroupId group;
        int slot;  // order inside its group, or inside its equation when internal
        double scale;
        ConstraintId owner;  // the equation's id for an internal unknown
        bool internal;
    };
    struct Constraint {
        ConstraintId id;
        std::unique_ptr<Equation> equation;
        bool removed = false;
        bool fresh = true;  // added since the last successful solve
    };

    void ApplyRecord(Constraint& constraint);
    void Touch(ParameterId id);

    std::vector<double> values_;
    std::vector<Parameter> params_;
    std::vector<Constraint> constraints_;
    std::map<GroupId, std::vector<ParameterId>> groups_;
    std::map<ConstraintId, int> constraintIndex_;
    std::unique_ptr<SolveRecords> records_;
    // The components of the last successful solve, reused while nothing touched them.
    std::unique_ptr<SolveCache> cache_;
    std::vector<char> touched_;  // per parameter, changed since the last successful solve
    std::vector<ParameterId> touchedList_;  // the parameters touched_ marks, each once
    int removedCount_ = 0;
    // A constraint added or removed, or a fixed flag changed, since the last successful solve:
    // the components must be found again.
    bool structureChanged_ = true;

    friend class SystemSolve;
};

}  // namespace QzAsmSolver
