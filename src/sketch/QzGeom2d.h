// The 2D sketch geometry family: QzGeom2d with its flags and owning sketch, and the kinds
// QzPoint2d, QzLine2d, QzCircle2d, QzArc2d, QzEllipse2d and QzEllipticalArc2d, in the (u, v)
// coordinates of their sketch's plane. Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"

#include "zRCommonBase/zRPoint.h"

#include <cstdint>
#include <functional>

class QzSketch2d;

enum QzGeom2d_CS_Status : std::int32_t {
    QzGeom2d_CS_Unknown = 0,
};

// Which point of a curve a key point stands for; the values are stored in document files and
// shared by the 3D family.
enum QzPoint2dType_e : std::int32_t {
    QzPoint2d_Simple = 0,
    QzPoint2d_CurveOn = 1,
    QzPoint2d_CurveStart = 2,
    QzPoint2d_CurveMid = 3,
    QzPoint2d_CurveEnd = 4,
    QzPoint2d_CurveCenter = 5,
    QzPoint2d_CurveFeature = 6,
};

// The texts of the key-point kinds: "Simple" ... "CurveFeature", "" for other values, and the
// kind of a text (Simple when none matches).
VARNHOLT_API const char* QzPointKindText(std::int32_t kind);
VARNHOLT_API std::int32_t QzPointKindFromText(const char* text);

class VARNHOLT_API QzGeom2d : public QzTransactionalEntity,
                              public QzHasVisibility,
                              public QzHasChildren,
                              public QzHasSavedUuid {
public:
    QzGeom2d() = default;
    QzGeom2d(const QzGeom2d&) = delete;
    QzGeom2d& operator=(const QzGeom2d&) = delete;
    ~QzGeom2d() override = default;

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Geom2d; }
    static bool IsGeom2dType(QzEntityType_e type) {
        return type >= QzEntityType_Geom2d && type < QzEntityType_SketchBase;
    }

    // The sketch the geometry belongs to while it is alive; null otherwise.
    virtual QzSketch2d* getOwningSketch2d() const;
    virtual void setOwningSketch2d(QzSketch2d* sketch);

    virtual bool getIsConstruction() const { return isConstruction_.Value(); }
    virtual void setIsConstruction(bool value) { isConstruction_.SetValue(value); }
    virtual bool getIsFixed() const { return isFixed_.Value(); }
    virtual void setIsFixed(bool value) { isFixed_.SetValue(value); }
    virtual bool getIsSysDefined() const { return isSysDefined_.Value(); }
    virtual void setIsSysDefined(bool value) { isSysDefined_.SetValue(value); }
    virtual QzGeom2d_CS_Status get_cs_Status() const { return csStatus_.Value(); }
    virtual void set_cs_Status(QzGeom2d_CS_Status status) { csStatus_.SetValue(status); }

    // For type 25 the constraints of the owning sketch, in the sketch's order; key points join
    // the walk as the family gains them.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

private:
    QzEntityRecord<QzSketch2d> owningSketch_;
    QzSimpleProperty<bool> isConstruction_{this, false};
    QzSimpleProperty<bool> isFixed_{this, false};
    QzSimpleProperty<bool> isSysDefined_{this, false};
    QzSimpleProperty<QzGeom2d_CS_Status> csStatus_{this, QzGeom2d_CS_Unknown};
};

class VARNHOLT_API QzPoint2d : public QzGeom2d {
public:
    // A free point: kind Simple, index -1, no reference curve.
    explicit QzPoint2d(const zRPoint2<double>& position) : position_(position) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Point2d; }

    QzPoint2dType_e Kind() const { return kind_; }
    int Index() const { return index_; }
    // The curve the point is a key point of, while it is alive; null for a free point.
    QzGeom2d* RefCurve() const { return refCurve_.LiveOrNull(); }

    // A key point answers construction and fixed from its reference curve.
    bool getIsConstruction() const override;
    bool getIsFixed() const override;

    zRPoint2<double> getPosition() const { return position_; }
    const char* GetRefTypeString() const { return QzPointKindText(kind_); }
    static QzPoint2dType_e GetRefTypeFromString(const char* text) {
        return static_cast<QzPoint2dType_e>(QzPointKindFromText(text));
    }

