// Bodies made from sketches: the closed curve groups of each sketch as a sheet of its regions,
// an open sketch as a wire, all merged into one body of the document; and the curves chained end
// to end with a given sketch curve. A bad id or a sketch that gives no body is logged and
// skipped; a kernel exception rolls the session back and answers 0.
#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"
#include "kernel/PkMarkGuard.h"
#include "kernel/QzBodyCopies.h"
#include "kernel/QzBooleans.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

// The model-space curves of a sketch's drawn elements, each tagged with its element's id and
// composite curves split into their pieces. It owns the curves.
class SketchCurves {
public:
    // Takes the curve by value, so a composite one is released on return and only its expanded
    // pieces are kept. A null curve adds nothing.
    void Add(zRPtrWrapper<zRcbTrimmedCurve*> curve, const QzEntity* element) {
        if (!curve)
            return;
        // The tag holds just the low 32 bits of the id, so an id of 4294967301 (2^32 + 5) is
        // tagged 5. ElementOf goes by address instead and does not depend on the tag being unique.
        const auto tag = static_cast<std::int32_t>(element->UUID() & 0xffffffff);
        if (curve->Curve() != nullptr && curve->Curve()->GetType() == zRcbCurveComposite) {
            const auto* composite = static_cast<const zRcbCompositeCurve*>(curve->Curve());
            // Every piece carries the id of the same element, so a composite curve still counts as
            // one sketch element when ids are collected from its pieces.
            for (zRPtrWrapper<zRcbTrimmedCurve*>& piece :
                 composite->GetExpandedCurves(curve->Interval()))
                Keep(std::move(piece), tag, element);
            return;
        }
        Keep(std::move(curve), tag, element);
    }

    const std::vector<const zRcbTrimmedCurve*>& Curves() const { return views_; }
    // Looks the curve up by address; a curve that did not pass through Keep gives null, which
    // callers have to expect.
    const QzEntity* ElementOf(const zRcbTrimmedCurve* curve) const {
        const auto found = elements_.find(curve);
        return found != elements_.end() ? found->second : nullptr;
    }

private:
    // The three containers are filled together: owned_ keeps the curve alive, while views_ and
    // elements_ refer to it by raw pointer. The pointers given out are good only as long as this
    // object lives.
    void Keep(zRPtrWrapper<zRcbTrimmedCurve*> curve, std::int32_t tag, const QzEntity* element) {
        if (!curve)
            return;
        curve->SetTag(tag);
        views_.push_back(curve.Get());
        elements_[curve.Get()] = element;
        // The move comes last because the lines above still read the pointer out of the wrapper.
        owned_.push_back(std::move(curve));
    }

    std::vector<zRPtrWrapper<zRcbTrimmedCurve*>> owned_;
    std::vector<const zRcbTrimmedCurve*> views_;
    std::map<const zRcbTrimmedCurve*, const QzEntity*> elements_;
};

// Construction elements are left out here, so they neither bound a region nor turn up in a chain
// of curves.
SketchCurves CurvesOf(const QzSketch2d& sketch) {
    SketchCurves curves;
    const zRcbPlane plane = sketch.getPlane();
    for (const QzProfile2d* profile : sketch.getValidProfiles())
        for (const QzGeom2d* element : profile->getValidElements())
            if (!element->getIsConstruction())
                curves.Add(element->Get3DCurve(plane), element);
    return curves;
}

// Same selection as for a 2D sketch, but the elements already lie in model space and need no
// plane.
SketchCurves CurvesOf(const QzSketch3d& sketch) {
    SketchCurves curves;
    for (const QzProfile3d* profile : sketch.getValidProfiles())
        for (const QzCurve3d* element : profile->getValidElements())
            if (!element->getIsConstruction())
                curves.Add(element->Get3DCurve(), element);
    return curves;
}

