// The 3D sketch curve family: QzCurve3d with its optional dimension plane, and the kinds
// QzPoint3d, QzLine3d, QzCircle3d, QzArc3d, QzEllipse3d and QzEllipticalArc3d in model space.
// Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeom3d.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbPlane.h"

#include <cstdint>
#include <memory>

using QzPoint3dType_e = QzPoint2dType_e;

class VARNHOLT_API QzCurve3d : public QzGeom3d {
public:
    explicit QzCurve3d(QzEntity* owner = nullptr) : QzGeom3d(owner) {}

    QZ_ENTITY_TYPE(QzEntityType_Curve3d)

    // The plane the viewer lays the curve's dimensions in; a default plane when none is set.
    virtual zRcbPlane getDimPlane() const { return dimPlane_ ? *dimPlane_ : zRcbPlane(); }
    // Replaces the owned plane with a copy; true.
    virtual bool setDimPlane(const zRcbPlane& plane);
    bool HasDimPlane() const { return dimPlane_ != nullptr; }

private:
    std::unique_ptr<zRcbPlane> dimPlane_;
};

class VARNHOLT_API QzPoint3d : public QzCurve3d {
public:
    // A free point: kind Simple, index -1, no reference curve.
    explicit QzPoint3d(const zRPoint3<double>& position) : position_(position) {}

    QZ_ENTITY_TYPE(QzEntityType_Point3d)

    QzPoint3dType_e Kind() const { return kind_; }
    int Index() const { return index_; }
    QzCurve3d* RefCurve() const { return refCurve_.LiveOrNull(); }

    // A key point answers construction and fixed from its reference curve.
    bool getIsConstruction() const override;
    bool getIsFixed() const override;

    zRPoint3<double> getPosition() const { return position_; }
    const char* GetRefTypeString() const { return QzPointKindText(kind_); }
    static QzPoint3dType_e GetRefTypeFromString(const char* text) {
        return static_cast<QzPoint3dType_e>(QzPointKindFromText(text));
    }

private:
    zRPoint3<double> position_;
    QzPoint3dType_e kind_ = QzPoint2d_Simple;
    int index_ = -1;
    QzEntityRecord<QzCurve3d> refCurve_;
};

class VARNHOLT_API QzLine3d : public QzCurve3d {
public:
    QzLine3d(const zRPoint3<double>& start, const zRPoint3<double>& end)
        : start_(start), end_(end) {}

    QZ_ENTITY_TYPE(QzEntityType_Line3d)

    zRPoint3<double> StartPoint() const { return start_; }
    zRPoint3<double> EndPoint() const { return end_; }

private:
    zRPoint3<double> start_;
    zRPoint3<double> end_;
};

// The conic kinds lie in their frame's XY plane, which is also their dimension plane.
class VARNHOLT_API QzFramedCurve3d : public QzCurve3d {
public:
    explicit QzFramedCurve3d(const zRcbFrame& frame) : frame_(frame) {}

    zRcbFrame getFrame() const { return frame_; }
    zRcbPlane getDimPlane() const override { return zRcbPlane(frame_); }

private:
    zRcbFrame frame_;
};

class VARNHOLT_API QzCircle3d : public QzFramedCurve3d {
public:
    // Keeps the absolute value of the radius.
    QzCircle3d(const zRcbFrame& frame, double radius);

    QZ_ENTITY_TYPE(QzEntityType_Circle3d)

    double Radius() const { return radius_; }

private:
    double radius_;
};

class VARNHOLT_API QzArc3d : public QzFramedCurve3d {
public:
    // Keeps the absolute value of the radius, the rest as given.
    QzArc3d(const zRcbFrame& frame, double radius, double startAngle, double endAngle,
            bool counterClockwise);

    QZ_ENTITY_TYPE(QzEntityType_Arc3d)

    double Radius() const { return radius_; }
    double StartAngle() const { return startAngle_; }
    double EndAngle() const { return endAngle_; }
    bool IsCounterClockwise() const { return counterClockwise_; }

private:
    double radius_;
    double startAngle_;
    double endAngle_;
    bool counterClockwise_;
};

class VARNHOLT_API QzEllipse3d : public QzFramedCurve3d {
public:
    // Keeps the values as given.
    QzEllipse3d(const zRcbFrame& frame, double primaryAxisAngle, double primaryRadius,
                double secondaryRadius)
        : QzFramedCurve3d(frame),
          primaryAxisAngle_(primaryAxisAngle),
          primaryRadius_(primaryRadius),
          secondaryRadius_(secondaryRadius) {}

    QZ_ENTITY_TYPE(QzEntityType_Ellipse3d)

    double PrimaryAxisAngle() const { return primaryAxisAngle_; }
    double PrimaryRadius() const { return primaryRadius_; }
    double SecondaryRadius() const { return secondaryRadius_; }

private:
    double primaryAxisAngle_;
    double primaryRadius_;
    double secondaryRadius_;
};

class VARNHOLT_API QzEllipticalArc3d : public QzFramedCurve3d {
public:
    // Keeps both radii and the arc angle as absolute values, the rest as given.
    QzEllipticalArc3d(const zRcbFrame& frame, double primaryAxisAngle, double primaryRadius,
                      double secondaryRadius, double startAngle, double arcAngle,
                      bool counterClockwise);

    QZ_ENTITY_TYPE(QzEntityType_EllipticalArc3d)

    double PrimaryAxisAngle() const { return primaryAxisAngle_; }
    double PrimaryRadius() const { return primaryRadius_; }
    double SecondaryRadius() const { return secondaryRadius_; }
    double StartAngle() const { return startAngle_; }
    double ArcAngle() const { return arcAngle_; }
    bool IsCounterClockwise() const { return counterClockwise_; }

private:
    double primaryAxisAngle_;
    double primaryRadius_;
    double secondaryRadius_;
    double startAngle_;
    double arcAngle_;
    bool counterClockwise_;
};
