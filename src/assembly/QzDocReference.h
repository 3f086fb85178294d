// Components: QzHasSubDocRefProxies (the common base of components and their proxies, with the
// component-path walk), QzDocReference (a component of an assembly), QzDocRefProxy (an occurrence
// of a sub-assembly's component under a component) and QzDocSite (a component's binding to its
// source document, which counts as a reference to that document). Lookups answer null.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzMaterial.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzUniqueList.h"
#include "entity/QzWeb3dObjId.h"

#include "zRCommonBase/zRXform.h"

#include <memory>
#include <string>

class QzModelDoc;
class QzDocReference;
class QzDocRefProxy;

class VARNHOLT_API QzHasSubDocRefProxies : public QzTransactionalEntity,
                                           public QzParentOfHasIdentifier,
                                           public QzHasMaterial,
                                           public QzHasVisibility,
                                           public QzHasName {
public:
    QzHasSubDocRefProxies();
    QzHasSubDocRefProxies(const QzHasSubDocRefProxies&) = delete;
    QzHasSubDocRefProxies& operator=(const QzHasSubDocRefProxies&) = delete;
    // Deletes the child proxies (each takes itself out of the list).
    ~QzHasSubDocRefProxies() override;

    QZ_ENTITY_TYPE(QzEntityType_HasSubDocRefProxies)

    // The node a component path names: the top assembly's id, then the number of a component of
    // it, then per level the number of the sub-assembly component that a child proxy repeats,
    // joined by ">" (or by "," when the text holds no ">"). bySavedId looks the top up by saved
    // id first and picks the top component by its saved number. Null as soon as a step finds
    // nothing, for a path of the top id alone and for a piece that is no number.
    static QzHasSubDocRefProxies* GetComponentByPath(const std::string& path, bool bySavedId);

    // The component whose document this node shows: a component itself, a proxy its source;
    // null when that component is gone.
    virtual QzDocReference* SourceDocRef() const = 0;

    // The child proxies in the order they were made.
    const QzUniqueList<QzDocRefProxy*>& SubDocRefProxies() const { return proxies_; }

protected:
    bool AddChild(QzDocRefProxy* proxy) { return proxies_.Add(proxy); }
    bool RemoveChild(QzDocRefProxy* proxy) { return proxies_.Remove(proxy); }
    // The first child proxy whose source component has that (current) number; null when none.
    QzDocRefProxy* FindChild(int number) const;

private:
    friend class QzDocRefProxy;

    QzUniqueList<QzDocRefProxy*> proxies_;
};

// Binds a component to a loaded document and holds one reference to it for its lifetime.
class VARNHOLT_API QzDocSite {
public:
    explicit QzDocSite(QzModelDoc* document);
    ~QzDocSite();
    QzDocSite(const QzDocSite&) = delete;
    QzDocSite& operator=(const QzDocSite&) = delete;

    // The bound document while it is alive; null otherwise.
    QzModelDoc* Document() const { return document_.LiveOrNull(); }
    // 0 while the bound document is current; 1 when no document is bound or it is gone.
    int IsOutdated() const { return Document() == nullptr ? 1 : 0; }

private:
    QzEntityRecord<QzModelDoc> document_;
};

class VARNHOLT_API QzDocReference : public QzHasSubDocRefProxies,
                                    public QzHasWeb3dObjId,
                                    public QzHasSavedUuid {
public:
    // An unbound component at the placement; a document binds it through a new site.
    QzDocReference(QzModelDoc* document, const zRXform& placement);
    ~QzDocReference() override = default;

    QZ_ENTITY_TYPE(QzEntityType_DocReference)

    QzDocReference* SourceDocRef() const override { return const_cast<QzDocReference*>(this); }

    // Components are numbered by their view-object number within their assembly; the saved
    // number is the one read back from a document file.
    int Number() const { return getWeb3dObjId(); }
    int SavedNumber() const { return getSavedWeb3dObjId(); }

    QzDocSite* SourceDocSite() { return site_.get(); }
    const QzDocSite* CSourceDocSite() const { return site_.get(); }
    zRXform Transformation() const { return placement_; }

private:
    std::unique_ptr<QzDocSite> site_;
    zRXform placement_;
};

// An occurrence: a component of a sub-assembly shown under the component (or proxy) whose
// document is that sub-assembly. Proxies are rebuilt by the sub-document walk, never saved.
class VARNHOLT_API QzDocRefProxy : public QzHasSubDocRefProxies, public QzHasIdentifier {
public:
    // Leaves the parent's list.
    ~QzDocRefProxy() override;

    QZ_ENTITY_TYPE(QzEntityType_DocRefProxy)

    QzDocReference* SourceDocRef() const override { return source_.LiveOrNull(); }
    // The component or proxy under which the proxy stands.
    QzHasSubDocRefProxies* Parent() const { return parent_; }

protected:
    // Under parent (which must be alive), repeating source: takes the parent's next identifier
    // and enters the parent's list, which owns the proxy from then on.
    QzDocRefProxy(QzHasSubDocRefProxies* parent, QzDocReference* source);

private:
    friend class QzHasSubDocRefProxies;

    QzHasSubDocRefProxies* parent_;
    QzEntityRecord<QzDocReference> source_;
};
