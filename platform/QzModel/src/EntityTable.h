// The modelling layer's entity table: tags, immutable entity records, partitions and the
// call wrapper. Failures inside a PK function are thrown as PkFailure and turned into codes.
#pragma once
/*
  How to write a PK function in this layer (for every family, geometry included)
  -----------------------------------------------------------------------------
  PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval) {
    return qzmodel::Guarded("PK_CURVE_ask_interval", [&] {
      qzmodel::RequireArgument(interval);
      Handle(Geom_Curve) c = qzmodel::CurveOf(curve);   // throws bad_tag / wrong_class
      ...
    }, curve);                                          // main arguments for the journal
  }
  - Guarded() takes the API lock, checks that a session is running, runs the body, and turns a
    PkFailure (Fail(code)), Standard_Failure (modelling_failed), std::bad_alloc (memory_full)
    or any other exception (internal) into a code. On failure it calls the registered error
    handler (which may throw: the exception leaves the PK function), writes the journal line
    and returns the code. Use GuardedNoSession() for the few functions that work without one.
    A query whose whole body is "refuse a null out pointer, then *out = answer" is written
    ValueQuery("PK_X_ask_y", tag, out, [&] { return answer; }).
  - Records are immutable: a change makes a new Record and Put()s it. Nothing becomes visible
    before Edit::Commit(), so a body that throws half-way leaves the partition as it was. Make
    every check and every OpenCASCADE call BEFORE committing.
  - Never modify a Geom_/TopoDS_ object that a record holds (records are shared with marks):
    Copy() a curve or surface before transforming it; build new shapes.
  - Arrays handed to the caller come from AllocateKernel/OutputArray (the registered memory
    callbacks) and are freed by the caller with PK_MEMORY_free.

  Geometry entities:
    PK_CURVE_t tag = CreateCurveEntity(handle);        // current partition, class from the type
    PK_SURF_t  tag = CreateSurfaceEntity(handle);
    PK_POINT_t tag = CreatePointEntity(gp_Pnt);
    PK_TRANSF_t tag = CreateTransformEntity(gp_Trsf);
    CurveOf(tag), SurfaceOf(tag), PointOf(tag), TransformOf(tag), GeometryOf(tag) read them
    (an edge's or face's curve/surface is created on demand by PK_EDGE_ask_curve etc.).
    ClassOfCurve/ClassOfSurface give the class token of a Geom handle.
  Bodies:
    PK_BODY_t body = CreateBodyFromShape(shape);       // binds faces, edges, ... to new tags
    ReplaceBodyShape(edit, body, newShape, history);   // moves tags and attributes through an
                                                       // operation's BRepTools_History
    BodyOf(tag).shape, ShapeOf(topol tag) give the shapes.
*/

#include "QzModel/PK_types.h"

#include <BRepTools_History.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace qzmodel {

// ---------------------------------------------------------------- failures
class PkFailure : public std::exception {
public:
    PkFailure(PK_ERROR_code_t code, PK_ENTITY_t entity = 0, int severity = PK_ERROR_mild)
        : code_(code), entity_(entity), severity_(severity) {}
    const char* what() const noexcept override { return "PK failure"; }
    PK_ERROR_code_t code() const { return code_; }
    PK_ENTITY_t entity() const { return entity_; }
    int severity() const { return severity_; }

private:
    PK_ERROR_code_t code_;
    PK_ENTITY_t entity_;
    int severity_;
};

[[noreturn]] void Fail(PK_ERROR_code_t code, PK_ENTITY_t entity = 0);
inline void Require(bool condition, PK_ERROR_code_t code, PK_ENTITY_t entity = 0) {
    if (!condition)
        Fail(code, entity);
}
template <class T>
inline void RequireArgument(const T* pointer) {
    if (pointer == nullptr)
        Fail(PK_ERROR_null_argument);
}

// ---------------------------------------------------------------- records
struct AttribField {
    std::vector<int> ints;
    std::vector<double> doubles;
    std::string text;
    bool hasText = false;
};

struct AttribData {
    PK_ATTDEF_t definition = 0;
    PK_ENTITY_t owner = 0;
    std::vector<AttribField> fields;
};

struct AttdefData {
    std::string name;
    int attribClass = 0;
    std::vector<PK_CLASS_t> ownerClasses;
    std::vector<int> fieldTypes;
};

