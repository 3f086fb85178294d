// The system: parameters, constraints, the split into components, the records that let the
// next system skip what did not change, and the solve that ties them together. A refused
// constraint changes nothing; a failed solve restores the values and hands back none.
#include "QzAsmSolver/System.h"

#include "ComponentProblem.h"
#include "Jet.h"
#include "SolveRecords.h"
#include "SparseWorkspace.h"

#include "zRCommonBase/zRTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>

namespace QzAsmSolver {

struct SolvedComponent {
    std::vector<int> constraints;      // indices into the system, ascending id
    std::vector<int> rowConstraints;   // the constraint of each of the problem's equations
    std::vector<int> mergedRedundant;  // coincidences implied by earlier merges
    detail::ComponentProblem problem;
    std::vector<double> signature;
    const ComponentRecord* record = nullptr;
    detail::AnalysisResult analysis;
    ComponentReport report;
    bool reused = false;                                 // taken over from the last solve
    std::shared_ptr<detail::SparseWorkspace> workspace;  // made for a large component only
};

struct SolveCache {
    std::vector<SolvedComponent> components;
    std::map<int, size_t> byFirstConstraint;
    // Where each parameter stood in the stored components and what the report said of the
    // whole system: the bookkeeping that a solve of the touched components alone keeps.
    std::vector<int> componentOf, columnOf;
    std::vector<int> overCount;  // per parameter, the redundant equations that read it
    std::set<ConstraintId> redundant;
    int degreesOfFreedom = 0;

    void Store(std::vector<SolvedComponent> solved) {
        components = std::move(solved);
        byFirstConstraint.clear();
        for (size_t i = 0; i < components.size(); ++i)
            byFirstConstraint[components[i].constraints.front()] = i;
    }
    // The component solved last time with exactly these constraints, or null.
    SolvedComponent* Find(const std::vector<int>& constraints) {
        const auto found = byFirstConstraint.find(constraints.front());
        if (found == byFirstConstraint.end())
            return nullptr;
        SolvedComponent& c = components[found->second];
        return c.constraints == constraints ? &c : nullptr;
    }
};

System::System()
    : records_(std::make_unique<SolveRecords>()), cache_(std::make_unique<SolveCache>()) {}
System::~System() = default;
System::System(System&&) noexcept = default;
System& System::operator=(System&&) noexcept = default;

ParameterId System::AddParameter(double value, GroupId group, bool fixed, double scale) {
    const ParameterId id = ParameterCount();
    int slot = 0;
    if (group != kNoGroup) {
        auto& members = groups_[group];
        slot = static_cast<int>(members.size());
        members.push_back(id);
    }
    values_.push_back(value);
    params_.push_back({fixed, group, slot, scale > 0.0 ? scale : 1.0, 0, false});
    touched_.push_back(0);
    Touch(id);
    return id;
}

void System::Touch(ParameterId id) {
    if (!touched_[id]) {
        touched_[id] = 1;
        touchedList_.push_back(id);
    }
}

void System::SetValue(ParameterId id, double value) {
    if (id >= 0 && id < ParameterCount() && values_[id] != value) {
        values_[id] = value;
        Touch(id);
    }
}

void System::SetFixed(ParameterId id, bool fixed) {
    if (id >= 0 && id < ParameterCount() && params_[id].fixed != fixed) {
        params_[id].fixed = fixed;
        Touch(id);
        structureChanged_ = true;
    }
}

bool System::RemoveConstraint(ConstraintId id) {
    const auto found = constraintIndex_.find(id);
    if (found == constraintIndex_.end())
        return false;
    Constraint& constraint = constraints_[found->second];
    constraint.removed = true;
    for (ParameterId p : constraint.equation->Parameters())
        Touch(p);
    constraintIndex_.erase(found);
    ++removedCount_;
    structureChanged_ = true;
    return true;
}

int System::AddConstraint(ConstraintId id, std::unique_ptr<Equation> equation) {
    if (!equation || constraintIndex_.count(id))
        return -1;
    for (ParameterId p : equation->Parameters())
        if (p < 0 || p >= ParameterCount())
            return -1;
    const ParameterId first = ParameterCount();
    std::vector<double> internal(equation->InternalCount(), 0.0);
    equation->Prepare(values_.data(), internal.data());
    equation->BindInternal(first);
    for (int i = 0; i < equation->InternalCount(); ++i) {
        values_.push_back(internal[i]);
        params_.push_back({false, kNoGroup, i, 1.0, id, true});
        touched_.push_back(0);
        Touch(first + i);
    }
    for (int i = 0; i < equation->InternalCount(); ++i)
        params_[first + i].scale = equation->InternalScale(i, values_.data());
    const int index = ConstraintCount();
    constraints_.push_back({id, std::move(equation)});
    constraintIndex_[id] = index;
    structureChanged_ = true;
    ApplyRecord(constraints_.back());
    return index;
}

void System::ApplyRecord(Constraint& constraint) {
    const auto it = records_->constraints.find(constraint.id);
    Equation& e = *constraint.equation;
    if (it == records_->constraints.end() || it->second.kind != e.Kind() ||
        it->second.internal.size() != static_cast<size_t>(e.InternalCount()))
        return;
    e.RestoreKeptState(it->second.kept);
    const auto& ids = e.Parameters();
    const size_t base = ids.size() - e.InternalCount();
    for (int i = 0; i < e.InternalCount(); ++i)
        values_[ids[base + i]] = it->second.internal[i];
}

// The solve of one System, kept apart so that System's header shows only its contract.
// Failed components solved again for their conflicting sets share this long after the budget.
constexpr double kConflictSeconds = 0.25;

// Merged coordinates start at the mean of their values (a fixed class at its fixed value).
template <class IsFixed>
void StartMerged(const detail::ComponentProblem& problem, IsFixed fixed,
                 std::vector<double>& values) {
    std::map<ParameterId, std::pair<double, int>> sums;
    for (const auto& [follower, lead] : problem.followers) {
        if (fixed(lead))
            continue;
        auto& sum = sums.try_emplace(lead, values[lead], 1).first->second;
        sum.first += values[follower];
        ++sum.second;
    }
    for (const auto& [lead, sum] : sums)
        values[lead] = sum.first / sum.second;
    problem.Sync(values);
}

class SystemSolve {
public:
    SystemSolve(System& system, const SolveOptions& options)
        : s_(system), options_(options), clock_(true) {}

