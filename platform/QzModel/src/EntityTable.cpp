// The entity table: tags, records, staged edits, geometry entities, kernel memory, the journal
// and the failure path of the call wrapper. Lookups throw PkFailure; nothing here logs.
#include "EntityTable.h"

#include "SessionState.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qzmodel {

namespace {
// Zero is never handed out, so it can stand for "no entity". ResetModel does not touch this
// counter.
PK_ENTITY_t g_lastTag = 0;  // process-wide so that a restarted session never reuses a tag
// Null means journalling is off; JournalLine and FlushJournal then do nothing.
FILE* g_journal = nullptr;

// Written in front of each block that AllocateKernel returns, so FreeKernel can recover the size
// and the allocator from the pointer alone.
struct KernelBlockHeader {
    size_t bytes;
    unsigned magic;
    // Kept per block because the registered callbacks can change between a block's allocation and
    // its release.
    unsigned viaFrustrum;
};
constexpr unsigned kBlockMagic = 0x514b4d42u;
// The caller's pointer lies this many bytes past the start of the block, so AllocateKernel and
// FreeKernel must use the same value. The assertion below keeps the header from running into the
// caller's data.
constexpr size_t kHeaderSize = 16;
static_assert(sizeof(KernelBlockHeader) <= kHeaderSize);
}  // namespace

// The one session of the process, built on first use. Stopping and restarting reuses this object,
// so state is cleared by ResetModel rather than by destruction.
Session& CurrentSession() {
    static Session session;
    return session;
}

int& CallDepth() {
    return CurrentSession().callDepth;
}

bool SessionRunning() {
    return CurrentSession().running;
}

// Recursive, so a thread that already holds the lock can enter another locked function without
// deadlocking itself.
std::recursive_mutex& ApiLock() {
    static std::recursive_mutex lock;
    return lock;
}

void Fail(PK_ERROR_code_t code, PK_ENTITY_t entity) {
    throw PkFailure(code, entity);
}

// Increments a plain static with no lock of its own, so callers must already be serialised. A tag
// taken for an edit that is never committed is not given back, which leaves a harmless gap in the
// numbering.
PK_ENTITY_t NewTag() {
    // Refuses at the top of the int range, since one more increment would overflow.
    if (g_lastTag == INT_MAX)
        throw PkFailure(PK_ERROR_memory_full, 0, PK_ERROR_serious);
    return ++g_lastTag;
}

// Returns model data and modelling switches to their starting values. The registered frustrum, the
// error callbacks and the kernel byte count are left alone, so blocks still held by the caller can
// be released through the same allocator afterwards.
void Session::ResetModel() {
    running = false;
    current = 0;
    partitions.clear();
    pmarks.clear();
    recordVersions.Clear();
    // Clear is followed by an explicit capacity, so a limit set during the previous session does
    // not carry over.
    recordVersions.SetCapacity(RecordVersionCache::kDefaultCapacityBytes);
    homeOf.clear();
    attdefs.clear();
    attdefByName.clear();
    attdefCallbacks.clear();
    generalTopology = false;
    checkSelfIntersection = true;
    checkContinuity = true;
    rollForward = false;
}