struct GeometryData {
    Handle(Geom_Curve) curve;      // curves (classes 3001-3009)
    Handle(Geom_Surface) surface;  // surfaces (4001-4011)
    Handle(Geom2d_Curve) curve2d;  // parameter-space curves, when a family needs them
    gp_Pnt point;                  // points (2501)
    gp_Trsf transform;             // transforms (2004)
};

// One topological entity of a body as bound: its tag, class, sub-shape and (loops, fins) face.
struct Binding {
    PK_ENTITY_t tag = 0;
    PK_CLASS_t cls = PK_CLASS_null;
    TopoDS_Shape shape;
    TopoDS_Shape face;
};
// A body's topology: its shape and the tags bound to its sub-shapes, each list ascending.
struct BodyData {
    TopoDS_Shape shape;
    PK_BODY_type_t type = PK_BODY_type_empty_c;
    std::vector<PK_REGION_t> regions;
    std::vector<PK_SHELL_t> shells;
    std::vector<PK_FACE_t> faces;
    std::vector<PK_LOOP_t> loops;
    std::vector<PK_FIN_t> fins;
    std::vector<PK_EDGE_t> edges;
    std::vector<PK_VERTEX_t> vertices;
    std::vector<Binding> bindings;  // every entity above with its sub-shape
    // Lookups built with the body: sub-shape (same TShape and location) to tag, the use of an
    // edge by a face {edge, face, orientation} to its fin, and the ancestors of edges and vertices.
    TopTools_DataMapOfShapeInteger tagOfShape;
    std::map<std::tuple<PK_EDGE_t, PK_FACE_t, int>, PK_FIN_t> finOfUse;
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopTools_IndexedDataMapOfShapeListOfShape edgesOfVertex;
    std::vector<PK_ENTITY_t> AllTopology() const;
    PK_ENTITY_t TagOf(const TopoDS_Shape& shape) const;  // 0 when the shape is no entity
};

// One topological entity of a body: the sub-shape it is bound to (oriented as in the body).
// A fin is an edge as used by one face: shape is the oriented edge, face its face.
struct TopolData {
    TopoDS_Shape shape;
    TopoDS_Shape face;
    PK_ENTITY_t geometry = 0;  // curve or surface entity made on demand
};

struct AssemblyData {
    std::vector<PK_INSTANCE_t> instances;
};

struct InstanceData {
    PK_ASSEMBLY_t assembly = 0;
    PK_PART_t part = 0;
    gp_Trsf transform;
    PK_TRANSF_t transf = 0;  // the instance's own transform entity, 0 for the identity
};

using Payload = std::variant<std::monostate, std::shared_ptr<const GeometryData>,
                             std::shared_ptr<const BodyData>, std::shared_ptr<const TopolData>,
                             std::shared_ptr<const AttribData>, std::shared_ptr<const AssemblyData>,
                             std::shared_ptr<const InstanceData>>;

struct Record {
    PK_CLASS_t cls = PK_CLASS_null;
    PK_PARTITION_t partition = 0;
    PK_BODY_t body = 0;                // owning body of a topological entity
    std::vector<PK_ATTRIB_t> attribs;  // in creation order
    Payload payload;

    template <class T>
    const T* As() const {
        auto* held = std::get_if<std::shared_ptr<const T>>(&payload);
        return held ? held->get() : nullptr;
    }
};
using RecordPtr = std::shared_ptr<const Record>;

