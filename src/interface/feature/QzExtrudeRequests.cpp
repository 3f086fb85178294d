// The extrusion requests: faces of a body or the profiles of a sketch extruded along a path,
// along an axis object by a distance, or between two bounds, and their replays. Every refusal
// answers false with its log line and rolls the transaction back, a body made from a sketch
// included; only a failed view refresh after a done extrusion answers false and keeps it.
#include <Varnholt/QzWeb.h>

#include "assembly/QzEntityReference.h"
#include "assembly/QzExtrudeBound.h"
#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeatureReplay.h"
#include "interface/QzInterfaceFrame.h"
#include "interface/QzInterfaceHelpers.h"
#include "interface/feature/QzFeatureInputs.h"
#include "interface/feature/QzFeatureRequestFrame.h"
#include "kernel/QzBodyCopies.h"
#include "kernel/QzExtrudeBounds.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK_body.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Params = QzDataProcessor;

// A direction component below the single-precision 1e-7 counts as zero.
constexpr double kZeroComponent = static_cast<double>(1e-7f);

bool IsZeroDirection(const zRVector3<double>& direction) {
    return std::fabs(direction.X()) < kZeroComponent && std::fabs(direction.Y()) < kZeroComponent &&
           std::fabs(direction.Z()) < kZeroComponent;
}

// The extrusion length of the shared core: a caller's length is in the document's unit, an
// edge's length already in the system unit.
struct ExtrudeLength {
    double value = 0.0;
    bool inDocumentUnits = true;
};

// The texts of a request's entity ids as its record stores them: persistent addresses, ""
// for an id that names nothing. The pointers stay valid as long as the texts live.
struct IndexStrings {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;

    IndexStrings(QzModelDoc* document, int count, const char* const* ids) {
        texts = MakeEntityIndexStrings(document, count, const_cast<const char**>(ids), &pointers,
                                       nullptr);
    }
    int Count() const { return static_cast<int>(pointers.size()); }
    const char** Data() { return pointers.data(); }
    // The single text of a one-id list, "" when none came back.
    const char* First() const { return texts.empty() ? "" : texts.front().c_str(); }
};

IndexStrings OneIndexString(QzModelDoc* document, const char* id) {
    const char* ids[1] = {id};
    return IndexStrings(document, 1, ids);
}

// A fixed array of the caller into the record; a null array stays zero (the request refuses it).
template <class T, std::size_t N>
void CopyArray(const T* from, T (&to)[N]) {
    if (from != nullptr) {
        std::copy(from, from + N, to);
    }
}

// The unit direction of the axis object, with its log line; zero when it names no axis.
zRVector3<double> AxisObjectDirection(QzModelDoc* document, const char* axisObjectId) {
    zRcbAxis axis;
    const zRPtrWrapper<QzEntityReference*> reference =
        QzModeler::GetAxisFromObject(document, axisObjectId, axis, false);
    if (!reference) {
        return zRVector3<double>(0, 0, 0);
    }
    LogLine("\tAxis object : " + reference->GetIndexString(document));
    return axis.Direction();
}

// A zero direction becomes the unit normal of the first valid face; false, with its line, when
// there is none.
bool ResolveDirection(zRVector3<double>& direction, const cvEntArray<cvFace>& faces,
                      int validFaceCount) {
    if (!IsZeroDirection(direction)) {
        return true;
    }
    zRPoint3<double> point;
    zRVector3<double> normal;
    if (validFaceCount < 1 || !GetFacePointAndNormal(faces[0], point, normal)) {
        LogLine("\tFailed to get the normal of the first face as extrude-direction.");
        return false;
    }
    direction = normal;
    return true;
}

// What the ids of an extrusion's profile name, read inside the request's transaction: the body,
// its valid faces, and whether the body was made from a sketch, which then goes again on every
// way out unless the extrusion keeps it. Declared after the transaction, so that the sketch's
// body goes before the transaction ends.
struct ProfileInputs {
    cvEntArray<cvFace> faces;
    cvBody body = 0;
    int validFaceCount = 0;
    bool fromSketch = false;
    std::optional<QzSketchBodyGuard> sketchBody;

