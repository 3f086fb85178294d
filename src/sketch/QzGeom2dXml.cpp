// The elements of 2D sketch points and curves: written from a valid geometry with its values in
// the kind's order and its flags, read back into a new geometry. A refused read makes nothing
// and leaves the saved-id map as it was; a failure inside either answers null.
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzGeomXmlShared.h"

#include "document/QzXmlElements.h"
#include "kernel/QzModeler.h"

#include <memory>
#include <vector>

using namespace QzGeomXml;

namespace {

using Point2 = zRPoint2<double>;

// Relies on the 2D kinds lying next to each other in the enumeration, from point to spline. A kind
// added outside that range would not be written.
bool IsGeom2dKind(QzEntityType_e type) {
    return type >= QzEntityType_Point2d && type <= QzEntityType_BSpline2d;
}

void AppendPoint(QzXmlDocument& xml, QzXmlNode* parent, const char* name, const Point2& point) {
    const double values[2] = {point.X(), point.Y()};
    AppendVector(xml, parent, name, values, 2);
}

// The caller's point is assigned only after both values have been read, so a refused read leaves
// it as it was.
bool ReadPoint(const QzXmlNode* child, Point2& point) {
    double values[2] = {0.0, 0.0};
    if (!ReadVector(child, 2, values)) {
        return false;
    }
    point = Point2(values[0], values[1]);
    return true;
}

void AppendSplineValues(QzXmlDocument& xml, QzXmlNode* element, const QzBSpline2d& spline) {
    AppendSplineHead(xml, element, spline);
    WritePoint2dList(xml, element, spline.getPoints());
    zRBSplineData data;
    // The spline data is added only for a spline that no longer follows from its points, and only
    // when it can be fetched. Without it the reader rebuilds the curve from the points, degree and
    // closed flag.
    if (spline.ModifiedFromInterpolating() && spline.GetBSpline2dData(data)) {
        WriteBSplineDataElement(xml, element, data);
    }
}

// Each cast trusts the entity type to match the class, so the two must be kept in step. The
// element names and their order are a contract with the readers below: points and lines are read
// back by place, the centred kinds by the name "pos".
void AppendValues(QzXmlDocument& xml, QzXmlNode* element, QzGeom2d& geometry) {
    switch (geometry.GetEntityType()) {
        case QzEntityType_Point2d:
            // A key point is written where its curve puts it, and reads back as a free point.
            AppendPoint(xml, element, "pos", static_cast<QzPoint2d&>(geometry).getPosition(false));
            break;
        case QzEntityType_Line2d: {
            const auto& line = static_cast<QzLine2d&>(geometry);
            // The start must be written before the end, since ReadLine2d tells them apart by order
            // and not by name.
            AppendPoint(xml, element, "pos1", line.getStartPoint());
            AppendPoint(xml, element, "pos2", line.getEndPoint());
            break;
        }
        case QzEntityType_Circle2d: {
            const auto& circle = static_cast<QzCircle2d&>(geometry);
            AppendPoint(xml, element, "pos", circle.getCenter());
            AppendDouble(xml, element, "radius", circle.getRadius());
            break;
        }
        case QzEntityType_Ellipse2d: {
            const auto& ellipse = static_cast<QzEllipse2d&>(geometry);
            AppendPoint(xml, element, "pos", ellipse.getCenter());
            AppendEllipseShape(xml, element, ellipse);
            break;
        }
        case QzEntityType_Arc2d: {
            const auto& arc = static_cast<QzArc2d&>(geometry);
            AppendPoint(xml, element, "pos", arc.getCenter());
            AppendArcValues(xml, element, arc);
            break;
        }
        case QzEntityType_EllipticalArc2d: {
            const auto& arc = static_cast<QzEllipticalArc2d&>(geometry);
            AppendPoint(xml, element, "pos", arc.getCenter());
            AppendEllipseShape(xml, element, arc);
            AppendEllipticalSpan(xml, element, arc);
            break;
        }
        case QzEntityType_BSpline2d:
            AppendSplineValues(xml, element, static_cast<QzBSpline2d&>(geometry));
            break;
        default:
            break;
    }
}

std::unique_ptr<QzGeom2d> ReadPoint2d(const QzXmlNode* element) {
    // The position is the first child, whatever its name.
    Point2 position;
    if (!ReadPoint(FirstXmlElement(element), position)) {
        return nullptr;
    }
    return std::make_unique<QzPoint2d>(position);
}

std::unique_ptr<QzGeom2d> ReadLine2d(const QzXmlNode* element) {
    const QzXmlNode* first = FirstXmlElement(element);
    Point2 start, end;
    // The first two child elements are taken as the ends, whatever they are called. If either
    // cannot be read there is no line at all.
    if (!ReadPoint(first, start) || !ReadPoint(NextXmlElement(first), end)) {
        return nullptr;
    }
    return std::make_unique<QzLine2d>(start, end);
}

// A circle, an ellipse or an arc placed by the centre "pos" gives.
template <class MakeKind>
std::unique_ptr<QzGeom2d> ReadCentred(const QzXmlNode* element, MakeKind&& make) {
    Point2 centre;
    // Here the centre is found by name, so its place among the children does not matter. The maker
    // then gets the same element and reads the remaining values from it.
    if (!ReadPoint(Child(element, "pos"), centre)) {
        return nullptr;
    }
    return make(centre, element);
}

std::unique_ptr<QzGeom2d> ReadBSpline2d(const QzXmlNode* element) {
    SplineHead head;
    const QzXmlNode* pointList = Child(element, "points");
    // A missing head or point list refuses the spline, while the outcome of reading the list
    // itself is not checked.
    if (!ReadSplineHead(element, head) || pointList == nullptr) {
        return nullptr;
    }
    // The points are used as read, also from a list whose count is wrong.
    std::vector<Point2> points;
    ReadPoint2dList(pointList, points);
    zRBSplineData data;
    // Spline data is optional. When it is absent or unreadable the constructor gets null in its
    // place and the curve comes from the points alone.
    const bool hasData = ReadBSplineDataElement(Child(element, "bSplineData"), data);
    auto spline =
        std::make_unique<QzBSpline2d>(points, head.degree, head.closed, hasData ? &data : nullptr);
    // The trim works on a finished spline, so it has to come after the construction.
    ApplyTrim(*spline, head.start, head.end);
    return spline;
}

std::unique_ptr<QzGeom2d> MakeGeom2d(QzEntityType_e type, const QzXmlNode* element) {
    switch (type) {
        case QzEntityType_Point2d:
            return ReadPoint2d(element);
        case QzEntityType_Line2d:
            return ReadLine2d(element);
        case QzEntityType_Circle2d:
            // The makers are shared with the 3D reader, which gives them a frame where this one
            // gives a centre point.
            return ReadCentred(element, MakeCircle<QzCircle2d, Point2>);
        case QzEntityType_Ellipse2d:
            return ReadCentred(element, MakeEllipse<QzEllipse2d, Point2>);
        case QzEntityType_Arc2d:
            return ReadCentred(element, MakeArc<QzArc2d, Point2>);
        case QzEntityType_EllipticalArc2d:
            return ReadCentred(element, MakeEllipticalArc<QzEllipticalArc2d, Point2>);
        case QzEntityType_BSpline2d:
            return ReadBSpline2d(element);
        default:
            return nullptr;
    }
}

}  // namespace