// Concatenates the lists from regions down to vertices; the body's own tag is not among them.
std::vector<PK_ENTITY_t> BodyData::AllTopology() const {
    std::vector<PK_ENTITY_t> all;
    for (const auto* list : {&regions, &shells, &faces, &loops, &fins, &edges, &vertices})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// Answers 0 both for a null shape and for one that is not bound to a tag in this body, so callers
// need no separate null test.
PK_ENTITY_t BodyData::TagOf(const TopoDS_Shape& shape) const {
    const int* tag = shape.IsNull() ? nullptr : tagOfShape.Seek(shape);
    return tag ? *tag : 0;
}

// ---------------------------------------------------------------- lookups
const Record* FindRecord(PK_ENTITY_t tag) {
    if (tag <= 0)
        return nullptr;
    Session& session = CurrentSession();
    // homeOf is only a hint. Commit does not drop the entry of a removed tag, so a hit here must
    // still be confirmed in the partition's records.
    auto home = session.homeOf.find(tag);
    if (home != session.homeOf.end()) {
        auto partition = session.partitions.find(home->second);
        if (partition != session.partitions.end())
            if (const RecordPtr* found = partition->second.state->records.Find(tag))
                return found->get();
    }
    // Reached when the hint is absent or out of date. The cost grows with the number of
    // partitions, and an unknown positive tag always pays it in full.
    for (const auto& [partitionTag, partition] : session.partitions) {
        if (const RecordPtr* found = partition.state->records.Find(tag))
            return found->get();
    }
    return nullptr;
}

// The throwing form of FindRecord: an unknown, zero or negative tag ends in bad_tag, so the
// reference returned always names a record.
const Record& RecordOf(PK_ENTITY_t tag) {
    const Record* record = FindRecord(tag);
    if (!record)
        Fail(PK_ERROR_bad_tag, tag);
    return *record;
}

// Tests for the exact class. An unknown tag is reported as bad_tag before the class is looked at.
const Record& RecordOfClass(PK_ENTITY_t tag, PK_CLASS_t cls) {
    const Record& record = RecordOf(tag);
    if (record.cls != cls)
        Fail(PK_ERROR_wrong_class, tag);
    return record;
}

PK_PARTITION_t CurrentPartition() {
    return CurrentSession().current;
}

// Also rejects 0, the value ResetModel gives the current partition, as long as no partition is
// stored under it.
Partition& PartitionOf(PK_PARTITION_t partition) {
    auto found = CurrentSession().partitions.find(partition);
    if (found == CurrentSession().partitions.end())
        Fail(PK_ERROR_bad_tag, partition);
    return found->second;
}

// ---------------------------------------------------------------- record table

// ---------------------------------------------------------------- edits
Edit::Edit(PK_PARTITION_t partition) : partition_(partition) {
    PartitionOf(partition);
}

// The tag is valid within this edit at once: Find sees the staged record, so other staged records
// can refer to it before Commit.
PK_ENTITY_t Edit::Add(Record record) {
    PK_ENTITY_t tag = NewTag();
    Put(tag, std::move(record));
    return tag;
}

// Overwrites whatever partition the record carried, so a record copied from another partition is
// restamped for this one. A second Put of the same tag replaces the first.
void Edit::Put(PK_ENTITY_t tag, Record record) {
    record.partition = partition_;
    changes_[tag] = std::make_shared<const Record>(std::move(record));
}

// A null pointer in changes_ marks a removal, which Find and Commit tell apart from a tag that was
// not staged at all.
void Edit::Remove(PK_ENTITY_t tag) {
    changes_[tag] = nullptr;
}

// Looks in the staged changes, then in this edit's partition, then everywhere. A tag staged for
// removal answers null here, even though its committed record still exists.
const Record* Edit::Find(PK_ENTITY_t tag) const {
    auto staged = changes_.find(tag);
    if (staged != changes_.end())
        return staged->second.get();
    if (const RecordPtr* found = PartitionOf(partition_).state->records.Find(tag))
        return found->get();
    return FindRecord(tag);  // a source in another partition (a copy between partitions)
}

void Edit::Commit() {
    // Leaves early so that an empty edit does not copy a state shared with a mark.
    if (changes_.empty())
        return;
    Partition& partition = PartitionOf(partition_);
    // A state shared with a mark is copied once; the copy is swapped in only when complete.
    std::shared_ptr<PartitionState> next;
    // A count of 1 means only the partition holds this state, so it can be changed in place. With
    // one mark holding it too the count is 2, and the change goes to a copy while the mark keeps
    // the old records.
    if (partition.state.use_count() == 1)
        next = std::const_pointer_cast<PartitionState>(partition.state);
    else
        next = std::make_shared<PartitionState>(*partition.state);
    // Homes are written before any record moves. If an insertion throws here the records are still
    // untouched, and a home without its record merely sends FindRecord on to its full search.
    auto& homeOf = CurrentSession().homeOf;
    for (auto& [tag, record] : changes_) {
        if (record)
            homeOf[tag] = partition_;
    }
    // Moving the record out empties the staged pointer, so after this loop changes_ can no longer
    // tell additions from removals; it is cleared below.
    for (auto& [tag, record] : changes_) {
        if (record)
            next->records.Set(tag, std::move(record));
        else
            next->records.Erase(tag);
    }
    partition.state = std::move(next);
    changes_.clear();
}

// ---------------------------------------------------------------- geometry entities
PK_CLASS_t ClassOfCurve(const Handle(Geom_Curve) & curve) {
    if (curve.IsNull())
        return PK_CLASS_null;
    if (curve->IsKind(STANDARD_TYPE(Geom_Line)))
        return PK_CLASS_line;
    if (curve->IsKind(STANDARD_TYPE(Geom_Circle)))
        return PK_CLASS_circle;
    if (curve->IsKind(STANDARD_TYPE(Geom_Ellipse)))
        return PK_CLASS_ellipse;
    if (curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ||
        curve->IsKind(STANDARD_TYPE(Geom_BezierCurve)))
        return PK_CLASS_bcurve;
    if (curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        return PK_CLASS_trcurve;
    return PK_CLASS_icurve;
}

PK_CLASS_t ClassOfSurface(const Handle(Geom_Surface) & surface) {
    if (surface.IsNull())
        return PK_CLASS_null;
    // Unlike a trimmed curve, a trimmed surface takes the class of its basis; the recursion also
    // handles a basis that is trimmed itself. A trimmed plane therefore gives PK_CLASS_plane.
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        return ClassOfSurface(trimmed->BasisSurface());
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane)))
        return PK_CLASS_plane;
    if (surface->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
        return PK_CLASS_cyl;
    if (surface->IsKind(STANDARD_TYPE(Geom_ConicalSurface)))
        return PK_CLASS_cone;
    if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface)))
        return PK_CLASS_sphere;
    if (surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
        return PK_CLASS_torus;
    if (surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ||
        surface->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        return PK_CLASS_bsurf;
    if (surface->IsKind(STANDARD_TYPE(Geom_OffsetSurface)))
        return PK_CLASS_offset;
    if (surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
        return PK_CLASS_swept;
    if (surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)))
        return PK_CLASS_spun;
    return PK_CLASS_fsurf;
}