    SolveReport Run();
    // What a component is made of and where it stands.
    static std::vector<double> Signature(const System& s, const SolvedComponent& c);

private:
    using Component = SolvedComponent;

    void Split();
    void MergeCoincidences();
    int Representative(int p);
    void BuildProblem(Component& c, bool merge);
    bool Reuse(Component& c);
    void Prepare(int parameterCount);
    void SolveComponent(Component& c, std::vector<double>& values);
    detail::IterationResult IterateComponent(Component& c, std::vector<double>& values);
    // A large component takes the workspace of its last solve, kept with it or with the records
    // taken over, or a new one; a small one needs none.
    void KeepWorkspace(Component& c);
    detail::SparseWorkspace& WorkspaceOf(Component& c) {
        KeepWorkspace(c);
        return c.workspace ? *c.workspace : unusedWorkspace_;
    }
    void Report(SolveReport& report, const std::vector<double>& values);
    void Remember();
    // The solve of a kept system in which only free values moved: the touched components are
    // iterated and analysed, and the whole system's bookkeeping follows their change.
    bool TouchedComponents(std::vector<int>& touched) const;
    bool RunTouched(SolveReport& report);
    void UpdateBookkeeping(const Component& c, const std::vector<int>& overBefore, int dofBefore);
    std::vector<int> OverConstraints(const Component& c) const;
    void MarkOver(int constraint, int step, std::vector<int>& overCount) const;
    void AddOver(const Component& c, std::vector<int>& overCount,
                 std::set<ConstraintId>& redundant) const;
    void AddConflicting(const Component& c, std::set<ConstraintId>& conflicting) const;
    bool ParameterFree(ParameterId p) const;
    template <class Iterated>
    GroupResult GroupOf(GroupId group, const std::vector<ParameterId>& members,
                        const std::vector<int>& overCount, bool success,
                        const std::vector<double>& values, Iterated iterated) const;
    void RememberConstraints(const Component& c);
    void ClearTouched();

