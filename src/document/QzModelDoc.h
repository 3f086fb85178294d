// QzModelDoc, the document every request works on: origin frame and base planes, kernel
// bodies, features, mate connectors, 3D constraints, folders, length unit and view-data cache,
// with every list change recorded in the open transaction. Refusals answer false, 0 or null.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "document/QzFolder.h"
#include "document/QzRefGeometry.h"
#include "entity/QzAttribute.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzMaterial.h"
#include "entity/QzTransactionDoc.h"
#include "entity/QzUnit.h"
#include "entity/QzWeb3dObjId.h"
#include "kernel/pkMemory.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Held by pointer or record only; the assembly, sketch, interface and view-data folders define
// them.
class QzBodyTessData;
class QzConstraint3d;
class QzFeature;
class QzMateEntity;
struct QzModelDocSaveOptions;
struct QzModelDocReadOptions;
template <class T>
class QzUniqueList;
enum QzEntityRefType_e : std::int32_t;
enum QzModelDocSaveModel : std::int32_t;
namespace rapidxml {
template <class Ch>
class xml_document;
template <class Ch>
class xml_node;
}  // namespace rapidxml

enum QzModelDocType : std::int32_t {
    QzModelDocType_None = 0,
    QzModelDocType_Part = 1,
    QzModelDocType_Assembly = 2,
};

