// The elements of 3D sketch points and curves: frames stored as planes, key points as references
// to their curve, the flags and the dimension plane; mate entities are refused until their
// element can be written and read whole. A refused read makes nothing and leaves the saved-id
// map as it was; a failure inside either answers null.
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzGeomXmlShared.h"

#include "document/QzXmlElements.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbPlane.h"

#include <memory>
#include <string>
#include <vector>

using namespace QzGeomXml;

namespace {

using Point3 = zRPoint3<double>;

constexpr const char* kMateEntityTag = "mateEntity";

// Relies on the 3D curve kinds being neighbours in the enumeration. Mate entities lie outside this
// test's purpose and are dealt with before it is used.
bool IsCurve3dKind(QzEntityType_e type) {
    return type >= QzEntityType_Point3d && type <= QzEntityType_BSpline3d;
}

// A point of another kind than Simple: it stands for a point of its curve and is written as a
// reference to it.
bool IsKeyPoint(const QzGeom3d& geometry) {
    // The cast gives null for a curve, so only points can answer true.
    const auto* point = dynamic_cast<const QzPoint3d*>(&geometry);
    return point != nullptr && point->getRefType() != QzPoint2d_Simple;
}

void AppendPoint(QzXmlDocument& xml, QzXmlNode* parent, const char* name, const Point3& point) {
    const double values[3] = {point.X(), point.Y(), point.Z()};
    AppendVector(xml, parent, name, values, 3);
}

// As in 2D, the caller's point changes only when all the values could be read.
bool ReadPoint(const QzXmlNode* child, Point3& point) {
    double values[3] = {0.0, 0.0, 0.0};
    if (!ReadVector(child, 3, values)) {
        return false;
    }
    point = Point3(values[0], values[1], values[2]);
    return true;
}

void AppendFrame(QzXmlDocument& xml, QzXmlNode* element, const QzFramedCurve3d& curve) {
    // The frame must be the first "cbPlane" of its element, because ReadFrame takes that one and
    // the dimension plane shares the name.
    WritePlaneElement(xml, element, zRcbPlane(curve.getFrame()));
}

bool ReadFrame(const QzXmlNode* element, zRcbFrame& frame) {
    zRcbPlane plane;
    if (!ReadPlaneElement(Child(element, "cbPlane"), plane)) {
        return false;
    }
    frame = plane.Frame();
    return true;
}

void AppendPointValues(QzXmlDocument& xml, QzXmlNode* element, const QzPoint3d& point) {
    // The kind goes first and the position directly after it: ReadSimplePoint takes whatever
    // element follows "ref_type" as the position.
    AppendXmlElement(xml, element, "ref_type", point.GetRefTypeString());
    if (point.getRefType() == QzPoint2d_Simple) {
        AppendPoint(xml, element, "pos", point.getPosition(true));
        return;
    }
    const QzCurve3d* curve = point.getRefGeom3d();
    // A key point stores no coordinates, only the identifier of its curve, or 0 when it has none.
    // The curve must therefore be read before the point for the reference to be found.
    AppendInteger(xml, element, "ref_uuid", curve != nullptr ? curve->UUID() : 0);
    // A negative index stands for no particular one and is left out. FindKeyPoint starts from -1,
    // so the absence reads back as the same thing.
    if (point.Index() >= 0) {
        AppendInteger(xml, element, "ref_index", point.Index());
    }
}

void AppendSplineValues(QzXmlDocument& xml, QzXmlNode* element, const QzBSpline3d& spline) {
    AppendSplineHead(xml, element, spline);
    std::vector<double> coordinates;
    for (const Point3& point : spline.getPoints()) {
        // The points become one flat list, three numbers each: (1, 2, 3) and (4, 5, 6) are written
        // as 1 2 3 4 5 6. ReadBSpline3d groups them by threes again.
        coordinates.insert(coordinates.end(), {point.X(), point.Y(), point.Z()});
    }
    WriteDoubleList(xml, element, coordinates, "points");
    zRBSplineData data;
    // Data is added only when the points no longer describe the curve by themselves; otherwise the
    // reader rebuilds it from them.
    if (spline.ModifiedFromInterpolating() && spline.GetBSpline3dData(data)) {
        WriteBSplineDataElement(xml, element, data);
    }
}

void AppendValues(QzXmlDocument& xml, QzXmlNode* element, QzGeom3d& geometry) {
    switch (geometry.GetEntityType()) {
        case QzEntityType_Point3d:
            AppendPointValues(xml, element, static_cast<QzPoint3d&>(geometry));
            break;
        case QzEntityType_Line3d: {
            const auto& line = static_cast<QzLine3d&>(geometry);
            AppendPoint(xml, element, "pos1", line.getStartPoint());
            AppendPoint(xml, element, "pos2", line.getEndPoint());
            break;
        }
        case QzEntityType_Circle3d: {
            const auto& circle = static_cast<QzCircle3d&>(geometry);
            // In each conic case the frame comes before the other values, and the flags with their
            // possible second plane are added only after this function returns.
            AppendFrame(xml, element, circle);
            AppendDouble(xml, element, "radius", circle.getRadius());
            break;
        }
        case QzEntityType_Ellipse3d: {
            const auto& ellipse = static_cast<QzEllipse3d&>(geometry);
            AppendFrame(xml, element, ellipse);
            AppendEllipseShape(xml, element, ellipse);
            break;
        }
        case QzEntityType_EllipticalArc3d: {
            const auto& arc = static_cast<QzEllipticalArc3d&>(geometry);
            AppendFrame(xml, element, arc);
            AppendEllipseShape(xml, element, arc);
            AppendEllipticalSpan(xml, element, arc);
            break;
        }
        case QzEntityType_Arc3d: {
            const auto& arc = static_cast<QzArc3d&>(geometry);
            AppendFrame(xml, element, arc);
            AppendArcValues(xml, element, arc);
            break;
        }
        case QzEntityType_BSpline3d:
            AppendSplineValues(xml, element, static_cast<QzBSpline3d&>(geometry));
            break;
        default:
            break;
    }
}

// The key point of the curve read earlier under "ref_uuid": the first of its kind, or the one
// of "ref_index". It belongs to the curve, never to the reader.
QzPoint3d* FindKeyPoint(const QzXmlNode* element, QzPoint3dType_e kind,
                        const QzSavedIdMap& savedIds) {
    const QzXmlNode* curveId = Child(element, "ref_uuid");
    if (curveId == nullptr) {
        return nullptr;
    }
    // Stays -1 when no index is given, which asks the curve for the first key point of the kind.
    int index = -1;
    ReadInt(element, "ref_index", index);
    // The identifier in the element is the one the curve was saved under, not that of the newly
    // made curve, so the map has to translate it. A curve not yet read, or an entry that is no
    // curve, ends in null and the point is refused.
    const auto entry = savedIds.find(XmlReadInt64(curveId->value()));
    QzCurve3d* curve = entry != savedIds.end() ? QzCurve3d::AsCurve3d(entry->second) : nullptr;
    // Every negative index is turned into -1, so getKeyPoint sees a single value for "none given".
    return curve != nullptr ? curve->getKeyPoint(kind, index < 0 ? -1 : index) : nullptr;
}

// A simple point takes its position from the element after "ref_type", or from the first
// child when there is none, whatever its name.
std::unique_ptr<QzGeom3d> ReadSimplePoint(const QzXmlNode* element, const QzXmlNode* refType) {
    Point3 position;
    const QzXmlNode* child =
        refType != nullptr ? NextXmlElement(refType) : FirstXmlElement(element);
    if (!ReadPoint(child, position)) {
        return nullptr;
    }
    return std::make_unique<QzPoint3d>(position);
}

std::unique_ptr<QzGeom3d> ReadLine3d(const QzXmlNode* element) {
    const QzXmlNode* first = FirstXmlElement(element);
    Point3 start, end;
    // The ends are told apart by order alone, matching the order in which AppendValues writes
    // them.
    if (!ReadPoint(first, start) || !ReadPoint(NextXmlElement(first), end)) {
        return nullptr;
    }
    return std::make_unique<QzLine3d>(start, end);
}

// A conic placed by the frame its first "cbPlane" gives.
template <class MakeKind>
std::unique_ptr<QzGeom3d> ReadFramed(const QzXmlNode* element, MakeKind&& make) {
    zRcbFrame frame;
    // Without a readable frame there is nowhere to place the conic, so the maker is not called.
    if (!ReadFrame(element, frame)) {
        return nullptr;
    }
    return make(frame, element);
}

std::unique_ptr<QzGeom3d> ReadBSpline3d(const QzXmlNode* element) {
    SplineHead head;
    std::vector<double> coordinates;
    // Stricter than the 2D spline: a point list that ReadCountedList refuses refuses the whole
    // curve, where the 2D reader goes on with what it got.
    if (!ReadSplineHead(element, head) || !ReadCountedList(Child(element, "points"), coordinates)) {
        return nullptr;
    }
    // Whole points only: an incomplete last one is dropped.
    std::vector<Point3> points;
    // Seven numbers give two points, from indexes 0 and 3, and the seventh is dropped. The test
    // adds to the index instead of subtracting from the size, because the size is unsigned and
    // would wrap round for a list of fewer than three numbers.
    for (std::size_t i = 0; i + 3 <= coordinates.size(); i += 3) {
        points.emplace_back(coordinates[i], coordinates[i + 1], coordinates[i + 2]);
    }
    zRBSplineData data;
    // Missing or unreadable data is no failure; the spline is then made from its points, degree
    // and closed flag.
    const bool hasData = ReadBSplineDataElement(Child(element, "bSplineData"), data);
    auto spline =
        std::make_unique<QzBSpline3d>(points, head.degree, head.closed, hasData ? &data : nullptr);
    ApplyTrim(*spline, head.start, head.end);
    return spline;
}

// Points are left out because a point element may stand for one that already exists on its curve.
// ReadGeom3dElement handles them itself, and any other kind without a case answers null.
std::unique_ptr<QzGeom3d> MakeCurve3d(QzEntityType_e type, const QzXmlNode* element) {
    switch (type) {
        case QzEntityType_Line3d:
            return ReadLine3d(element);
        case QzEntityType_Circle3d:
            return ReadFramed(element, MakeCircle<QzCircle3d, zRcbFrame>);
        case QzEntityType_Ellipse3d:
            return ReadFramed(element, MakeEllipse<QzEllipse3d, zRcbFrame>);
        case QzEntityType_EllipticalArc3d:
            return ReadFramed(element, MakeEllipticalArc<QzEllipticalArc3d, zRcbFrame>);
        case QzEntityType_Arc3d:
            return ReadFramed(element, MakeArc<QzArc3d, zRcbFrame>);
        case QzEntityType_BSpline3d:
            return ReadBSpline3d(element);
        default:
            return nullptr;
    }
}

void RefuseMateEntityWrite(const QzEntity& entity, QzModelDocSaveOptions& options) {
    const std::string line =
        "XML error. The mate entity " + XmlIntegerText(entity.UUID()) + " cannot be written yet.";
    LogLine(line);
    // The caller gets only a null element back, so the reason travels in the save options, with
    // the same text as the log.
    options.refusal.Mark(kMateEntityTag, line);
}

// A new geometry of the element, set up and entered in the map.
QzGeom3d* ReadNewGeometry(const QzXmlNode* element, std::unique_ptr<QzGeom3d> geometry,
                          std::int64_t savedId, const QzXmlAttribute* visible,
                          QzSavedIdMap& savedIds) {
    // Takes a null geometry so that callers can pass a reader's result straight in; a refusal then
    // ends here, before the map is touched.
    if (geometry == nullptr) {
        return nullptr;
    }
    ApplyVisibility(visible, *geometry);
    ReadCurve3dFlags(element, geometry.get());
    // The geometry is entered only when fully set up, since an earlier failure destroys it.
    // Ownership passes to the caller with the release.
    EnterSavedId(savedIds, savedId, geometry.get());
    return geometry.release();
}

}  // namespace

