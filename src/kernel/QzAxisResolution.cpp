// The axes of kernel edges, faces and curves. Every kernel refusal and every curve or surface
// without an axis answers false after the lines logged so far; nothing is created or changed.
#include "kernel/QzAxisResolution.h"

#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <string>

namespace {

// The 1-based position of item in the list (0 when absent), logged after its prefix on one line.
void LogIndexIn(const char* prefix, const cvEntArray<cvEnt>& items, int item) {
    // The search stops at the first match, so an item at position 2 of the array is logged as 3,
    // and an empty list leaves the 0.
    int index = 0;
    for (int i = 0; i < items.Size() && index == 0; ++i)
        if (items.Tag(i) == item)
            index = i + 1;
    gWriteLogLine(prefix, true, false);
    gWriteLogLine(std::to_string(index).c_str(), false, true);
}

// Only logs. When the kernel refuses the body or its edges, the list is released and the index
// line is still written, so a refusal here never stops AxisFromEdge.
void LogEdgeIndex(cvEdge edge) {
    cvEntArray<cvEnt> edges;
    PK_BODY_t body = 0;
    if (PK_EDGE_ask_body(edge, &body) != PK_ERROR_no_errors ||
        PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors)
        edges.Release();
    LogIndexIn("\tEdges' index: ", edges, edge);
}

// The face's counterpart of LogEdgeIndex. A face whose body is answered as 0 skips the kernel's
// face query and goes straight to the released list.
void LogFaceIndex(cvFace face) {
    cvEntArray<cvEnt> faces;
    const cvBody body = GetFaceBody(face);
    if (body == 0 ||
        PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()) != PK_ERROR_no_errors)
        faces.Release();
    LogIndexIn("\tFaces' index: ", faces, face);
}

// The axis of a cylinder, cone or torus, or null for any other surface; the last kind that
// matches gives the line, as the log tells.
const zRcbHasFrame* AxialSurfaceFrame(const zRcbSurface& surface) {
    const zRcbHasFrame* frame = nullptr;
    if (const auto* cylinder = dynamic_cast<const zRcbCylinder*>(&surface)) {
        frame = cylinder;
        LogDetail("The axis is a cylindrical face.");
    }
    if (const auto* cone = dynamic_cast<const zRcbCone*>(&surface)) {
        frame = cone;
        LogDetail("The axis is a conical face.");
    }
    if (const auto* torus = dynamic_cast<const zRcbTorus*>(&surface)) {
        frame = torus;
        LogDetail("The axis is a torusical face.");
    }
    return frame;
}

// With placeOnEntity both point and normal come from the face, and a failure there answers false
// before the axis is written or the decision logged. Without it the axis comes from the plane's
// frame, and the face contributes only its orientation.
bool AxisFromPlanarFace(cvFace face, const zRcbPlane& plane, zRcbAxis& axis, bool placeOnEntity) {
    if (placeOnEntity) {
        zRPoint3<double> point;
        zRVector3<double> normal;
        if (!GetFacePointAndNormal(face, point, normal))
            return false;
        axis = zRcbAxis(point, normal);
    } else {
        axis = plane.Frame().Axis();
        PK_SURF_t surface = 0;
        PK_LOGICAL_t orientation = PK_LOGICAL_true;
        // The frame knows nothing of the face, so a face oriented against its surface needs the
        // direction turned round. When the kernel refuses the orientation, the frame's own
        // direction stands and the answer is still true.
        if (PK_FACE_ask_oriented_surf(face, &surface, &orientation) == PK_ERROR_no_errors &&
            orientation == PK_LOGICAL_false)
            axis.ReverseDirection();
    }
    LogDetail("The axis is a planar face.");
    return true;
}

}  // namespace

bool AxisFromCurve(const zRcbCurve* curve, zRcbAxis& axis, bool placeOnEntity, bool reverse,
                   zRPoint3<double>* point) {
    // A null curve needs no test of its own: dynamic_cast of a null pointer gives null, so all
    // three casts fail and the answer is false.
    if (const auto* line = dynamic_cast<const zRcbLine*>(curve)) {
        axis = line->Axis();
        if (reverse)
            axis.ReverseDirection();
        double t = 0.0;
        // The projection uses the line itself, not the axis that may just have been reversed, so t
        // belongs to the line's own direction and must be evaluated on the line. For a line along
        // x through the origin, the point (3, 4, 0) becomes (3, 0, 0), which is also the new
        // origin. When the projection fails, the line's own origin stays and the answer is still
        // true.
        if (placeOnEntity && point != nullptr && line->ProjectPoint(*point, t) == 0) {
            *point = line->Evaluate(t);
            axis.SetOrigin(*point);
        }
        LogDetail("The axis is linear.");
        return true;
    }
    // Circles and ellipses ignore reverse, placeOnEntity and point: their axis is taken as it
    // stands.
    if (const auto* circle = dynamic_cast<const zRcbCircle*>(curve)) {
        axis = circle->Axis();
        LogDetail("The axis is circular.");
        return true;
    }
    if (const auto* ellipse = dynamic_cast<const zRcbEllipse*>(curve)) {
        axis = ellipse->Axis();
        LogDetail("The axis is elliptical.");
        return true;
    }
    return false;
}

bool AxisFromEdge(cvEdge edge, zRcbAxis& axis, bool placeOnEntity) {
    LogDetail("It's an edge.");
    if (edge == 0)
        return false;
    const int curve = GetEdgeCurve(edge);
    if (curve == 0)
        return false;
    LogEdgeIndex(edge);
    LogDetail("Got edge's curve.");
    const zRPtrWrapper<zRcbCurve*> converted = PkCurveToCurve(curve);
    if (!converted)
        return false;
    LogDetail("Got zr-curve.");
    // The middle matters only for a line with placeOnEntity; AxisFromCurve may overwrite it with
    // its foot, which is dropped here. The reversed flag turns a line's axis to run along the edge
    // instead of along its curve.
    zRPoint3<double> middle;
    GetEdgeMidPoint(edge, middle);
    return AxisFromCurve(converted.Get(), axis, placeOnEntity, IsEdgeReversed(edge), &middle);
}

bool AxisFromFace(cvFace face, zRcbAxis& axis, bool placeOnEntity) {
    LogDetail("It's a face.");
    if (face == 0)
        return false;
    const int surface = GetFaceSurface(face);
    if (surface == 0)
        return false;
    LogFaceIndex(face);
    LogDetail("Got face's surface.");
    const zRPtrWrapper<zRcbSurface*> converted = PkSurfaceToSurface(surface);
    if (!converted)
        return false;
    LogDetail("Got zr-surface.");
    // Planes must be taken out first: AxialSurfaceFrame looks only for cylinders, cones and tori,
    // so a plane reaching it would be answered false.
    if (const auto* plane = dynamic_cast<const zRcbPlane*>(converted.Get()))
        return AxisFromPlanarFace(face, *plane, axis, placeOnEntity);
    const zRcbHasFrame* frame = AxialSurfaceFrame(*converted);
    if (frame == nullptr)
        return false;
    // The frame's axis is wrapped in a line to gain the projection used for the placement below.
    const zRcbLine line(frame->Axis());
    axis = line.Axis();
    zRPoint3<double> point;
    zRVector3<double> normal;
    double t = 0.0;
    // Placement is optional here, unlike for a plane: when the face gives no point or the
    // projection fails, the axis keeps the frame's origin and the answer stays true.
    if (placeOnEntity && GetFacePointAndNormal(face, point, normal) &&
        line.ProjectPoint(point, t) == 0)
        axis.SetOrigin(line.Evaluate(t));
    return true;
}
