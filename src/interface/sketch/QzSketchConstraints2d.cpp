// The exported 2D constraint requests: create a constraint on geometries given by address, edit
// a dimension's value, re-solve the active sketch. A request that cannot go on logs its line and
// answers 0; a solve that fails aborts the request's transaction, so the sketch is as before.
#include <Varnholt/QzWeb.h>

#include "interface/sketch/QzSketchConstraints2d.h"

#include "assembly/QzEntityReference.h"
#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"
#include "document/QzXmlElements.h"
#include "interface/QzInterfaceHelpers.h"
#include "interface/sketch/QzSketchRequestFrame.h"
#include "kernel/QzModeler.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DViewData.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The address of the sketch origin point in every part.
constexpr const char* kOriginAddress = "line#1-Point#2";
// This must stay the part of kOriginAddress before the dash, because FindOrigin uses it to make
// that line's key points before it looks up the point.
constexpr const char* kOriginLineAddress = "line#1";

// The format must hold exactly one %s. snprintf cuts the result at 511 characters, so a very long
// address from the caller shortens the log line instead of overrunning the buffer.
std::string Formatted(const char* format, const char* text) {
    char line[512];
    std::snprintf(line, sizeof line, format, text);
    return line;
}

// The arguments are passed in a fixed order, so the format must name %d before %s.
std::string Formatted(const char* format, int index, const char* text) {
    char line[512];
    std::snprintf(line, sizeof line, format, index, text);
    return line;
}

// The test relies on the order of the enumerators: a kind declared between these two counts as a
// dimension, and its first value is then converted by ConvertDimension and editable through
// EditableIndex.
bool IsDimension(QzConstraint2dType_e type) {
    return type >= QzConstraint2d_Angle && type <= QzConstraint2d_VerticalDistance;
}

// The upper end is shared with IsDimension and only the lower end differs. RewriteLineLength and
// RewriteNearestPair apply to just this range, so a kind added inside it would be rewritten too.
bool IsDistanceKind(QzConstraint2dType_e type) {
    return type >= QzConstraint2d_Distance && type <= QzConstraint2d_VerticalDistance;
}

bool IsOfType(const QzGeom2d* geometry, QzEntityType_e type) {
    return geometry->GetEntityType() == type;
}

bool IsCircleOrEllipse(const QzGeom2d* geometry) {
    return IsOfType(geometry, QzEntityType_Circle2d) || IsOfType(geometry, QzEntityType_Ellipse2d);
}

// Arcs count here but not in IsCircleOrEllipse. The difference matters because an arc has end
// points to measure from, while a full circle or ellipse is measured from its centre.
bool IsConic(const QzGeom2d* geometry) {
    return IsCircleOrEllipse(geometry) || IsOfType(geometry, QzEntityType_Arc2d) ||
           IsOfType(geometry, QzEntityType_EllipticalArc2d);
}

bool IsPoint(const QzGeom2d* geometry) {
    return IsOfType(geometry, QzEntityType_Point2d);
}

// The square is enough to rank candidates and saves a root; the result must not be used as a
// length.
double SquaredDistance(const zRPoint2<double>& a, const zRPoint2<double>& b) {
    const zRVector2<double> d = a - b;
    return d.X() * d.X() + d.Y() * d.Y();
}

// A key point's effective position: its curve's for the curve-decided kinds.
zRPoint2<double> CandidatePosition(const QzPoint2d* point) {
    return point->getPosition(false);
}

// A null result is not an error: RewriteToOrigin then leaves the input as it was.
QzGeom2d* FindOrigin(QzModelDoc* document) {
    // Key points are made on first use and the address names only those made: the line the
    // address starts at makes its own first.
    QzEntity* line = QzEntityParser::ParseEntity(QzEntityType_Entity, kOriginLineAddress, document);
    // getKeyPoints is called for its side effect alone and its result is dropped. Without it the
    // lookup of the point below could find nothing on first use.
    if (line != nullptr && line->IsKindOf(QzEntityType_Geom2d)) {
        static_cast<QzGeom2d*>(line)->getKeyPoints();
    }
    QzEntity* found = QzEntityParser::ParseEntity(QzEntityType_Entity, kOriginAddress, document);
    return found != nullptr && found->IsKindOf(QzEntityType_Geom2d) ? static_cast<QzGeom2d*>(found)
                                                                    : nullptr;
}