    System& s_;
    SolveOptions options_;
    zRTimer clock_;
    std::vector<Component> components_;
    std::vector<int> componentOf_;      // per parameter, -1 when no row reads it or it is fixed
    std::vector<int> columnOf_;         // per parameter, its unknown index in its component
    std::vector<int> representative_;   // per parameter, the one a coincidence merged it into
    std::vector<char> merged_;          // per constraint, a coincidence solved by merging
    std::vector<char> mergeRedundant_;  // per constraint, merging found nothing left to join
    std::vector<int> overCount_;        // per parameter, the redundant equations that read it
    std::set<ConstraintId> redundant_;
    int degreesOfFreedom_ = 0;
    detail::SparseWorkspace unusedWorkspace_;  // what a dense solve is handed and never reads
    double analysisSeconds_ = 0.0;
};

void SystemSolve::Split() {
    const int n = s_.ParameterCount();
    if (!options_.fullCalculation && !s_.structureChanged_ && !s_.cache_->components.empty()) {
        // The same constraints on the same free parameters: the components of the last solve.
        for (const auto& cached : s_.cache_->components) {
            components_.emplace_back();
            components_.back().constraints = cached.constraints;
        }
        Prepare(n);
        return;
    }
    std::vector<int> parent(n + s_.ConstraintCount());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    // Constraint k is node n + k; it joins every free parameter it reads.
    std::vector<int> order;
    for (int k = 0; k < s_.ConstraintCount(); ++k) {
        if (s_.constraints_[k].removed)
            continue;
        order.push_back(k);
        for (ParameterId p : s_.constraints_[k].equation->Parameters())
            if (!s_.params_[p].fixed)
                parent[find(p)] = find(n + k);
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return s_.constraints_[a].id < s_.constraints_[b].id; });
    std::vector<int> componentOfRoot(parent.size(), -1);
    for (int k : order) {
        int& index = componentOfRoot[find(n + k)];
        if (index < 0) {
            index = static_cast<int>(components_.size());
            components_.emplace_back();
        }
        components_[index].constraints.push_back(k);
    }
    Prepare(n);
}

void SystemSolve::Prepare(int n) {
    MergeCoincidences();
    componentOf_.assign(n, -1);
    columnOf_.assign(n, -1);
    for (auto& c : components_)
        if (!Reuse(c))
            BuildProblem(c, true);
}

// A component made of the same constraints as one of the last solve, none of them new and no
// parameter they read changed, is taken over whole: problem, analysis and report.
bool SystemSolve::Reuse(Component& c) {
    if (options_.fullCalculation)
        return false;
    for (int k : c.constraints) {
        if (s_.constraints_[k].fresh)
            return false;
        for (ParameterId p : s_.constraints_[k].equation->Parameters())
            if (s_.touched_[p])
                return false;
    }
    Component* cached = s_.cache_->Find(c.constraints);
    if (cached == nullptr)
        return false;
    c = std::move(*cached);
    cached->constraints.clear();  // taken: a second find matches nothing
    c.report.iterated = false;
    c.report.iterations = 0;
    c.reused = true;
    const int index = static_cast<int>(&c - components_.data());
    const auto& problem = c.problem;
    for (size_t i = 0; i < problem.unknowns.size(); ++i) {
        componentOf_[problem.unknowns[i]] = index;
        columnOf_[problem.unknowns[i]] = static_cast<int>(i);
    }
    for (const auto& [follower, lead] : problem.followers) {
        componentOf_[follower] = index;
        if (!s_.params_[lead].fixed)
            columnOf_[follower] = columnOf_[lead];
    }
    return true;
}

int SystemSolve::Representative(int p) {
    while (representative_[p] != p)
        p = representative_[p] = representative_[representative_[p]];
    return p;
}

