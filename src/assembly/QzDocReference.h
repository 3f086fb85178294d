// Components: QzHasSubDocRefProxies (the common base of components and their proxies, with the
// component-path lookup and the sub-document walk), QzDocReference (a component of an assembly),
// QzDocRefProxy (an occurrence of a sub-assembly's component under a component), QzDocSite (a
// component's binding to its source document) and QzDocPath (the documents above a node).
// Lookups answer null; a walk that meets a document containing itself answers false.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzMaterial.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzUniqueList.h"
#include "entity/QzWeb3dObjId.h"
#include "sketch/QzGeom3d.h"

#include "zRCommonBase/zRXform.h"

#include <memory>
#include <string>
#include <vector>

class QzAssembly;
class QzModelDoc;
class QzDocReference;
class QzDocRefProxy;
struct QzAssemblyStatistic;

// The documents from the top assembly down to a node, in that order, each once.
class VARNHOLT_API QzDocPath {
public:
    // Holds the top document when it is not null.
    explicit QzDocPath(const QzModelDoc* top = nullptr);

    // False for null and for a document already on the path.
    bool AddNode(const QzModelDoc* document);
    bool ContainsNode(const QzModelDoc* document) const;
    int Levels() const { return static_cast<int>(documents_.Size()); }
    // The documents' names joined by "-->".
    std::string String() const;

private:
    QzUniqueList<const QzModelDoc*> documents_;
};

// Binds a component to a loaded document and holds one reference on it while bound. Its own
// version rises each time an outdated binding is evaluated again.
class VARNHOLT_API QzDocSite : public QzHasVersion {
public:
    virtual ~QzDocSite();
    QzDocSite(const QzDocSite&) = delete;
    QzDocSite& operator=(const QzDocSite&) = delete;

    // 1 no valid document is bound; 2 the document changed in memory since the binding; 0 the
    // file at the site's path cannot be examined; 3 the file is newer than the document; else 0.
    int IsOutdated() const;
    // The bound document when it is current (IsOutdated 0); null otherwise.
    QzModelDoc* EvaluatedDoc() const;
    // Brings an outdated binding up to date and answers the document bound afterwards (null
    // when none could be found or loaded). A document changed in memory is bound again as it
    // is; for a newer file, or a document that is gone, an open document of the same file that
    // is as new as the file is bound, else the file is loaded as a new document. No document is
    // ever deleted here: one left behind stays for its other holders.
    const QzModelDoc* ReEvaluatingDoc();

    // The bound document while it is alive; null otherwise.
    QzModelDoc* Document() const { return document_.LiveOrNull(); }
    // The document's saved file path at binding, kept while unbound.
    const std::string& Path() const { return path_; }
    // The document's version at binding; 0.0.0 while unbound.
    const QzEntityVersion& BoundVersion() const { return boundVersion_; }

private:
    friend class QzDocReference;
    explicit QzDocSite(QzModelDoc* document);

    void Bind(QzModelDoc* document);
    void Unbind();

    QzEntityRecord<QzModelDoc> document_;
    std::string path_;
    QzEntityVersion boundVersion_{0, 0, 0};
};

