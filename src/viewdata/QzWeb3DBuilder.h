// QzWeb3DBuilder: one view build of a document into scene records, handed to the view-file
// writer, then "Configurations.json". A build answers false for an unusable document, a folder
// that cannot be made or a file that cannot be written, each with a log line.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "SceneBundleWriter/ModelTransfer.h"
#include "kernel/pkMemory.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QzBodyTessData;
class QzMaterial;
class QzModelDoc;
class QzEntity;

class VARNHOLT_API QzWeb3DBuilder {
public:
    static constexpr int kPaletteSize = 10;
    static constexpr std::array<std::uint32_t, kPaletteSize> kPaletteColours{
        0x7AAA87, 0x93644F, 0x298829, 0x85A885, 0xCC0000,
        0x818167, 0xAF8888, 0x833294, 0x646464, 0xC0C0C0};

    // Logs "\tInit...", keeps the directory (UTF-8) and makes the model and its materials.
    explicit QzWeb3DBuilder(const char* directory);
    ~QzWeb3DBuilder();
    QzWeb3DBuilder(const QzWeb3DBuilder&) = delete;
    QzWeb3DBuilder& operator=(const QzWeb3DBuilder&) = delete;

    // A new model with the builder's metadata, its PMI node, the palette and named materials.
    void Init();

    // The full build (entity id 0) and its writing; false for a document that is null, not
    // live or undone, before anything is built. Another entity id asks for an incremental
    // build, which is not made yet: it builds in full.
    bool CreateDisplayData(QzModelDoc* document, double scale, std::int64_t entityId);
    // The meshes and edge lines of a loose list of bodies under the root, in the next palette
    // material, then the writing. The output text is set to null when given and never filled.
    bool CreateDisplayData(const std::vector<cvBody>& bodies, char** output, double scale);

    // The node of a part document: the root for the top document, else a new node the caller
    // adds. `occurrence` is the component it is shown through, null for the top document.
    ModelTransfer::JVRObject* CreatePartDocNode(
        QzEntity* occurrence, QzModelDoc* part, const std::string& materialId,
        const std::string& lineMaterialId,
        std::map<const QzModelDoc*, ModelTransfer::JVRObject*>& documentNodes,
        std::map<const ModelTransfer::JVRObject*, QzModelDoc*>& nodeDocuments, double scale,
        bool top);
    // The document's name ("零件" / "装配" when it has none); the top document's adds
    // " (" kernel information ", " unit name ")".
    static std::string MakeDocNodeLabel(const QzModelDoc* document, bool top);

    // The end of a build: boxes of the geometries, then the view files into the directory's
    // folder "0" and "Configurations.json" beside it. True without writing for an empty
    // directory; a relative directory is taken below the engine's start directory.
    bool UpdateGeometryBBoxAndWrite();
    // The 85 bytes of "Configurations.json" into the directory; false when they cannot be
    // written. Nothing is written for an empty directory.
    bool WriteConfigurations();
    // Takes the records that body caches lent to the model out of it again, unharmed.
    void MakeCachedDataIndependent();
    // Links a cache's records into the model under `parent` for one write; they are taken out
    // again by MakeCachedDataIndependent.
    void BorrowCachedData(QzBodyTessData& cache, ModelTransfer::JVRObject& parent);

    // Id makers. The counters are process-wide, never reset, and the first id of each kind
    // ends in 1.
    std::string CreateObjectId();
    std::string CreateBodyObjId();
    std::string CreateFaceGroupObjId();
    std::string CreateFaceObjId();
    std::string CreateEdgeObjId();
    // The body's kernel name, or "Body_" and the next body-name number.
    std::string GetBodyIndexName(cvBody body);
    // The decimal of the engine's next id.
    static std::string CreateGuid();

    // Materials: every one made is listed in the model and found by id.
    std::string CreateMaterial(int kind, std::uint32_t colour, double opacity);
    std::string GetMaterial(const QzMaterial* value, bool transparent,
                            const std::string& fallbackId);
    std::string GetTransparentMaterial(const std::string& materialId);
    std::string CreatePmiMaterial(int kind, std::uint32_t colour);
    void ChangeFaceColor(ModelTransfer::JVRObject& node, std::uint32_t colour);
    static void CopyJVRMaterial(const ModelTransfer::JVRMaterial& from,
                                ModelTransfer::JVRMaterial& to);

    // The palette entry at the cursor, and the same with the cursor moved on.
    const std::string& PeekPaletteMaterial() const;
    const std::string& TakePaletteMaterial();

    ModelTransfer::JVRModel& Model() { return *model_; }
    ModelTransfer::JVRObject& Root() { return *root_; }
    const std::string& Directory() const { return directory_; }
    ModelTransfer::JVRMaterial* FindMaterial(const std::string& materialId) const;

