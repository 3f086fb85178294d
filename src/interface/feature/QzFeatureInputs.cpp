// Feature input resolution. Nothing throws but a refused kernel allocation ("PKMemoryError");
// a body made from a sketch that gives no faces is deleted through the document again.
#include "interface/feature/QzFeatureInputs.h"

#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"
#include "interface/QzInterfaceFrame.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK_entity.h"
#include "QzModel/PK_topol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kSketchBodyTolerance = 1e-4;

// The body of a face id, else of an edge id; 0 for an id that names neither.
cvBody BodyOfId(QzModelDoc* document, const std::string& id) {
    // The face reading is tried first, so an id that parses both ways counts as a face.
    if (const cvFace face = QzEntityParser::ParseFace(id, document)) {
        return GetFaceBody(face);
    }
    if (const cvEdge edge = QzEntityParser::ParseEdge(id, document)) {
        return GetEdgeBody(edge);
    }
    return 0;
}

// The one body every id's face or edge lies on; 0 when an id names none or another body.
cvBody CommonBody(QzModelDoc* document, int count, const char* const* ids) {
    // Stays 0 for an empty list too, which sends the caller on to the body id. For faces on bodies
    // 7, 7 and 9, the first id sets 7, the second agrees and the third ends the search with 0.
    cvBody common = 0;
    for (int i = 0; i < count; ++i) {
        const cvBody body = BodyOfId(document, InputText(ids[i]));
        if (body == 0 || (common != 0 && body != common)) {
            return 0;
        }
        common = body;
    }
    return common;
}

bool IsKernelBody(cvBody body) {
    // A nonzero tag is not enough: the kernel must still know it and class it as a body, so a tag
    // of another class or one it cannot answer for is refused.
    PK_CLASS_t kind = 0;
    return body != 0 && PK_ENTITY_ask_class(body, &kind) == PK_ERROR_no_errors &&
           kind == PK_CLASS_body;
}

// Builds a body from the sketch and hands back its whole face list. The request's own ids play no
// part here, so the valid count is simply the size of that list. On failure body is 0 and the
// count keeps the zero the caller set.
void MakeSketchBody(cvEntArray<cvFace>& faces, QzModelDoc* document, const char* sketchText,
                    const QzEntity* sketch, cvBody* body, int* validFaceCount) {
    std::string address;
    document->IndexOfChild(sketch, &address);
    LogLine("\tCheck the input sketch [" + address + "]: " + sketchText);
    const char* ids[1] = {sketchText};
    *body = QzModeler::CreateBodyFromSketches(document, 1, ids, kSketchBodyTolerance);
    if (*body == 0) {
        return;
    }
    if (PK_BODY_ask_faces(*body, faces.CountOut(), faces.DataOut()) != PK_ERROR_no_errors) {
        LogLine("\tInvalid body: failed to get faces.");
        // The body joined the document's list: it leaves through the document.
        document->DeleteBody(*body);
        // The list is emptied together with the body, so that no face of a deleted body reaches
        // the caller.
        faces.Release();
        *body = 0;
        return;
    }
    *validFaceCount = faces.Size();
}

// The body's faces as listed by the kernel; empty when it cannot answer.
bool BodyFaces(cvBody body, cvEntArray<cvFace>& listed) {
    return PK_BODY_ask_faces(body, listed.CountOut(), listed.DataOut()) == PK_ERROR_no_errors;
}

void LogValidFaces(const std::string& bodyName, const cvEntArray<cvFace>& listed,
                   const cvEntArray<cvFace>& faces, int valid) {
    std::string line = "\tValid faces: n = " + std::to_string(valid) + ": ";
    for (int i = 0; i < valid; ++i) {
        // The number logged is the face's place in the kernel's list counted from 1, so the first
        // listed face reads "Face#1".
        const auto at = std::find(listed.begin(), listed.end(), faces[i]);
        line += bodyName + "Face#" + std::to_string(at - listed.begin() + 1) + ", ";
    }
    LogLine(line);
}

// Keeps those given faces that lie on the chosen body. The common body wins, and the body id is
// parsed only when there is none. Both results are written at the very end, so each early return
// leaves the caller's zeros in place.
void ResolveBodyFaces(cvEntArray<cvFace>& faces, QzModelDoc* document, const char* bodyText,
                      cvBody common, int count, const char* const* faceIds, cvBody* body,
                      int* validFaceCount) {
    LogLine(std::string("\tCheck the input body: ") + bodyText);
    const cvBody candidate = common != 0 ? common : QzEntityParser::ParseBody(bodyText, document);
    if (!IsKernelBody(candidate)) {
        LogLine("\tInvalid body id.");
        return;
    }
    cvEntArray<cvFace> listed;
    if (!BodyFaces(candidate, listed)) {
        LogLine("\tInvalid body: failed to get faces.");
        return;
    }
    // One slot per face of the body, whatever the number of ids: six faces and two good ids give
    // six slots with two filled. Callers must therefore go by the valid count, not by the array's
    // size.
    faces.Allocate(listed.Size());
    // A body can be real to the kernel and still not belong to this document, hence the second
    // check against the document's own list.
    const std::vector<cvBody> alive = document->AliveBodies();
    if (std::find(alive.begin(), alive.end(), candidate) == alive.end()) {
        LogLine(std::to_string(candidate) + " body is not belong to current document.");
        faces.Release();
        return;
    }
    std::string name;
    document->IndexOfBody(candidate, &name);
    LogLine("\tFind Body as: " + name);
    LogInputIds(count, faceIds, "faces");
    // A bad id is logged and skipped without failing the request. With no good id the body is
    // still returned with a count of 0, which a bounded extrusion takes as the whole body.
    int valid = 0;
    for (int i = 0; i < count; ++i) {
        const char* id = InputText(faceIds[i]);
        const cvFace face = QzEntityParser::ParseFace(id, document);
        // The slot check keeps the write inside the array when repeated ids outnumber the body's
        // faces.
        if (face != 0 && GetFaceBody(face) == candidate && valid < faces.Size()) {
            faces[valid++] = face;
        } else {
            LogLine(std::string("\tInvlid face: ") + id);
        }
    }
    LogValidFaces(name, listed, faces, valid);
    *body = candidate;
    *validFaceCount = valid;
}