    // False, with the line of the input check, when the ids name no body.
    bool Read(QzModelDoc* document, const char* bodyOrSketchId, int count,
              const char* const* faceOrProfileIds) {
        CheckInputBodyFaces(faces, document, bodyOrSketchId, count, faceOrProfileIds, &body,
                            &validFaceCount, &fromSketch);
        if (body == 0) {
            return false;
        }
        sketchBody.emplace(document, body, fromSketch);
        return true;
    }
    // The extrusion succeeded: the sketch's body is part of its result.
    void Keep() { sketchBody->Keep(); }
};

// The shared core of QzWeb_Extrude and QzWeb_Extrude2 inside their lock, on the frame's document:
// from the input logging on, with the transaction "Make Extrusion".
bool ExtrudeFacesCommon(QzModelDoc* document, const char* bodyOrSketchId, int count,
                        const char* const* faceOrProfileIds, zRVector3<double> direction,
                        ExtrudeLength length, const char* viewDataDirectory) {
    LogInputIds(count, faceOrProfileIds, "faceOrProfileIds");
    QzFeatureTransaction transaction(document, QzFeatureKindOf(QzWebAPI_Extrude).transaction);
    ProfileInputs inputs;
    if (!inputs.Read(document, bodyOrSketchId, count, faceOrProfileIds)) {
        return false;
    }
    double size = length.value;
    if (length.inDocumentUnits) {
        if (!ConvertInputLength(document, false, false, &size)) {
            return false;
        }
    } else if (zRcbGeoAccuracy::LengthIsZero(size)) {
        size = 0.0;
    }
    if (!ResolveDirection(direction, inputs.faces, inputs.validFaceCount)) {
        return false;
    }
    const zRVector3<double> path = direction * size;
    if (!QzModeler::ExtrudeOrSpinFaces(document, &inputs.body, inputs.validFaceCount,
                                       inputs.faces.Data(), true, path, zRcbAxis(), 0.0)) {
        LogLine("\tFailed to extrude faces.");
        return false;
    }
    inputs.Keep();
    LogLine("\tExtrude faces successfully.");
    return transaction.SucceedAndRefresh(viewDataDirectory);
}

// ---- QzWeb_Extrude3 ----

struct BoundInputs {
    const int* types;
    const double* distances;
    const bool* nearests;
    const char* const* entityIds;
};

// Each of the four arrays holds two entries; a null one is refused with its error line before
// any transaction opens.
bool RequireBoundInputs(const BoundInputs& bounds) {
    return RequireList(2, bounds.types, "boundTypes") &&
           RequireList(2, bounds.distances, "boundDistances") &&
           RequireList(2, bounds.nearests, "boundNearests") &&
           RequireList(2, bounds.entityIds, "boundEntitiesIds");
}

void LogExtrude3Inputs(int count, const char* const* faceOrProfileIds, const BoundInputs& bounds) {
    LogInputIds(count, faceOrProfileIds, "faceOrProfileIds");
    LogInputInts(2, bounds.types, "boundTypes");
    LogInputDoubles(2, bounds.distances, "boundDistances");
    LogInputBools(2, bounds.nearests, "boundNearests");
    LogInputIds(2, bounds.entityIds, "boundEntitiesIds");
}

int BodyFaceCount(cvBody body) {
    cvEntArray<cvFace> all;
    return PK_BODY_ask_faces(body, all.CountOut(), all.DataOut()) == PK_ERROR_no_errors ? all.Size()
                                                                                        : 0;
}

// The body the bounded extrusion sweeps: a sheet copied from the valid faces when they are only
// some of the body's, else the body itself. The copy is the request's own and goes on every
// way out; the body itself goes only once its replacement has joined the document.
class ProfileBody {
public:
    ProfileBody(cvBody body, const cvEntArray<cvFace>& faces, int validFaceCount) {
        if (validFaceCount >= 1 && validFaceCount != BodyFaceCount(body)) {
            profile_ = MakeSheetBodiesFromFaces(body, validFaceCount, faces.Data());
            copied_ = profile_ != 0;
        } else {
            profile_ = body;
        }
    }
    ~ProfileBody() {
        if (copied_) {
            DeletePkEntity(profile_);
        }
    }
    ProfileBody(const ProfileBody&) = delete;
    ProfileBody& operator=(const ProfileBody&) = delete;

