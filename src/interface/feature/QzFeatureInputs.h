// Resolution of a feature request's input texts into kernel faces of one body of the document:
// a body and its faces, or a sketch made into a new body. Each check is logged; every failure
// leaves a null body and an empty array, and texts that name nothing are logged and skipped.
#pragma once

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
