// The exported 2D sketch life cycle: begin a sketch on a reference plane, on a body face or on a
// plane given by numbers; re-open a 2D or 3D sketch for editing; read its key points; end it as
// one undo step or abort it. Each answers false with its log line when it cannot act (see the
// sketch request frame); a begin that fails leaves no sketch and no open transaction.
#include "interface/sketch/QzSketchLifeCycle.h"

#include <Varnholt/QzWeb.h>

#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "document/QzRefGeometry.h"
#include "interface/QzInterfaceHelpers.h"
#include "interface/feature/QzFeatureInputs.h"
#include "interface/sketch/QzBodyKeyPoints.h"
#include "interface/sketch/QzSketchRequestFrame.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzLog.h"
#include "kernel/QzTopologyQueries.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DViewData.h"

#include "zRCommonBase/zRVector.h"

#include <cmath>
#include <string>

namespace {

// The reference-plane begin closes its block also without a document.
constexpr QzFrameOptions kClosingWithoutDocument{.missingDocument = QzMissingDocument::ErrorLine,
                                                 .blockEndWithoutDocument = true};

// The text is wrapped in a std::string because two character pointers cannot be added; with it,
// the + joins label and text.
std::string TextEcho(const char* label, const char* text) {
    return label + std::string(InputText(text));
}

// The begin requests call this before BeginSketchEnvironment, so it relies on the sketch having
// its id from construction. The line is therefore in the log before the part is given the sketch.
void ReportNewSketch(const QzSketch2d& sketch, const char* line) {
    LogSketchInfo(line);
    LogSketchInfo("UUID = " + std::to_string(sketch.UUID()));
    LogLine("");
}

// The sketch that the edit and key-point requests name, with their refusal lines (no "}").
QzSketchBase* NamedSketch(QzRequestFrame& frame, const char* sketchId) {
    // A null result means that the refusal is already logged and the block left open, so callers
    // just return false. A result that is not null also proves that the document is a part, which
    // the edit request relies on for its cast.
    QzModelDoc* document = frame.Document();
    if (!document->IsKindOf(QzEntityType_Part)) {
        LogError("Current active document is not a Part!");
        frame.LeaveBlockOpen();
        return nullptr;
    }
    QzEntity* entity =
        QzEntityParser::ParseEntity(QzEntityType_SketchBase, InputText(sketchId), document);
    // The kind is tested as well as null because the static_cast below does no check of its own.
    if (entity == nullptr || !entity->IsKindOf(QzEntityType_SketchBase)) {
        LogWarning(FormatString("Sketch %s is not a valid sketch.", InputText(sketchId)));
        frame.LeaveBlockOpen();
        return nullptr;
    }
    return static_cast<QzSketchBase*>(entity);
}

// Every key point of the valid elements of the sketch's valid profiles, in profile, element
// and key-point order, as model-space points in metres.
template <class Sketch, class Position>
std::vector<zRPoint3<double>> SketchKeyPoints(Sketch& sketch, Position position) {
    // Points are not merged: an element with 3 key points and another with 2 give 5 entries, even
    // where two of them coincide. The edit request's count and the key-point request's output both
    // come from here, so a change to the filter or the order affects both.
    std::vector<zRPoint3<double>> points;
    for (auto* profile : sketch.getValidProfiles()) {
        for (auto* element : profile->getValidElements()) {
            for (auto* point : element->getKeyPoints()) {
                points.push_back(position(*point));
            }
        }
    }
    return points;
}

std::vector<zRPoint3<double>> KeyPointsOf(QzSketch2d& sketch) {
    // The plane is read once and used for each point, since 2D key points have a model-space
    // position only in relation to their sketch's plane.
    const zRcbPlane plane = sketch.getPlane();
    return SketchKeyPoints(sketch,
                           [&](const QzPoint2d& point) { return point.get3dPosition(plane); });
}

std::vector<zRPoint3<double>> KeyPointsOf(QzSketch3d& sketch) {
    return SketchKeyPoints(sketch, [](const QzPoint3d& point) { return point.getPosition(false); });
}

// Gives null instead of a wrong cast, so callers can branch on the result. A sketch that is
// neither 2D nor 3D passes through both branches: its count stays 0 and no points are written.
QzSketch2d* As2d(QzSketchBase* sketch) {
    return sketch->IsKindOf(QzEntityType_Sketch2d) ? static_cast<QzSketch2d*>(sketch) : nullptr;
}

QzSketch3d* As3d(QzSketchBase* sketch) {
    return sketch->IsKindOf(QzEntityType_Sketch3d) ? static_cast<QzSketch3d*>(sketch) : nullptr;
}

// Needs room for three doubles and does no conversion; a caller that wants document units converts
// the point first.
void WritePoint(double* out, const zRPoint3<double>& point) {
    out[0] = point.X();
    out[1] = point.Y();
    out[2] = point.Z();
}

void WriteDirection(double* out, const zRVector3<double>& direction) {
    out[0] = direction.X();
    out[1] = direction.Y();
    out[2] = direction.Z();
}

// The key-point count of the edit request, logged; the 2D sketch also gives its plane.
void DescribeForEdit(QzSketchBase& sketch, const QzModelDoc& document, int* count,
                     double* planePoint, double* planeNormal) {
    // QzSketchLengths is built from a pointer that is not const, hence the cast; here it only
    // converts the plane's origin.
    const QzSketchLengths lengths(const_cast<QzModelDoc*>(&document));
    if (QzSketch2d* sketch2d = As2d(&sketch)) {
        // Without a count pointer the key points are not gathered and no count is logged, but the
        // plane is still written.
        if (count != nullptr) {
            *count = static_cast<int>(KeyPointsOf(*sketch2d).size());
            LogSketchInfo(FormatString("KeyPoints: 2d-Sketch = %d", *count));
        }
        const zRcbPlane plane = sketch2d->getPlane();
        if (planePoint != nullptr) {
            WritePoint(planePoint, lengths.ToDocument(plane.Origin()));
        }
        if (planeNormal != nullptr) {
            WriteDirection(planeNormal, plane.Direction());
        }
    } else if (QzSketch3d* sketch3d = As3d(&sketch); sketch3d != nullptr && count != nullptr) {
        // The body key points are counted too because the key-point request writes them after the
        // sketch's own: 4 own and 8 from bodies give 12. For a 3D sketch the plane outputs are
        // left untouched.
        const int own = static_cast<int>(KeyPointsOf(*sketch3d).size());
        const int bodies = static_cast<int>(CollectBodyKeyPoints(document).size());
        *count = own + bodies;
        LogSketchInfo(
            FormatString("KeyPoints: 3d-Sketch = %d, Body = %d, All = %d", own, bodies, *count));
    }
}

// The plane of the numbers: origin, normal and reference X; false with an error line for a
// plane that the numbers do not determine.
bool PlaneFromNumbers(const QzSketchLengths& lengths, const double* numbers, zRcbPlane& plane) {
    // The nine numbers are the origin at 0 to 2, the normal at 3 to 5 and the reference X at 6 to
    // 8. Only the origin is converted to system units. The plane argument is assigned at the very
    // end, so each refusal leaves it as it was.
    double origin[3];
    if (!RequireList(9, numbers, "plane") || !lengths.ToSystem(numbers, 3, origin)) {
        return false;
    }
    const zRUnitVector3<double> normal(zRVector3<double>(numbers[3], numbers[4], numbers[5]));
    const zRUnitVector3<double> referenceX(zRVector3<double>(numbers[6], numbers[7], numbers[8]));
    // One test of the sum covers all three parts, since a NaN or an infinity in one of them makes
    // the sum non-finite. The zero test is separate because a zero vector is finite.
    if (!std::isfinite(normal.X() + normal.Y() + normal.Z()) || normal.IsZero()) {
        LogError("The plane normal is zero: no sketch plane.");
        return false;
    }
    // The finite test comes first so that IsParallelDir does not have to compare NaN values. A
    // parallel reference, such as (0, 0, 2) with the normal (0, 0, 1), leaves the turn of the
    // sketch axes about the normal undetermined.
    if (!std::isfinite(referenceX.X() + referenceX.Y() + referenceX.Z()) ||
        IsParallelDir(referenceX, normal)) {
        LogError("The reference X direction is parallel to the plane normal: no sketch plane.");
        return false;
    }
    const zRcbAxis axis(zRPoint3<double>(origin[0], origin[1], origin[2]), normal);
    plane = zRcbPlane(zRcbFrame(axis, referenceX, true));
    return true;
}

// The point and outward normal of the face that the ids name, read inside a transaction that is
// always rolled back: a sketch named in place of a body is made into a body for the look only,
// and neither that body nor the sketch's marks outlive it.
bool FacePlane(QzPart& part, const char* bodyId, const char* faceId, zRPoint3<double>& point,
               zRVector3<double>& normal) {
    // The order of these locals matters, as they are destroyed in reverse: the made body goes
    // while the transaction is still open, then the transaction ends, and the partition switch
    // goes last.
    const PartitionSwitch restore = part.Partition().MakeCurrent();
    QzAutoBeginEndTransaction look(&part, "Find Sketch Face", false, true);
    AutoDeleteCvEntity madeBody(&part);
    cvEntArray<cvFace> faces;
    cvBody body = 0;
    int valid = 0;
    bool fromSketch = false;
    const char* faceIds[1] = {InputText(faceId)};
    CheckInputBodyFaces(faces, &part, bodyId, 1, faceIds, &body, &valid, &fromSketch);
    // This stands before the refusal below, so that a body made from a sketch is also handed over
    // for deletion when no face was found.
    if (fromSketch) {
        madeBody.Add(body);
    }
    // The last test protects Tag(0) below, which needs at least one face.
    if (body == 0 || valid < 1 || faces.IsEmpty()) {
        LogError("Invalid body and/or face!");
        return false;
    }
    LogSketchInfo("Found the planar face in PK model.");
    // Only the point and the normal leave this function. They are plain values and stay usable
    // after the rollback, which a face tag need not.
    return GetFacePointAndNormal(faces.Tag(0), point, normal);
}

}  // namespace