// Coincidences of free points are solved by substitution: their coordinates share one unknown,
// which takes the mean of their values, and the coincidence leaves no row. A coincidence whose
// points are already one is redundant; one joining two fixed classes stays an equation.
void SystemSolve::MergeCoincidences() {
    const int n = s_.ParameterCount();
    representative_.resize(n);
    std::iota(representative_.begin(), representative_.end(), 0);
    merged_.assign(s_.ConstraintCount(), 0);
    mergeRedundant_.assign(s_.ConstraintCount(), 0);
    auto fixedClass = [&](int root) {
        return s_.params_[root].fixed;
    };
    for (const auto& c : components_)
        for (int k : c.constraints) {
            const Equation& e = *s_.constraints_[k].equation;
            const auto& ids = e.Parameters();
            const int dim = e.Rows();
            if (e.Kind() != EquationKind::Coincident || static_cast<int>(ids.size()) != 2 * dim)
                continue;
            bool joinsFixed = false, joinsAny = false;
            for (int i = 0; i < dim; ++i) {
                const int a = Representative(ids[i]), b = Representative(ids[dim + i]);
                joinsAny = joinsAny || a != b;
                joinsFixed = joinsFixed || (a != b && fixedClass(a) && fixedClass(b));
            }
            if (joinsFixed)
                continue;
            merged_[k] = 1;
            mergeRedundant_[k] = !joinsAny;
            for (int i = 0; i < dim; ++i) {
                int a = Representative(ids[i]), b = Representative(ids[dim + i]);
                if (a == b)
                    continue;
                // A fixed class keeps its fixed representative; otherwise the lower id leads.
                if (fixedClass(b) || (!fixedClass(a) && b < a))
                    std::swap(a, b);
                representative_[b] = a;
            }
        }
}

void SystemSolve::BuildProblem(Component& c, bool merge) {
    c.problem = detail::ComponentProblem();
    c.rowConstraints.clear();
    c.mergedRedundant.clear();
    auto& problem = c.problem;
    const int index = static_cast<int>(&c - components_.data());
    auto lead = [&](ParameterId p) {
        return merge ? Representative(p) : p;
    };
    std::vector<int> classSize;
    for (int k : c.constraints) {
        const Equation& e = *s_.constraints_[k].equation;
        for (ParameterId p : e.Parameters()) {
            const ParameterId r = lead(p);
            if (componentOf_[p] == index || (p == r && s_.params_[p].fixed))
                continue;
            componentOf_[p] = index;
            if (s_.params_[r].fixed) {
                // Merged into a fixed class: it takes the fixed value and has no column.
                problem.followers.emplace_back(p, r);
                continue;
            }
            if (componentOf_[r] != index || columnOf_[r] < 0) {
                componentOf_[r] = index;
                columnOf_[r] = static_cast<int>(problem.unknowns.size());
                problem.unknowns.push_back(r);
                problem.scales.push_back(s_.params_[r].scale);
                classSize.push_back(0);
            }
            if (p != r) {
                columnOf_[p] = columnOf_[r];
                problem.followers.emplace_back(p, r);
            }
            ++classSize[columnOf_[r]];
        }
        if (merge && merged_[k]) {
            if (mergeRedundant_[k])
                c.mergedRedundant.push_back(k);
            continue;
        }
        problem.equations.push_back(&e);
        c.rowConstraints.push_back(k);
    }
    // The merged coordinates move together: weigh the shared unknown by its class size so that
    // the minimum-norm step still measures every coordinate it moves.
    for (size_t i = 0; i < problem.unknowns.size(); ++i)
        problem.scales[i] /= std::sqrt(double(std::max(classSize[i], 1)));
    problem.Build(columnOf_);
    c.report.constraints.clear();
    for (int k : c.constraints)
        c.report.constraints.push_back(s_.constraints_[k].id);
    // Only a lookup needs the signature before the solve.
    if (!options_.fullCalculation && !s_.records_->components.empty())
        c.signature = Signature(s_, c);
}

// What a component is made of and where it stands: ids, kinds, constants, kept state, and per
// parameter its key (group and slot, or owner and slot), fixed flag and value.
std::vector<double> SystemSolve::Signature(const System& s_, const Component& c) {
    std::vector<double> out;
    for (int k : c.constraints) {
        const auto& constraint = s_.constraints_[k];
        const Equation& e = *constraint.equation;
        out.push_back(double(constraint.id));
        out.push_back(double(static_cast<int>(e.Kind())));
        out.push_back(double(e.Parameters().size()));
        out.insert(out.end(), e.Constants().begin(), e.Constants().end());
        out.insert(out.end(), e.KeptState().begin(), e.KeptState().end());
        for (ParameterId p : e.Parameters()) {
            const auto& param = s_.params_[p];
            out.push_back(param.internal ? double(param.owner) : double(param.group));
            out.push_back(double(param.slot) + (param.internal ? 0.5 : 0.0));
            out.push_back(param.fixed ? 1.0 : 0.0);
            out.push_back(s_.values_[p]);
        }
    }
    return out;
}