    cvBody Body() const { return profile_; }
    // The extruded body replaces the profile. A copy goes with the destructor; a body made from
    // a sketch in this transaction leaves the document's list with it. The caller's own body is
    // deleted in the kernel only and stays listed, so that undoing the transaction, which
    // brings the body back, shows it in the document again.
    void Replace(QzModelDoc* document, bool fromSketch) {
        if (copied_) {
            return;
        }
        if (fromSketch) {
            document->DeleteBody(profile_);
        } else {
            DeletePkEntity(profile_);
        }
    }

private:
    cvBody profile_ = 0;
    bool copied_ = false;
};

// The line through the middle of the profile's first edge along the direction; false for a
// profile without edges, which has no such line.
bool ReferenceLine(cvBody profile, const zRVector3<double>& direction, zRcbLine& line) {
    cvEntArray<cvEdge> edges;
    zRPoint3<double> middle;
    if (PK_BODY_ask_edges(profile, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors ||
        edges.IsEmpty() || !GetEdgeMidPoint(edges[0], middle)) {
        return false;
    }
    line = zRcbLine(middle, direction);
    return true;
}

bool MakeBounds(ExtrudeBounds& made, QzModelDoc* document, const zRcbLine& line,
                const BoundInputs& bounds, const double distances[2]) {
    LogLine("\tSet start-bound.");
    if (!MakeExtrudeBound(&made.first, document, &line, static_cast<unsigned>(bounds.types[0]),
                          distances[0], bounds.nearests[0], bounds.entityIds[0])) {
        LogLine("\tWrong start bound entity input.");
        return false;
    }
    LogLine("\tSet end-bound.");
    if (!MakeExtrudeBound(&made.second, document, &line, static_cast<unsigned>(bounds.types[1]),
                          distances[1], bounds.nearests[1], bounds.entityIds[1])) {
        LogLine("\tWrong end bound entity input.");
        return false;
    }
    return true;
}

// From the resolved inputs on: the profile, its bounds, the new body in place of the profile.
bool ExtrudeBetweenBounds(QzModelDoc* document, cvBody body, bool fromSketch,
                          const cvEntArray<cvFace>& faces, int validFaceCount,
                          const zRVector3<double>& direction, const BoundInputs& bounds,
                          const double distances[2]) {
    ProfileBody profile(body, faces, validFaceCount);
    zRcbLine line;
    if (profile.Body() == 0 || !ReferenceLine(profile.Body(), direction, line)) {
        LogLine("\tExtrude faces failed.");
        return false;
    }
    ExtrudeBounds made;
    if (!MakeBounds(made, document, line, bounds, distances)) {
        return false;
    }
    LogLine("\tStart advanced extruding.");
    const double path[3] = {direction.X(), direction.Y(), direction.Z()};
    const cvBody extruded = ExtrudeBodyWithBounds(profile.Body(), path, made);
    if (extruded == 0 || !document->AddBody(extruded)) {
        // A result the document refused goes back with the transaction's partition mark.
        LogLine("\tExtrude faces failed.");
        return false;
    }
    profile.Replace(document, fromSketch);
    return true;
}

bool Extrude3(QzModelDoc* document, const char* bodyOrSketchId, int count,
              const char* const* faceOrProfileIds, const char* axisObjectId,
              const BoundInputs& bounds, const char* viewDataDirectory) {
    LogLine(FormatString("\tCheck the input distance: %0.8lf, %0.8lf", bounds.distances[0],
                         bounds.distances[1]));
    zRVector3<double> direction = AxisObjectDirection(document, axisObjectId);
    LogExtrude3Inputs(count, faceOrProfileIds, bounds);
    QzFeatureTransaction transaction(document, QzFeatureKindOf(QzWebAPI_Extrude3).transaction);
    ProfileInputs inputs;
    if (!inputs.Read(document, bodyOrSketchId, count, faceOrProfileIds)) {
        return false;
    }
    double distances[2] = {bounds.distances[0], bounds.distances[1]};
    if (!ConvertInputLength(document, false, false, &distances[0]) ||
        !ConvertInputLength(document, false, false, &distances[1]) ||
        !ResolveDirection(direction, inputs.faces, inputs.validFaceCount) ||
        !ExtrudeBetweenBounds(document, inputs.body, inputs.fromSketch, inputs.faces,
                              inputs.validFaceCount, direction, bounds, distances)) {
        return false;
    }
    // The sketch's body has gone with the profile it was.
    inputs.Keep();
    LogLine("\tExtrude faces successfully.");
    return transaction.SucceedAndRefresh(viewDataDirectory);
}

// ---- Records and replays ----

// The record of QzWeb_Extrude2: entity ids as persistent addresses, numbers as given.
auto PackageExtrude2(std::uint32_t user, const char* bodyOrSketchId, int count,
                     const char* const* ids, const char* axisObjectId, double distance,
                     const char* viewDataDirectory) {
    return [=](QzModelDoc* document) {
        const IndexStrings body = OneIndexString(document, bodyOrSketchId);
        IndexStrings profiles(document, count, ids);
        const IndexStrings axis = OneIndexString(document, axisObjectId);
        Params::Extrude2_params record;
        record.bodyId = body.First();
        record.profileCount = profiles.Count();
        record.profileIds = profiles.Data();
        record.axisId = axis.First();
        record.value = distance;
        record.viewDataDirectory = viewDataDirectory;
        return PackageRecorded(record, user);
    };
}

std::int64_t ReplayExtrude(const Params::Extrude_params& record, const QzReplayContext& context) {
    return QzWeb_Extrude(context.UserFor(record.userId), nullptr, record.bodyId,
                         record.profileCount, record.profileIds, record.pathVector,
                         context.viewDataDirectory);
}

std::int64_t ReplayExtrude2(const Params::Extrude2_params& record, const QzReplayContext& context) {
    return QzWeb_Extrude2(context.UserFor(record.userId), nullptr, record.bodyId,
                          record.profileCount, record.profileIds, record.axisId, record.value,
                          context.viewDataDirectory);
}

std::int64_t ReplayExtrude3(const Params::Extrude3_params& record, const QzReplayContext& context) {
    const char* boundIds[2] = {record.boundEntityIds[0], record.boundEntityIds[1]};
    return QzWeb_Extrude3(context.UserFor(record.userId), nullptr, record.bodyId,
                          record.profileCount, record.profileIds, record.axisId, record.boundTypes,
                          record.boundDistances, record.boundNearest, boundIds,
                          context.viewDataDirectory);
}

QZ_REPLAY(QzWebAPI_Extrude, (ReplayRecord<Params::Extrude_params, ReplayExtrude>));
QZ_REPLAY(QzWebAPI_Extrude2, (ReplayRecord<Params::Extrude2_params, ReplayExtrude2>));
QZ_REPLAY(QzWebAPI_Extrude3, (ReplayRecord<Params::Extrude3_params, ReplayExtrude3>));

}  // namespace