// The sheet of the sketch's closed groups, or the wire of all its curves when none is closed.
cvBody BodyOfCurves(const std::vector<const zRcbTrimmedCurve*>& curves, const zRcbSurface* surface,
                    double tolerance) {
    // Grouping takes a squared distance, so a tolerance of 0.001 is passed as 0.000001; the body
    // calls below take the plain tolerance.
    const std::vector<zRPtrWrapper<zRcbCompositeCurve*>> groups =
        zRcbCompositeCurve::Create(curves, tolerance * tolerance, false);
    LogDetail(std::to_string(groups.size()) + " number of connected groups found.");
    std::vector<const zRcbTrimmedCurve*> closedCurves;
    int closed = 0;
    for (const zRPtrWrapper<zRcbCompositeCurve*>& group : groups) {
        // An open group is dropped from the sheet as soon as one other group is closed. With
        // groups of 4 closed, 1 closed and 2 open curves, the sheet is made from 5 curves and the
        // 2 open ones do not reach the body.
        if (!group->IsClosed())
            continue;
        ++closed;
        for (const zRcbTrimmedCurve* piece : group->TrimmedCurves2())
            closedCurves.push_back(piece);
    }
    LogDetail(std::to_string(closed) + " number of closed groups found.");
    if (closed > 0)
        return QzModeler::CreateTrimmedSheetFromSketchByImprint(surface, closedCurves, tolerance);
    // Reached only when no group is closed; it takes the full curve list rather than the groups,
    // and the surface plays no part.
    return QzModeler::CreateWireFromSketch(curves, false, tolerance);
}

// Answers 0 for a sketch that is neither 2D nor 3D, which the caller treats like a failed body.
// The curves and the plane are locals that must outlive the BodyOfCurves call, since it gets only
// pointers to them.
cvBody BodyOfSketch(QzSketchBase& sketch, double tolerance) {
    if (auto* flat = dynamic_cast<QzSketch2d*>(&sketch)) {
        const zRcbPlane plane = flat->getPlane();
        const SketchCurves curves = CurvesOf(*flat);
        return BodyOfCurves(curves.Curves(), &plane, tolerance);
    }
    auto* spatial = dynamic_cast<QzSketch3d*>(&sketch);
    if (spatial == nullptr)
        return 0;
    const SketchCurves curves = CurvesOf(*spatial);
    zRcbPlane plane;
    // The plane is filled in by this test and handed on only when it succeeds; otherwise the
    // surface is null.
    const bool planar = zRcbTrimmedCurve::IsPlanarSet(curves.Curves(), plane);
    LogDetail(planar ? "They are planar 3d-sketch curves."
                     : "They are not planar 3d-sketch curves.");
    return BodyOfCurves(curves.Curves(), planar ? &plane : nullptr, tolerance);
}

// Merges the sketch's body into the result; a merge the kernel refuses deletes the body.
bool MergeInto(cvBody& result, cvBody body) {
    // The first body becomes the result as it is, without a kernel call; later ones are combined
    // into it. After a false answer the passed body no longer exists and its tag must not be used.
    if (result == 0) {
        result = body;
        return true;
    }
    if (CombineBodyRegions(result, 1, &body))
        return true;
    DeletePkEntity(body);
    return false;
}

void MarkUsed(QzSketchBase& sketch) {
    // A sketch already marked keeps its present visibility, so one shown again after its first
    // body is not hidden by the next.
    if (sketch.IsUsed())
        return;
    sketch.SetIsUsed(true);
    sketch.SetVisible(false);
}

// Answers null for an id that does not parse, an entity that is not valid, or one of another kind,
// so the caller has a single case to skip.
QzSketchBase* ValidSketch(const std::string& id, QzModelDoc* doc) {
    QzEntity* entity = QzEntityParser::ParseEntity(QzEntityType_SketchBase, id, doc);
    if (entity == nullptr || !QzModeler::ValidEntity(entity, false) ||
        !entity->IsKindOf(QzEntityType_SketchBase))
        return nullptr;
    return dynamic_cast<QzSketchBase*>(entity);
}

// Runs after the count has been set to 0 for a null id array, so indexing ids is in range; a null
// entry is logged as empty text.
void LogRequest(int count, const char** ids) {
    gWriteLogLine("", false, true);
    LogLine("CreateBodyFromSketches");
    std::string line = "\tCheck the input sketches: n = " + std::to_string(count) + ": ";
    for (int i = 0; i < count; ++i)
        line += std::string(ids[i] != nullptr ? ids[i] : "") + ", ";
    LogLine(line);
}