// ---------------------------------------------------------------- partitions and marks
// Values by tag (a partition's records, a mark's record versions), in chunks of consecutive
// tags shared between copies: copying the table copies chunk pointers, and a change copies only
// the chunk it touches. So a mark (which keeps the table) costs nothing and the first change
// after it little. A value equal to T{} (null, 0) is an empty slot.
template <class T>
class ChunkedTable {
public:
    const T* Find(PK_ENTITY_t tag) const {
        auto chunk = chunks_.find(tag / kChunkSize);
        if (chunk == chunks_.end())
            return nullptr;
        const T& slot = chunk->second->slots[tag % kChunkSize];
        return slot ? &slot : nullptr;
    }
    void Set(PK_ENTITY_t tag, T value) {
        Chunk& chunk = Writable(tag / kChunkSize);
        T& slot = chunk.slots[tag % kChunkSize];
        if (!slot) {
            ++chunk.count;
            ++size_;
        }
        slot = std::move(value);
    }
    void Erase(PK_ENTITY_t tag) {
        if (!Find(tag))
            return;
        int index = tag / kChunkSize;
        Chunk& chunk = Writable(index);
        chunk.slots[tag % kChunkSize] = T{};
        --size_;
        if (--chunk.count == 0)
            chunks_.erase(index);
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    // Calls visit(tag, value) in ascending tag order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [index, chunk] : chunks_)
            for (int i = 0; i < kChunkSize; ++i)
                if (chunk->slots[i])
                    visit(index * kChunkSize + i, chunk->slots[i]);
    }
    // Calls visit(tag, now, before) in ascending tag order for every tag whose value differs
    // between `before` and this table (T{}: not there). Shared chunks are skipped, so two tables
    // a few changes apart are compared in time proportional to the changes.
    template <class Visit>
    void ForEachDifference(const ChunkedTable& before, Visit visit) const {
        static const T none{};
        auto now = chunks_.begin(), old = before.chunks_.begin();
        while (now != chunks_.end() || old != before.chunks_.end()) {
            bool takeNow =
                old == before.chunks_.end() || (now != chunks_.end() && now->first <= old->first);
            bool takeOld =
                now == chunks_.end() || (old != before.chunks_.end() && old->first <= now->first);
            int index = takeNow ? now->first : old->first;
            if (!(takeNow && takeOld && now->second == old->second))
                for (int i = 0; i < kChunkSize; ++i) {
                    const T& a = takeNow ? now->second->slots[i] : none;
                    const T& b = takeOld ? old->second->slots[i] : none;
                    if (a != b)
                        visit(index * kChunkSize + i, a, b);
                }
            if (takeNow)
                ++now;
            if (takeOld)
                ++old;
        }
    }

private:
    static constexpr int kChunkSize = 64;
    struct Chunk {
        std::array<T, kChunkSize> slots{};
        int count = 0;
    };
    Chunk& Writable(int index) {
        std::shared_ptr<Chunk>& chunk = chunks_[index];
        if (!chunk)
            chunk = std::make_shared<Chunk>();
        else if (chunk.use_count() > 1)
            chunk = std::make_shared<Chunk>(*chunk);  // shared with a mark: copy before writing
        return *chunk;
    }
    std::map<int, std::shared_ptr<Chunk>> chunks_;
    size_t size_ = 0;
};
using RecordTable = ChunkedTable<RecordPtr>;
using VersionTable = ChunkedTable<int>;  // tag to the version of its record in the deltas

struct PartitionState {
    RecordTable records;
};

struct Pmark {
    PK_PARTITION_t partition = 0;
    long sequence = 0;                            // creation order within the session
    std::shared_ptr<const PartitionState> state;  // the partition as it stood (no deltas)
};

// One link of a partition's delta chain; a deleted mark stays as a link (mark 0) until the
// next mark takes its records. Each record a delta holds carries a version: the number of the
// link that first wrote it (links are numbered in ascending order, and a merged link's records
// keep theirs, so a version lives in the first link numbered at or above it).
struct MarkDelta {
    PK_PMARK_t mark = 0;
    PK_DELTA_t delta = 0;
    int version = 0;
    // The tags alive at the mark with the versions of their records, kept beside the delta so
    // that a goto finds what differs without reading the deltas; shares chunks with its neighbours.
    VersionTable versions;
};

struct Partition {
    int type = 0;
    std::shared_ptr<const PartitionState> state;
    std::vector<PK_PMARK_t> marks;                     // in creation order
    std::vector<MarkDelta> chain;                      // with delta callbacks only
    std::shared_ptr<const PartitionState> lastMarked;  // the state at the newest link
    // The states last rebuilt for marks (most recent last, a few only): an undo and redo between
    // the same marks swap them in without rebuilding.
    std::vector<std::pair<PK_PMARK_t, std::shared_ptr<const PartitionState>>> rebuiltStates;
};

// Session-wide state. Access only inside Guarded(); the API lock is held there.
struct Session;
Session& CurrentSession();
bool SessionRunning();
PK_ENTITY_t NewTag();  // never reuses a tag in the process