void SystemSolve::SolveComponent(Component& c, std::vector<double>& values) {
    if (c.reused)
        return;
    if (!options_.fullCalculation)
        c.record = s_.records_->Find(c.signature);
    if (c.record) {
        c.report = c.record->report;
        c.report.iterated = false;
        c.report.iterations = 0;
        c.analysis = c.record->analysis;
        return;
    }
    const auto iteration = IterateComponent(c, values);
    c.report.iterated = true;
    c.report.iterations = iteration.iterations;
    c.report.converged = iteration.converged;
    c.report.residual = iteration.maxResidual;
    const double before = clock_.ElapsedSeconds();
    c.analysis = detail::Analyse(c.problem, iteration, options_, WorkspaceOf(c));
    analysisSeconds_ += clock_.ElapsedSeconds() - before;
    // In the terms of the whole Jacobian: every merged coordinate is one more independent row.
    c.report.rank = c.analysis.rank + static_cast<int>(c.problem.followers.size());
    c.report.degreesOfFreedom = c.analysis.degreesOfFreedom;
}

void SystemSolve::KeepWorkspace(Component& c) {
    if (c.workspace || c.problem.rows <= options_.denseRowLimit)
        return;
    // A kept system holds its last components; a new one holds the records it took over.
    const auto cached = s_.cache_->byFirstConstraint.find(c.constraints.front());
    if (cached != s_.cache_->byFirstConstraint.end())
        c.workspace = s_.cache_->components[cached->second].workspace;
    if (!c.workspace)
        c.workspace = s_.records_->WorkspaceFrom(double(s_.constraints_[c.constraints.front()].id));
    if (!c.workspace)
        c.workspace = std::make_shared<detail::SparseWorkspace>();
}

detail::IterationResult SystemSolve::IterateComponent(Component& c, std::vector<double>& values) {
    StartMerged(
        c.problem, [this](ParameterId p) { return s_.params_[p].fixed; }, values);
    auto iteration = detail::Iterate(c.problem, values, options_, clock_,
                                     options_.timeBudgetSeconds, WorkspaceOf(c));
    // The second solve shares one bounded allowance after the iterations' budget.
    const double conflictDeadline = options_.timeBudgetSeconds + kConflictSeconds;
    if (iteration.converged || c.problem.followers.empty() ||
        clock_.ElapsedSeconds() >= conflictDeadline)
        return iteration;
    // Named conflicts must include the coincidences: the failed component is solved again with
    // every coincidence as rows, from where it started.
    for (int k : c.constraints)
        for (ParameterId p : s_.constraints_[k].equation->Parameters()) {
            values[p] = s_.values_[p];
            componentOf_[p] = columnOf_[p] = -1;
        }
    BuildProblem(c, false);
    return detail::Iterate(c.problem, values, options_, clock_, conflictDeadline, WorkspaceOf(c));
}

SolveReport SystemSolve::Run() {
    SolveReport report;
    if (RunTouched(report)) {
        report.analysisSeconds = analysisSeconds_;
        report.seconds = clock_.ElapsedSeconds();
        return report;
    }
    Split();
    std::vector<double> values = s_.values_;
    for (auto& c : components_) {
        SolveComponent(c, values);
        report.components.push_back(c.report);
        (c.report.iterated ? report.componentsIterated : report.componentsSkipped) += 1;
    }
    report.success = std::all_of(components_.begin(), components_.end(),
                                 [](const Component& c) { return c.report.converged; });
    Report(report, values);
    if (report.success) {
        s_.values_ = values;
        Remember();
    } else {
        // Reused components were moved out of the cache: the next solve builds them again.
        s_.cache_->Store({});
    }
    report.seconds = clock_.ElapsedSeconds();
    return report;
}

bool SystemSolve::ParameterFree(ParameterId p) const {
    const int c = componentOf_[p], column = columnOf_[p];
    if (c < 0)
        return !s_.params_[p].fixed;
    const auto& free = components_[c].analysis.unknownFree;
    return column >= 0 && column < static_cast<int>(free.size()) && free[column];
}

// The constraints of a component that hold their parameters over: its redundant rows,
// conflicting ones among them, and the coincidences merging found already joined.
std::vector<int> SystemSolve::OverConstraints(const Component& c) const {
    std::vector<int> over;
    for (int k : c.analysis.redundant)
        over.push_back(c.rowConstraints[k]);
    over.insert(over.end(), c.mergedRedundant.begin(), c.mergedRedundant.end());
    return over;
}

