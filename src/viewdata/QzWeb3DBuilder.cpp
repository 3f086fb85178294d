// The view build: set-up, the document nodes, the id makers and the writing of the view files.
// Failures answer false with a log line; nothing here throws past the builder's callers'
// frames except allocation failure.
#include "viewdata/QzWeb3DBuilder.h"

#include "SceneBundleWriter/JVRSceneBundleWriter.h"
#include "document/QzModelDoc.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "viewdata/QzWeb3DViewData.h"
#include "zRCommonBase/zRSafeFiles.h"
#include "zRCommonBase/zRStringConverter.h"
#include "zRCommonBase/zRTimer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace ModelTransfer;

namespace {

// The id makers' counters: process-wide, shared by every build and never reset.
std::atomic<std::uint32_t> objectCounter{0};
std::atomic<std::uint32_t> bodyCounter{0};
std::atomic<std::uint32_t> faceGroupCounter{0};
std::atomic<std::uint32_t> faceCounter{0};
std::atomic<std::uint32_t> edgeCounter{0};
std::atomic<std::uint32_t> bodyNameCounter{0};

// fetch_add answers the value before the addition, so the first id of a counter ends in 1. The
// step is atomic, so builds running at the same time cannot draw the same number.
std::string NextId(const char* prefix, std::atomic<std::uint32_t>& counter) {
    return prefix + std::to_string(counter.fetch_add(1) + 1);
}

// stat follows symbolic links, so a link to a directory counts as one. Any failure of stat, a
// missing path included, answers false.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host's directory as a path of this system: either separator, and a relative one taken
// below the directory the engine started in (never the process's current one, which other
// threads share).
std::string ResolvedDirectory(const std::string& directory) {
    // The path must not be empty, because front() is read below; both callers return early for an
    // empty directory. With the start directory "/opt/app", "out\view\" becomes
    // "/opt/app/out/view".
    std::string path = directory;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.front() != '/') {
        const std::string start = QzModeler::StartDirectory();
        if (!start.empty()) {
            path = start + (start.back() == '/' ? "" : "/") + path;
        }
    }
    // The size test keeps a lone "/" from being stripped to nothing.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// "Configurations.json" exactly as the viewer's loader reads it: 85 bytes, tabs and blanks
// included, so it is written by hand.
constexpr char kConfigurations[] =
    "{\n"
    "\t   \"Configurations\" : [\n"
    "\t\t  {\n"
    "\t\t\t \"Folder\" : \"0\",\n"
    "\t\t\t \"Name\" : \"\"\n"
    "\t\t  }\n"
    "\t   ]\n"
    "\t}\n"
    "\t";
// sizeof counts the terminating null, hence the minus 1 here and again where the text is written.
static_assert(sizeof kConfigurations - 1 == 85);

}  // namespace

QzWeb3DBuilder::QzWeb3DBuilder(const char* directory) {
    LogLine("\tInit...");
    directory_ = zRStringConverter::decodeUTF8(directory != nullptr ? directory : "");
    Init();
}

QzWeb3DBuilder::~QzWeb3DBuilder() {
    // Borrowed records are owned by their caches but also sit in the model's owning lists. They
    // must leave before the members are destroyed, or they would be deleted twice.
    MakeCachedDataIndependent();
}

// Replacing the model deletes everything it lists, so no cache records may be on loan at this
// point. The material maps refer to the old model and are emptied before new materials are made,
// and root_ is pointed at the new root. The palette cursor keeps its place.
void QzWeb3DBuilder::Init() {
    model_ = std::make_unique<JVRModel>();
    materialsById_.clear();
    transparentTwins_.clear();
    model_->headerInts = {0, 0, 0};
    model_->metadataType = ViewDataVocabulary::kObject;
    model_->version = ViewDataVocabulary::kVersion;
    model_->generator = "JVR Larkspur Generator";
    model_->tailInt = 2;
    model_->pmi.uuid = CreateGuid();
    model_->pmi.name = "PMI_Model1";
    model_->pmi.type = "PMI";
    root_ = &model_->root;
    for (int entry = 0; entry < kPaletteSize; ++entry) {
        palette_[entry] = CreateMaterial(0, kPaletteColours[entry], 1.0);
    }
    // The reset also empties fontId and pmiTextMaterial, which are made on demand, so ids from the
    // former model are not used in the new one.
    named_ = NamedMaterials{};
    named_.line = CreateMaterial(1, 0x333333, 1.0);
    named_.greyLine = CreateMaterial(1, 0x7F7F7F, 1.0);
    named_.curve2d = CreateMaterial(1, 0x0000C8, 1.0);
    named_.curve3d = CreateMaterial(1, 0x008000, 1.0);
    named_.fixedCurve = CreateMaterial(1, 0x000000, 1.0);
    named_.symbol = CreateMaterial(1, 0xFF7D00, 1.0);
    named_.plane = CreateMaterial(0, 0x008000, 0.1);
    named_.planeXY = CreateMaterial(0, 0x000080, 0.1);
    named_.planeYZ = CreateMaterial(0, 0x800000, 0.1);
    named_.planeXZ = CreateMaterial(0, 0x008000, 0.1);
    named_.xAxis = CreateMaterial(0, 0xFF0000, 1.0);
    named_.xAxisLine = CreateMaterial(1, 0xFF0000, 1.0);
    named_.yAxis = CreateMaterial(0, 0x00FF00, 1.0);
    named_.yAxisLine = CreateMaterial(1, 0x00FF40, 1.0);
    named_.zAxis = CreateMaterial(0, 0x0000FF, 1.0);
    named_.zAxisLine = CreateMaterial(1, 0x00A2E8, 1.0);
}