// The point of a geometry nearest to the origin: a point itself, else its free key points and
// its end key points; a later candidate must be strictly nearer.
QzGeom2d* NearestToOrigin(QzGeom2d* geometry, const zRPoint2<double>& origin) {
    QzGeom2d* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    auto offer = [&](QzPoint2d* point) {
        const double distance = SquaredDistance(CandidatePosition(point), origin);
        // The first candidate is taken whatever its distance. For an arc with ends (3, 4) and (1,
        // 0) and the origin at (0, 0), the squared distances are 25 and 1, so the second end
        // replaces the first.
        if (best == nullptr || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    };
    if (QzPoint2d* point = QzGeom2d::AsPoint2d(geometry)) {
        offer(point);
    }
    for (QzPoint2d* key : geometry->getKeyPoints()) {
        const QzPoint2dType_e kind = key->getRefType();
        // A key point without a reference geometry counts as free. Middles and centres that belong
        // to a curve are left out, which is why RewriteToOrigin handles full circles and ellipses
        // before coming here.
        if (key->getRefGeom2d() == nullptr || kind == QzPoint2d_CurveStart ||
            kind == QzPoint2d_CurveEnd) {
            offer(key);
        }
    }
    return best;
}

// The points a geometry offers to the distance between two geometries.
std::vector<QzPoint2d*> PairCandidates(QzGeom2d* geometry) {
    // A point stands for itself alone, so its own key points are not consulted.
    if (QzPoint2d* point = QzGeom2d::AsPoint2d(geometry)) {
        return {point};
    }
    std::vector<QzPoint2d*> candidates;
    for (QzPoint2d* key : geometry->getKeyPoints()) {
        const QzPoint2dType_e kind = key->getRefType();
        // Middles are never offered. A centre is offered only for a full circle or ellipse; an arc
        // takes part with its ends instead.
        if (kind == QzPoint2d_CurveMid ||
            (kind == QzPoint2d_CurveCenter && !IsCircleOrEllipse(geometry))) {
            continue;
        }
        candidates.push_back(key);
    }
    return candidates;
}

// A distance on one line becomes the same kind of distance between its two end points; the type is
// not changed. If either end point is missing, the input stays untouched and false is returned.
bool RewriteLineLength(std::vector<QzGeom2d*>& geometries, QzConstraint2dType_e type) {
    if (geometries.size() != 1 || !IsDistanceKind(type) ||
        !IsOfType(geometries[0], QzEntityType_Line2d)) {
        return false;
    }
    QzPoint2d* start = geometries[0]->getKeyPoint(QzPoint2d_CurveStart);
    QzPoint2d* end = geometries[0]->getKeyPoint(QzPoint2d_CurveEnd);
    if (start == nullptr || end == nullptr) {
        return false;
    }
    geometries = {start, end};
    LogSketchInfo("Switch to distance(H/V) constraint of the end-points of this linear segment.");
    return true;
}

// Only the type changes and the geometry stays. Horizontal and vertical distances are not touched
// here, so that RewriteToOrigin can turn them into a distance from the origin.
bool RewriteRadius(const std::vector<QzGeom2d*>& geometries, QzConstraint2dType_e& type) {
    if (geometries.size() != 1 || type != QzConstraint2d_Distance || !IsConic(geometries[0])) {
        return false;
    }
    type = QzConstraint2d_Radius;
    LogSketchInfo("Switch to radius constraint.");
    return true;
}

// A horizontal or vertical distance needs a second geometry, and for a single one that is not a
// line the sketch origin supplies it. Lines are left out because RewriteLineLength deals with
// them.
bool RewriteToOrigin(QzModelDoc* document, std::vector<QzGeom2d*>& geometries,
                     QzConstraint2dType_e type) {
    if (geometries.size() != 1 ||
        (type != QzConstraint2d_HorizonDistance && type != QzConstraint2d_VerticalDistance) ||
        IsOfType(geometries[0], QzEntityType_Line2d)) {
        return false;
    }
    QzGeom2d* origin = FindOrigin(document);
    QzGeom2d* geometry = geometries[0];
    // If the selected geometry is the origin itself, it is left alone, since it would otherwise be
    // paired with itself.
    if (origin == nullptr || origin == geometry) {
        return false;
    }
    const zRPoint2<double> at = origin->getPosition(QzPoint2d_CurveCenter);
    // A full circle or ellipse has no end to choose from, so its centre is taken directly. Points
    // and other curves go through NearestToOrigin below.
    if (IsCircleOrEllipse(geometry)) {
        QzPoint2d* centre = geometry->getKeyPoint(QzPoint2d_CurveCenter);
        if (centre == nullptr) {
            return false;
        }
        geometries = {centre, origin};
        LogSketchInfo("Switch to Curve's center-point to origin constraint.");
        return true;
    }
    QzGeom2d* nearest = NearestToOrigin(geometry, at);
    if (nearest == nullptr) {
        return false;
    }
    // The geometry's own point comes first and the origin second, in the same order as in the
    // centre case above.
    geometries = {nearest, origin};
    LogSketchInfo("Switch to Curve's end-point to origin constraint.");
    return true;
}

// A distance between two geometries, at least one of them not a point, becomes a distance between
// their nearest candidate points. Two points are already in final form, which also makes this step
// pass over the pairs that the earlier rewrites produce.
bool RewriteNearestPair(std::vector<QzGeom2d*>& geometries, QzConstraint2dType_e type) {
    if (geometries.size() != 2 || !IsDistanceKind(type) ||
        (IsPoint(geometries[0]) && IsPoint(geometries[1]))) {
        return false;
    }
    QzPoint2d* first = nullptr;
    QzPoint2d* second = nullptr;
    double best = std::numeric_limits<double>::max();
    // The second geometry's candidates are gathered once, because the inner loop runs over them
    // for each candidate of the first.
    const std::vector<QzPoint2d*> others = PairCandidates(geometries[1]);
    for (QzPoint2d* a : PairCandidates(geometries[0])) {
        for (QzPoint2d* b : others) {
            const double distance = SquaredDistance(CandidatePosition(a), CandidatePosition(b));
            // For lines from (0, 0) to (10, 0) and from (12, 1) to (20, 5) the squared distances
            // are 145, 425, 5 and 125, so (10, 0) and (12, 1) are chosen. On a tie the earlier
            // pair stays. The straight distance decides even when the constraint is horizontal or
            // vertical.
            if (first == nullptr || distance < best) {
                first = a;
                second = b;
                best = distance;
            }
        }
    }
    // Nothing was chosen because one of the geometries offered no candidate; the original pair is
    // then kept.
    if (first == nullptr) {
        return false;
    }
    geometries = {first, second};
    LogSketchInfo("Switch constraint from Curve to Curve's point.");
    return true;
}

// The view files after the request's transaction has ended or been aborted, so that they show
// what the document holds; a request without a directory counts as refreshed.
bool RefreshSketchView(QzModelDoc* document, const char* directory) {
    // Null and empty directories are both passed on as nullptr, so the view code meets a single
    // form of "no directory".
    return CreateWeb3DViewData(
        document, directory != nullptr && directory[0] != '\0' ? directory : nullptr, true);
}

std::string AddressOf(QzEntity* entity, QzModelDoc* document) {
    return QzEntityReference(entity).GetIndexString(document);
}

// The geometries of the create request: every address that names a 2D geometry of one sketch.
struct QzGatheredGeometries {
    std::vector<QzGeom2d*> geometries;
    // This is the active sketch when there is one, else the owner of the first accepted geometry.
    // It can remain null, which CreateConstraint checks before going on.
    QzSketch2d* sketch = nullptr;
};

// An address that cannot be used is logged and skipped instead of failing the request, so the
// result may hold fewer geometries than count. The parameter is both input and output: a geometry
// set has its position written into it.
QzGatheredGeometries GatherGeometries(QzModelDoc* document, int count, const char* const* addresses,
                                      QzConstraint2dType_e type, QzConstraint2dParam& parameter) {
    QzGatheredGeometries gathered;
    gathered.sketch = GetActiveSketch2d(document);
    std::string listText;
    // A null address list or a count of zero or less runs no round and gives an empty result,
    // which the caller refuses.
    for (int i = 0; addresses != nullptr && i < count; ++i) {
        const char* address = InputText(addresses[i]);
        QzEntity* entity = QzEntityParser::ParseEntity(QzEntityType_Entity, address, document);
        if (entity != nullptr) {
            // The text takes in every entity that was found, also those refused below, so the log
            // can list more addresses than the number of geometries it reports.
            listText += AddressOf(entity, document) + ", ";
        }
        // The kind must be checked before the static_cast below, because an address may name an
        // entity that is not a 2D geometry.
        if (entity == nullptr || !entity->IsKindOf(QzEntityType_Geom2d)) {
            LogSketchInfo(Formatted("Geom[%d]: %s is not a valid geometry.", i + 1, address));
            continue;
        }
        auto* geometry = static_cast<QzGeom2d*>(entity);
        if (gathered.sketch == nullptr) {
            // Without an active sketch the first geometry decides, and later ones must belong to
            // the same sketch. The order of the addresses therefore settles which geometries are
            // kept.
            gathered.sketch = geometry->getOwningSketch2d();
        } else if (geometry->getOwningSketch2d() != gathered.sketch) {
            LogSketchInfo(
                Formatted("Geom[%d]: %s cannot be changed for it is not of the same sketch.", i + 1,
                          address));
            continue;
        }
        LogSketchInfo(Formatted("Geom[%d] %s: geom type = ", i + 1, address) +
                      EntityTypeToXmlTag(geometry->GetEntityType(), nullptr));
        // The first accepted geometry gives a geometry set its position, as values 0 and 1,
        // replacing what the value text held there. The empty() test works only because it stands
        // before push_back; skipped addresses do not count as first.
        if (type == QzConstraint2d_GeometrySet && gathered.geometries.empty()) {
            const zRPoint2<double> at = geometry->getPosition(QzPoint2d_CurveCenter);
            parameter.SetDValue(at.X(), 0);
            parameter.SetDValue(at.Y(), 1);
        }
        gathered.geometries.push_back(geometry);
    }
    LogLine("\tGeometries = " + std::to_string(gathered.geometries.size()) + ": " + listText);
    return gathered;
}

// A dimension's first value from the document's unit into the system unit; angles stay.
bool ConvertDimension(QzModelDoc* document, QzConstraint2dType_e type,
                      QzConstraint2dParam& parameter) {
    // A kind that is no dimension, or a parameter without a first value, counts as success with
    // nothing changed. False means only that the conversion refused the value.
    double value = 0.0;
    if (!IsDimension(type) || !parameter.GetDValue(value, 0)) {
        return true;
    }
    if (!ConvertInputLength(document, type == QzConstraint2d_Angle, true, &value)) {
        return false;
    }
    parameter.SetDValue(value, 0);
    return true;
}

// This text serves the log only. A dimension is shown from its converted value through the
// document's unit, and anything else as the caller's own text.
std::string ValueText(QzModelDoc* document, QzConstraint2dType_e type,
                      const QzConstraint2dParam& parameter, const char* valueText) {
    double value = 0.0;
    if (!IsDimension(type) || !parameter.GetDValue(value, 0)) {
        return InputText(valueText);
    }
    return document->LengthUnit().FormatValue(value, nullptr, type == QzConstraint2d_Angle, 1);
}

// Steps from the constraint's making to the solve, in the request's transaction. The view is
// refreshed after the transaction, when the sketch took the constraint.
std::int64_t MakeAndSolve(QzModelDoc* document, QzSketch2d* sketch, QzConstraint2dType_e type,
                          const std::vector<QzGeom2d*>& geometries,
                          const QzConstraint2dParam& parameter, const char* valueText,
                          const char* directory) {
    // The count is taken before anything is added, so that DropAbortedConstraints can be told how
    // many constraints the sketch listed before this request.
    const std::size_t constraintsBefore = CountListedConstraints(*sketch);
    std::int64_t result = 0;
    bool added = false;
    // The transaction lives inside the try block, so its destructor has already ended or aborted
    // it when the catch block or the code after the block runs. DropAbortedConstraints relies on
    // that order.
    try {
        QzAutoBeginEndTransaction transaction(document, "Create Constraint", false, true);
        QzConstraint2d* constraint =
            QzConstraint2d::MakeConstraint2d(sketch, type, geometries, &parameter);
        // Leaving here aborts the transaction, and since no constraint was added to the sketch
        // there is no list to tidy and no view to refresh.
        if (constraint == nullptr) {
            LogError("Failed to make 2d-constraint with the given parameters.");
            return 0;
        }
        // The id is read now because the constraint may be removed or rolled back further down; it
        // becomes the result only after a successful solve.
        const std::int64_t id = constraint->UUID();
        LogSketchInfo("Succeed to make 2d-constraint " + std::to_string(id) +
                      " with the given parameters: value=" +
                      ValueText(document, type, parameter, valueText) + ".");
        added = sketch->addConstraint(constraint, true);
        if (!added) {
            return 0;
        }
        // Only a solved sketch marks the transaction as succeeded. Otherwise the new constraint is
        // taken out of the sketch while the transaction is still open, and the transaction is then
        // aborted at the end of the block.
        if (sketch->SolveSketch()) {
            transaction.succeeded = true;
            result = id;
        } else {
            sketch->removeConstraint(constraint, true);
        }
    } catch (...) {
        // The sketch's list is tidied on this path too, and the exception is passed on so that the
        // surrounding request frame still sees it.
        DropAbortedConstraints(*sketch, constraintsBefore);
        throw;
    }
    // The other failures have already returned, so a zero here means that the solve failed.
    if (result == 0) {
        DropAbortedConstraints(*sketch, constraintsBefore);
    }
    // The outcome of the refresh does not change the answer, which tells whether the constraint
    // was made. EditConstraint and ResolveSketch do let a failed refresh turn their answer into 0.
    RefreshSketchView(document, directory);
    return result;
}

std::int64_t CreateConstraint(QzRequestFrame& frame, int count, const char* const* addresses,
                              int type, const char* valueText, const char* directory) {
    QzModelDoc* document = frame.Document();
    // The range is checked on the plain integer before the cast, so that no number outside the
    // enumeration reaches the code below as a kind.
    if (type < QzConstraint2d_Coincident || type > QzConstraint2d_GeometrySet) {
        LogError("Unsupport type = " + std::to_string(type) + " is input.");
        return 0;
    }
    auto kind = static_cast<QzConstraint2dType_e>(type);
    QzConstraint2dParam parameter = QzConstraint2dParam::FromString(InputText(valueText));
    LogSketchInfo(std::string("Constraint type = ") + QzConstraint2d::GetTypeString(kind));
    // Gathering comes before the checks and the conversion because it finds the sketch and may
    // write into the parameter. Nothing in the document's constraints has changed up to
    // MakeAndSolve, so the returns before it need no transaction.
    QzGatheredGeometries gathered = GatherGeometries(document, count, addresses, kind, parameter);
    if (gathered.geometries.empty() || gathered.sketch == nullptr) {
        LogError("No valid geometry selected.");
        return 0;
    }
    if (!ConvertDimension(document, kind, parameter)) {
        return 0;
    }
    // The value was converted for the kind the caller asked for. The rewrite can only turn a
    // distance into a radius, so a length stays a length and the converted value still fits.
    AdjustConstraint2dInput(document, gathered.geometries, kind);
    return MakeAndSolve(document, gathered.sketch, kind, gathered.geometries, parameter, valueText,
                        directory);
}

// Where the editable value of a constraint sits in its parameter; -1 when it has none.
int EditableIndex(const QzConstraint2d& constraint) {
    // A dimension keeps its value at index 0. Curve properties set by SetK or SetD keep it at
    // index 1, and other constraints cannot be edited by value.
    if (IsDimension(constraint.Type())) {
        return 0;
    }
    const auto kind = constraint.Params().Type();
    if (constraint.Type() == QzConstraint2d_CurveProperties &&
        (kind == QzConstraint2dParam::SetK || kind == QzConstraint2dParam::SetD)) {
        return 1;
    }
    return -1;
}

int EditConstraint(QzRequestFrame& frame, const char* address, double value,
                   const char* directory) {
    QzModelDoc* document = frame.Document();
    QzEntity* entity =
        QzEntityParser::ParseEntity(QzEntityType_Constraint2d, InputText(address), document);
    // The line is logged before the check, so an address that names nothing still leaves a trace,
    // with empty text.
    LogWarning("Edit constraint: " + (entity != nullptr ? AddressOf(entity, document) : ""));
    if (entity == nullptr || !entity->IsKindOf(QzEntityType_Constraint2d)) {
        LogWarning(Formatted("%s is not a valid constraint2d.", InputText(address)));
        return 0;
    }
    auto* constraint = static_cast<QzConstraint2d*>(entity);
    QzSketch2d* sketch = GetActiveSketch2d(document);
    if (sketch == nullptr) {
        LogError("Cannot find the active sketch in part!");
        return 0;
    }
    LogSketchInfo(std::string("Constraint type = ") + constraint->GetTypeString());
    const int index = EditableIndex(*constraint);
    if (index < 0) {
        LogError(Formatted("Unsupport type = %s is input to change value.",
                           constraint->GetTypeString()));
        return 0;
    }
    // Index 0 is given only to dimensions, so only they pass through the unit conversion; a SetK
    // or SetD value at index 1 is used as the caller gave it.
    if (index == 0 &&
        !ConvertInputLength(document, constraint->Type() == QzConstraint2d_Angle, true, &value)) {
        return 0;
    }
    // The edit is prepared on a copy, and the constraint keeps its old parameter until SetParams
    // is called inside the transaction.
    QzConstraint2dParam parameter = constraint->Params();
    double current = 0.0;
    parameter.GetDValue(current, index);
    // The comparison comes after the conversion, so both values are in the same unit. An unchanged
    // value answers 0 without a transaction, a solve or a view refresh, so 0 does not always mean
    // that something failed.
    if (zRcbGeoAccuracy::LengthIsZero(current - value)) {
        LogSketchInfo("The input value " + FixedText(value) + " is same as before.");
        return 0;
    }
    // The inner block ends the transaction before the view is refreshed. SetParams stands inside
    // it, so a solve that fails also takes the new value back.
    bool solved = false;
    {
        QzAutoBeginEndTransaction transaction(document, "Edit Constraint", false, true);
        parameter.SetDValue(value, index);
        constraint->SetParams(parameter);
        LogSketchInfo("Succeed to changed the value to " + FixedText(value) + ".");
        solved = sketch->SolveSketch();
        transaction.succeeded = solved;
    }
    const bool refreshed = RefreshSketchView(document, directory);
    // An answer of 0 can also mean that the value was changed and solved but the view files were
    // not rebuilt; the change is kept in that case.
    return solved && refreshed ? 1 : 0;
}

int ResolveSketch(QzRequestFrame& frame, const char* directory) {
    QzModelDoc* document = frame.Document();
    QzSketch2d* sketch = GetActiveSketch2d(document);
    if (sketch == nullptr) {
        LogError("Cannot find the active sketch in part!");
        return 0;
    }
    // As in EditConstraint, the block closes the transaction first, and the refresh after it runs
    // whether or not the solve succeeded.
    bool solved = false;
    {
        QzAutoBeginEndTransaction transaction(document, "Resolve 2d Constraints", false, true);
        solved = sketch->SolveSketch();
        transaction.succeeded = solved;
    }
    const bool refreshed = RefreshSketchView(document, directory);
    if (!solved) {
        LogError("Failed to solve the constraints of this sketch.");
        return 0;
    }
    LogSketchInfo("Success to solve the constraints of this sketch.");
    return refreshed ? 1 : 0;
}

}  // namespace

