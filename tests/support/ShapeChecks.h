// Geometry checks shared by the tests: validity, volume or area within a tolerance, and
// face/edge/vertex counts, each an assertion result so that a table row is one line. A body that
// is not alive, or a null shape, fails every check with a message saying so.
#pragma once

#include "QzModel/PK_types.h"

#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>

#include <iosfwd>

namespace vt {

struct TopologyCounts {
    int faces = 0;
    int edges = 0;
    int vertices = 0;
    bool operator==(const TopologyCounts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TopologyCounts& counts);

// ---- Kernel bodies (the shape the modelling layer holds for the body) ----
::testing::AssertionResult IsValidBody(PK_BODY_t body);
::testing::AssertionResult HasVolume(PK_BODY_t body, double expected,
                                     double relativeTolerance = 1e-6);
::testing::AssertionResult HasArea(PK_BODY_t body, double expected,
                                   double relativeTolerance = 1e-6);
// Counts as the PK interface answers them (PK_BODY_ask_faces, _edges, _vertices).
::testing::AssertionResult HasTopology(PK_BODY_t body, int faces, int edges, int vertices);
TopologyCounts BodyTopology(PK_BODY_t body);
// The body's shape; null when the tag is not an alive body.
TopoDS_Shape ShapeOfBody(PK_BODY_t body);

// ---- OpenCASCADE shapes ----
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

}  // namespace vt