// The body that bodyId names, when it is a kernel body of the document; logs why it is not.
cvBody DocumentBodyForEdges(QzModelDoc* document, const char* bodyText, cvEntArray<cvEdge>& listed,
                            std::string& name) {
    const cvBody candidate = QzEntityParser::ParseBody(bodyText, document);
    if (!IsKernelBody(candidate)) {
        LogLine("\tInvalid body id.");
        return 0;
    }
    document->IndexOfBody(candidate, &name);
    LogLine("\tFind Body as: " + name);
    if (PK_BODY_ask_edges(candidate, listed.CountOut(), listed.DataOut()) != PK_ERROR_no_errors) {
        LogLine("\tInvalid body: failed to get edges.");
        return 0;
    }
    const std::vector<cvBody> alive = document->AliveBodies();
    if (std::find(alive.begin(), alive.end(), candidate) == alive.end()) {
        LogLine(std::to_string(candidate) + " body is not belong to current document.");
        return 0;
    }
    return candidate;
}

void LogValidEdges(const std::string& bodyName, const cvEntArray<cvEdge>& listed,
                   const cvEntArray<cvEdge>& edges, int valid) {
    std::string line = "\tValid edges: n = " + std::to_string(valid) + ": ";
    for (int i = 0; i < valid; ++i) {
        const auto at = std::find(listed.begin(), listed.end(), edges[i]);
        line += bodyName + "Edge#" + std::to_string(at - listed.begin() + 1) + ", ";
    }
    LogLine(line);
}

}  // namespace

// Resolves edges on the body that bodyId names; unlike the face check, it does not derive a body
// from the ids. Results are cleared first, so a refusal shows as body 0, which callers have to
// test before using the edges.
void CheckInputBodyEdges(cvEntArray<cvEdge>& edges, QzModelDoc* document, const char* bodyId,
                         int count, const char* const* edgeIds, cvBody* body, int* validEdgeCount) {
    edges.Release();
    *body = 0;
    *validEdgeCount = 0;
    if (document == nullptr || !RequireList(count, edgeIds, "edges")) {
        return;
    }
    // A negative count is treated as an empty list.
    count = std::max(count, 0);
    const char* bodyText = InputText(bodyId);
    LogLine(std::string("\tCheck the input body: ") + bodyText);
    cvEntArray<cvEdge> listed;
    std::string name;
    const cvBody candidate = DocumentBodyForEdges(document, bodyText, listed, name);
    if (candidate == 0) {
        return;
    }
    // One slot per edge of the body, and more when ids repeat beyond that.
    edges.Allocate(std::max(listed.Size(), count));
    LogInputIds(count, edgeIds, "edges");
    int valid = 0;
    for (int i = 0; i < count; ++i) {
        const char* id = InputText(edgeIds[i]);
        const cvEdge edge = QzEntityParser::ParseEdge(id, document);
        // Repeated edges are kept, each in its own slot: 15 ids on a body of 12 edges get 15
        // slots.
        if (edge != 0 && GetEdgeBody(edge) == candidate && valid < edges.Size()) {
            edges[valid++] = edge;
        } else {
            LogLine(std::string("\tInvlid edge: ") + id);
        }
    }
    LogValidEdges(name, listed, edges, valid);
    *body = candidate;
    *validEdgeCount = valid;
}

// Only a body made from a sketch is put under the guard; a body the user already had is left out,
// so a failed request does not remove it.
QzSketchBodyGuard::QzSketchBodyGuard(QzModelDoc* document, cvBody body, bool fromSketch)
    : guard_(document) {
    if (fromSketch && body != 0) {
        guard_.Add(body);
    }
}

// Picks the body in a fixed order: the one shared by the ids, then a sketch named by bodyId, then
// a body named by bodyId. The sketch flag is set before its body is built and stays true if that
// fails, so test body before relying on it.
void CheckInputBodyFaces(cvEntArray<cvFace>& faces, QzModelDoc* document, const char* bodyId,
                         int count, const char* const* faceIds, cvBody* body, int* validFaceCount,
                         bool* fromSketch) {
    faces.Release();
    *body = 0;
    *validFaceCount = 0;
    *fromSketch = false;
    if (document == nullptr || !RequireList(count, faceIds, "faces")) {
        return;
    }
    count = std::max(count, 0);
    const char* bodyText = InputText(bodyId);
    // When the ids agree on a body, bodyId is not consulted, even if it names something else.
    const cvBody common = CommonBody(document, count, faceIds);
    if (common != 0) {
        LogLine("\tFind commond body.");
    } else {
        QzEntity* sketch = QzEntityParser::ParseEntity(QzEntityType_SketchBase, bodyText, document);
        if (sketch != nullptr && sketch->IsKindOf(QzEntityType_SketchBase)) {
            *fromSketch = true;
            MakeSketchBody(faces, document, bodyText, sketch, body, validFaceCount);
            return;
        }
    }
    // Ids spread over bodies 7 and 9 arrive here with common 0. If bodyId names 7, the faces on 7
    // are kept and those on 9 are logged and dropped.
    ResolveBodyFaces(faces, document, bodyText, common, count, faceIds, body, validFaceCount);
}