extern "C" {

VARNHOLT_API bool QzWeb_Extrude(uint32_t user, void* /*reserved*/, const char* bodyOrSketchId,
                                int count, const char** faceOrProfileIds, const double path[3],
                                const char* viewDataDirectory) {
    constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_Extrude);
    auto package = [=](QzModelDoc* document) {
        const IndexStrings body = OneIndexString(document, bodyOrSketchId);
        IndexStrings profiles(document, count, faceOrProfileIds);
        Params::Extrude_params record;
        record.bodyId = body.First();
        record.profileCount = profiles.Count();
        record.profileIds = profiles.Data();
        CopyArray(path, record.pathVector);
        record.viewDataDirectory = viewDataDirectory;
        return PackageRecorded(record, user);
    };
    return RunFeatureRequest(
        QzFrameOf("QzWeb_Extrude"), user, kind, package, [&](QzRequestFrame& frame) -> bool {
            if (!RequireList(3, path, "path")) {
                return false;
            }
            LogLine(FormatString("\tCheck the input path: (%0.8lf, %0.8lf, %0.8lf)", path[0],
                                 path[1], path[2]));
            zRVector3<double> direction(path[0], path[1], path[2]);
            const double length = direction.Length();
            direction =
                direction.SquaredLength() < 1e-16 ? zRVector3<double>(0, 0, 0) : direction / length;
            return CallBaseRequest(frame.Document(), [&] {
                return ExtrudeFacesCommon(frame.Document(), bodyOrSketchId, count, faceOrProfileIds,
                                          direction, {length, true}, viewDataDirectory);
            });
        });
}

