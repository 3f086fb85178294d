// The engine's extrusion and spin of faces: the direction of motion against the first face's
// outward normal decides whether material is added or removed, and the body type picks the
// kernel operation. It lives with the documents because a new body joins one. Any failure
// answers false with the session and the document as they were.
#include "document/QzModelDoc.h"
#include "kernel/PkMarkGuard.h"
#include "kernel/QzBodyCopies.h"
#include "kernel/QzBooleans.h"
#include "kernel/QzHollowOffset.h"
#include "kernel/QzModeler.h"
#include "kernel/QzSweeps.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbLine.h"

#include <optional>
#include <vector>

namespace {

// What to move and how: along the vector, or about the axis by the angle.
struct Motion {
    bool extrude;
    const zRVector3<double>& vector;
    const zRcbAxis& axis;
    double angle;
};

// Whether the motion carries the first face into its body (or along its surface): the vector,
// or for a spin the rotation's tangent at the face's point, against the outward normal. None
// when the face has no point and normal, or its point lies on the spin axis.
std::optional<bool> MotionSubtracts(cvFace face, const Motion& motion) {
    zRPoint3<double> point;
    zRVector3<double> normal;
    if (!GetFacePointAndNormal(face, point, normal))
        return std::nullopt;
    if (motion.extrude)
        return normal.Dot(motion.vector) <= 0;
    const zRcbLine axisLine(motion.axis);
    double t = 0;
    axisLine.ProjectPoint(point, t);
    const zRPoint3<double> foot = axisLine.Evaluate(t);
    const double radius = (point - foot).Length();
    if (zRcbGeoAccuracy::LengthIsZero(radius, zRcbGeoAccuracy::LengthAccuracy))
        return std::nullopt;
    const zRcbCircle rotation(zRcbFrame(foot, motion.axis.Direction(), true), radius);
    double at = 0;
    rotation.ProjectPoint(point, at);
    return zRVector3<double>(rotation.Tangent(at)).Dot(normal) <= 0;
}

bool SweepOrSpinBody(cvBody body, const Motion& motion) {
    const double path[3] = {motion.vector.X(), motion.vector.Y(), motion.vector.Z()};
    return motion.extrude ? SweepBody(body, path) : SpinBody(body, motion.axis, motion.angle);
}

bool SweepOrSpinFaces(cvBody body, const std::vector<cvFace>& faces, const Motion& motion) {
    const double path[3] = {motion.vector.X(), motion.vector.Y(), motion.vector.Z()};
    const int count = static_cast<int>(faces.size());
    const bool swept = motion.extrude
                           ? SweepFaces(nullptr, count, faces.data(), path)
                           : SpinFaces(nullptr, count, faces.data(), motion.axis, motion.angle);
    if (swept)
        PK_TOPOL_delete_redundant(body);
    return swept;
}

// The swept body S joins the model: a sheet's faces move from their sheet into S, a solid
// takes S in or loses it by a boolean.
bool JoinSweptBody(QzModelDoc& doc, cvBody body, cvBody swept, PK_BODY_type_t type,
                   const std::vector<cvFace>& faces, bool subtract) {
    if (type == PK_BODY_type_sheet_c) {
        // Leaving the faces on their sheet too would put them in the model twice.
        if (!DeleteFacesFromBody(body, static_cast<int>(faces.size()), faces.data()))
            return false;
        return doc.AddBody(swept);
    }
    pkMemory<int> results;
    const bool combined =
        subtract ? SubtractBodies(body, nullptr, &swept, results.CountOut(), results.DataOut())
                 : UniteBodies(body, nullptr, &swept, results.CountOut(), results.DataOut());
    if (!combined) {
        DeletePkEntity(swept);
        return false;
    }
    PK_TOPOL_delete_redundant(body);
    doc.AddBody(swept);  // refused once the boolean has used the tool up
    return true;
}

// A new body of the faces (or the body itself when they are all of it) swept or spun whole.
bool SweepAsBody(QzModelDoc& doc, cvBody body, PK_BODY_type_t type, bool whole,
                 const std::vector<cvFace>& faces, bool subtract, const Motion& motion) {
    const cvBody swept =
        whole ? body : MakeSheetBodiesFromFaces(body, static_cast<int>(faces.size()), faces.data());
    if (swept == 0)
        return false;
    PK_TOPOL_delete_redundant(swept);
    if (!SweepOrSpinBody(swept, motion)) {
        if (swept != body)
            DeletePkEntity(swept);
        return false;
    }
    PK_TOPOL_delete_redundant(swept);
    return swept == body || JoinSweptBody(doc, body, swept, type, faces, subtract);
}

bool IsLowerDimensional(PK_BODY_type_t type) {
    return type == PK_BODY_type_wire_c || type == PK_BODY_type_acorn_c ||
           type == PK_BODY_type_minimum_c;
}

bool ExtrudeOrSpinInMark(QzModelDoc& doc, cvBody body, std::vector<cvFace> faces, int bodyFaceCount,
                         const Motion& motion) {
    bool subtract = false;
    if (!faces.empty()) {
        const std::optional<bool> subtracts = MotionSubtracts(faces.front(), motion);
        if (!subtracts)
            return false;
        subtract = *subtracts;
    }
    PK_BODY_type_t type = PK_BODY_type_empty_c;
    PK_BODY_ask_type(body, &type);
    if (type == PK_BODY_type_solid_c && motion.extrude) {
        const double distance = subtract ? -motion.vector.Length() : motion.vector.Length();
        return OffsetFaces(body, static_cast<int>(faces.size()), faces.data(), distance);
    }
    if (type == PK_BODY_type_sheet_c || subtract) {
        const bool whole = static_cast<int>(faces.size()) == bodyFaceCount;
        return SweepAsBody(doc, body, type, whole, faces, subtract, motion);
    }
    // Wires, acorns and minimum bodies have no faces to choose: they move whole.
    if (IsLowerDimensional(type))
        return SweepAsBody(doc, body, type, true, faces, false, motion);
    return SweepOrSpinFaces(body, faces, motion);
}

}  // namespace

bool QzModeler::ExtrudeOrSpinFaces(QzModelDoc* doc, cvBody* body, int faceCount,
                                   const cvFace* faces, bool extrude,
                                   const zRVector3<double>& vector, const zRcbAxis& axis,
                                   double angle) {
    if (doc == nullptr || body == nullptr)
        return false;
    const Motion motion{extrude, vector, axis, angle};
    return RunUnderPMark([&] {
        cvEntArray<cvFace> bodyFaces;
        PK_BODY_ask_faces(*body, bodyFaces.CountOut(), bodyFaces.DataOut());
        std::vector<cvFace> moved(bodyFaces.begin(), bodyFaces.end());
        if (faceCount >= 1 && faces != nullptr)
            moved.assign(faces, faces + faceCount);
        return ExtrudeOrSpinInMark(*doc, *body, std::move(moved), bodyFaces.Size(), motion);
    });
}
