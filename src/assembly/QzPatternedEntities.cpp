// The edges and faces of a document's bodies that coincide with given edges or faces under the
// transforms of a linear or circular pattern. A lookup: it changes nothing, a bad axis or count
// answers an empty set after its log line, and items outside the document's bodies are skipped.
#include "assembly/QzEntityReference.h"
#include "document/QzModelDoc.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbSurface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// Turns the spacing of a circular pattern from degrees into radians: 90 becomes about 1.5708.
constexpr double kDegree = 0.0174532925199433;
// The single-precision 1e-7 below which a direction component counts as zero.
constexpr double kZeroComponent = 1.0000000116860974e-07;

bool IsZeroDirection(const zRcbAxis& axis) {
    const auto& d = axis.Direction();
    return std::abs(d[0]) < kZeroComponent && std::abs(d[1]) < kZeroComponent &&
           std::abs(d[2]) < kZeroComponent;
}

// One transform per instance, k = -backward .. forward; k = 0 is the identity.
std::vector<zRXform> PatternTransforms(const zRcbAxis& axis, bool circular, double spacing,
                                       int backward, int forward) {
    std::vector<zRXform> transforms;
    const zRVector3<double> direction = axis.Direction();
    const zRVector3<double> location = axis.Origin() - zRPoint3<double>();
    // With backward 1 and forward 2, k runs through -1, 0, 1 and 2, giving four transforms. A
    // linear step along (1, 0, 0) with spacing 5 moves by (-5, 0, 0) at k = -1. A circular step
    // puts the rotation between two opposite translations, because the axis need not pass through
    // the origin.
    for (int k = -backward; k <= forward; ++k) {
        if (circular)
            transforms.push_back(zRXform::TranslateXform(location) *
                                 zRXform::RotateAboutAxis(k * spacing * kDegree, direction) *
                                 zRXform::TranslateXform(-location));
        else
            transforms.push_back(zRXform::TranslateXform(direction * (k * spacing)));
    }
    return transforms;
}

// Geometry of one kind of item (edge curves or face surfaces) with the body that owns it.
struct ItemGeometry {
    int item;
    std::unique_ptr<zRcbGeometry> geometry;
};

// Gives the edge's whole curve, without the interval the edge covers, so later comparisons ignore
// where an edge starts and ends. Release hands the curve over to the unique_ptr; an edge without a
// curve gives null.
std::unique_ptr<zRcbGeometry> EdgeGeometry(int edge) {
    const int curve = GetEdgeCurve(edge);
    return std::unique_ptr<zRcbGeometry>(curve != 0 ? PkCurveToCurve(curve).Release() : nullptr);
}

std::unique_ptr<zRcbGeometry> FaceGeometry(int face) {
    const int surface = GetFaceSurface(face);
    return std::unique_ptr<zRcbGeometry>(surface != 0 ? PkSurfaceToSurface(surface).Release()
                                                      : nullptr);
}

using GeometryOf = std::unique_ptr<zRcbGeometry> (*)(int);
using BodyItems = PK_ERROR_code_t (*)(PK_BODY_t, int*, int**);

// The inputs of one kind, filed under their bodies in ascending body tag order.
class PatternInputs {
public:
    // The two functions must serve the same kind of item, since the tags bodyItems lists are
    // passed straight to geometryOf.
    PatternInputs(GeometryOf geometryOf, BodyItems bodyItems)
        : geometryOf_(geometryOf), bodyItems_(bodyItems) {}

    void Add(int item, cvBody body) {
        if (body == 0)
            return;
        // An item whose geometry does not convert is left out of inputs_ too, so it can still turn
        // up as a match of another input.
        std::unique_ptr<zRcbGeometry> geometry = geometryOf_(item);
        if (!geometry)
            return;
        inputs_.insert(item);
        byBody_[body].push_back({item, std::move(geometry)});
    }

