// Geometry checks over kernel bodies and OpenCASCADE shapes; each answers an AssertionResult
// naming what differed. A dead body or a null shape fails every check instead of crashing.
#include "support/ShapeChecks.h"

#include "EntityTable.h"
#include "QzModel/PK.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <ostream>

namespace vt {

namespace {

// Measures shapes and compares the result with expected values. The body checks first fetch the
// shape with ShapeOfBody, where null stands for a tag that cannot be used, and then hand over to
// the shape overloads; only the body topology check asks the PK interface for its counts. Volume,
// area and length all end in Near, which sets the tolerance rule for them. Shape counts come from
// maps of distinct sub-shapes, from which seam and degenerate edges are dropped.
bool IsSeamOrDegenerate(const TopoDS_Edge& edge, const TopoDS_Shape& shape) {
    if (BRep_Tool::Degenerated(edge))
        return true;
    // One face on which the edge is closed is enough to make it a seam, like the line where a
    // cylinder's side meets itself. Each edge may walk every face, so the cost grows with edges
    // times faces.
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        if (BRep_Tool::IsClosed(edge, TopoDS::Face(faces.Current())))
            return true;
    }
    return false;
}

::testing::AssertionResult Near(const char* what, double actual, double expected,
                                double relativeTolerance) {
    // The tolerance is relative above magnitude 1 and absolute below it: with 1e-6, an expected
    // 1000 allows 0.001, and an expected 0 allows 1e-6 where a purely relative rule would allow
    // nothing.
    double allowed = relativeTolerance * std::max(1.0, std::fabs(expected));
    // A NaN result fails, since its comparison is false.
    if (std::fabs(actual - expected) <= allowed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " is " << actual << ", expected " << expected;
}

int CountOf(PK_ERROR_code_t (*ask)(PK_BODY_t, int*, PK_ENTITY_t**), PK_BODY_t body) {
    // A refused call gives -1, which no real count can equal. No array is requested, so there is
    // nothing to free.
    int n = -1;
    return ask(body, &n, nullptr) == PK_ERROR_no_errors ? n : -1;
}

::testing::AssertionResult NotABody(PK_BODY_t body) {
    return ::testing::AssertionFailure() << "tag " << body << " is not an alive body";
}

}  // namespace

TopoDS_Shape ShapeOfBody(PK_BODY_t body) {
    // Read from the layer's table under its lock, so that a check makes no PK call of its own.
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    // BodyOf reports an unusable tag by throwing PkFailure, which becomes a null shape here; other
    // exceptions pass through. The shape is copied out before the lock is released, and the copy
    // shares its geometry with the layer's own.
    try {
        return qzmodel::SessionRunning() ? qzmodel::BodyOf(body).shape : TopoDS_Shape();
    } catch (const qzmodel::PkFailure&) {
        return TopoDS_Shape();
    }
}

TopologyCounts BodyTopology(PK_BODY_t body) {
    return {CountOf(PK_BODY_ask_faces, body), CountOf(PK_BODY_ask_edges, body),
            CountOf(PK_BODY_ask_vertices, body)};
}

::testing::AssertionResult IsValidBody(PK_BODY_t body) {
    TopoDS_Shape shape = ShapeOfBody(body);
    return shape.IsNull() ? NotABody(body) : IsValidShape(shape);
}

::testing::AssertionResult HasVolume(PK_BODY_t body, double expected, double relativeTolerance) {
    TopoDS_Shape shape = ShapeOfBody(body);
    return shape.IsNull() ? NotABody(body) : HasVolume(shape, expected, relativeTolerance);
}

::testing::AssertionResult HasArea(PK_BODY_t body, double expected, double relativeTolerance) {
    TopoDS_Shape shape = ShapeOfBody(body);
    return shape.IsNull() ? NotABody(body) : HasArea(shape, expected, relativeTolerance);
}

::testing::AssertionResult HasTopology(PK_BODY_t body, int faces, int edges, int vertices) {
    // Tested before counting, so a dead tag is reported as such and not as a mismatch of -1
    // counts.
    if (ShapeOfBody(body).IsNull())
        return NotABody(body);
    const TopologyCounts actual = BodyTopology(body), expected{faces, edges, vertices};
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "body " << body << " has topology " << actual << ", expected " << expected;
}

TopologyCounts CountTopology(const TopoDS_Shape& shape) {
    TopologyCounts counts;
    if (shape.IsNull())
        return counts;
    // A map keeps a sub-shape once whatever its orientation, so an edge shared by two faces counts
    // once: a block's faces reach its edges 24 times, but the map holds 12.
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    counts.faces = faces.Extent();
    // These maps are indexed from 1. A plain cylinder has three edges in the map, two circles and
    // a seam, and counts two.
    for (int i = 1; i <= edges.Extent(); ++i) {
        if (!IsSeamOrDegenerate(TopoDS::Edge(edges(i)), shape))
            ++counts.edges;
    }
    // A pole vertex belongs only to degenerate or seam edges; it is still a vertex of the body.
    counts.vertices = vertices.Extent();
    return counts;
}

double ShapeVolume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    // With unit density the mass is the volume. It is signed, so a solid turned inside out gives a
    // negative value and fails against a positive expectation.
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

double ShapeArea(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

double ShapeLength(const TopoDS_Shape& shape) {
    GProp_GProps props;
    // Edges are taken face by face with sharing not skipped, so an edge between two faces adds its
    // length twice: a unit cube gives 24. In a simple wire each edge adds once.
    BRepGProp::LinearProperties(shape, props);
    return props.Mass();
}

::testing::AssertionResult HasLength(const TopoDS_Shape& shape, double expected,
                                     double relativeTolerance) {
    if (shape.IsNull())
        return ::testing::AssertionFailure() << "shape is null";
    return Near("length", ShapeLength(shape), expected, relativeTolerance);
}

::testing::AssertionResult IsValidShape(const TopoDS_Shape& shape) {
    if (shape.IsNull())
        return ::testing::AssertionFailure() << "shape is null";
    // By default the analyzer checks the geometry as well as the topological structure.
    BRepCheck_Analyzer analyzer(shape);
    if (!analyzer.IsValid())
        return ::testing::AssertionFailure() << "BRepCheck_Analyzer finds the shape invalid";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasVolume(const TopoDS_Shape& shape, double expected,
                                     double relativeTolerance) {
    if (shape.IsNull())
        return ::testing::AssertionFailure() << "shape is null";
    return Near("volume", ShapeVolume(shape), expected, relativeTolerance);
}

::testing::AssertionResult HasArea(const TopoDS_Shape& shape, double expected,
                                   double relativeTolerance) {
    if (shape.IsNull())
        return ::testing::AssertionFailure() << "shape is null";
    return Near("area", ShapeArea(shape), expected, relativeTolerance);
}

::testing::AssertionResult HasTopology(const TopoDS_Shape& shape, TopologyCounts expected) {
    TopologyCounts actual = CountTopology(shape);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "topology is " << actual << ", expected " << expected;
}

std::ostream& operator<<(std::ostream& out, const TopologyCounts& counts) {
    return out << "{faces " << counts.faces << ", edges " << counts.edges << ", vertices "
               << counts.vertices << "}";
}

}  // namespace vt