// Looks an entity up in every partition's current state; null when it is not alive.
const Record* FindRecord(PK_ENTITY_t tag);
const Record& RecordOf(PK_ENTITY_t tag);                   // throws bad_tag
const Record& RecordOfClass(PK_ENTITY_t tag, PK_CLASS_t);  // throws bad_tag / wrong_class
PK_PARTITION_t CurrentPartition();

// Staged changes to one partition; Commit() makes them visible at once.
class Edit {
public:
    explicit Edit(PK_PARTITION_t partition = CurrentPartition());
    PK_PARTITION_t partition() const { return partition_; }
    PK_ENTITY_t Add(Record record);  // a new tag; record.partition is filled in
    void Put(PK_ENTITY_t tag, Record record);
    void Remove(PK_ENTITY_t tag);
    const Record* Find(PK_ENTITY_t tag) const;  // staged state first, then the partition
    void Commit();

private:
    PK_PARTITION_t partition_;
    std::map<PK_ENTITY_t, RecordPtr> changes_;  // null: removed
};

// ---------------------------------------------------------------- geometry entities
PK_CLASS_t ClassOfCurve(const Handle(Geom_Curve) & curve);
PK_CLASS_t ClassOfSurface(const Handle(Geom_Surface) & surface);
PK_CURVE_t CreateCurveEntity(const Handle(Geom_Curve) & curve);
PK_SURF_t CreateSurfaceEntity(const Handle(Geom_Surface) & surface);
PK_POINT_t CreatePointEntity(const gp_Pnt& point);
PK_TRANSF_t CreateTransformEntity(const gp_Trsf& transform);
PK_ENTITY_t AddGeometry(Edit& edit, PK_CLASS_t cls, GeometryData data);
const GeometryData& GeometryOf(PK_ENTITY_t tag);  // throws bad_tag / wrong_class
Handle(Geom_Curve) CurveOf(PK_ENTITY_t tag);
Handle(Geom_Surface) SurfaceOf(PK_ENTITY_t tag);
gp_Pnt PointOf(PK_ENTITY_t tag);
gp_Trsf TransformOf(PK_ENTITY_t tag);
bool IsCurveClass(PK_CLASS_t cls);
bool IsSurfaceClass(PK_CLASS_t cls);

// ---------------------------------------------------------------- bodies and topology
PK_BODY_type_t BodyTypeOfShape(const TopoDS_Shape& shape);
PK_BODY_t CreateBodyFromShape(const TopoDS_Shape& shape,
                              PK_BODY_type_t type = 0);  // 0: from the shape
PK_BODY_t AddBody(Edit& edit, const TopoDS_Shape& shape, PK_BODY_type_t type = 0);
// Gives the body a new shape. Entities found in the new shape, or reached from an old one
// through the history (modified pieces), keep their tags and attributes; a split keeps the tag
// on the first piece and gives the others new tags with copies of the attributes; the rest get
// new tags. Entities of `consumed` bodies (tools of a boolean) are carried the same way and
// those bodies are removed. history may be null (only identical sub-shapes are kept).
void ReplaceBodyShape(Edit& edit, PK_BODY_t body, const TopoDS_Shape& shape,
                      const Handle(BRepTools_History) & history,
                      const std::vector<PK_BODY_t>& consumed = {}, PK_BODY_type_t type = 0);
// Makes a body of `copy` (a copy of the source body's shape); imageOf maps a sub-shape of the
// source to its copy. Entities get new tags in the source's order, with copies of the attributes.
PK_BODY_t CopyBody(Edit& edit, PK_BODY_t source, const TopoDS_Shape& copy,
                   const std::function<TopoDS_Shape(const TopoDS_Shape&)>& imageOf);
// Builds a body's lists and lookups from its bindings (used when bodies are read back).
std::shared_ptr<BodyData> BodyDataFromBindings(const TopoDS_Shape& shape, PK_BODY_type_t type,
                                               const std::vector<Binding>& bindings);