void SystemSolve::MarkOver(int constraint, int step, std::vector<int>& overCount) const {
    for (ParameterId p : s_.constraints_[constraint].equation->Parameters())
        overCount[p] += step;
}

// Counts the component's over-holding constraints on the parameters they read and names those
// not in conflict redundant.
void SystemSolve::AddOver(const Component& c, std::vector<int>& overCount,
                          std::set<ConstraintId>& redundant) const {
    std::set<int> conflictingHere;
    for (int k : c.analysis.conflicting)
        conflictingHere.insert(c.rowConstraints[k]);
    for (int k : OverConstraints(c)) {
        MarkOver(k, 1, overCount);
        if (!conflictingHere.count(k))
            redundant.insert(s_.constraints_[k].id);
    }
}

void SystemSolve::AddConflicting(const Component& c, std::set<ConstraintId>& conflicting) const {
    for (int k : c.analysis.conflicting)
        conflicting.insert(s_.constraints_[c.rowConstraints[k]].id);
}

template <class Iterated>
GroupResult SystemSolve::GroupOf(GroupId group, const std::vector<ParameterId>& members,
                                 const std::vector<int>& overCount, bool success,
                                 const std::vector<double>& values, Iterated iterated) const {
    GroupResult g;
    g.group = group;
    bool free = false, over = false;
    for (ParameterId p : members) {
        free = free || ParameterFree(p);
        over = over || overCount[p] > 0;
        g.changed = g.changed || (componentOf_[p] >= 0 && iterated(componentOf_[p]));
    }
    g.status = free ? GroupStatus::Under : over ? GroupStatus::Over : GroupStatus::Well;
    if (success && g.changed)
        for (ParameterId p : members)
            g.values.push_back(values[p]);
    return g;
}

void SystemSolve::Report(SolveReport& report, const std::vector<double>& values) {
    std::set<ConstraintId> conflicting;
    overCount_.assign(s_.ParameterCount(), 0);
    redundant_.clear();
    for (const auto& c : components_) {
        AddConflicting(c, conflicting);
        AddOver(c, overCount_, redundant_);
        report.degreesOfFreedom += c.report.degreesOfFreedom;
    }
    for (ParameterId p = 0; p < s_.ParameterCount(); ++p)
        if (!s_.params_[p].fixed && componentOf_[p] < 0 && !s_.params_[p].internal)
            ++report.degreesOfFreedom;
    degreesOfFreedom_ = report.degreesOfFreedom;
    report.redundant.assign(redundant_.begin(), redundant_.end());
    report.conflicting.assign(conflicting.begin(), conflicting.end());
    for (const auto& [group, members] : s_.groups_)
        report.groups.push_back(GroupOf(group, members, overCount_, report.success, values,
                                        [this](int c) { return components_[c].report.iterated; }));
    report.analysisSeconds = analysisSeconds_;
}