private:
    zRPoint2<double> position_;
    QzPoint2dType_e kind_ = QzPoint2d_Simple;
    int index_ = -1;
    QzEntityRecord<QzGeom2d> refCurve_;
};

class VARNHOLT_API QzLine2d : public QzGeom2d {
public:
    QzLine2d(const zRPoint2<double>& start, const zRPoint2<double>& end)
        : start_(start), end_(end) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Line2d; }

    zRPoint2<double> StartPoint() const { return start_; }
    zRPoint2<double> EndPoint() const { return end_; }

private:
    zRPoint2<double> start_;
    zRPoint2<double> end_;
};

class VARNHOLT_API QzCircle2d : public QzGeom2d {
public:
    // Keeps the absolute value of the radius.
    QzCircle2d(const zRPoint2<double>& centre, double radius);

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Circle2d; }

    zRPoint2<double> Centre() const { return centre_; }
    double Radius() const { return radius_; }

private:
    zRPoint2<double> centre_;
    double radius_;
};

class VARNHOLT_API QzArc2d : public QzGeom2d {
public:
    // Keeps the absolute value of the radius and the other values as given.
    QzArc2d(const zRPoint2<double>& centre, double radius, double startAngle, double endAngle,
            bool counterClockwise);

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Arc2d; }

    zRPoint2<double> Centre() const { return centre_; }
    double Radius() const { return radius_; }
    double StartAngle() const { return startAngle_; }
    double EndAngle() const { return endAngle_; }
    bool IsCounterClockwise() const { return counterClockwise_; }

private:
    zRPoint2<double> centre_;
    double radius_;
    double startAngle_;
    double endAngle_;
    bool counterClockwise_;
};

class VARNHOLT_API QzEllipse2d : public QzGeom2d {
public:
    // Keeps the four values as given.
    QzEllipse2d(const zRPoint2<double>& centre, double primaryAxisAngle, double primaryRadius,
                double secondaryRadius)
        : centre_(centre),
          primaryAxisAngle_(primaryAxisAngle),
          primaryRadius_(primaryRadius),
          secondaryRadius_(secondaryRadius) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Ellipse2d; }

    zRPoint2<double> Centre() const { return centre_; }
    double PrimaryAxisAngle() const { return primaryAxisAngle_; }
    double PrimaryRadius() const { return primaryRadius_; }
    double SecondaryRadius() const { return secondaryRadius_; }

private:
    zRPoint2<double> centre_;
    double primaryAxisAngle_;
    double primaryRadius_;
    double secondaryRadius_;
};

class VARNHOLT_API QzEllipticalArc2d : public QzGeom2d {
public:
    // Keeps both radii and the arc angle as absolute values, the rest as given.
    QzEllipticalArc2d(const zRPoint2<double>& centre, double primaryAxisAngle, double primaryRadius,
                      double secondaryRadius, double startAngle, double arcAngle,
                      bool counterClockwise);

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_EllipticalArc2d; }

    zRPoint2<double> Centre() const { return centre_; }
    double PrimaryAxisAngle() const { return primaryAxisAngle_; }
    double PrimaryRadius() const { return primaryRadius_; }
    double SecondaryRadius() const { return secondaryRadius_; }
    double StartAngle() const { return startAngle_; }
    double ArcAngle() const { return arcAngle_; }
    bool IsCounterClockwise() const { return counterClockwise_; }

private:
    zRPoint2<double> centre_;
    double primaryAxisAngle_;
    double primaryRadius_;
    double secondaryRadius_;
    double startAngle_;
    double arcAngle_;
    bool counterClockwise_;
};
