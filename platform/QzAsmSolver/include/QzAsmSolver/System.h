// A system of parameters and constraints, split into connected components and solved by damped
// Gauss-Newton with minimum-norm steps, then analysed for freedom, redundancy and conflicts.
// AddConstraint refuses (-1) what it cannot take; a failed Solve hands back no value and leaves
// the system's values as they were.
#pragma once

#include "QzAsmSolver/Equation.h"
#include "QzAsmSolver/SolverTypes.h"

#include <map>
#include <memory>
#include <vector>

namespace QzAsmSolver {

struct SolveRecords;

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

    int ParameterCount() const { return static_cast<int>(values_.size()); }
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
    };

    void ApplyRecord(Constraint& constraint);

    std::vector<double> values_;
    std::vector<Parameter> params_;
    std::vector<Constraint> constraints_;
    std::map<GroupId, std::vector<ParameterId>> groups_;
    std::map<ConstraintId, int> constraintIndex_;
    std::unique_ptr<SolveRecords> records_;

    friend class SystemSolve;
};

}  // namespace QzAsmSolver
