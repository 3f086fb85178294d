// Body key points from the kernel's vertices and edges, and the bounded key-point writer. A
// vertex without a point or an edge whose curve does not convert gives no point.
#include "interface/sketch/QzBodyKeyPoints.h"

#include "document/QzModelDoc.h"
#include "interface/sketch/QzSketchRequestFrame.h"
#include "kernel/QzGeometryConversion.h"

#include "QzModel/PK_geom.h"
#include "QzModel/PK_topol.h"

#include <cmath>

namespace {

// The single-precision 1e-7 as a double: ends closer than this in every coordinate meet.
constexpr double kClosedEdgeTolerance = static_cast<double>(1e-7f);

// Each coordinate is compared separately and strictly: ends that differ by 5e-8 in Z alone meet,
// while a difference of 2e-7 in one coordinate makes the edge open.
bool IsClosed(const zRPoint3<double>& start, const zRPoint3<double>& end) {
    return std::fabs(start.X() - end.X()) < kClosedEdgeTolerance &&
           std::fabs(start.Y() - end.Y()) < kClosedEdgeTolerance &&
           std::fabs(start.Z() - end.Z()) < kClosedEdgeTolerance;
}

void AddVertexPoints(cvBody body, std::vector<zRPoint3<double>>& points) {
    cvEntArray<cvVertex> vertices;
    if (PK_BODY_ask_vertices(body, vertices.CountOut(), vertices.DataOut()) != PK_ERROR_no_errors) {
        return;
    }
    for (const int vertex : vertices) {
        PK_POINT_t point = 0;
        PK_POINT_sf_t form{};
        // The order of the tests matters: the point's coordinates are asked only for a vertex that
        // has a point.
        if (PK_VERTEX_ask_point(vertex, &point) == PK_ERROR_no_errors && point != 0 &&
            PK_POINT_ask(point, &form) == PK_ERROR_no_errors) {
            const double* c = form.position.coord;
            points.emplace_back(c[0], c[1], c[2]);
        }
    }
}

void AddEdgePoints(cvBody body, std::vector<zRPoint3<double>>& points) {
    cvEntArray<cvEdge> edges;
    if (PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors) {
        return;
    }
    for (const int edge : edges) {
        zRPtrWrapper<zRcbTrimmedCurve*> curve = EdgeToTrimmedCurve(edge);
        if (!curve || curve->Curve() == nullptr) {
            continue;
        }
        // A full circle's ends meet, so it gives no middle but still its centre below; a half
        // circle gives both.
        if (!IsClosed(curve->StartPoint(), curve->EndPoint())) {
            points.push_back(curve->MidPoint());
        }
        if (const zRcbCircle* circle = AsCbCircle(curve->Curve())) {
            points.push_back(circle->Center());
        } else if (const zRcbEllipse* ellipse = AsCbEllipse(curve->Curve())) {
            points.push_back(ellipse->Center());
        }
    }
}

}  // namespace

// Points are not compared with each other, so two arcs of one circle give the same centre twice.
std::vector<zRPoint3<double>> CollectBodyKeyPoints(const QzModelDoc& document) {
    std::vector<zRPoint3<double>> points;
    for (const cvBody body : document.AliveBodies()) {
        AddVertexPoints(body, points);
        AddEdgePoints(body, points);
    }
    return points;
}

// A null array or a capacity of zero or less becomes capacity 0, so Add never touches the pointer.
// The lengths object is held by reference and must outlive the writer.
QzKeyPointWriter::QzKeyPointWriter(double* out, int capacity, const QzSketchLengths& lengths)
    : out_(out), capacity_(out != nullptr && capacity > 0 ? capacity : 0), lengths_(lengths) {}

// The limit counts doubles, not points: with a capacity of 7 the array takes two points and the x
// of the third, and Written() stays at 7.
void QzKeyPointWriter::Add(const zRPoint3<double>& metres) {
    const zRPoint3<double> point = lengths_.ToDocument(metres);
    for (const double coordinate : {point.X(), point.Y(), point.Z()}) {
        if (written_ < capacity_) {
            out_[written_++] = coordinate;
        }
    }
}