// A range test that relies on the numeric order of the class tokens, as does IsSurfaceClass. A
// token added outside the range would not be recognised.
bool IsCurveClass(PK_CLASS_t cls) {
    return cls >= PK_CLASS_line && cls <= PK_CLASS_trcurve;
}
bool IsSurfaceClass(PK_CLASS_t cls) {
    return cls >= PK_CLASS_plane && cls <= PK_CLASS_fsurf;
}

// Only stages the entity, so the caller can combine it with other changes and must commit the edit
// itself. The payload is const because records are shared.
PK_ENTITY_t AddGeometry(Edit& edit, PK_CLASS_t cls, GeometryData data) {
    Record record;
    record.cls = cls;
    record.payload = std::make_shared<const GeometryData>(std::move(data));
    return edit.Add(std::move(record));
}

namespace {
// One edit per entity: the new geometry is visible to lookups as soon as this returns.
PK_ENTITY_t CreateGeometryEntity(PK_CLASS_t cls, GeometryData data) {
    Edit edit;
    PK_ENTITY_t tag = AddGeometry(edit, cls, std::move(data));
    edit.Commit();
    return tag;
}
}  // namespace

// Stores the handle without copying the geometry, so the caller must not modify the curve
// afterwards. CreateSurfaceEntity works the same way.
PK_CURVE_t CreateCurveEntity(const Handle(Geom_Curve) & curve) {
    Require(!curve.IsNull(), PK_ERROR_null_argument);
    GeometryData data;
    data.curve = curve;
    return CreateGeometryEntity(ClassOfCurve(curve), std::move(data));
}

PK_SURF_t CreateSurfaceEntity(const Handle(Geom_Surface) & surface) {
    Require(!surface.IsNull(), PK_ERROR_null_argument);
    GeometryData data;
    data.surface = surface;
    return CreateGeometryEntity(ClassOfSurface(surface), std::move(data));
}

PK_POINT_t CreatePointEntity(const gp_Pnt& point) {
    GeometryData data;
    data.point = point;
    return CreateGeometryEntity(PK_CLASS_point, std::move(data));
}

PK_TRANSF_t CreateTransformEntity(const gp_Trsf& transform) {
    GeometryData data;
    data.transform = transform;
    return CreateGeometryEntity(PK_CLASS_transf, std::move(data));
}

// As gives null when the record's payload is of another kind, such as a body, which becomes
// wrong_class.
const GeometryData& GeometryOf(PK_ENTITY_t tag) {
    const GeometryData* data = RecordOf(tag).As<GeometryData>();
    if (!data)
        Fail(PK_ERROR_wrong_class, tag);
    return *data;
}

