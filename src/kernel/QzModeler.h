// QzModeler, the process-wide engine: its start and stop, the users' active documents, its
// registry of live entities, the entity id counter, the process default unit, the log writers
// and the modelling operations that make wires, sheets and swept bodies from sketch curves.
// Lookups answer null or false, never throw; only the start can raise (no thread); a modelling
// operation that fails answers 0 or false with the kernel session as it was.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"
#include "entity/QzUnit.h"
#include "kernel/QzCurveIntersection.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzKernelLookups.h"
#include "kernel/QzPartition.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbFrame.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QzEntityReference;
class QzModelDoc;
class QzUserManager;
class zRcbSurface;
class zRcbTrimmedCurve;

// The configuration statics (gsGMEngineTye, IsCorvidModeler, KernelInfo, ...), the dummy
// partition (SwitchToDummyPartition) and the kernel and document lookups (GetBody, GetFace,
// GetModelDoc, ...) come from the bases.
class VARNHOLT_API QzModeler : public QzEngineConfig,
                               public QzEnginePartitions,
                               public QzKernelLookups {
public:
    QzModeler(const QzModeler&) = delete;
    QzModeler& operator=(const QzModeler&) = delete;

    // The engine object, null while the engine is stopped.
    static QzModeler* DefaultModeler() { return defaultModeler_; }

    // The documents of parts read from a file (STEP import; kernel part files later): loose
    // bodies go into the target part, or into a new part named by the file's title that takes
    // the first body's colour. A body that cannot be taken into the part is deleted. Null, with
    // error set, when there is nothing to read ("The file contains nothing.") and for a kernel
    // assembly among the parts, which cannot be read yet; nothing is made then.
    static QzModelDoc* ProcessReadParts(QzModelDoc* target, int count, const int* parts,
                                        const std::string& path, std::string& error, bool asPart,
                                        bool deleteRedundant);
    // The file name after the last "/" or "\\" (a separator in first place splits nothing),
    // without its last "." and what follows (a dot in first place stays).
    static std::string FileTitleOfPath(const std::string& path);

    // Makes the engine object; false when one exists already. Entities made before this call
    // stay unregistered for good. The engine start calls it.
    static bool CreateEngineObject();
    // Destroys the engine object and its registry; the entities themselves are not touched and
    // no longer count as live. False when there is none. The engine stop calls it.
    static bool DestroyEngineObject();

    // Enters an entity made while this engine object exists; a second insertion, a copy (which
    // shares its source's id) and an entity older than the engine object are left out. True.
    static bool InsertEntity(const QzEntity* entity);
    // Erases the entity from the live-entity set. True.
    static bool RemoveEntity(const QzEntity* entity);

    // True when the pointer is in the live-entity set. The pointer is looked up by address and
    // never dereferenced, so a pointer to a destroyed entity answers false; a new entity made
    // at the same address answers true (it is live).
    static bool IsLiveEntity(const QzEntity* entity);
    // True when `entity` is registered under `id`: a pointer whose object died and whose
    // address now holds another entity fails, because the new object has a new id. The
    // pointer is never dereferenced.
    static bool IsLiveEntity(const QzEntity* entity, std::int64_t id);
    // The registry slot a live entity holds, kNoRegistrySlot when it is not live. An entity
    // gives its slot back when it leaves the registry; another may hold it afterwards.
    static constexpr std::uint32_t kNoRegistrySlot = UINT32_MAX;
    static std::uint32_t RegistrySlot(const QzEntity* entity);
    // IsLiveEntity(entity, id) asked of the slot the entity held when it was recorded: while
    // it still holds that slot the answer needs no map lookup. A slot held by anything else
    // (the entity left, or entered again elsewhere) is asked of the map.
    static bool IsLiveEntity(const QzEntity* entity, std::int64_t id, std::uint32_t slot) {
        if (entity != nullptr && defaultModeler_ != nullptr &&
            slot < defaultModeler_->slots_.size()) {
            const LiveSlot& held = defaultModeler_->slots_[slot];
            if (held.entity == entity && held.id == id) {
                return true;
            }
        }
        return IsLiveEntity(entity, id);
    }
    // Validity: live and, for a transactional entity, not flagged undone (undone ones count
    // only when acceptUndone is set). A dead pointer is never dereferenced.
    static bool ValidEntity(const QzEntity* entity, bool acceptUndone = false);
    // The same for a stored pointer together with the id recorded with it.
    static bool ValidEntity(const QzEntity* entity, std::int64_t id, bool acceptUndone = false);

    // Draws the next id of the process-wide counter (first id 1; never reset, never reused).
    static std::int64_t Require_an_uuid();
    // The last id drawn.
    static std::int64_t CurrentUuid();

    // The live entity with this id; null for ids below 1, above the counter, or not live.
    static QzEntity* GetQzEntity(std::int64_t id);
    // The same for an id written in decimal (read as atoll reads it); null for a null text.
    static QzEntity* GetQzEntity(const char* text);
    // Calls `callback` for each live entity in id order (the order of creation) until it
    // answers true (stop).
    static void EnumerateLiveEntities(const std::function<bool(QzEntity*)>& callback);
    static std::size_t NumberOfLiveEntities();

    // The unit new documents take; "mm" until the configuration names another.
    static const QzUnit& DefaultUnit() { return gsDefaultUnit; }
    static QzUnit gsDefaultUnit;

    // The log writers of the library (see kernel/QzLog.h); they answer the logger's result.
    static bool WriteLogLine(const char* text, bool newEntry, bool endLine);
    static bool WriteLogLine(const char16_t* text, bool newEntry, bool endLine);

    // ---- Engine start and stop (QzModelerLifecycle.cpp) ----
    // Starts the engine when it is stopped (configuration, log, journal, kernel session), then
    // gives a user of id 0 or above without an active document a new empty part (web mode).
    // Raises std::system_error when the clean-up thread cannot be made; true otherwise.
    static bool StartEngine(int user, bool webMode);
    // Deletes every document and user and stops the kernel session; the user is not used. True.
    static bool StopEngine(int user);
    // The engine object's mode; true when there is none.
    static bool IsWebMode();
    // Names the kernel journal: "QzModelJournals/" beside the host executable, one file per
    // start named by the local time and the process id. Whether the journal opened.
    static bool InitializeQzModelLog2();
    // The journal path of the last InitializeQzModelLog2, empty before.
    static std::string KernelJournalPath();
    // The host's current directory when the engine last started, as an absolute path with a
    // trailing "/"; the engine never changes the directory. Empty before the first start.
    static std::string StartDirectory();
    // Whether the kernel session runs (started by StartEngine, stopped by StopEngine).
    static bool KernelSessionStarted();

    // ---- Users (QzModelerLifecycle.cpp) ----
    // The engine object's user manager; null without one.
    static QzUserManager* UserManager();
    // The user's valid active document, touched and logged; null when there is none.
    static QzModelDoc* ActiveModelDoc(int userId);
    // Makes a valid document the user's active one, making the user when it is new.
    static bool SwitchActiveModelDoc(int userId, QzModelDoc* document);

    // ---- Wires and sheets from trimmed curves (QzCurveBodies.cpp) ----
    // Each answers a new body of the current partition, or 0 with the session as it was.
    // MakeWireBodyFromCurves without the end vertices.
    static cvBody CreateWireFromSketch(const std::vector<const zRcbTrimmedCurve*>& curves,
                                       bool imprintStart, double tolerance);
    // A sheet bounded by the curves as one closed wire, its face on the surface the curves lie
    // on or a fitted one; 0 for an open chain or a face that fails its fit check.
    static cvBody CreateSheetFromSketch(const std::vector<const zRcbTrimmedCurve*>& curves,
                                        double tolerance);
    // A sheet on the surface trimmed by the curves as one loop, the tolerance clamped into
    // [LengthAccuracy, 0.0001]; a null surface gives CreateSheetFromSketch's sheet.
    static cvBody CreateTrimmedSheetFromSketch(const zRcbSurface* surface,
                                               const std::vector<const zRcbTrimmedCurve*>& curves,
                                               double tolerance);
    // A sheet on the surface trimmed by several loops (loop index = list index), the tolerance
    // as given; loops that bound separate faces are accepted. 0 for a null surface.
    static cvBody CreateTrimmedSheetFromSketch(
        const zRcbSurface* surface, const std::vector<std::vector<const zRcbTrimmedCurve*>>& loops,
        double tolerance);

    // ---- Extrusion and spin of faces (document/QzExtrudeFaces.cpp) ----
    // Sweeps the faces of the body (all of them when faceCount < 1 or faces is null) along the
    // vector (extrude) or spins them about the axis by the angle, adding material when the
    // motion leaves the first face's outward side and removing it otherwise: a solid's faces
    // are offset, a sheet's or a solid's faces swept as a new body that joins the document or is
    // united with or subtracted from the body, a wire swept whole. False, with the session and
    // the document as they were, for a null body, a face whose point lies on the spin axis or
    // any kernel refusal.
    static bool ExtrudeOrSpinFaces(QzModelDoc* doc, cvBody* body, int faceCount,
                                   const cvFace* faces, bool extrude,
                                   const zRVector3<double>& vector, const zRcbAxis& axis,
                                   double angle);

    // ---- Sheets by imprinting sketch curves (QzImprintSheet.cpp) ----
    // The sheet whose faces are exactly the regions the curves enclose on the surface: a sheet
    // that holds every curve, imprinted with them (each new edge carrying its curve's tag as
    // SID), less the regions outside by parity. The tolerance is clamped into
    // [LengthAccuracy, 0.0001]; a null surface gives CreateSheetFromSketch's sheet. 0, with the
    // session rolled back, for no curves or any failure.
    static cvBody CreateTrimmedSheetFromSketchByImprint(
        const zRcbSurface* surface, const std::vector<const zRcbTrimmedCurve*>& curves,
        double tolerance);

    // ---- Bodies swept along a path (document/QzModelerSweptBody.cpp) ----
    // Sweeps the profile along a wire made from the path curves, from the wire's start vertex,
    // and adds the new body to the document. The path wire is deleted on every way out; any
    // failure answers false with the session and the document as they were.
    static bool MakeSweptBody(QzModelDoc* document, cvBody* profile,
                              const std::vector<const zRcbTrimmedCurve*>& pathCurves, bool flag);

    // ---- Axes and curves named by entity addresses (assembly/QzAxisFromAddress.cpp) ----
    // The axis of the edge, face or model entity the address names, tried in that order (the
    // first kind found decides), with a new reference to it; a null reference when there is no
    // axis, the axis then possibly partly written. Every decision is logged.
    static zRPtrWrapper<QzEntityReference*> GetAxisFromObject(QzModelDoc* doc, const char* id,
                                                              zRcbAxis& axis, bool placeOnEntity);
    // The trimmed curve of the edge or sketch curve the address names, null for a face, a sketch
    // or reference geometry (whose reference is still given) and for anything else. A given
    // reference is replaced by one to the named item, or cleared when nothing usable is named.
    static zRPtrWrapper<zRcbTrimmedCurve*> GetCurveFromObject(
        QzModelDoc* doc, const char* id, zRPtrWrapper<QzEntityReference*>* reference);

    // ---- Patterned-entity lookup (assembly/QzPatternedEntities.cpp) ----
    // The ids of the edges and faces of the document's bodies that coincide with the named edges
    // or faces under the pattern's transforms (k = -backward .. forward, by spacing along the
    // axis, or by spacing degrees about it), the inputs' own ids too when includeInputs. Empty
    // for an axis that cannot be resolved or has no direction and for a bad instance count.
    static std::set<int> GetPatternedEdgesFaces(QzModelDoc* document, bool circular, int count,
                                                const char** ids, const char* axisId,
                                                double spacing, int backward, int forward,
                                                bool includeInputs);

    // ---- Bodies from sketches (sketch/QzSketchBodies.cpp) ----
    // One body from the sketches the ids name: each sketch's closed curve groups as a sheet of
    // their regions (its open curves left out), a sketch without a closed group as a wire, later
    // bodies merged into the first. Each sketch that gave a body is marked used and hidden; the
    // body joins doc when doc is given. 0 when nothing was made.
    static cvBody CreateBodyFromSketches(QzModelDoc* doc, int count, const char** ids,
                                         double tolerance);
    // The ids of the drawn curves chained end to end with the sketch curve curveId, itself
    // included; empty for a construction curve or anything that is no sketch curve.
    static std::set<int> GetLoopedSketchCurves(QzModelDoc* doc, int curveId);

    // ---- Selection helpers (QzSelectionChains.cpp) ----
    // Each answers face or edge ids (negated kernel tags) and only reads the model.
    // Steps through the edge's choices on repeated calls with the same id: its tangent chain
    // (skipped when the edge has no tangent neighbour), then the loop of each of its fins in
    // turn, then the chain again. The choice is kept process-wide; callers hold ApiMutex, and
    // asking for another edge restarts at the chain. Empty for an id that names no edge.
    static std::set<int> GetLoopedEdges(int edgeId);
    // Every face reachable from the face through shared edges, the face included; empty for an
    // id that names no face.
    static std::set<int> GetConnectedFaces(int faceId);

    // ---- Curve crossings (QzCurveIntersection.cpp) ----
    // Every crossing of the two trimmed curves within their intervals, in the kernel's order;
    // empty for a null curve, a curve that does not convert or a kernel refusal.
    static std::vector<QzCurveIntersection> CurveIntersectCurve(const zRcbTrimmedCurve* first,
                                                                const zRcbTrimmedCurve* second);

    // ---- Built-in tests (document/QzBuiltInTests.cpp) ----
    // A 1 x 1 plate with a 0.4 x 0.4 hole, added to the document and extruded 2 up. Checks and
    // reports nothing.
    static void TestSketch(QzModelDoc* doc);
    // For every live body, its first face with one hole copied into a sheet, extruded out of the
    // face by a tenth of the face's last edge length and united with the body. Checks and
    // reports nothing.
    static void TestExtrudeFaceByCopyEdges(QzModelDoc* doc);

    // ---- Harness routes (QzHarnessCurve.cpp) ----
    // A smooth route through the points, one cubic segment per gap between distinct points,
    // leaving and reaching the ends along the directions when they are given (a zero direction
    // is none). Empty for fewer than two distinct points or a segment that cannot be made.
    static zRPtrWrapper<zRcbTrimmedCurve*> MakeHarnessCurve(
        const std::vector<zRPoint3<double>>& points, zRUnitVector3<double> startDirection,
        zRUnitVector3<double> endDirection);

private:
    QzModeler();
    virtual ~QzModeler();

    friend std::int64_t EnterNewEntityInEngine(const QzEntity* entity);
    friend void EraseEntityFromEngine(const QzEntity* entity);

    bool Register(const QzEntity* entity, std::int64_t id);
    // The id the pointer is registered under, null when it is not live (never dereferenced).
    static const std::int64_t* RegisteredId(const QzEntity* entity);
    // The undone test of a live entity.
    static bool ValidLiveEntity(const QzEntity& entity, bool acceptUndone);
    void Erase(const QzEntity* entity);

    static QzModeler* defaultModeler_;
    static std::atomic<std::int64_t> idCounter_;

    struct Registration {
        std::int64_t id = 0;
        std::uint32_t slot = kNoRegistrySlot;
    };
    struct LiveSlot {
        const QzEntity* entity = nullptr;  // null while the slot is free
        std::int64_t id = 0;
    };
    // A free slot, the table grown when none is free; the free list can always take every
    // slot back without allocating.
    std::uint32_t TakeSlot();
    void GiveBackSlot(std::uint32_t slot) noexcept;
    // Enters an entity that is not live in the slots and both maps under the id `drawId`
    // answers; answers that id.
    template <class DrawId>
    std::int64_t Enter(const QzEntity* entity, DrawId drawId);

    // Live entities by pointer with the id and slot each was registered under (the validity
    // test), and the same entries by id (lookups); walks sort them by id. The slots hold each
    // live entity with its id once more, so that records test liveness by index.
    std::unordered_map<const QzEntity*, Registration> liveEntities_;
    std::unordered_map<std::int64_t, QzEntity*> entitiesById_;
    std::vector<LiveSlot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    // Ids up to this value were drawn before this engine object existed.
    std::int64_t lastIdBeforeEngine_ = 0;
    bool webMode_ = false;
    // Owned; StopEngine deletes it before the engine object goes.
    QzUserManager* userManager_ = nullptr;
};