class VARNHOLT_API QzHasSubDocRefProxies : public QzTransactionalEntity,
                                           public QzParentOfHasIdentifier,
                                           public QzHasMaterial,
                                           public QzHasVisibility,
                                           public QzHasName,
                                           public QzHasParent {
public:
    QzHasSubDocRefProxies();
    QzHasSubDocRefProxies(const QzHasSubDocRefProxies&) = delete;
    QzHasSubDocRefProxies& operator=(const QzHasSubDocRefProxies&) = delete;
    // Deletes the child proxies (each takes itself out of the list).
    ~QzHasSubDocRefProxies() override;

    QZ_ENTITY_TYPE(QzEntityType_HasSubDocRefProxies)

    // The node a component path names: the top assembly's id, then the number of a component of
    // it, then per level the number of the sub-assembly component that a child proxy repeats,
    // joined by ">" (or by "," when the text holds no ">"). bySavedId names the top by its saved
    // id (or its id) and the top component by its saved number; saved ids repeat across the
    // documents opened from one file, so that form answers only within `document`, and nothing
    // without one. Null as soon as a step finds nothing, for a path of the top id alone and for
    // a piece that is no number.
    static QzHasSubDocRefProxies* GetComponentByPath(const std::string& path, bool bySavedId,
                                                     const QzModelDoc* document = nullptr);

    // The component of the top assembly under which this node stands; null when it is gone.
    virtual const QzDocReference* TopComponent() const = 0;
    // The node's placement in the top assembly.
    virtual zRXform TransformationInAssembly() const = 0;
    // The node's component path: the top assembly's id and one number per level, joined by ">".
    virtual std::string Path() const = 0;
    // The component whose document this node shows: a component itself, a proxy its source;
    // null when that component is gone.
    virtual QzDocReference* SourceDocRef() const = 0;

    // The child proxies in the order they were made.
    const QzUniqueList<QzDocRefProxy*>& SubDocRefProxies() const { return proxies_; }
    // The first child proxy that repeats the component; null when none.
    QzDocRefProxy* FindChildBySource(const QzDocReference* source) const;
    // Among the child proxies counted from 0 in list order, the first at `position` (any when
    // negative) that shows `document` through a current binding (any binding for null).
    QzDocRefProxy* FindChildBySource(int position, const QzModelDoc* document) const;

protected:
    bool AddChild(QzDocRefProxy* proxy) { return proxies_.Add(proxy); }
    bool RemoveChild(QzDocRefProxy* proxy) { return proxies_.Remove(proxy); }
    // The first child proxy whose source component has that (current) number; null when none.
    QzDocRefProxy* FindChild(int number) const;

    // The sub-document walk from this node, breadth first: binds outdated documents again,
    // reuses current proxies and replaces or makes the others, deletes proxies whose source is
    // gone and appends what it meets to the statistic (when given). A component whose document
    // can be neither found nor loaded is kept unbound, logged and passed over. False, with the
    // cycle line logged and `cycle` naming the component that closes it, when a document is met
    // below itself on `path`; true otherwise.
    bool WalkthroughUpdateSubs(const QzDocPath& path, QzDocReference*& cycle,
                               QzAssemblyStatistic* statistic);

private:
    friend class QzDocRefProxy;
    friend class QzAssembly;

    // Queues proxies for the valid components of the assembly shown at this node.
    void UpdateChildProxies(const QzAssembly& assembly, std::vector<QzHasSubDocRefProxies*>& nodes);
    // Deletes the child proxies whose source component no longer lives.
    void DeleteOrphanProxies();

    QzUniqueList<QzDocRefProxy*> proxies_;
};