bool QzWeb3DBuilder::CreateDisplayData(QzModelDoc* document, double scale,
                                       std::int64_t /*entityId*/) {
    timings_ = {};
    zRTimer timer(true);
    LogLine("\tCreateDisplayData...");
    // Null is tested first, so ValidEntity is not reached with a null document.
    if (document == nullptr || !QzModeler::ValidEntity(document)) {
        return false;
    }
    // These hold plain pointers to nodes of an earlier build and do not own them, so they are
    // dropped before new nodes are entered.
    documentNodes_.clear();
    nodeDocuments_.clear();
    mateGroupNode_ = nullptr;
    kinematicPairGroupNode_ = nullptr;
    // A document of any other type gets no node, but the model is still written and the answer is
    // that of the writing.
    if (document->DocType() == QzModelDocType_Part) {
        // Peek leaves the cursor where it is, because CreatePartDocNode takes an entry itself.
        // With the cursor at 3, both read entry 3 and only then does it move to 4.
        const std::string material =
            GetMaterial(document->Material(), false, PeekPaletteMaterial());
        CreatePartDocNode(nullptr, document, material, named_.line, documentNodes_, nodeDocuments_,
                          scale, true);
    } else if (document->DocType() == QzModelDocType_Assembly) {
        const std::string material =
            GetMaterial(document->Material(), false, TakePaletteMaterial());
        CreateAssemblyDocNode(nullptr, document, material, named_.line, documentNodes_,
                              nodeDocuments_, scale, true);
    }
    const bool written = UpdateGeometryBBoxAndWrite();
    timings_[0] += timer.Stop();
    // The arguments are not in index order: total, bodies, faces, edges, tessellation, records.
    // The total already includes the writing of the files.
    LogLine(FormatString(
        "CreateDisplayData: %0.4f / %0.4f (faces: %0.4f + edges: %0.4f + tess: %0.4f + jvr: "
        "%0.4f) (s)",
        timings_[0], timings_[2], timings_[3], timings_[4], timings_[1], timings_[5]));
    return written;
}

void QzWeb3DBuilder::FillDocNode(JVRObject& node, QzEntity* occurrence, QzModelDoc* document,
                                 const char* type, const std::string& label) {
    node.name = zRStringConverter::toUtf8(label);
    // The component's id and visibility win over the document's, so one part shown through two
    // components gets a node with its own identity for each.
    const QzEntity* shown = occurrence != nullptr ? occurrence : document;
    node.uuid = std::to_string(shown->UUID());
    const auto* visibility = dynamic_cast<const QzHasVisibility*>(shown);
    // The condition groups as (no visibility interface, or visible), so an entity that cannot be
    // hidden is shown.
    node.visible = visibility == nullptr || visibility->Visible() ? 1 : 0;
    node.type = type;
    node.totals = {0, 0};
    node.objectId = CreateObjectId();
    node.matrixGiven = 0;
}