VARNHOLT_API bool QzWeb_Extrude2(uint32_t user, void* /*reserved*/, const char* bodyOrSketchId,
                                 int count, const char** faceOrProfileIds, const char* axisObjectId,
                                 double distance, const char* viewDataDirectory) {
    constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_Extrude2);
    return RunFeatureRequest(
        QzFrameOf("QzWeb_Extrude2"), user, kind,
        PackageExtrude2(user, bodyOrSketchId, count, faceOrProfileIds, axisObjectId, distance,
                        viewDataDirectory),
        [&](QzRequestFrame& frame) -> bool {
            QzModelDoc* document = frame.Document();
            LogLine(FormatString("\tCheck the input distance: %0.8lf", distance));
            const zRVector3<double> direction = AxisObjectDirection(document, axisObjectId);
            ExtrudeLength length{distance, true};
            const cvEdge edge = QzEntityParser::ParseEdge(InputText(axisObjectId), document);
            if (zRcbGeoAccuracy::LengthIsZero(distance) && edge != 0) {
                length = {GetEdgeLength(edge), false};
                LogLine("\tZero length is input, then take the length of the edge for extrude.");
            }
            return CallBaseRequest(document, [&] {
                return ExtrudeFacesCommon(document, bodyOrSketchId, count, faceOrProfileIds,
                                          direction, length, viewDataDirectory);
            });
        });
}

VARNHOLT_API bool QzWeb_Extrude3(uint32_t user, void* /*reserved*/, const char* bodyOrSketchId,
                                 int count, const char** faceOrProfileIds, const char* axisObjectId,
                                 const int boundTypes[2], const double boundDistances[2],
                                 const bool boundNearests[2], const char** boundEntitiesIds,
                                 const char* viewDataDirectory) {
    constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_Extrude3);
    const BoundInputs bounds{boundTypes, boundDistances, boundNearests, boundEntitiesIds};
    auto package = [=](QzModelDoc* document) {
        const IndexStrings body = OneIndexString(document, bodyOrSketchId);
        IndexStrings profiles(document, count, faceOrProfileIds);
        const IndexStrings axis = OneIndexString(document, axisObjectId);
        // Two entries always, "" for a null id or a null list.
        const char* boundIds[2] = {boundEntitiesIds != nullptr ? boundEntitiesIds[0] : nullptr,
                                   boundEntitiesIds != nullptr ? boundEntitiesIds[1] : nullptr};
        IndexStrings boundTexts(document, 2, boundIds);
        LogInputIds(2, boundTexts.Data(), "boundEntitiesIds_S");
        Params::Extrude3_params record;
        record.bodyId = body.First();
        record.profileCount = profiles.Count();
        record.profileIds = profiles.Data();
        record.axisId = axis.First();
        CopyArray(boundTypes, record.boundTypes);
        CopyArray(boundDistances, record.boundDistances);
        CopyArray(boundNearests, record.boundNearest);
        std::copy_n(boundTexts.Data(), 2, record.boundEntityIds);
        record.viewDataDirectory = viewDataDirectory;
        return PackageRecorded(record, user);
    };
    return RunFeatureRequest(
        QzFrameOf("QzWeb_Extrude3"), user, kind, package, [&](QzRequestFrame& frame) -> bool {
            return RequireBoundInputs(bounds) &&
                   Extrude3(frame.Document(), bodyOrSketchId, count, faceOrProfileIds, axisObjectId,
                            bounds, viewDataDirectory);
        });
}

}  // extern "C"
