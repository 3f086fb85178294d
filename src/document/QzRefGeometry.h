// Reference geometry: QzRefPoint, QzRefAxis, QzRefPlane and QzRefFrame, the construction
// geometry of a document that is not a kernel body. Nothing here fails; a base plane ignores
// a change of its geometry.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbPlane.h"

#include <memory>
#include <string>

// The geometry members are plain values, not undoable properties: transactions do not record
// changes of them.
class VARNHOLT_API QzRefPoint : public QzTransactionalEntity,
                                public QzHasName,
                                public QzHasVisibility {
public:
    explicit QzRefPoint(const zRPoint3<double>& position) : position_(position) {}
    QzRefPoint(const QzRefPoint& other) = default;
    QzRefPoint& operator=(const QzRefPoint& other) = default;
    ~QzRefPoint() override = default;

    QZ_ENTITY_TYPE(QzEntityType_RefPoint)

    zRPoint3<double> Point() const { return position_; }

private:
    zRPoint3<double> position_;
};

class VARNHOLT_API QzRefAxis : public QzTransactionalEntity,
                               public QzHasName,
                               public QzHasVisibility {
public:
    explicit QzRefAxis(const zRcbAxis& axis) : axis_(axis) {}
    QzRefAxis(const QzRefAxis& other) = default;
    QzRefAxis& operator=(const QzRefAxis& other) = default;
    ~QzRefAxis() override = default;

    QZ_ENTITY_TYPE(QzEntityType_RefAxis)

    zRcbAxis Axis() const { return axis_; }

private:
    zRcbAxis axis_;
};

class VARNHOLT_API QzRefPlane : public QzTransactionalEntity,
                                public QzHasName,
                                public QzHasVisibility,
                                public QzHasWeb3dObjId,
                                public QzHasSavedUuid {
public:
    // The default plane, no name, not a base plane.
    QzRefPlane();
    // A user plane: no name, not a base plane.
    explicit QzRefPlane(const zRcbPlane& plane);
    // The name is taken when it is not empty.
    QzRefPlane(const zRcbPlane& plane, const std::string& name, bool isBase);
    QzRefPlane(const QzRefPlane& other) = default;
    QzRefPlane& operator=(const QzRefPlane& other) = default;
    ~QzRefPlane() override = default;

    QZ_ENTITY_TYPE(QzEntityType_RefPlane)

    zRcbPlane getGeometry() const { return plane_; }
    // Ignored for a base plane: the three base planes of a document never move.
    void setGeometry(const zRcbPlane& plane);
    bool isBaseRefPlane() const { return isBase_; }

    // The stored name, or while none is stored "参考平面_" followed by the view-object number,
    // computed on each call so that it follows the number.
    std::string Name() const override;

    static const char* DefaultNamePrefix();

private:
    zRcbPlane plane_;
    bool isBase_ = false;
};

// A frame with its origin point and its three axes, which it owns. Made with id n, the point
// and the X, Y and Z axes have ids n + 1 to n + 4.
class VARNHOLT_API QzRefFrame : public QzTransactionalEntity,
                                public QzHasName,
                                public QzHasVisibility {
public:
    explicit QzRefFrame(const zRcbFrame& frame);
    // A copy owns copies of the source's point and axes, so the two never share them.
    QzRefFrame(const QzRefFrame& other);
    QzRefFrame& operator=(const QzRefFrame& other);
    ~QzRefFrame() override = default;

    QZ_ENTITY_TYPE(QzEntityType_RefFrame)

    zRcbFrame Frame() const { return frame_; }
    const QzRefPoint* Origin() const { return origin_.get(); }
    const QzRefAxis* XAxis() const { return xAxis_.get(); }
    const QzRefAxis* YAxis() const { return yAxis_.get(); }
    const QzRefAxis* ZAxis() const { return zAxis_.get(); }

private:
    zRcbFrame frame_;
    std::unique_ptr<QzRefPoint> origin_;
    std::unique_ptr<QzRefAxis> xAxis_;
    std::unique_ptr<QzRefAxis> yAxis_;
    std::unique_ptr<QzRefAxis> zAxis_;
};