QzXmlNode* WriteGeom3dElement(QzXmlDocument& xml, QzXmlNode* parent, QzEntity* entity,
                              QzXmlNode*& element, QzModelDocSaveOptions& options) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        if (!QzModeler::ValidEntity(entity, false)) {
            return nullptr;
        }
        const QzEntityType_e type = entity->GetEntityType();
        // Mate entities are geometries too, so they are caught before the general test below,
        // which would pass them over without marking a refusal.
        if (type == QzEntityType_MateEntity) {
            RefuseMateEntityWrite(*entity, options);
            return nullptr;
        }
        auto* geometry = dynamic_cast<QzGeom3d*>(entity);
        if (!IsCurve3dKind(type) || geometry == nullptr) {
            // A kind this function does not handle gets back the element it came with, unchanged,
            // which may be null.
            return element;
        }
        // The element is passed by reference: one already begun by the caller is filled in, and
        // only a null one is created here. The new element is then seen by the caller through the
        // same variable.
        if (element == nullptr) {
            element = WriteEntityElement(entity, xml, parent);
            if (element == nullptr) {
                return nullptr;
            }
        }
        AppendValues(xml, element, *geometry);
        // A key point is written without its flags, and the read path below likewise sets none on
        // it. Only its reference and its entity attributes are kept.
        if (!IsKeyPoint(*geometry)) {
            WriteCurve3dFlags(xml, element, geometry);
        }
        return element;
    });
}

