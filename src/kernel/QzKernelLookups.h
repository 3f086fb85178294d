// Lookups of kernel bodies, faces and edges by id and text, of entities by saved id and of
// documents by id or identifier; body ids, file kinds and one-line entity descriptions. QzModeler
// derives from this class, so these are QzModeler's statics. Lookups answer null, 0, -1, false
// or "null"; nothing throws. Callers hold ApiMutex.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRPtrWrapper.h"

#include <cstdint>
#include <string>
#include <vector>

class QzEntity;
class QzModelDoc;
class QzUnit;
class zRcbGeometry;

class VARNHOLT_API QzKernelLookups {
public:
    // The first live entity with a saved id equal to savedId; null for savedId < 1.
    static QzEntity* GetQzEntityBySavedId(std::int64_t savedId);
    // Sets every live entity's saved id to 0 (once a document file has been read).
    static void ClearEntitySavedId();

    // The body's id, kept while the body-id map says the body owns it; a body read from a file
    // or copied with its attributes gets a new id and keeps the one it carried as its saved id.
    // 0 for a null body.
    static std::int64_t UUID(cvBody body);
    // Faces and edges are named by their negated tag.
    static int UUIDOfFace(cvFace face) { return -face; }
    static int UUIDOfEdge(cvEdge edge) { return -edge; }
    // The id the body had in the file it was read from; 0 when none.
    static std::int64_t SavedUUID(cvBody body);

    // The body of the id (bySavedId false), or the first body in id order whose saved id is id
    // (bySavedId true, null for id < 1). Only a tag that is still a kernel body is answered.
    static cvBody GetBody(std::int64_t id, bool bySavedId);
    // The body of a decimal id; null for a null text and for values below 1 or above the last id
    // drawn.
    static cvBody GetBody(const char* text);
    // The face (edge) whose negated tag the decimal text holds; null for a null text, a number
    // that is no negated 32-bit tag, or a tag that is no face (edge).
    static cvFace GetFace(const char* text);
    static cvEdge GetEdge(const char* text);

    // The first live document whose id is the text's number or whose identifier is the text
    // (ignoring case); null without an engine object or for a null or empty text.
    static QzModelDoc* GetModelDoc(const char* text);
    // Every live document in id order; logs the kernel's memory figures unless the modeller is
    // the Corvid cloud one.
    static std::vector<const QzModelDoc*> AllDocuments();
    // Deletes a live document that is not undone. Always true.
    static bool CloseModelDoc(const QzModelDoc* document);
    // True when a live document that is not undone has references.
    static bool IsModelDocReferencedBy(const QzModelDoc* document);

    // By the path's ending, without regard to case: 0 ".x_b", 1 ".x_t", 2 ".stp" or ".step",
    // 3 ".qzdoc"; -1 for anything else and for a bare ending without a name.
    static int GetModelFileFormat(const std::string& path);

    // A short text for the body, face or edge of the id: the kernel class name, radii and the
    // area or length in the unit; "null" when the id names none. A given geometry holder
    // receives the face's bounded surface or the edge's trimmed curve.
    static std::string PkEntityInfo(std::int64_t id, const QzUnit& unit,
                                    zRPtrWrapper<zRcbGeometry*>* geometry);
};
