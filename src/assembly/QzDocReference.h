// Components: QzHasSubDocRefProxies (the common base of components and their proxies),
// QzDocReference (a component of an assembly) and QzDocSite (a component's binding to its
// source document, which counts as a reference to that document). Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzMaterial.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"

#include "zRCommonBase/zRXform.h"

#include <memory>
#include <string>

class QzModelDoc;

class VARNHOLT_API QzHasSubDocRefProxies : public QzTransactionalEntity,
                                           public QzParentOfHasIdentifier,
                                           public QzHasMaterial,
                                           public QzHasVisibility,
                                           public QzHasName {
public:
    QZ_ENTITY_TYPE(QzEntityType_HasSubDocRefProxies)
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

    QzDocSite* SourceDocSite() { return site_.get(); }
    const QzDocSite* CSourceDocSite() const { return site_.get(); }
    zRXform Transformation() const { return placement_; }

private:
    std::unique_ptr<QzDocSite> site_;
    zRXform placement_;
};