QzGeom3d* ReadGeom3dElement(const QzXmlNode* element, QzModelDocReadOptions& options) {
    return QzXmlGuarded(static_cast<QzGeom3d*>(nullptr), [&]() -> QzGeom3d* {
        std::int64_t savedId = 0;
        QzEntityType_e type = QzEntityType_Entity;
        QzXmlAttribute* visible = nullptr;
        if (!ReadEntityAttributes(element, &savedId, &type, nullptr, &visible)) {
            return nullptr;
        }
        if (type == QzEntityType_MateEntity) {
            // Refused through the options, so the caller can tell a mate entity that cannot be
            // read from an element that is merely unusable.
            RefuseRead(kMateEntityTag, savedId, options);
            return nullptr;
        }
        // Everything that is not a point makes a new geometry. Unknown kinds pass through here as
        // well and come out as null from MakeCurve3d.
        if (type != QzEntityType_Point3d) {
            return ReadNewGeometry(element, MakeCurve3d(type, element), savedId, visible,
                                   options.entities);
        }
        const QzXmlNode* refType = Child(element, "ref_type");
        // A point without a "ref_type" counts as simple, so its position is then expected in the
        // first child.
        const auto kind = static_cast<QzPoint3dType_e>(
            refType != nullptr ? QzPointKindFromText(refType->value()) : QzPoint2d_Simple);
        if (kind == QzPoint2d_Simple) {
            return ReadNewGeometry(element, ReadSimplePoint(element, refType), savedId, visible,
                                   options.entities);
        }
        // Nothing is created for a key point: the curve already has it, so no unique pointer holds
        // it and a failure must not delete it. The caller receives a pointer it does not own.
        QzPoint3d* keyPoint = FindKeyPoint(element, kind, options.entities);
        if (keyPoint == nullptr) {
            return nullptr;
        }
        ApplyVisibility(visible, *keyPoint);
        // The saved id is mapped to the curve's own point, so later references to that id reach
        // the point that moves with the curve.
        EnterSavedId(options.entities, savedId, keyPoint);
        return keyPoint;
    });
}