// Decides by the handle, not the class token, so every curve class is accepted while a surface,
// point or transform is refused.
Handle(Geom_Curve) CurveOf(PK_ENTITY_t tag) {
    const GeometryData& data = GeometryOf(tag);
    if (data.curve.IsNull())
        Fail(PK_ERROR_wrong_class, tag);
    return data.curve;
}

Handle(Geom_Surface) SurfaceOf(PK_ENTITY_t tag) {
    const GeometryData& data = GeometryOf(tag);
    if (data.surface.IsNull())
        Fail(PK_ERROR_wrong_class, tag);
    return data.surface;
}

// The class must be checked because every GeometryData has a point member; unlike a null handle,
// an unset point cannot be recognised. TransformOf checks for the same reason.
gp_Pnt PointOf(PK_ENTITY_t tag) {
    if (RecordOf(tag).cls != PK_CLASS_point)
        Fail(PK_ERROR_wrong_class, tag);
    return GeometryOf(tag).point;
}

gp_Trsf TransformOf(PK_ENTITY_t tag) {
    if (RecordOf(tag).cls != PK_CLASS_transf)
        Fail(PK_ERROR_wrong_class, tag);
    return GeometryOf(tag).transform;
}

// ---------------------------------------------------------------- kernel memory
void* AllocateKernel(size_t bytes) {
    Session& session = CurrentSession();
    size_t total = bytes + kHeaderSize;
    void* block = nullptr;
    bool viaFrustrum = session.frustrum.fmallo != nullptr;
    if (viaFrustrum) {
        // The frustrum callback takes its size as an int, so a larger total is refused before the
        // cast could truncate it.
        if (total > static_cast<size_t>(INT_MAX))
            Fail(PK_ERROR_memory_full);
        int size = static_cast<int>(total), ifail = 0;
        // The callback reports failure through ifail; whatever it left in block is then ignored,
        // and both allocators share the null test below.
        session.frustrum.fmallo(&size, &block, &ifail);
        if (ifail != 0)
            block = nullptr;
    } else {
        block = std::malloc(total);
    }
    if (!block)
        throw PkFailure(PK_ERROR_memory_full, 0, PK_ERROR_serious);
    auto* header = static_cast<KernelBlockHeader*>(block);
    header->bytes = bytes;
    header->magic = kBlockMagic;
    header->viaFrustrum = viaFrustrum ? 1u : 0u;
    session.kernelBytes += static_cast<long>(bytes);
    return static_cast<char*>(block) + kHeaderSize;
}

// Accepts null as a no-op. Otherwise the pointer must be exactly the one AllocateKernel returned,
// since the header is read from the bytes just before it.
void FreeKernel(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kHeaderSize;
    auto* header = static_cast<KernelBlockHeader*>(block);
    Require(header->magic == kBlockMagic, PK_ERROR_bad_value);
    Session& session = CurrentSession();
    header->magic = 0;  // a second free of the same block is refused above
    session.kernelBytes -= static_cast<long>(header->bytes);
    // The size passed back includes the header, matching what fmallo was asked for, whereas
    // kernelBytes counts only the caller's bytes.
    int size = static_cast<int>(header->bytes + kHeaderSize);
    if (header->viaFrustrum && session.frustrum.fmfree) {
        int ifail = 0;
        session.frustrum.fmfree(&size, &block, &ifail);
    } else if (!header->viaFrustrum) {
        // A malloc block goes back to free even if a frustrum has been registered since it was
        // allocated.
        std::free(block);
    }
    // A block from an allocator that has since been unregistered is left to that allocator.
}

