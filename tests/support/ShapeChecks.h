// Geometry checks shared by the tests: validity, volume or area within a tolerance, and
// face/edge/vertex counts, each an assertion result so that a table row is one line.
#pragma once

#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>

namespace vtest {

struct TopologyCounts {
    int faces = 0;
    int edges = 0;
    int vertices = 0;
    bool operator==(const TopologyCounts&) const = default;
};

// Counts distinct sub-shapes, leaving out seam and degenerate edges as the modelling layer does.
TopologyCounts CountTopology(const TopoDS_Shape& shape);
double ShapeVolume(const TopoDS_Shape& shape);
double ShapeArea(const TopoDS_Shape& shape);
double ShapeLength(const TopoDS_Shape& shape);  // total length of the edges

::testing::AssertionResult IsValidShape(const TopoDS_Shape& shape);
::testing::AssertionResult HasVolume(const TopoDS_Shape& shape, double expected,
                                     double relativeTolerance = 1e-6);
::testing::AssertionResult HasArea(const TopoDS_Shape& shape, double expected,
                                   double relativeTolerance = 1e-6);
::testing::AssertionResult HasLength(const TopoDS_Shape& shape, double expected,
                                     double relativeTolerance = 1e-6);
::testing::AssertionResult HasTopology(const TopoDS_Shape& shape, TopologyCounts expected);

std::ostream& operator<<(std::ostream& out, const TopologyCounts& counts);

}  // namespace vtest