class VARNHOLT_API QzModelDoc : public QzTransactionDoc,
                                public QzHasMaterial,
                                public QzHasVisibility,
                                public QzHasChildren,
                                public QzHasName,
                                public QzHasTime,
                                public QzParentOfHasIdentifier,
                                public QzHasAttribute,
                                public QzWeb3dObjIdGenerator,
                                public QzHasSavedUuid,
                                public QzHasReferenceNum {
public:
    QzModelDoc();
    ~QzModelDoc() override;

    QZ_ENTITY_TYPE(QzEntityType_ModelDoc)
    virtual QzModelDocType DocType() const { return docType_; }

    // Set while a document file is being opened or imported; the idle clean-up skips its pass
    // meanwhile. QzOpeningDocumentScope sets it for one open.
    static std::atomic<bool> InOpeningDocument;

    // True while a recorded feature is replayed into the document: requests record nothing.
    bool ReplayingFeature = false;
    // The feature recorded for the request in progress; owned while it is here.
    QzFeature* PendingFeature = nullptr;

    std::string Identifier() const { return identifier_; }
    // Stored trimmed.
    void SetIdentifier(const std::string& identifier);
    // The identifier equals the text ignoring the case of ASCII letters; false when either is
    // empty.
    bool SameDoc(const std::string& text) const;
    const std::string& SavedFilePathName() const { return savedFilePath_; }
    void SetSavedFilePathName(const std::string& path) { savedFilePath_ = path; }
    const std::string& SavedVersion() const { return savedVersion_; }
    void SetSavedVersion(const std::string& version) { savedVersion_ = version; }
    const QzUnit& LengthUnit() const { return lengthUnit_; }
    void SetLengthUnit(const QzUnit& unit) { lengthUnit_ = unit; }
    std::int64_t PmiUuid() const { return pmiUuid_; }
    const QzRefFrame* BaseRefFrame() const { return originFrame_.get(); }

    // The default names of the origin and the three base planes (front XY, right YZ, top XZ).
    static const char* OriginName();
    static const char* BasePlaneName(int index);

    // Reference planes: the three base planes first, then added planes in order of addition.
    // The add refuses null, dead, undone and already listed planes; the bool is not used.
    bool AddRefPlane(QzRefPlane*& plane, bool unused = false);
    // Every listed plane that is still live (the added ones too, undone ones included).
    std::vector<const QzRefPlane*> getBaseRefPlanes() const;
    // Refuses the base planes.
    bool removeRefPlane(QzRefPlane* plane, bool deleteIt);

    // Kernel bodies, which are kernel tags and never entities. AddBody takes a body into the
    // document's partition; when it can be neither moved nor copied there the caller's body is
    // left untouched and the answer is false.
    bool AddBody(cvBody body);
    bool DeleteBody(cvBody body);
    // The listed bodies that the kernel still knows as bodies, in list order.
    std::vector<cvBody> AliveBodies() const;
    // Every listed body, also those the kernel no longer knows, in list order.
    const std::vector<cvBody>& ListedBodies() const { return bodies_; }
    // The first listed live body whose saved id equals savedId; 0 when none.
    cvBody GetBodyBySavedId(std::int64_t savedId) const;
    // 1-based among the listed live bodies; 0 when not found. name gets "Body#n".
    int IndexOfBody(cvBody body, std::string* name) const;
    // Offers every listed body, in list order, until the callback answers true.
    bool EnumerateBodies(const std::function<bool(cvBody)>& callback) const;
    // Shows or hides the body that the text address names in this document, through the
    // body's visibility attribute (made when missing); false when no body is named or the kernel
    // refuses the attribute.
    bool SetBodyVisible(const std::string& address, bool visible);

    // Offers the entity children of `type` (0: all) in the fixed order frame, point, axes,
    // planes, connectors, 3D constraints, features, until the callback answers true. Bodies are
    // kernel tags, not entities: they are offered by EnumerateBodies only.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;
    // 1-based among the valid children of the child's type; 0 when not found. name gets the type
    // word, "#" and the index.
    virtual int IndexOfChild(const QzEntity* child, std::string* name) const;
    // Re-links connectors, 3D constraints and features to this document, dropping dead ones.
    virtual bool WalkthroughUpdateSubs();
    // Appends the document's element to the XML text of a document file (at the top level for a
    // null parent) and enters the document in both lists; null when it cannot be written. A
    // model document of no kind of its own has no element.
    virtual rapidxml::xml_node<char>* CreateXMLNode(rapidxml::xml_document<char>& xml,
                                                    rapidxml::xml_node<char>* parent,
                                                    QzModelDocSaveOptions& options,
                                                    QzUniqueList<const QzModelDoc*>& documents);

    // Opens a ".qzdoc" file, or a STEP file under the Corvid modellers, into a new document that
    // the caller owns; null, with a log line and nothing made left alive, on any failure. Kernel
    // part files and documents with components are refused, each with its own line in error.
    static QzModelDoc* OpenDocument(const std::string& path, std::string& error);
    // Writes the document to path by its ending (".qzdoc", or STEP under the Corvid modellers),
    // making a missing folder first. The old file is replaced only by a whole new one. Kernel
    // part files and assemblies are refused with their line in error.
    virtual bool SaveDocument(const std::string& path, QzModelDocSaveModel model,
                              std::string& error);
    // A new part (type 1) or assembly (type 2), null for any other type; named documents take
    // the next number of the process-wide counter after their default name.
    static QzModelDoc* MakeNewDocument(int type, bool named);
    // Moves sketches of the part file at path into this part: the filter is asked, sketch by
    // visible sketch, until it answers 1 (this and every later visible sketch move) or anything
    // but 0 (nothing more moves). True when the source holds a valid sketch; false for a
    // document that is no part and for a source that cannot be opened as one.
    bool ImportDocument(const std::string& path, std::string& error,
                        int (*filter)(const char* sketchName));
    // The import's own step: moves sketches of the source part into this part as above. The
    // caller keeps the source, with the sketches that stay in it.
    bool ImportSketches(QzModelDoc& source, int (*filter)(const char* sketchName));
    // A length unit that suits the size of the alive bodies (their box diagonals); false, with
    // the unit kept, when no body can be measured.
    virtual bool UpdateLengthUnitWithContent();

    // Writes the document and the documents it embeds as a ".qzdoc" file at filePath. The file
    // replaces the old one only when every step succeeded; a failure answers false with its log
    // line, restores the saved file path and leaves the old file as it was. text is not used.
    virtual bool DoSaveDocument(const std::string& filePath, QzModelDocSaveOptions& options,
                                std::string& text);
    // Reads a ".qzdoc" file into a new document, or null with a log line and nothing made left
    // alive. options collects what the XML readers register; text is not used.
    static QzModelDoc* DoOpenDocument(const std::string& filePath, QzModelDocReadOptions& options,
                                      std::string& text);

    // The add family: refused (false) for null, for an entity owned by another document (logged;
    // deleted and nulled with deleteOnRefusal) and, for connectors and constraints, for one equal
    // to a listed valid one (deleted with deleteOnRefusal; the caller then holds the listed
    // connector, or null for a constraint). Inserts are recorded in the open transaction.
    bool addMateConnector(QzMateEntity*& connector, bool deleteOnRefusal);
    bool removeMateConnector(QzMateEntity* connector, bool deleteIt);
    std::vector<QzMateEntity*> getValidMateConnectors() const;
    bool add3dConstraint(QzConstraint3d*& constraint, bool deleteOnRefusal);
    bool remove3dConstraint(QzConstraint3d* constraint, bool deleteIt);
    std::vector<QzConstraint3d*> getValid3dConstraints() const;
    bool addFeature(QzFeature*& feature, bool deleteOnRefusal);
    bool removeFeature(QzFeature* feature, bool deleteIt);
    std::vector<QzFeature*> getValidFeatures() const;
    // Moves a feature to a 1-based position among the valid features (absolute) or by an
    // offset; false when the feature is not found or the target is out of range.
    bool orderFeature(std::int64_t featureId, int position, bool absolute);

    // The proxy entity of a kernel body, face, edge or vertex of one of the document's bodies,
    // made on first use; null when the item's body is not listed.
    QzMateEntity* GetTopoProxy(QzEntityRefType_e kind, PK_ENTITY_t item);
    std::vector<QzMateEntity*> getValidTopoProxies() const;

    // The folder of that name, made when missing; names are compared byte for byte.
    QzFolder* AddFolder(const std::string& name);
    QzFolder* GetFolder(const std::string& name) const;

    // The cached view data of a body; the cache owns its records, and a null record erases the
    // entry.
    QzBodyTessData* GetCachedTessData(std::int64_t bodyId) const;
    void UpdateCachedTessData(std::int64_t bodyId, QzBodyTessData* record);

protected:
    void SetDocType(QzModelDocType type) { docType_ = type; }
    const std::vector<QzEntityRecord<QzRefPlane>>& RefPlaneRecords() const { return refPlanes_; }

    enum class RemoveOutcome {
        Refused,
        Done,
        TakenOutLive
    };
    // The remove family's common steps for an entity listed in `records`: recorded as a deletion
    // inside an open transaction (the entry stays, undone: Done), else taken out (TakenOutLive
    // for a live entity, which the caller detaches and may delete; Done for a dead one).
    template <class T>
    RemoveOutcome RemoveRecorded(std::vector<QzEntityRecord<T>>& records, T* entity);

private:
    template <class T>
    bool AdmitOwnedEntity(T*& entity, QzEntity* owner, const char* refusal, bool deleteOnRefusal);
    void RecordInsert(QzTransactionalEntity* entity);
    bool MoveOrCopyIntoPartition(cvBody& body);
    void NameNewBody(cvBody body);

    QzModelDocType docType_ = QzModelDocType_None;
    std::string savedFilePath_;
    std::string identifier_;
    std::vector<std::unique_ptr<QzFolder>> folders_;
    std::unique_ptr<QzRefFrame> originFrame_;
    std::vector<QzEntityRecord<QzRefPlane>> refPlanes_;
    std::vector<cvBody> bodies_;
    QzUnit lengthUnit_;
    std::string savedVersion_;
    std::vector<QzEntityRecord<QzMateEntity>> mateConnectors_;
    std::int64_t pmiUuid_ = 0;
    std::map<PK_ENTITY_t, QzEntityRecord<QzMateEntity>> topoProxies_;
    std::vector<QzEntityRecord<QzConstraint3d>> constraints3d_;
    std::map<std::int64_t, QzBodyTessData*> tessCache_;
    std::vector<QzEntityRecord<QzFeature>> features_;
};

// Sets QzModelDoc::InOpeningDocument for its scope and puts back the value it found on every
// way out, exceptions included.
class VARNHOLT_API QzOpeningDocumentScope {
public:
    QzOpeningDocumentScope() : previous_(QzModelDoc::InOpeningDocument.exchange(true)) {}
    ~QzOpeningDocumentScope() { QzModelDoc::InOpeningDocument.store(previous_); }
    QzOpeningDocumentScope(const QzOpeningDocumentScope&) = delete;
    QzOpeningDocumentScope& operator=(const QzOpeningDocumentScope&) = delete;

private:
    bool previous_;
};