// The extra byte carries the terminating zero. The caller owns the copy and releases it through
// FreeKernel.
char* KernelString(const std::string& text) {
    char* copy = static_cast<char*>(AllocateKernel(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// ---------------------------------------------------------------- journal and failures
bool JournalOpen() {
    return g_journal != nullptr;
}

// Successful calls are buffered, since a flush per call costs a system call on every query;
// a failing call flushes at once, so the line that explains a failure is on disk before the
// caller reacts to it, and so does the session's stop.
bool OpenJournal(const std::string& path) {
    // The old journal is closed before the new one is opened, so a path that cannot be opened
    // leaves no journal at all. An empty path switches journalling off and also answers false.
    if (g_journal)
        std::fclose(g_journal);
    g_journal = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    // Must come before the first write, because setvbuf is only valid on a stream that has not
    // been used yet.
    if (g_journal)
        std::setvbuf(g_journal, nullptr, _IOFBF, 1 << 16);
    return g_journal != nullptr;
}

void FlushJournal() {
    if (g_journal)
        std::fflush(g_journal);
}

void CloseJournal() {
    if (g_journal)
        std::fclose(g_journal);
    // Cleared so that a later close or open does not close the same stream twice.
    g_journal = nullptr;
}

void JournalLine(const char* function, const std::string& arguments, PK_ERROR_code_t code) {
    if (!g_journal)
        return;
    std::fprintf(g_journal, "%s(%s) -> %d\n", function, arguments.c_str(), code);
    if (code != PK_ERROR_no_errors)
        std::fflush(g_journal);
}

// Call only from inside a catch block: the bare throw raises the current exception again to sort
// it by type, and with none active it would terminate the process. Only a PkFailure sets entity;
// in the other cases the caller's initial value stands.
PK_ERROR_code_t CodeOfCurrentException(PK_ENTITY_t& entity, int& severity) {
    try {
        throw;
    } catch (const PkFailure& failure) {
        entity = failure.entity();
        severity = failure.severity();
        return failure.code();
    } catch (const Standard_Failure&) {
        severity = PK_ERROR_mild;
        return PK_ERROR_modelling_failed;
    } catch (const std::bad_alloc&) {
        severity = PK_ERROR_serious;
        return PK_ERROR_memory_full;
    } catch (...) {
        severity = PK_ERROR_serious;
        return PK_ERROR_internal;
    }
}

// Returns string literals, so the result needs no freeing. A new error code needs a case here, or
// the handler is told PK_ERROR_unknown.
const char* ErrorToken(PK_ERROR_code_t code) {
    switch (code) {
        case PK_ERROR_bad_tag:
            return "PK_ERROR_bad_tag";
        case PK_ERROR_wrong_class:
            return "PK_ERROR_wrong_class";
        case PK_ERROR_bad_value:
            return "PK_ERROR_bad_value";
        case PK_ERROR_null_argument:
            return "PK_ERROR_null_argument";
        case PK_ERROR_bad_option_version:
            return "PK_ERROR_bad_option_version";
        case PK_ERROR_not_started:
            return "PK_ERROR_not_started";
        case PK_ERROR_already_started:
            return "PK_ERROR_already_started";
        case PK_ERROR_memory_full:
            return "PK_ERROR_memory_full";
        case PK_ERROR_partition_not_empty:
            return "PK_ERROR_partition_not_empty";
        case PK_ERROR_bad_pmark:
            return "PK_ERROR_bad_pmark";
        case PK_ERROR_file_access:
            return "PK_ERROR_file_access";
        case PK_ERROR_corrupt_file:
            return "PK_ERROR_corrupt_file";
        case PK_ERROR_modelling_failed:
            return "PK_ERROR_modelling_failed";
        case PK_ERROR_boolean_failed:
            return "PK_ERROR_boolean_failed";
        case PK_ERROR_bad_field:
            return "PK_ERROR_bad_field";
        case PK_ERROR_unsupported:
            return "PK_ERROR_unsupported";
        case PK_ERROR_delta_failed:
            return "PK_ERROR_delta_failed";
        case PK_ERROR_current_partition:
            return "PK_ERROR_current_partition";
        case PK_ERROR_attdef_exists:
            return "PK_ERROR_attdef_exists";
        case PK_ERROR_cant_be_periodic:
            return "PK_ERROR_cant_be_periodic";
        case PK_ERROR_internal:
            return "PK_ERROR_internal";
        default:
            return "PK_ERROR_unknown";
    }
}

// Hands the failure to the registered handler, if there is one, and returns the code unchanged so
// the caller can pass it straight on.
PK_ERROR_code_t ReportFailure(const char* function, PK_ERROR_code_t code, int severity,
                              PK_ENTITY_t entity) {
    PK_ERROR_handler_f handler = CurrentSession().errorCallbacks.handler_fn;
    if (!handler)
        return code;
    // Zeroing the struct matters for the copies below: strncpy stops one byte short of each
    // buffer, so a name that is too long is cut and still ends in a zero.
    PK_ERROR_sf_t error{};
    std::strncpy(error.function, function, sizeof(error.function) - 1);
    std::strncpy(error.code_token, ErrorToken(code), sizeof(error.code_token) - 1);
    error.code = code;
    error.severity = severity;
    error.entity = entity;
    handler(&error);  // may throw; the failed call has changed nothing
    return code;
}

}  // namespace qzmodel