class VARNHOLT_API QzDocReference : public QzHasSubDocRefProxies,
                                    public QzHasIdentifier,
                                    public QzHasWeb3dObjId,
                                    public QzHasSavedUuid {
public:
    // Leaves the owner's list.
    ~QzDocReference() override;

    QZ_ENTITY_TYPE(QzEntityType_DocReference)

    const QzDocReference* TopComponent() const override { return this; }
    zRXform TransformationInAssembly() const override { return Transformation(); }
    // The owner's id, ">", the component's number.
    std::string Path() const override;
    QzDocReference* SourceDocRef() const override { return const_cast<QzDocReference*>(this); }
    // The owner assembly while it is alive.
    QzEntity* Parent() const override;
    QzAssembly* Owner() const;

    // Components are numbered by their view-object number within their assembly; the saved
    // number is the one read back from a document file.
    int Number() const { return getWeb3dObjId(); }
    int SavedNumber() const { return getSavedWeb3dObjId(); }

    QzDocSite* SourceDocSite() { return site_.get(); }
    const QzDocSite* CSourceDocSite() const { return site_.get(); }

    zRXform Transformation() const { return placement_.Value(); }
    // The placement becomes x (absolute) or x composed after it; undoable; sets updated.
    bool Transform(const zRXform& x, bool absolute);

    bool Suppressed() const { return suppressed_.Value(); }
    void SetSuppressed(bool suppressed) { suppressed_.SetValue(suppressed); }
    virtual bool getIsFixed() const { return fixed_.Value(); }
    virtual void setIsFixed(bool fixed) { fixed_.SetValue(fixed); }
    virtual QzGeom3d_CS_Status get_cs_Status() const { return csStatus_.Value(); }
    virtual void set_cs_Status(QzGeom3d_CS_Status status) { csStatus_.SetValue(status); }

    // Set by every change of placement or visibility, cleared by the assembly; not undoable.
    bool Updated() const { return updated_; }
    void SetUpdated(bool updated) { updated_ = updated; }
    bool SetVisible(bool visible) override;

protected:
    // A component of the owner (which must be alive) at the placement, entered in the owner's
    // list; with a document it is bound and walked. A walk that finds a cycle leaves
    // FoundCycle() set and the component unnumbered: its maker deletes it.
    QzDocReference(QzAssembly* owner, QzModelDoc* document, const zRXform& placement);
    bool FoundCycle() const { return foundCycle_; }
    // Binds a component without a site to the document and walks it; false, leaving it without
    // a site, when it has one already, for null and when the walk finds a cycle.
    bool UpdateDummyDoc(QzModelDoc* document);

private:
    friend class QzAssembly;

    // A new site bound to the document, then the walk from this component; false on a cycle.
    bool BindAndWalk(QzModelDoc* document);

    QzAssembly* owner_;
    std::int64_t ownerId_;
    std::unique_ptr<QzDocSite> site_;
    QzSimpleProperty<zRXform> placement_;
    QzSimpleProperty<bool> suppressed_{this, false};
    QzSimpleProperty<bool> fixed_{this, false};
    bool updated_ = false;
    QzSimpleProperty<QzGeom3d_CS_Status> csStatus_{this, QzGeom3d_CS_Unknown};
    bool foundCycle_ = false;
};

// An occurrence: a component of a sub-assembly shown under the component (or proxy) whose
// document is that sub-assembly. Proxies are rebuilt by the sub-document walk, never saved.
class VARNHOLT_API QzDocRefProxy : public QzHasSubDocRefProxies, public QzHasIdentifier {
public:
    // Leaves the parent's list.
    ~QzDocRefProxy() override;

    QZ_ENTITY_TYPE(QzEntityType_DocRefProxy)

    // The first ancestor that is a component; null when the chain meets anything else.
    const QzDocReference* TopComponent() const override;
    // The source's placement composed up through every ancestor's placement.
    zRXform TransformationInAssembly() const override;
    // The top component's path, then ">" and the source's number for each level down to here.
    std::string Path() const override;
    QzDocReference* SourceDocRef() const override { return source_.LiveOrNull(); }
    // The component or proxy under which the proxy stands.
    QzEntity* Parent() const override { return parent_; }
    QzHasSubDocRefProxies* ParentNode() const { return parent_; }

    // The source is gone or undone, changed since the proxy recorded its version, unbound, or
    // its binding is not current.
    bool IsOutdated() const;
    // Records the source's current version.
    bool SetToSourceDocRefVersion();

protected:
    // Under parent (which must be alive), repeating source: takes the parent's next identifier
    // and enters the parent's list, which owns the proxy from then on.
    QzDocRefProxy(QzHasSubDocRefProxies* parent, QzDocReference* source);

private:
    friend class QzHasSubDocRefProxies;

    QzHasSubDocRefProxies* parent_;
    QzEntityRecord<QzDocReference> source_;
    QzEntityVersion sourceVersion_;
};
