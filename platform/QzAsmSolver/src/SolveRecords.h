// What a successful solve leaves for the next system: per component its signature, report and
// analysis; per constraint its kept state and internal unknowns. Lookups cannot fail; a
// signature that matches nothing finds nothing.
#pragma once

#include "ComponentProblem.h"
#include "QzAsmSolver/Equation.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace QzAsmSolver {

struct ComponentRecord {
    std::vector<double> signature;
    ComponentReport report;
    detail::AnalysisResult analysis;
    std::shared_ptr<detail::SparseWorkspace> workspace;  // null for a small component
};

struct ConstraintRecord {
    EquationKind kind;
    std::vector<double> kept;
    std::vector<double> internal;
};

struct SolveRecords {
    std::vector<ComponentRecord> components;
    // First constraint id of a component (its smallest) to the record's index.
    std::multimap<double, size_t> byFirstId;
    std::map<ConstraintId, ConstraintRecord> constraints;

    void Add(ComponentRecord record) {
        const double first = record.signature.empty() ? 0.0 : record.signature.front();
        byFirstId.emplace(first, components.size());
        components.push_back(std::move(record));
    }

    // Values written back through the model may have passed through a conversion, so they
    // match within a relative 1e-12.
    static bool Same(const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1e-12 * std::max(1.0, std::abs(a[i])))
                return false;
        return true;
    }

    // The workspace of a component recorded with the same first constraint: most often the same
    // component with other values.
    std::shared_ptr<detail::SparseWorkspace> WorkspaceFrom(double firstId) const {
        const auto range = byFirstId.equal_range(firstId);
        for (auto it = range.first; it != range.second; ++it)
            if (components[it->second].workspace)
                return components[it->second].workspace;
        return nullptr;
    }

    const ComponentRecord* Find(const std::vector<double>& signature) const {
        if (signature.empty())
            return nullptr;
        const auto range = byFirstId.equal_range(signature.front());
        for (auto it = range.first; it != range.second; ++it)
            if (Same(components[it->second].signature, signature))
                return &components[it->second];
        return nullptr;
    }
};

}  // namespace QzAsmSolver