JVRObject* QzWeb3DBuilder::CreatePartDocNode(QzEntity* occurrence, QzModelDoc* part,
                                             const std::string& /*materialId*/,
                                             const std::string& lineMaterialId,
                                             std::map<const QzModelDoc*, JVRObject*>& documentNodes,
                                             std::map<const JVRObject*, QzModelDoc*>& nodeDocuments,
                                             double scale, bool top) {
    LogLine("\tCreatePartDocNode...");
    // A node for a component is the caller's to add (and own) under its parent.
    JVRObject* node = top ? root_ : new JVRObject();
    // A part placed several times overwrites its entry here, leaving the latest node, while
    // nodeDocuments keeps an entry for each node.
    documentNodes[part] = node;
    nodeDocuments[node] = part;
    const std::string label = MakeDocNodeLabel(part, top);
    FillDocNode(*node, occurrence, part, "Part", label);
    LogLine("\t\tPart " + node->uuid + ", " + label);
    const double unit = part->LengthUnit().ScaleToSys() * 1000.0;
    ProcessPartBaseRefFrame(part, *node, top, unit, scale);
    ProcessPartBaseRefPlanes(part, *node, top, unit, scale);
    // The palette entry is taken before GetMaterial runs, so the cursor moves on even when the
    // part has a material of its own.
    const std::string bodyMaterial = GetMaterial(part->Material(), false, TakePaletteMaterial());
    zRTimer bodies(true);
    // top is passed as the full-detail flag: the displayed document gets full detail, while a
    // component may reuse cached bodies.
    ProcessPartBodies(part, *node, part->AliveBodies(), bodyMaterial, lineMaterialId, scale, top);
    // Added rather than assigned, so that several part nodes in one build sum up.
    timings_[2] += bodies.Stop();
    ProcessPart2d3dSketches(part, *node, top, unit, scale);
    ProcessDoc3dConstraintsAndConnectors(part, *node, top, unit, scale);
    ProcessDocFeatures(part, *node, unit, scale, top);
    ProcessDocUndoRedoes(part, *node, top, unit, scale);
    return node;
}

JVRObject* QzWeb3DBuilder::CreateAssemblyDocNode(
    QzEntity* occurrence, QzModelDoc* assembly, const std::string& /*materialId*/,
    const std::string& /*lineMaterialId*/, std::map<const QzModelDoc*, JVRObject*>& documentNodes,
    std::map<const JVRObject*, QzModelDoc*>& nodeDocuments, double /*scale*/, bool top) {
    JVRObject* node = top ? root_ : new JVRObject();
    documentNodes[assembly] = node;
    nodeDocuments[node] = assembly;
    FillDocNode(*node, occurrence, assembly, "Assembly", MakeDocNodeLabel(assembly, top));
    return node;
}

std::string QzWeb3DBuilder::MakeDocNodeLabel(const QzModelDoc* document, bool top) {
    std::string label = document->Name();
    if (label.empty()) {
        // Every type other than an assembly falls back to the word for a part.
        label = document->DocType() == QzModelDocType_Assembly ? "装配" : "零件";
    }
    if (top) {
        label += FormatString(" (%s, %s)", QzModeler::KernelInfo().c_str(),
                              document->LengthUnit().PostFix());
    }
    return label;
}

bool QzWeb3DBuilder::UpdateGeometryBBoxAndWrite() {
    for (const auto& geometry : model_->geometries) {
        // Geometry without one whole point keeps the box it has.
        if (!geometry->vertexData || geometry->vertexData->positions.size() < 3) {
            continue;
        }
        const std::vector<float>& positions = geometry->vertexData->positions;
        JVRBox box;
        // The positions are x, y, z triples. Testing at + 2 ignores an incomplete last one: 7
        // floats give points at 0 and 3, and the seventh is left out.
        for (std::size_t at = 0; at + 2 < positions.size(); at += 3) {
            for (int axis = 0; axis < 3; ++axis) {
                // Slots 0 to 2 hold the minima of x, y and z and slots 3 to 5 the maxima, so y is
                // compared with slots 1 and 4.
                box.values[axis] = std::min(box.values[axis], positions[at + axis]);
                box.values[axis + 3] = std::max(box.values[axis + 3], positions[at + axis]);
            }
        }
        geometry->box = box;
    }
    // Here and on the failure returns below, borrowed records stay in the model until
    // MakeCachedDataIndependent is next called, at the latest by the destructor.
    if (directory_.empty()) {
        return true;
    }
    // The folder name must match the "Folder" value in kConfigurations.
    const std::string folder = ResolvedDirectory(directory_) + "/0";
    if (!IsDirectory(folder) && !CreateDirectoryPath(folder)) {
        LogError("The view-data folder cannot be made: " + folder);
        return false;
    }
    if (!JVRSceneBundleWriter::WriteSceneBundleFilesVersionBufferChunksBvh(
            *model_, folder, "model.js", "geom.bin", "", 4, 1, true, true, 60000, false)) {
        LogError("The view files cannot be written: " + JVRSceneBundleWriter::LastError());
        return false;
    }
    // The result is held back so that borrowed records are returned even when this file fails.
    const bool configured = WriteConfigurations();
    MakeCachedDataIndependent();
    return configured;
}