const BodyData& BodyOf(PK_ENTITY_t body);  // throws bad_tag / wrong_class
const TopolData& TopolOf(PK_ENTITY_t topol);
TopoDS_Shape ShapeOf(PK_ENTITY_t topol);  // body, region, shell, face, loop, fin, edge, vertex
// Removes a body and every entity it owns, with their attributes.
void RemoveBody(Edit& edit, PK_BODY_t body);
// Removes an entity's attributes (and for a body, its topology's) from the edit.
void RemoveAttributesOf(Edit& edit, const Record& record);
// Copies the attributes of `from` onto the record of `to` (new attribute tags) in the edit.
void CopyAttributes(Edit& edit, const Record& from, PK_ENTITY_t to, Record& toRecord);

// ---------------------------------------------------------------- kernel memory
void* AllocateKernel(size_t bytes);  // through the registered allocator; throws memory_full
void FreeKernel(void* block);
template <class T>
T* KernelCopy(const T* values, size_t count) {
    if (count == 0)
        return nullptr;
    T* block = static_cast<T*>(AllocateKernel(sizeof(T) * count));
    for (size_t i = 0; i < count; ++i)
        block[i] = values[i];
    return block;
}
// Hands an array to the caller: *n = size; *out = kernel memory (null when empty). Either
// pointer may be null when the caller asks for the count only or the array only.
template <class T>
void OutputArray(const std::vector<T>& values, int* n, T** out) {
    if (out)
        *out = KernelCopy(values.data(), values.size());
    if (n)
        *n = static_cast<int>(values.size());
}
char* KernelString(const std::string& text);

// ---------------------------------------------------------------- the call wrapper
void JournalLine(const char* function, const std::string& arguments, PK_ERROR_code_t code);
bool JournalOpen();
bool OpenJournal(const std::string& path);  // appends; false when it cannot be opened
void CloseJournal();
void FlushJournal();
int& CallDepth();  // PK functions running on the stack
struct CallScope {
    CallScope() { ++CallDepth(); }
    ~CallScope() { --CallDepth(); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};
PK_ERROR_code_t ReportFailure(const char* function, PK_ERROR_code_t code, int severity,
                              PK_ENTITY_t entity);
std::recursive_mutex& ApiLock();

inline void AppendArgument(std::string& text, int value) {
    text += std::to_string(value);
}
inline void AppendArgument(std::string& text, double value) {
    text += std::to_string(value);
}
inline void AppendArgument(std::string& text, const char* value) {
    text += '"';
    text += value ? value : "";
    text += '"';
}
template <class T>
inline void AppendArgument(std::string& text, const T* pointer) {
    text += pointer ? "ptr" : "null";
}

template <class... Args>
std::string JournalArguments(const Args&... args) {
    std::string text;
    ((text.empty() ? void() : void(text += ", "), AppendArgument(text, args)), ...);
    return text;
}

PK_ERROR_code_t CodeOfCurrentException(PK_ENTITY_t& entity, int& severity);

template <class Body, class... Args>
PK_ERROR_code_t GuardedCall(bool needsSession, const char* function, Body&& body,
                            const Args&... args) {
    std::lock_guard<std::recursive_mutex> lock(ApiLock());
    CallScope scope;
    PK_ERROR_code_t code = PK_ERROR_no_errors;
    PK_ENTITY_t entity = 0;
    int severity = PK_ERROR_mild;
    try {
        if (needsSession && !SessionRunning())
            Fail(PK_ERROR_not_started);
        body();
    } catch (...) {
        code = CodeOfCurrentException(entity, severity);
    }
    if (JournalOpen())
        JournalLine(function, JournalArguments(args...), code);
    if (code != PK_ERROR_no_errors)
        return ReportFailure(function, code, severity, entity);
    return code;
}

template <class Body, class... Args>
PK_ERROR_code_t Guarded(const char* function, Body&& body, const Args&... args) {
    return GuardedCall(true, function, body, args...);
}
template <class Body, class... Args>
PK_ERROR_code_t GuardedNoSession(const char* function, Body&& body, const Args&... args) {
    return GuardedCall(false, function, body, args...);
}

// A query with one answer through an out pointer, journalled with its tag; a null pointer is
// refused as a missing argument before the answer is worked out.
template <class T, class Answer>
PK_ERROR_code_t ValueQuery(const char* function, PK_ENTITY_t tag, T* out, Answer answer) {
    return Guarded(
        function,
        [&] {
            RequireArgument(out);
            *out = answer();
        },
        tag);
}

}  // namespace qzmodel
