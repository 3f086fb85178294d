// Request recording: the persistent addresses of a request's ids, the pending feature of the
// request in progress, its commit into the history and the replaying-flag scope. Misses give
// empty texts and null features; nothing is logged.
#include "interface/QzRequestRecording.h"

#include "assembly/QzDocReference.h"
#include "assembly/QzEntityReference.h"
#include "assembly/QzMateEntity.h"
#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"

#include <optional>

namespace {

std::string TextOf(const char* const* list, int i) {
    return list != nullptr && list[i] != nullptr ? list[i] : "";
}

// The component the id is to be found in: a mate connector's own, else the one the context
// names.
QzHasSubDocRefProxies* ComponentOf(QzEntity* entity, const std::string& context,
                                   QzModelDoc* document) {
    if (entity != nullptr && entity->IsKindOf(QzEntityType_MateEntity)) {
        return static_cast<QzMateEntity*>(entity)->Component();
    }
    QzEntity* named =
        QzEntityParser::ParseEntity(QzEntityType_HasSubDocRefProxies, context, document);
    return named != nullptr && named->IsKindOf(QzEntityType_HasSubDocRefProxies)
               ? static_cast<QzHasSubDocRefProxies*>(named)
               : nullptr;
}

// The document a component shows, null when its source is gone, unbound or outdated.
QzModelDoc* SourceDocumentOf(QzHasSubDocRefProxies* component, QzModelDoc* document) {
    if (component == nullptr) {
        return document;
    }
    QzDocReference* source = component->SourceDocRef();
    if (source == nullptr) {
        return document;
    }
    const QzDocSite* site = source->CSourceDocSite();
    return site != nullptr && site->IsOutdated() == 0 ? site->Document() : nullptr;
}

// The reference the address is taken of: the entity itself, else the first of a kernel body,
// face or edge that the id names in the search document.
std::optional<QzEntityReference> ReferenceOf(QzEntity* entity, const std::string& id,
                                             QzModelDoc* searchDocument) {
    if (entity != nullptr) {
        return QzEntityReference(entity);
    }
    const std::pair<QzEntityType_e, QzEntityRefType_e> kinds[] = {
        {QzEntityType_Body, QzEntityRef_cvBody},
        {QzEntityType_Face, QzEntityRef_cvFace},
        {QzEntityType_Edge, QzEntityRef_cvEdge},
    };
    for (const auto& [hint, kind] : kinds) {
        if (const cvEnt tag = QzEntityParser::ParseKernelEntity(hint, id, searchDocument)) {
            return QzEntityReference(kind, tag);
        }
    }
    return std::nullopt;
}

std::string IndexStringOf(QzModelDoc* document, const std::string& id, const std::string& context) {
    QzEntity* entity = QzEntityParser::ParseEntity(QzEntityType_Entity, id, document);
    QzModelDoc* searchDocument = SourceDocumentOf(ComponentOf(entity, context, document), document);
    const std::optional<QzEntityReference> reference = ReferenceOf(entity, id, searchDocument);
    return reference ? reference->GetIndexString(searchDocument) : "";
}

}  // namespace

std::vector<std::string> MakeEntityIndexStrings(QzModelDoc* document, int n, const char** ids,
                                                std::vector<const char*>* pointersOut,
                                                const char** contextIds) {
    std::vector<std::string> texts;
    if (ids == nullptr) {
        return texts;
    }
    for (int i = 0; i < n; ++i) {
        texts.push_back(IndexStringOf(document, TextOf(ids, i), TextOf(contextIds, i)));
    }
    if (pointersOut != nullptr) {
        pointersOut->clear();
        for (const std::string& text : texts) {
            pointersOut->push_back(text.c_str());
        }
    }
    return texts;
}

QzFeature* RecordRequest(QzModelDoc* document, const QzRecordedRequest& request) {
    if (document == nullptr || document->ReplayingFeature) {
        return nullptr;
    }
    QzData* packed = request.package ? request.package(document) : nullptr;
    QzFeature* feature =
        packed != nullptr ? new QzFeature(request.operation, packed, request.featureName) : nullptr;
    delete document->PendingFeature;
    document->PendingFeature = feature;
    return feature;
}

bool CommitPendingFeature(QzModelDoc* document) {
    if (document == nullptr || document->PendingFeature == nullptr) {
        return true;
    }
    QzFeature* feature = document->PendingFeature;
    document->PendingFeature = nullptr;
    return document->addFeature(feature, true);
}

QzPendingRecording::QzPendingRecording(QzModelDoc* document, const QzRecordedRequest& request)
    : document_(document), feature_(RecordRequest(document, request)) {}

QzPendingRecording::~QzPendingRecording() {
    QzModelDoc* document = document_.LiveOrNull();
    if (document == nullptr || feature_.IsNull() || !feature_.Is(document->PendingFeature)) {
        return;
    }
    delete document->PendingFeature;
    document->PendingFeature = nullptr;
}

QzReplayingFeatureScope::QzReplayingFeatureScope(QzModelDoc* document) : document_(document) {
    if (document != nullptr) {
        previous_ = document->ReplayingFeature;
        document->ReplayingFeature = true;
    }
}

QzReplayingFeatureScope::~QzReplayingFeatureScope() {
    if (QzModelDoc* document = document_.LiveOrNull()) {
        document->ReplayingFeature = previous_;
    }
}