bool QzWeb3DBuilder::WriteConfigurations() {
    if (directory_.empty()) {
        return true;
    }
    const std::string path = ResolvedDirectory(directory_) + "/Configurations.json";
    zRSafeFiles::AtomicFileWrite file;
    // The chain stops at the first failure, so a short write is not committed.
    const bool written = file.Open(path) &&
                         std::fwrite(kConfigurations, 1, sizeof kConfigurations - 1, file.File()) ==
                             sizeof kConfigurations - 1 &&
                         file.Commit();
    if (!written) {
        LogError("Configurations.json cannot be written: " + path + ": " + std::strerror(errno));
    }
    return written;
}

void QzWeb3DBuilder::BorrowCachedData(QzBodyTessData& cache, JVRObject& parent) {
    // A record set can be on loan to one parent at a time; lending it twice would put the same
    // pointers into owning lists again.
    if (cache.lentTo != nullptr) {
        return;
    }
    if (cache.node) {
        // This makes a second owner of a record the cache still owns. It is sound only because
        // ReleaseFrom later removes it without deleting.
        parent.children.emplace_back(cache.node.get());
    }
    if (cache.brepBody) {
        model_->brepBodies.emplace_back(cache.brepBody.get());
    }
    for (const auto& geometry : cache.geometries) {
        model_->geometries.emplace_back(geometry.get());
    }
    // The parent is remembered because its children list must be searched on return, so it has to
    // outlive the loan. The cache's address is kept too, so the cache must not move or be
    // destroyed meanwhile.
    cache.lentTo = &parent;
    borrowedCaches_.push_back(&cache);
}

namespace {

// Takes `record` out of an owning list without destroying it.
template <class T>
void ReleaseFrom(std::vector<std::unique_ptr<T>>& list, const T* record) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& held) {
        return held.get() == record;
    });
    if (found != list.end()) {
        // Releasing must come before erase, which would otherwise delete the record. A record that
        // is not in the list is passed over.
        static_cast<void>(found->release());
        list.erase(found);
    }
}

}  // namespace

void QzWeb3DBuilder::MakeCachedDataIndependent() {
    for (QzBodyTessData* cache : borrowedCaches_) {
        if (cache->node && cache->lentTo != nullptr) {
            ReleaseFrom(cache->lentTo->children, cache->node.get());
        }
        if (cache->brepBody) {
            ReleaseFrom(model_->brepBodies, cache->brepBody.get());
        }
        for (const auto& geometry : cache->geometries) {
            ReleaseFrom(model_->geometries, geometry.get());
        }
        // Clearing the mark lets the same cache be lent again in a later build.
        cache->lentTo = nullptr;
    }
    // With the list empty a second call does nothing, so the write and the destructor can both
    // call this.
    borrowedCaches_.clear();
}

std::string QzWeb3DBuilder::CreateObjectId() {
    return NextId("o_", objectCounter);
}
std::string QzWeb3DBuilder::CreateBodyObjId() {
    return NextId("b_", bodyCounter);
}
std::string QzWeb3DBuilder::CreateFaceGroupObjId() {
    return NextId("fg_", faceGroupCounter);
}
std::string QzWeb3DBuilder::CreateFaceObjId() {
    return NextId("ff_", faceCounter);
}
std::string QzWeb3DBuilder::CreateEdgeObjId() {
    return NextId("ee_", edgeCounter);
}

std::string QzWeb3DBuilder::GetBodyIndexName(cvBody body) {
    std::string name = GetNameAttribute(body);
    // A number is drawn only for an unnamed body: unnamed, named, unnamed uses up two numbers, not
    // three. Kernel names are passed on as they are, so two bodies can share one.
    return name.empty() ? NextId("Body_", bodyNameCounter) : name;
}

std::string QzWeb3DBuilder::CreateGuid() {
    return std::to_string(QzModeler::Require_an_uuid());
}

const std::string& QzWeb3DBuilder::PeekPaletteMaterial() const {
    // The cursor is wrapped when read, not when moved: with 10 entries, cursor 12 gives entry 2.
    return palette_[paletteCursor_ % kPaletteSize];
}

const std::string& QzWeb3DBuilder::TakePaletteMaterial() {
    // The reference is to the palette slot, not the cursor, so moving on does not change it; a
    // later Init overwrites the text it refers to.
    const std::string& entry = PeekPaletteMaterial();
    ++paletteCursor_;
    return entry;
}