// The sketch that owns a sketch curve: a 2D curve's sketch, else a 3D curve's 3D sketch.
std::optional<SketchCurves> CurvesOfOwningSketch(QzEntity* entity) {
    // No value means there is no owning sketch, which differs from a sketch that has no curves.
    // The kind checks must precede the static casts below, which verify nothing themselves.
    if (entity == nullptr)
        return std::nullopt;
    if (entity->IsKindOf(QzEntityType_Geom2d)) {
        const QzSketch2d* sketch = static_cast<QzGeom2d*>(entity)->getOwningSketch2d();
        if (sketch == nullptr)
            return std::nullopt;
        return CurvesOf(*sketch);
    }
    if (entity->IsKindOf(QzEntityType_Geom3d)) {
        const QzSketch3d* sketch = static_cast<QzGeom3d*>(entity)->getOwningSketch3d();
        if (sketch == nullptr)
            return std::nullopt;
        return CurvesOf(*sketch);
    }
    return std::nullopt;
}

}  // namespace

cvBody QzModeler::CreateBodyFromSketches(QzModelDoc* doc, int count, const char** ids,
                                         double tolerance) {
    // A null array is treated as an empty request: the loop does not run and the answer is 0.
    if (ids == nullptr)
        count = 0;
    cvBody result = 0;
    RunUnderPMark(
        [&] {
            LogRequest(count, ids);
            for (int i = 0; i < count; ++i) {
                const std::string id = ids[i] != nullptr ? ids[i] : "";
                QzSketchBase* sketch = ValidSketch(id, doc);
                if (sketch == nullptr) {
                    LogLine("\t" + id + ": is not a valid sketch.");
                    continue;
                }
                LogLine("\t" + id + " name: " + sketch->Name());
                const cvBody body = BodyOfSketch(*sketch, tolerance);
                // The zero test comes first so that MergeInto gets only real bodies. The sketch is
                // marked used only once its body is in the result; if the second of three sketches
                // fails, the first and third are still merged and marked, and the second stays
                // unmarked.
                if (body != 0 && MergeInto(result, body)) {
                    MarkUsed(*sketch);
                    continue;
                }
                LogLine("\t" + id + ": failed to create body from sketch curves.");
            }
            // The document gets the merged body once, after the loop, and not one body per sketch.
            if (doc != nullptr && result != 0)
                doc->AddBody(result);
            return true;
        },
        false);
    return result;
}

// Regroups the whole owning sketch and answers the ids of the group that holds the curve, its own
// id included. Whether the group is closed is not asked, so an open chain counts too. If curves
// 11, 12 and 13 form one group, asking for 12 gives all three. The set is empty for a construction
// curve or an entity without an owning sketch.
std::set<int> QzModeler::GetLoopedSketchCurves(QzModelDoc* doc, int curveId) {
    QzEntity* entity =
        QzEntityParser::ParseEntity(QzEntityType_Entity, std::to_string(curveId), doc);
    const std::optional<SketchCurves> curves = CurvesOfOwningSketch(entity);
    if (!curves)
        return {};
    // The limit is a squared distance here as well: 1e-8 stands for a gap of 0.0001.
    for (const zRPtrWrapper<zRcbCompositeCurve*>& group :
         zRcbCompositeCurve::Create(curves->Curves(), 1e-8, false)) {
        std::set<int> ids;
        bool found = false;
        for (const zRcbTrimmedCurve* piece : group->TrimmedCurves2()) {
            const QzEntity* element = curves->ElementOf(piece);
            if (element == nullptr)
                continue;
            found = found || element->UUID() == curveId;
            // Ids are collected before it is known whether this is the right group, because the
            // curve asked for may be its last piece; the set is discarded if it is not found.
            ids.insert(static_cast<int>(element->UUID() & 0xffffffff));
        }
        if (found)
            return ids;
    }
    return {};
}