// A sketch that the part already holds is closed with true, as in the end request; one that it
// does not hold is closed with false, as in the abort request. Without an active sketch nothing
// happens.
void CloseActiveSketchEnvironment(QzPart& part) {
    if (QzSketchBase* active = part.getActiveSketch()) {
        part.deactivateSketchEnv(part.hasSketch(active));
    }
}

bool BeginSketchEnvironment(QzPart& part, std::unique_ptr<QzSketch2d> sketch,
                            std::int64_t* sketchId,
                            const std::function<void(QzSketch2d&)>& finish) {
    // The earlier sketch has to be closed before the new transaction begins, because an active
    // sketch keeps its own transaction open as its mark.
    CloseActiveSketchEnvironment(part);
    // The plain pointer is kept because the unique_ptr is empty after release, while the sketch is
    // still needed below.
    QzSketch2d* made = sketch.get();
    // Ends and aborts the transaction if anything below throws.
    QzAutoBeginEndTransaction transaction(&part, "Create 2d Sketch", false, true);
    try {
        part.activateSketchEnv(made);
        // Once the part has taken the sketch, release gives up ownership without deleting it.
        // Otherwise the unique_ptr would delete, on return, a sketch that the part still uses.
        if (part.addSketch(made)) {
            sketch.release();
        }
        part.LogInsert(made);
        GetActiveProfile2d(&part);
        // An empty std::function throws when called, hence the test. The hook runs inside the
        // transaction and the try, so what it changes belongs to the sketch's undo step, and an
        // exception from it takes the same way back.
        if (finish) {
            finish(*made);
        }
    } catch (...) {
        // If activation threw before the sketch became the active one, this branch is skipped,
        // autoEnd stays on and the guard aborts the transaction instead.
        if (part.getActiveSketch() == made) {
            // Ends the transaction, drops the sketch and aborts back to before the transaction.
            part.deactivateSketchEnv(false);
            // The deactivation has already ended the transaction, so the guard must not end it a
            // second time.
            transaction.autoEnd = false;
        }
        throw;
    }
    // The transaction stays open: it is the sketch's mark.
    transaction.autoEnd = false;
    // The id is written last, so a begin that throws leaves the 0 that the exported requests set
    // at the start.
    if (sketchId != nullptr) {
        *sketchId = made->UUID();
    }
    return true;
}

