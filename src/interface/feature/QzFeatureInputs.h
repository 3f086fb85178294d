// Resolution of a feature request's input texts into kernel edges or faces of one body of the
// document: a body and its edges or faces, or a sketch made into a new body. Each check is logged;
// every failure leaves a null body and an empty array, and texts that name nothing are logged and
// skipped.
#pragma once

#include "kernel/QzInterfaceGuards.h"
#include "kernel/pkMemory.h"

class QzModelDoc;

// The faces that the ids name of one body: the body common to every face (or edge) id when
// there is one, else the sketch that bodyId names made into a body of the document (all its
// faces; fromSketch set), else the body that bodyId names. faces receives the body's valid
// faces in the order of the ids (slots for every face of the body, the first validFaceCount
// filled), body the body (0 on failure). Runs inside the caller's transaction with the
// document's partition current; a body made from a sketch is the caller's to keep or delete.
void CheckInputBodyFaces(cvEntArray<cvFace>& faces, QzModelDoc* document, const char* bodyId,
                         int count, const char* const* faceIds, cvBody* body, int* validFaceCount,
                         bool* fromSketch);

// The edges that the ids name of the body that bodyId names: edges receives them in the order of
// the ids (slots for every edge of the body, the first validEdgeCount filled; duplicates kept),
// body the body (0 when bodyId names no body of the document). Ids of no edge of that body
// are logged and skipped.
void CheckInputBodyEdges(cvEntArray<cvEdge>& edges, QzModelDoc* document, const char* bodyId,
                         int count, const char* const* edgeIds, cvBody* body, int* validEdgeCount);

// Guards a body that CheckInputBodyFaces made from a sketch: it is deleted through the document
// when the request leaves without Keep (a failure or an exception).
class QzSketchBodyGuard {
public:
    QzSketchBodyGuard(QzModelDoc* document, cvBody body, bool fromSketch);
    // The operation succeeded: the body is part of its result.
    void Keep() { guard_.Clear(); }

private:
    AutoDeleteCvEntity guard_;
};