    // The named materials, in the order Init makes them.
    struct NamedMaterials {
        std::string line;
        std::string greyLine;
        std::string curve2d;
        std::string curve3d;
        std::string fixedCurve;
        std::uint32_t pmiColour = 0xFF7D00;
        std::string symbol;
        std::string plane;
        std::string planeXY;
        std::string planeYZ;
        std::string planeXZ;
        std::string fontId;           // the build's font, once made
        std::string pmiTextMaterial;  // made on first use
        std::string xAxis;
        std::string xAxisLine;
        std::string yAxis;
        std::string yAxisLine;
        std::string zAxis;
        std::string zAxisLine;
    };
    const NamedMaterials& Named() const { return named_; }

    double symbolScale = 1.0;

protected:
    // The "Bodies" node of a part under `parent` and a body node per body with faces or edges:
    // one mesh of its faces and one set of edge lines, with their face and edge records. With a
    // document, bodies are cached there; without full detail (a component display) a cached
    // record that is not older than the document's last change is reused. Always true.
    bool ProcessPartBodies(QzModelDoc* document, ModelTransfer::JVRObject& parent,
                           const std::vector<cvBody>& bodies, const std::string& faceMaterialId,
                           const std::string& lineMaterialId, double scale, bool fullDetail);

private:
    ModelTransfer::JVRObject* CreateAssemblyDocNode(
        QzEntity* occurrence, QzModelDoc* assembly, const std::string& materialId,
        const std::string& lineMaterialId,
        std::map<const QzModelDoc*, ModelTransfer::JVRObject*>& documentNodes,
        std::map<const ModelTransfer::JVRObject*, QzModelDoc*>& nodeDocuments, double scale,
        bool top);
    // The fields every document node has: uuid, name, visibility, type and object id.
    void FillDocNode(ModelTransfer::JVRObject& node, QzEntity* occurrence, QzModelDoc* document,
                     const char* type, const std::string& label);
    std::unique_ptr<ModelTransfer::JVRObject> MakeBodiesNode(QzModelDoc* document);
    // Builds one body's records under the "Bodies" node; answers the cache record to keep, or
    // null when the faceting failed.
    std::unique_ptr<QzBodyTessData> BuildBody(cvBody body, std::int64_t uuid,
                                              ModelTransfer::JVRObject& bodiesNode,
                                              const std::string& faceMaterialId,
                                              const std::string& lineMaterialId, double scale,
                                              bool fullDetail);
    void ReuseCachedBody(QzBodyTessData& cache, cvBody body, ModelTransfer::JVRObject& bodiesNode,
                         const std::string& faceMaterialId, const std::string& lineMaterialId);
    // Takes one borrowed record back out of the model before its cache deletes it.
    void ReturnBorrowed(QzBodyTessData& cache);
    ModelTransfer::JVRMaterial& AddMaterial(std::unique_ptr<ModelTransfer::JVRMaterial> material,
                                            bool pmi);

    // The content passes of a document node; each stays empty until its display is built.
    void ProcessPartBaseRefFrame(QzModelDoc*, ModelTransfer::JVRObject&, bool, double, double) {}
    void ProcessPartBaseRefPlanes(QzModelDoc*, ModelTransfer::JVRObject&, bool, double, double) {}
    void ProcessPart2d3dSketches(QzModelDoc*, ModelTransfer::JVRObject&, bool, double, double) {}
    void ProcessDoc3dConstraintsAndConnectors(QzModelDoc*, ModelTransfer::JVRObject&, bool, double,
                                              double) {}
    void ProcessDocFeatures(QzModelDoc*, ModelTransfer::JVRObject&, double, double, bool) {}
    void ProcessDocUndoRedoes(QzModelDoc*, ModelTransfer::JVRObject&, bool, double, double) {}

    std::string directory_;
    std::unique_ptr<ModelTransfer::JVRModel> model_;
    ModelTransfer::JVRObject* root_ = nullptr;
    int paletteCursor_ = 0;
    std::array<std::string, kPaletteSize> palette_;
    NamedMaterials named_;
    std::map<const QzModelDoc*, ModelTransfer::JVRObject*> documentNodes_;
    std::map<const ModelTransfer::JVRObject*, QzModelDoc*> nodeDocuments_;
    std::vector<QzBodyTessData*> borrowedCaches_;
    ModelTransfer::JVRObject* mateGroupNode_ = nullptr;
    ModelTransfer::JVRObject* kinematicPairGroupNode_ = nullptr;
    std::map<std::string, ModelTransfer::JVRMaterial*> materialsById_;
    std::map<std::string, std::string> transparentTwins_;
    // total, tessellation, bodies, faces, edges, records (seconds)
    std::array<double, 6> timings_{};
};
