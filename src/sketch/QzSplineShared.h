// What 2D and 3D splines share: the conversions of their data records to and from the base
// library's zRBSplineData (the records keep the first `Kept` coordinates of each control point
// and every knot repeated, the base library the distinct knots with their multiplicities), and
// which key points stand for defining points. Nothing fails.
#pragma once

#include "sketch/QzGeom2d.h"
#include "sketch/QzSplineOf.h"

#include "zRCommonBase/zRcbBCurve.h"

#include <cstddef>

namespace QzSplineShared {

// The kinds of the key points that stand for defining points.
inline bool IsDefiningPointKind(QzPoint2dType_e kind) {
    return kind == QzPoint2d_CurveOn || kind == QzPoint2d_CurveStart || kind == QzPoint2d_CurveEnd;
}

}  // namespace QzSplineShared

// Record is QzBSpline2dData or QzBSpline3dData; both use the knot conversions of the 2D one.
template <class Record, int Kept>
Record QzRecordFromZrBSplineData(const zRBSplineData& data) {
    Record record;
    record.degree = data.degree;
    record.closed = data.closed || data.periodic;
    const int dimension = data.vertexDimension;
    if (dimension > 1) {
        for (std::size_t i = 0; i < data.vertexCoords.size(); ++i) {
            if (static_cast<int>(i % dimension) < Kept) {
                record.controlPoints.push_back(data.vertexCoords[i]);
            }
        }
    }
    record.weights = data.weights;
    QzBSpline2dData::ToMultipleKnots(data.knots, data.knotMultiplicities, record.knots);
    return record;
}

// Control points of fewer than three coordinates are completed with zeros.
template <class Record, int Kept>
zRBSplineData QzRecordToZrBSplineData(const Record& record) {
    zRBSplineData data;
    data.degree = record.degree;
    data.closed = record.closed;
    data.periodic = false;
    data.vertexDimension = 3;
    for (std::size_t i = 0; i < record.controlPoints.size(); ++i) {
        data.vertexCoords.push_back(record.controlPoints[i]);
        if (static_cast<int>(i % Kept) == Kept - 1) {
            data.vertexCoords.insert(data.vertexCoords.end(), 3 - Kept, 0.0);
        }
    }
    data.weights = record.weights;
    QzBSpline2dData::ToUniqueKnots(record.knots, data.knots, data.knotMultiplicities);
    return data;
}