    // Each other item of the input bodies whose geometry matches an input's under a transform.
    void AddMatches(const std::vector<zRXform>& transforms, std::set<int>& ids) const {
        // Inputs are compared only with items of their own body; a copy of the pattern lying in
        // another body is not found.
        for (const auto& [body, inputs] : byBody_) {
            cvEntArray<cvEnt> items;
            if (bodyItems_(body, items.CountOut(), items.DataOut()) != PK_ERROR_no_errors)
                continue;
            for (int i = 0; i < items.Size(); ++i) {
                const int candidate = items.Tag(i);
                // Inputs are skipped here even when one is the image of another; they reach the
                // answer only through includeInputs.
                if (inputs_.count(candidate) != 0)
                    continue;
                const std::unique_ptr<zRcbGeometry> geometry = geometryOf_(candidate);
                // Tags enter the answer negated: a matching edge with tag 120 is stored as -120.
                if (geometry && MatchesAny(*geometry, inputs, transforms))
                    ids.insert(-candidate);
            }
        }
    }

private:
    static bool MatchesAny(const zRcbGeometry& candidate, const std::vector<ItemGeometry>& inputs,
                           const std::vector<zRXform>& transforms) {
        for (const zRXform& xform : transforms)
            for (const ItemGeometry& input : inputs) {
                // Transform changes the geometry in place, so each try works on a clone and the
                // stored input stays unmoved for the next transform. With 4 transforms and 3
                // inputs, a candidate that matches nothing costs 12 clones.
                std::unique_ptr<zRcbGeometry> moved(input.geometry->Clone());
                moved->Transform(xform);
                if (moved->CoincidentForms(candidate))
                    return true;
            }
        return false;
    }

    GeometryOf geometryOf_;
    BodyItems bodyItems_;
    std::set<int> inputs_;
    std::map<cvBody, std::vector<ItemGeometry>> byBody_;
};

bool IsDocumentBody(const std::vector<cvBody>& bodies, cvBody body) {
    return body != 0 && std::find(bodies.begin(), bodies.end(), body) != bodies.end();
}

}  // namespace

std::set<int> QzModeler::GetPatternedEdgesFaces(QzModelDoc* document, bool circular, int count,
                                                const char** ids, const char* axisId,
                                                double spacing, int backward, int forward,
                                                bool includeInputs) {
    zRcbAxis axis;
    // The call also fills axis; the returned reference tells whether an axis was found and is
    // otherwise used only for the log line.
    const zRPtrWrapper<QzEntityReference*> reference =
        GetAxisFromObject(document, axisId, axis, false);
    if (!reference)
        return {};
    LogDetail("Axis object : " + reference->GetIndexString(document));
    if (IsZeroDirection(axis)) {
        LogDetail("Wrong axis input.");
        return {};
    }
    // Both counts at zero would leave the identity alone. One zero is accepted: backward 0 and
    // forward 3 give k from 0 to 3.
    if (backward < 0 || forward < 0 || (backward == 0 && forward == 0)) {
        LogDetail("Wrong left/right number input.");
        return {};
    }
    const std::vector<zRXform> transforms =
        PatternTransforms(axis, circular, spacing, backward, forward);
    // With a null document the list is empty, so IsDocumentBody turns down each item and the
    // answer stays empty.
    const std::vector<cvBody> bodies =
        document != nullptr ? document->AliveBodies() : std::vector<cvBody>();
    PatternInputs edges(EdgeGeometry, PK_BODY_ask_edges);
    PatternInputs faces(FaceGeometry, PK_BODY_ask_faces);
    std::set<int> answer;
    for (int i = 0; i < count && ids != nullptr; ++i) {
        // Each id is tried as an edge first and as a face only if no edge is found; an id that is
        // neither is passed over without a log line.
        if (const cvEdge edge = GetEdge(ids[i]); edge != 0) {
            const cvBody body = GetEdgeBody(edge);
            if (!IsDocumentBody(bodies, body))
                continue;
            // Done before Add, so a requested input is reported even if its geometry cannot be
            // converted.
            if (includeInputs)
                answer.insert(-edge);
            edges.Add(edge, body);
        } else if (const cvFace face = GetFace(ids[i]); face != 0) {
            const cvBody body = GetFaceBody(face);
            if (!IsDocumentBody(bodies, body))
                continue;
            if (includeInputs)
                answer.insert(-face);
            faces.Add(face, body);
        }
    }
    // Matching waits until the loop has filed all inputs, because AddMatches leaves out only the
    // inputs it already knows; run earlier, it could report a later input as a match.
    edges.AddMatches(transforms, answer);
    faces.AddMatches(transforms, answer);
    return answer;
}
