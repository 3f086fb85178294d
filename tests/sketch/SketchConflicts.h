// The check of a refused 2D solve's conflict report, shared by the solver tests: the constraints
// the solver names and the log line that names them. Mismatches fail the calling test.
#pragma once

#include "sketch/QzConstraint2d.h"
#include "sketch/QzSketchBase.h"
#include "sketch/Sketch2DSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vt {

// The solver names exactly the given constraints as conflicting (in any order). Answers the log
// line that names them by their addresses in the sketch, in the given order, for the caller to
// look for.
inline std::string ExpectConflictsNamed(const QzSketch2d& sketch,
                                        const std::vector<QzConstraint2d*>& conflicting) {
    std::string line = "Conflicting constraints:";
    if (sketch.Solver() == nullptr) {
        ADD_FAILURE() << "no solver";
        return line;
    }
    std::vector<QzConstraint2d*> named = sketch.Solver()->ConflictingConstraints();
    std::vector<QzConstraint2d*> expected = conflicting;
    std::sort(named.begin(), named.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
    for (QzConstraint2d* constraint : conflicting) {
        std::string address;
        sketch.IndexOfChild(constraint, &address);
        line += " " + address;
    }
    return line;
}

}  // namespace vt