bool WriteCurve3dFlags(QzXmlDocument& xml, QzXmlNode* element, QzGeom3d* geometry) {
    return QzXmlGuarded(false, [&] {
        if (element == nullptr || geometry == nullptr) {
            return false;
        }
        // The flags are common to points and curves, while only a curve can have a dimension
        // plane, which follows them.
        WriteFlags(xml, element, *geometry);
        const auto* curve = dynamic_cast<const QzCurve3d*>(geometry);
        // Written only when one was set, so a curve without its own plane reads back without one
        // too.
        if (curve != nullptr && curve->hasSetDimPlane()) {
            WritePlaneElement(xml, element, curve->getDimPlane());
        }
        return true;
    });
}

bool ReadCurve3dFlags(const QzXmlNode* element, QzGeom3d* geometry) {
    return QzXmlGuarded(false, [&] {
        if (geometry == nullptr) {
            return false;
        }
        // Points are finished after the flags; they leave with true below because lacking a
        // dimension plane is no failure.
        ReadFlags<QzGeom3d, QzGeom3d_CS_Status>(element, *geometry);
        auto* curve = dynamic_cast<QzCurve3d*>(geometry);
        if (curve == nullptr) {
            return true;
        }
        // A conic's first "cbPlane" is its frame; a dimension plane of its own comes second.
        const QzXmlNode* plane = Child(element, "cbPlane");
        if (plane != nullptr && dynamic_cast<QzFramedCurve3d*>(curve) != nullptr) {
            // A circle with a single "cbPlane" has just its frame, so the sibling is null and no
            // dimension plane is set. Without this step the frame would be taken for one. Lines
            // and splines have no frame, so their first plane is the dimension plane.
            plane = plane->next_sibling("cbPlane");
        }
        zRcbPlane dimPlane;
        // A dimension plane that cannot be read is passed over: the curve keeps its flags and the
        // answer is still true.
        if (plane != nullptr && ReadPlaneElement(plane, dimPlane)) {
            curve->setDimPlane(dimPlane);
        }
        return true;
    });
}