// The components the touched parameters lie in, ascending. False when the last solve's
// components cannot stand: a constraint or fixed flag changed, a parameter was added, or a fixed
// value moved (every component reading it is touched).
bool SystemSolve::TouchedComponents(std::vector<int>& touched) const {
    const SolveCache& cache = *s_.cache_;
    if (options_.fullCalculation || s_.structureChanged_ || cache.components.empty() ||
        static_cast<int>(cache.componentOf.size()) != s_.ParameterCount())
        return false;
    for (ParameterId p : s_.touchedList_) {
        const int c = cache.componentOf[p];
        if (c >= 0)
            touched.push_back(c);
        else if (s_.params_[p].fixed)
            return false;
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    return true;
}

bool SystemSolve::RunTouched(SolveReport& report) {
    std::vector<int> touched;
    if (!TouchedComponents(touched))
        return false;
    SolveCache& cache = *s_.cache_;
    components_ = std::move(cache.components);
    componentOf_ = std::move(cache.componentOf);
    columnOf_ = std::move(cache.columnOf);
    std::vector<double> values = s_.values_;
    std::set<ConstraintId> conflicting;
    for (int i : touched) {
        Component& c = components_[i];
        const std::vector<int> overBefore = OverConstraints(c);
        const int dofBefore = c.report.degreesOfFreedom;
        // Its structure stands; only its values moved, so no record describes it.
        c.signature.clear();
        c.reused = false;
        c.record = nullptr;
        SolveComponent(c, values);
        report.components.push_back(c.report);
        AddConflicting(c, conflicting);
        UpdateBookkeeping(c, overBefore, dofBefore);
    }
    report.componentsIterated = static_cast<int>(touched.size());
    report.componentsSkipped = static_cast<int>(components_.size() - touched.size());
    report.success = std::all_of(touched.begin(), touched.end(),
                                 [&](int i) { return components_[i].report.converged; });
    report.degreesOfFreedom = cache.degreesOfFreedom;
    report.redundant.assign(cache.redundant.begin(), cache.redundant.end());
    report.conflicting.assign(conflicting.begin(), conflicting.end());
    std::vector<GroupId> groups;
    for (int i : touched)
        for (int k : components_[i].constraints)
            for (ParameterId p : s_.constraints_[k].equation->Parameters())
                if (s_.params_[p].group != kNoGroup)
                    groups.push_back(s_.params_[p].group);
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    auto iterated = [&touched](int c) {
        return std::binary_search(touched.begin(), touched.end(), c);
    };
    for (GroupId group : groups)
        report.groups.push_back(GroupOf(group, s_.groups_.at(group), cache.overCount,
                                        report.success, values, iterated));
    if (!report.success) {
        // The bookkeeping followed the failed components: the next solve starts afresh.
        cache.Store({});
        return true;
    }
    s_.values_.swap(values);
    for (int i : touched)
        RememberConstraints(components_[i]);
    cache.components = std::move(components_);
    cache.componentOf = std::move(componentOf_);
    cache.columnOf = std::move(columnOf_);
    ClearTouched();
    return true;
}

void SystemSolve::UpdateBookkeeping(const Component& c, const std::vector<int>& overBefore,
                                    int dofBefore) {
    SolveCache& cache = *s_.cache_;
    for (int k : overBefore) {
        MarkOver(k, -1, cache.overCount);
        cache.redundant.erase(s_.constraints_[k].id);
    }
    AddOver(c, cache.overCount, cache.redundant);
    cache.degreesOfFreedom += c.report.degreesOfFreedom - dofBefore;
}

void SystemSolve::RememberConstraints(const Component& c) {
    for (int k : c.constraints) {
        const auto& constraint = s_.constraints_[k];
        const Equation& e = *constraint.equation;
        ConstraintRecord record{e.Kind(), e.KeptState(), {}};
        const auto& ids = e.Parameters();
        for (size_t i = ids.size() - e.InternalCount(); i < ids.size(); ++i)
            record.internal.push_back(s_.values_[ids[i]]);
        s_.records_->constraints[constraint.id] = std::move(record);
    }
}

void SystemSolve::ClearTouched() {
    for (ParameterId p : s_.touchedList_)
        s_.touched_[p] = 0;
    s_.touchedList_.clear();
}

void SystemSolve::Remember() {
    // The constraint records of what was solved now; the reused ones stand as they were.
    for (const auto& c : components_)
        if (!c.reused)
            RememberConstraints(c);
    // The components themselves are kept whole; a system that takes over the records of this
    // one makes their signatures then.
    s_.records_->components.clear();
    s_.records_->byFirstId.clear();
    for (auto& c : components_) {
        c.reused = false;
        c.record = nullptr;
    }
    SolveCache& cache = *s_.cache_;
    cache.Store(std::move(components_));
    cache.componentOf = std::move(componentOf_);
    cache.columnOf = std::move(columnOf_);
    cache.overCount = std::move(overCount_);
    cache.redundant = std::move(redundant_);
    cache.degreesOfFreedom = degreesOfFreedom_;
    for (auto& constraint : s_.constraints_)
        constraint.fresh = false;
    ClearTouched();
    s_.structureChanged_ = false;
}

SolveReport System::Solve(const SolveOptions& options) {
    return SystemSolve(*this, options).Run();
}

void System::TakeOverRecords(const System& previous) {
    *records_ = *previous.records_;
    // A kept system holds its last components in its cache; their records are made now.
    if (!previous.cache_->components.empty()) {
        records_->components.clear();
        records_->byFirstId.clear();
        for (const SolvedComponent& c : previous.cache_->components)
            records_->Add({SystemSolve::Signature(previous, c), c.report, c.analysis, c.workspace});
    }
    for (Constraint& c : constraints_)
        ApplyRecord(c);
}

}  // namespace QzAsmSolver