// The steps run in this order, each on what the one before left, and their return values are not
// needed. A circle with a plain distance becomes a radius, and the later steps decline it. A
// circle with a horizontal distance passes the first two unchanged, becomes its centre and the
// origin in the third, and the fourth declines because both are points.
void AdjustConstraint2dInput(QzModelDoc* document, std::vector<QzGeom2d*>& geometries,
                             QzConstraint2dType_e& type) {
    RewriteLineLength(geometries, type);
    RewriteRadius(geometries, type);
    RewriteToOrigin(document, geometries, type);
    RewriteNearestPair(geometries, type);
}

extern "C" {

// Null and empty addresses are dropped and the rest move up, so a request with only geometry2
// passes one address in slot 0. Entries beyond count are never read. No frame is opened here, so
// the request is logged under the name of the function it calls.
VARNHOLT_API int64_t QzWeb_CreateConstraint2d(uint32_t user, void* reserved, const char* geometry1,
                                              const char* geometry2, int type,
                                              const char* valueText, const char* directory) {
    const char* addresses[2];
    int count = 0;
    for (const char* address : {geometry1, geometry2}) {
        if (address != nullptr && address[0] != '\0') {
            addresses[count++] = address;
        }
    }
    return QzWeb_CreateConstraint2d_2(user, reserved, count, addresses, type, valueText, directory);
}

// The first lambda writes the inputs to the log and the second does the work. Both capture by
// reference, so they must not outlive this call.
VARNHOLT_API int64_t QzWeb_CreateConstraint2d_2(uint32_t user, void* /*reserved*/, int n,
                                                const char** addresses, int type,
                                                const char* valueText, const char* directory) {
    return RunFramed(
        QzFrameOf("QzWeb_CreateConstraint2d_2"), user, kSketchRequest,
        [&] {
            EchoUser(user);
            LogSketchInfo("Number of geometries = " + std::to_string(n));
            LogSketchInfo("type = " + std::to_string(type));
            // The check is needed because appending a null pointer to a std::string is undefined.
            if (valueText != nullptr) {
                LogSketchInfo(std::string("valueStr = ") + valueText);
            }
            LogLine("");
            LogInputIds(n, addresses, "geomUuids");
        },
        [&](QzRequestFrame& frame) -> std::int64_t {
            return CreateConstraint(frame, n, addresses, type, valueText, directory);
        });
}

// The id passes through InputText both for the log and in EditConstraint, because the raw pointer
// may be null.
VARNHOLT_API int QzWeb_EditConstraint2d(uint32_t user, void* /*reserved*/, const char* constraintId,
                                        double value, const char* directory) {
    return RunSketchRequest(
        QzFrameOf("QzWeb_EditConstraint2d"), user, kSketchRequest,
        {std::string("constraintUuid = ") + InputText(constraintId), "value = " + FixedText(value)},
        [&](QzRequestFrame& frame) {
            return EditConstraint(frame, constraintId, value, directory);
        });
}

VARNHOLT_API int QzWeb_ResolveSketchConstraint2ds(uint32_t user, void* /*reserved*/,
                                                  const char* directory) {
    return RunSketchRequest(QzFrameOf("QzWeb_ResolveSketchConstraint2ds"), user, kSketchRequest, {},
                            [&](QzRequestFrame& frame) { return ResolveSketch(frame, directory); });
}

}  // extern "C"
