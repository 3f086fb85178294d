// The "bSplineData" child of 2D and 3D splines: the base library's record with its knots written
// in full. A record that lacks a required part reads as false and the spline keeps the curve of
// its points; whether the record makes a curve is the base library's to decide.
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzGeomXmlShared.h"

#include "zRCommonBase/zRcbBCurve.h"

#include <vector>

using namespace QzGeomXml;

QzXmlNode* WriteBSplineDataElement(QzXmlDocument& xml, QzXmlNode* parent,
                                   const zRBSplineData& data) {
    QzXmlNode* element = AppendXmlElement(xml, parent, "bSplineData");
    AppendInteger(xml, element, "degree", data.degree);
    AppendFlag(xml, element, "isClosed", data.closed);
    AppendFlag(xml, element, "isPeriodic", data.periodic);
    std::vector<double> knots;
    QzBSpline2dData::ToMultipleKnots(data.knots, data.knotMultiplicities, knots);
    WriteDoubleList(xml, element, knots, "knots");
    AppendInteger(xml, element, "vertexDimension", data.vertexDimension);
    WriteDoubleList(xml, element, data.vertexCoords, "vertexCoords");
    WriteDoubleList(xml, element, data.weights, "weights");
    return element;
}

bool ReadBSplineDataElement(const QzXmlNode* element, zRBSplineData& data) {
    if (element == nullptr || !ReadInt(element, "degree", data.degree) ||
        !ReadInt(element, "vertexDimension", data.vertexDimension)) {
        return false;
    }
    data.closed = false;
    data.periodic = false;
    ReadFlag(element, "isClosed", data.closed);
    ReadFlag(element, "isPeriodic", data.periodic);
    // The knots and weights are taken as read even when their count is wrong; the control
    // points must match theirs.
    std::vector<double> knots;
    ReadDoubleList(Child(element, "knots"), knots);
    if (!QzBSpline2dData::ToUniqueKnots(knots, data.knots, data.knotMultiplicities) ||
        !ReadCountedList(Child(element, "vertexCoords"), data.vertexCoords)) {
        return false;
    }
    data.weights.clear();
    ReadDoubleList(Child(element, "weights"), data.weights);
    return true;
}