extern "C" {

VARNHOLT_API bool QzWeb_BeginSketch2dOnRefPlane(uint32_t user, void* /*reserved*/,
                                                const char* refPlaneId, int64_t* sketchId) {
    // Cleared before the request runs, so that each refusal, also one made by the frame before the
    // callback, leaves 0 and not an old id.
    if (sketchId != nullptr) {
        *sketchId = 0;
    }
    return RunSketchRequest(
        QzFrameOf("QzWeb_BeginSketch2dOnRefPlane"), user, kClosingWithoutDocument,
        {TextEcho("refPlaneUUID = ", refPlaneId)}, [&](QzRequestFrame& frame) {
            QzModelDoc* document = frame.Document();
            if (!document->IsKindOf(QzEntityType_Part)) {
                LogError("Cctive document is not a Part!");
                return false;
            }
            auto* part = static_cast<QzPart*>(document);
            QzEntity* entity =
                QzEntityParser::ParseEntity(QzEntityType_RefPlane, InputText(refPlaneId), part);
            // ParseEntity may give null or another kind of entity; both are refused here because
            // the cast below is unchecked.
            if (entity == nullptr || !entity->IsKindOf(QzEntityType_RefPlane)) {
                LogError("Failed to locate the ref-plane!");
                return false;
            }
            const auto* plane = static_cast<const QzRefPlane*>(entity);
            // The index serves only the log line.
            std::string index;
            part->IndexOfChild(plane, &index);
            LogSketchInfo("Found target ref-plane:" + index);
            auto sketch = std::make_unique<QzSketch2d>(plane->getGeometry());
            ReportNewSketch(*sketch, "Successfully created and activated a new sketch.");
            return BeginSketchEnvironment(*part, std::move(sketch), sketchId);
        });
}

VARNHOLT_API bool QzWeb_BeginSketch2dOnPlanarFace(uint32_t user, void* /*reserved*/,
                                                  const char* bodyId, const char* faceId,
                                                  int64_t* sketchId) {
    if (sketchId != nullptr) {
        *sketchId = 0;
    }
    return RunSketchRequest(
        QzFrameOf("QzWeb_BeginSketch2dOnPlanarFace"), user, kSketchRequest,
        {TextEcho("body = ", bodyId), TextEcho("planar face = ", faceId)},
        [&](QzRequestFrame& frame) {
            QzPart* part = ActivePartOrError(frame, nullptr);
            if (part == nullptr) {
                return false;
            }
            LogSketchInfo("Found the active part.");
            zRPoint3<double> point;
            zRVector3<double> normal;
            // The look has ended its own transaction by the time this returns, so it cannot
            // overlap the lasting one that BeginSketchEnvironment opens. A sketch that was active
            // before is closed only there, so a refusal here does not close it.
            if (!FacePlane(*part, bodyId, faceId, point, normal)) {
                return false;
            }
            const QzSketchLengths lengths(part);
            // The converted point is for the log only; the sketch plane below is built from the
            // unconverted one.
            const zRPoint3<double> shown = lengths.ToDocument(point);
            const double centre[3] = {shown.X(), shown.Y(), shown.Z()};
            const double direction[3] = {normal.X(), normal.Y(), normal.Z()};
            LogSketchInfo("Found normal and mid-point of the face!");
            LogSketchInfo(PointEcho("face center = (", centre, 3));
            LogSketchInfo(PointEcho("face normal = (", direction, 3));
            LogLine("");
            // Only a point and a normal are given, so the directions of the sketch axes are left
            // to zRcbPlane. The request with nine numbers lets the caller fix them.
            auto sketch =
                std::make_unique<QzSketch2d>(zRcbPlane(point, zRUnitVector3<double>(normal)));
            ReportNewSketch(*sketch, "Successfully created and actived a new sketch.");
            return BeginSketchEnvironment(*part, std::move(sketch), sketchId);
        });
}

VARNHOLT_API bool QzWeb_BeginSketch2dOnPlane(uint32_t user, void* /*reserved*/,
                                             const double originNormalRefX[9], const char* name,
                                             int64_t* sketchId) {
    if (sketchId != nullptr) {
        *sketchId = 0;
    }
    std::string numbers = PointEcho("originNormalRefX= [", originNormalRefX, 9);
    // The label opens with a square bracket, so the last character of the echo is overwritten to
    // match it. The label also keeps the string from being empty, which back() requires.
    numbers.back() = ']';
    return RunSketchRequest(
        QzFrameOf("QzWeb_BeginSketch2dOnPlane"), user, kSketchRequest,
        {numbers, TextEcho("name = ", name)}, [&](QzRequestFrame& frame) {
            QzPart* part = ActivePartOrError(frame, nullptr);
            if (part == nullptr) {
                return false;
            }
            LogSketchInfo("Found the active part.");
            zRcbPlane plane;
            // For example, 50, 0, 0, 0, 0, 1, 1, 0, 0 puts the origin 50 document units along X,
            // with the normal along Z and the sketch's X along the model's X.
            if (!PlaneFromNumbers(QzSketchLengths(part), originNormalRefX, plane)) {
                return false;
            }
            auto sketch = std::make_unique<QzSketch2d>(plane);
            ReportNewSketch(*sketch, "Successfully created and actived a new sketch.");
            const std::string given = InputText(name);
            return BeginSketchEnvironment(*part, std::move(sketch), sketchId,
                                          [&](QzSketch2d& made) {
                                              // An empty name leaves the sketch with the name it
                                              // already has.
                                              if (!given.empty()) {
                                                  made.SetName(given);
                                              }
                                          });
        });
}

VARNHOLT_API bool QzWeb_BeginEditSketch(uint32_t user, void* /*reserved*/, const char* sketchId,
                                        int* count, double planePoint[3], double planeNormal[3]) {
    // Only the count is cleared in advance. The plane outputs keep the caller's values after a
    // refusal and for a 3D sketch.
    if (count != nullptr) {
        *count = 0;
    }
    return RunSketchRequest(QzFrameOf("QzWeb_BeginEditSketch"), user, kSketchRequest,
                            {TextEcho("sketchUUID = ", sketchId)}, [&](QzRequestFrame& frame) {
                                QzSketchBase* sketch = NamedSketch(frame, sketchId);
                                if (sketch == nullptr) {
                                    return false;
                                }
                                auto* part = static_cast<QzPart*>(frame.Document());
                                // The description is read before the environment is touched, so it
                                // shows the sketch as it was when the request came in.
                                DescribeForEdit(*sketch, *part, count, planePoint, planeNormal);
                                LogSketchInfo("Successfully to edit the sketch.");
                                LogSketchInfo("UUID = " + std::to_string(sketch->UUID()));
                                LogSketchInfo("ObjectID = " + sketch->getWeb3dObjIdStr());
                                LogLine("");
                                // The block is closed by hand here, ahead of the switch of
                                // environment, so lines logged during the switch come after it.
                                frame.EndBlock();
                                // A sketch that is already active is not closed first; any other
                                // active sketch is closed before this one is opened.
                                if (part->getActiveSketch() != sketch) {
                                    CloseActiveSketchEnvironment(*part);
                                }
                                QzAutoBeginEndTransaction transaction(part, "Edit Sketch", false,
                                                                      false);
                                part->activateSketchEnv(sketch);
                                // The null test lets a 3D sketch pass, as the full calculation is
                                // switched on only for a 2D one.
                                if (QzSketch2d* active = GetActiveSketch2d(part)) {
                                    active->SetFullCalculate(true);
                                }
                                return true;
                            });
}

VARNHOLT_API bool QzWeb_GetSketchKeyPoints(uint32_t user, void* /*reserved*/, const char* sketchId,
                                           int capacity, double* points) {
    return RunSketchRequest(
        QzFrameOf("QzWeb_GetSketchKeyPoints"), user, kSketchRequest,
        {TextEcho("sketchUUID = ", sketchId)}, [&](QzRequestFrame& frame) {
            QzSketchBase* sketch = NamedSketch(frame, sketchId);
            if (sketch == nullptr) {
                return false;
            }
            // Without an output array the request still answers true, so it can be used just to
            // ask whether the id names a sketch.
            if (points == nullptr) {
                return true;
            }
            QzModelDoc* document = frame.Document();
            const QzSketchLengths lengths(document);
            // The writer is given the capacity and the unit conversion, so the loops below hand it
            // each point in metres and do no counting themselves.
            QzKeyPointWriter writer(points, capacity, lengths);
            if (QzSketch2d* sketch2d = As2d(sketch)) {
                for (const zRPoint3<double>& point : KeyPointsOf(*sketch2d)) {
                    writer.Add(point);
                }
            } else if (QzSketch3d* sketch3d = As3d(sketch)) {
                for (const zRPoint3<double>& point : KeyPointsOf(*sketch3d)) {
                    writer.Add(point);
                }
                // The body points must come after the sketch's own, in the same order in which the
                // edit request adds up its count.
                for (const zRPoint3<double>& point : CollectBodyKeyPoints(*document)) {
                    writer.Add(point);
                }
            }
            return true;
        });
}

VARNHOLT_API bool QzWeb_EndSketch(uint32_t user, void* /*reserved*/, int64_t sketchId,
                                  const char* directory) {
    return RunSketchRequest(
        QzFrameOf("QzWeb_EndSketch"), user, kSketchRequest,
        {"sketchUUID = " + std::to_string(sketchId)}, [&](QzRequestFrame& frame) {
            QzPart* part = ActivePartOrError(frame, "Active Document is NOT part!");
            if (part == nullptr) {
                return false;
            }
            // Ends whichever sketch is active; the sketchId is only echoed. The argument true
            // keeps the sketch, where the abort request passes false.
            part->deactivateSketchEnv(true);
            // The view data is made only after the sketch is closed, so it is built from the part
            // with the sketch ended. A null or empty directory skips it, and null is tested first
            // because the second test reads a character.
            if (directory != nullptr && directory[0] != '\0') {
                CreateWeb3DViewData(part, directory, true);
            }
            return true;
        });
}

VARNHOLT_API bool QzWeb_AbortSketch(uint32_t user, void* /*reserved*/, int64_t sketchId) {
    return RunSketchRequest(
        QzFrameOf("QzWeb_AbortSketch"), user, kSketchRequest,
        {"sketch UUID = " + std::to_string(sketchId)}, [&](QzRequestFrame& frame) {
            QzPart* part = ActivePartOrError(frame, "Active document is not Part!");
            if (part == nullptr) {
                return false;
            }
            QzAutoBeginEndTransaction transaction(part, "Abort Sketch", false, true);
            // As in the end request, this acts on the active sketch and not on the sketchId. The
            // argument false drops the sketch, as the failed begin does.
            part->deactivateSketchEnv(false);
            LogSketchInfo("Deactivated the currently active sketch!");
            // Set only after the deactivation has returned; if that throws, the transaction ends
            // without being marked as succeeded.
            transaction.succeeded = true;
            return true;
        });
}

}  // extern "C"
