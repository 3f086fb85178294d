// Component bindings and their reference counts, proxies entering and leaving their parent's
// list, and the component-path walk. Nothing throws; the walk answers null for what it lacks.
#include "assembly/QzDocReference.h"

#include "assembly/QzAssembly.h"
#include "document/QzModelDoc.h"
#include "entity/QzDecimalText.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRStringConverter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

const QzAssembly* TopAssembly(std::int64_t id, bool bySavedId) {
    QzEntity* top = bySavedId ? QzModeler::GetQzEntityBySavedId(id) : nullptr;
    if (top == nullptr) {
        top = QzModeler::GetQzEntity(id);
    }
    if (top == nullptr || !top->IsKindOf(QzEntityType_Assembly)) {
        return nullptr;
    }
    return dynamic_cast<const QzAssembly*>(top);
}

}  // namespace

// ---- Bindings ----

QzDocSite::QzDocSite(QzModelDoc* document) : document_(document) {
    if (document != nullptr) {
        document->AddRef();
    }
}

QzDocSite::~QzDocSite() {
    if (QzModelDoc* document = Document()) {
        document->ReleaseRef();
    }
}

// ---- Components and proxies ----

QzHasSubDocRefProxies::QzHasSubDocRefProxies() {
    proxies_.SetRefuseNull(true);
}

QzHasSubDocRefProxies::~QzHasSubDocRefProxies() {
    // A copy: each proxy takes itself out of the list as it goes.
    const QzUniqueList<QzDocRefProxy*> children(proxies_);
    for (QzDocRefProxy* proxy : children) {
        delete proxy;
    }
}

QzDocRefProxy* QzHasSubDocRefProxies::FindChild(int number) const {
    for (QzDocRefProxy* proxy : proxies_) {
        const QzDocReference* source = proxy->SourceDocRef();
        if (source != nullptr && source->Number() == number) {
            return proxy;
        }
    }
    return nullptr;
}

QzHasSubDocRefProxies* QzHasSubDocRefProxies::GetComponentByPath(const std::string& path,
                                                                 bool bySavedId) {
    std::vector<std::string> pieces = zRStringConverter::Split(path, '>');
    if (pieces.size() == 1) {
        pieces = zRStringConverter::Split(path, ',');
    }
    if (pieces.size() < 2) {
        return nullptr;
    }
    const std::optional<std::int64_t> topId = ReadLeadingDecimal<std::int64_t>(pieces[0]);
    const QzAssembly* top = topId ? TopAssembly(*topId, bySavedId) : nullptr;
    const std::optional<int> first = ReadWholeDecimal<int>(pieces[1]);
    if (top == nullptr || !first) {
        return nullptr;
    }
    QzHasSubDocRefProxies* node = top->FindSubComponent(*first, bySavedId);
    for (std::size_t level = 2; node != nullptr && level < pieces.size(); ++level) {
        const std::optional<int> number = ReadWholeDecimal<int>(pieces[level]);
        node = number ? node->FindChild(*number) : nullptr;
    }
    return node;
}

QzDocReference::QzDocReference(QzModelDoc* document, const zRXform& placement)
    : QzHasWeb3dObjId("DocReference"), placement_(placement) {
    if (document != nullptr) {
        site_ = std::make_unique<QzDocSite>(document);
    }
}

QzDocRefProxy::QzDocRefProxy(QzHasSubDocRefProxies* parent, QzDocReference* source)
    : QzHasIdentifier(parent->Require_a_identifier()), parent_(parent), source_(source) {
    parent_->AddChild(this);
}

QzDocRefProxy::~QzDocRefProxy() {
    parent_->RemoveChild(this);
}