QzXmlNode* WriteGeom2dElement(QzXmlDocument& xml, QzXmlNode* parent, QzEntity* entity) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        // Validity is tested first, so the type is never asked of an entity that failed the test.
        if (!QzModeler::ValidEntity(entity, false) || !IsGeom2dKind(entity->GetEntityType())) {
            return nullptr;
        }
        auto* geometry = dynamic_cast<QzGeom2d*>(entity);
        // The element is created only after the cast has succeeded, so a refused entity leaves no
        // empty element under the parent.
        QzXmlNode* element =
            geometry != nullptr ? WriteEntityElement(entity, xml, parent) : nullptr;
        if (element == nullptr) {
            return nullptr;
        }
        // The values go in before the flags because ReadPoint2d and ReadLine2d look at the first
        // children of the element. Flags written ahead of them would be taken for positions.
        AppendValues(xml, element, *geometry);
        WriteFlags(xml, element, *geometry);
        return element;
    });
}

QzGeom2d* ReadGeom2dElement(const QzXmlNode* element, QzSavedIdMap& savedIds) {
    return QzXmlGuarded(static_cast<QzGeom2d*>(nullptr), [&]() -> QzGeom2d* {
        std::int64_t savedId = 0;
        QzEntityType_e type = QzEntityType_Entity;
        QzXmlAttribute* visible = nullptr;
        if (!ReadEntityAttributes(element, &savedId, &type, nullptr, &visible)) {
            return nullptr;
        }
        // The unique pointer owns the new geometry until the end, so a failure while it is being
        // set up destroys it.
        std::unique_ptr<QzGeom2d> geometry = MakeGeom2d(type, element);
        if (geometry == nullptr) {
            return nullptr;
        }
        ApplyVisibility(visible, *geometry);
        ReadFlags<QzGeom2d, QzGeom2d_CS_Status>(element, *geometry);
        // Entering the map is kept for last, when visibility and flags are in place, so that a
        // failure in those steps leaves no pointer to a destroyed geometry there. The release then
        // hands the geometry to the caller.
        EnterSavedId(savedIds, savedId, geometry.get());
        return geometry.release();
    });
}
