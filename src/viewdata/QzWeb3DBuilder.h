// QzWeb3DBuilder: one view build of a document into scene records, handed to the view-file
// writer, then "Configurations.json". A build answers false for an unusable document, a folder
// that cannot be made or a file that cannot be written, each with a log line.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "SceneBundleWriter/ModelTransfer.h"
#include "kernel/pkMemory.h"
#include "viewdata/QzWeb3DSymbols.h"
#include "zRCommonBase/zRBox.h"
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbPlane.h"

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
class QzSketchBase;
class QzSketch2d;
class QzSketch3d;
class QzUnit;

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

    // Line groups, texts and dimension texts shared by the sketch, constraint, dimension, mate
    // and history displays.
    //
    // A "LinePieces" node under parent with its edge group in the brep body (made, for the
    // parent's node, when null) and its empty kind-1 geometry.
    void CreateEdgeGroupGeometry(ModelTransfer::JVRObject& parent, const std::string& name,
                                 const std::string& materialId,
                                 ModelTransfer::JVRBrepBody*& brepBody,
                                 ModelTransfer::JVREdgeGroup*& edgeGroup,
                                 ModelTransfer::JVRGeometry*& geometry);
    // A text record at one point: each UTF-16 unit of the UTF-8 text as "\\u%04X", and the CJK
    // flag. A text that is not valid UTF-8 gets the empty escape.
    ModelTransfer::JVRTextGeometry* CreateTextGeometry(const std::string& text,
                                                       const double position[3]);
    // The build's font (sized from the unit factor, the symbol scale and the scale) and PMI
    // text material when not made yet, and a "PMI_dimensions" node for uuid when pmiNode is
    // null.
    void CreateOrGetPmiNode(ModelTransfer::JVRObject& parent, ModelTransfer::JVRObject*& pmiNode,
                            const std::string& uuid, double unitFactor, double scale);
    // A "dimension" text node under the PMI node at position times scale, reading along the
    // plane's X with its Y up.
    ModelTransfer::JVRObject* DoCreateDimsionText(ModelTransfer::JVRObject& pmiNode,
                                                  const std::string& text,
                                                  const zRPoint3<double>& position,
                                                  const zRcbPlane& plane, double scale);
    ModelTransfer::JVRObject* CreateDimsionText(ModelTransfer::JVRObject& parent,
                                                ModelTransfer::JVRObject*& pmiNode,
                                                const std::string& uuid, const std::string& text,
                                                const zRPoint3<double>& position,
                                                const zRcbPlane& plane, double unitFactor,
                                                double scale);
    // Cuts each segment of the polyline into pieces of length from both of its ends, so that
    // the ends stay points and the middle piece is between length and twice that.
    static void SplitPointListByLength(std::vector<zRPoint3<double>>& points, double length);
    void UpdateSymbolScale(double a, double b) { symbolScale = a / (b * 0.25); }
    // A leader line from start along direction with an arrow head at start.
    void CreatePmi(const float start[3], const float direction[3], float length,
                   std::uint32_t colour, ModelTransfer::JVRObject& parent);
    static bool IsSameDirection(const zRVector3<double>& a, const zRVector3<double>& b);
    // Empty by its flag, by a minimum above its maximum, or with no extent on any axis.
    static bool IsBoxEmpty(const zRBox3<double>& box);

    double symbolScale = 1.0;

    // One shown sketch: its node, PMI node and id text, the brep body its groups share, the
    // groups with their counters, and the sizes its marks are drawn at.
    struct SketchGroup {
        ModelTransfer::JVREdgeGroup* edgeGroup = nullptr;
        ModelTransfer::JVRGeometry* geometry = nullptr;
        QzLinePieceCounters counters;
    };
    struct SketchDisplay {
        ModelTransfer::JVRObject* node = nullptr;
        ModelTransfer::JVRObject* pmiNode = nullptr;
        std::string pmiId;
        ModelTransfer::JVRBrepBody* brepBody = nullptr;
        std::vector<SketchGroup> groups;
        SketchGroup constraints;
        double unitFactor = 1.0;
        double scale = 1.0;
        double sizeUnit = 1.0;  // u times the symbol scale: every sketch size is a factor of it
        double textHeight = 0.0;
        const QzUnit* unit = nullptr;  // the document's length unit, which dimension texts use
        double Size(double factor) const { return factor * sizeUnit; }
    };

protected:
    // The sketch folders of a part under its node, a node per valid sketch and, for the
    // displayed document, the lines of each sketch's curves and key points. Always true.
    bool ProcessPart2d3dSketches(QzModelDoc* part, ModelTransfer::JVRObject& partNode, bool top,
                                 double unitFactor, double scale);

    // The "Bodies" node of a part under `parent` and a body node per body with faces or edges:
    // one mesh of its faces and one set of edge lines, with their face and edge records. With a
    // document, bodies are cached there; without full detail (a component display) a cached
    // record that is not older than the document's last change is reused. Always true.
    bool ProcessPartBodies(QzModelDoc* document, ModelTransfer::JVRObject& parent,
                           const std::vector<cvBody>& bodies, const std::string& faceMaterialId,
                           const std::string& lineMaterialId, double scale, bool fullDetail);

private:
    void BeginSketchDisplay(SketchDisplay& display, const QzSketchBase& sketch,
                            const zRBox3<double>& box);
    void MakeSketchGroups(SketchDisplay& display, bool threeD);
    void ShowSketch2dCurves(SketchDisplay& display, const QzSketch2d& sketch);
    void ShowSketch2dConstraints(SketchDisplay& display, const QzSketch2d& sketch);
    void ShowSketch3dConstraints(SketchDisplay& display, const QzSketch3d& sketch);
    // Starts the constraint log text; false (logged) when there is no constraint, else the
    // sketch's constraint group and PMI node are made.
    bool BeginSketchConstraints(SketchDisplay& display, std::size_t count, std::string& log);
    void ShowSketch3dCurves(SketchDisplay& display, const QzSketch3d& sketch);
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
