// Components and proxies: construction with the binding and its walk, placements and flags,
// component paths and their lookup, and the outdated test of proxies. Nothing throws; lookups
// answer null for what they lack.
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

// Builds and searches the tree of placed documents: components sit under an assembly, and proxies
// under a component or another proxy, each standing for a component further down. Nodes join their
// parent's list in the constructor and leave it in the destructor. Path writes a node's place as
// the top assembly's id and the component numbers joined by '>', and GetComponentByPath reads such
// text back by descending one number at a time. A proxy takes its number and placement from its
// source component at each call, and keeps only the source's version to notice changes.
constexpr const char* kComponentPrefix = "DocReference";

const QzAssembly* AsAssembly(const QzEntity* entity) {
    if (entity == nullptr || !entity->IsKindOf(QzEntityType_Assembly)) {
        return nullptr;
    }
    return dynamic_cast<const QzAssembly*>(entity);
}

// Saved ids are those of the file a document was read from: documents opened from one file
// share them, so they name the top only within the document the path is evaluated for.
const QzAssembly* TopAssembly(std::int64_t id, bool bySavedId, const QzModelDoc* document) {
    if (!bySavedId) {
        // A current id is looked up among the modeler's entities, so the document plays no part
        // here.
        return AsAssembly(QzModeler::GetQzEntity(id));
    }
    const QzAssembly* top = AsAssembly(document);
    if (top == nullptr || !QzModeler::ValidEntity(top)) {
        return nullptr;
    }
    // Either the id saved in the file or the document's current one may name the top.
    return top->savedUuid == id || top->UUID() == id ? top : nullptr;
}

bool IsComponent(const QzEntity* node) {
    return node != nullptr && node->IsKindOf(QzEntityType_DocReference);
}

bool IsProxy(const QzEntity* node) {
    return node != nullptr && node->IsKindOf(QzEntityType_DocRefProxy);
}

}  // namespace

// ---- Components and proxies ----

QzHasSubDocRefProxies::QzHasSubDocRefProxies() {
    // With null refused, the loops over proxies_ can use each entry unchecked.
    proxies_.SetRefuseNull(true);
}

QzHasSubDocRefProxies::~QzHasSubDocRefProxies() {
    // A copy: each proxy takes itself out of the list as it goes.
    const QzUniqueList<QzDocRefProxy*> children(proxies_);
    for (QzDocRefProxy* proxy : children) {
        delete proxy;
    }
}

// The number compared is that of the source component, not the proxy's own; a proxy without a
// source cannot be found.
QzDocRefProxy* QzHasSubDocRefProxies::FindChild(int number) const {
    for (QzDocRefProxy* proxy : proxies_) {
        const QzDocReference* source = proxy->SourceDocRef();
        if (source != nullptr && source->Number() == number) {
            return proxy;
        }
    }
    return nullptr;
}

QzDocRefProxy* QzHasSubDocRefProxies::FindChildBySource(const QzDocReference* source) const {
    for (QzDocRefProxy* proxy : proxies_) {
        // A null source matches nothing, so it does not pick out a proxy that has lost its source.
        if (source != nullptr && proxy->SourceDocRef() == source) {
            return proxy;
        }
    }
    return nullptr;
}

// The position counts all children, not just matching ones. With children showing A, B, A,
// position 2 and document A give the third child, position 1 and A give null, and -1 with A gives
// the first. A null document accepts whatever stands at the position.
QzDocRefProxy* QzHasSubDocRefProxies::FindChildBySource(int position,
                                                        const QzModelDoc* document) const {
    int count = 0;
    for (QzDocRefProxy* proxy : proxies_) {
        if (position < 0 || position == count) {
            const QzDocReference* source = proxy->SourceDocRef();
            const QzDocSite* site = source != nullptr ? source->CSourceDocSite() : nullptr;
            if (document == nullptr || (site != nullptr && site->EvaluatedDoc() == document)) {
                return proxy;
            }
        }
        ++count;
    }
    return nullptr;
}

QzHasSubDocRefProxies* QzHasSubDocRefProxies::GetComponentByPath(const std::string& path,
                                                                 bool bySavedId,
                                                                 const QzModelDoc* document) {
    std::vector<std::string> pieces = zRStringConverter::Split(path, '>');
    // A single piece means that no '>' was present, so the comma form is tried: "12,3,5" reads
    // like "12>3>5".
    if (pieces.size() == 1) {
        pieces = zRStringConverter::Split(path, ',');
    }
    // An id alone names the assembly, which is not a component.
    if (pieces.size() < 2) {
        return nullptr;
    }
    const std::optional<std::int64_t> topId = ReadLeadingDecimal<std::int64_t>(pieces[0]);
    const QzAssembly* top = topId ? TopAssembly(*topId, bySavedId, document) : nullptr;
    const std::optional<int> first = ReadWholeDecimal<int>(pieces[1]);
    if (top == nullptr || !first) {
        return nullptr;
    }
    // bySavedId governs the top and this first step; deeper steps compare current numbers.
    QzHasSubDocRefProxies* node = top->FindSubComponent(*first, bySavedId);
    // Pieces 0 and 1 are used up by the top and its component. A piece that is no number, or names
    // no child, makes node null and ends the descent with null.
    for (std::size_t level = 2; node != nullptr && level < pieces.size(); ++level) {
        const std::optional<int> number = ReadWholeDecimal<int>(pieces[level]);
        node = number ? node->FindChild(*number) : nullptr;
    }
    return node;
}

// ---- Components ----

QzDocReference::QzDocReference(QzAssembly* owner, QzModelDoc* document, const zRXform& placement)
    : QzHasIdentifier(owner->Require_a_identifier()),
      QzHasWeb3dObjId(kComponentPrefix),
      owner_(owner),
      ownerId_(owner->UUID()),
      placement_(this, placement) {
    owner_->AddChild(this);
    // A constructor cannot return a failure, so the cycle is remembered for MakeSubComponent,
    // which deletes the component. A null document is no cycle.
    foundCycle_ = document != nullptr && !BindAndWalk(document);
    // A component about to be deleted for a cycle is not given an id here.
    if (!foundCycle_ && Number() == 0) {
        updateWeb3dObjId(owner_);
    }
}

QzDocReference::~QzDocReference() {
    // The assembly may be gone already, so its list is touched only if Owner still finds it.
    if (QzAssembly* owner = Owner()) {
        owner->RemoveChild(this);
    }
}

QzAssembly* QzDocReference::Owner() const {
    // The id is checked along with the pointer because a new assembly could occupy the address of
    // a deleted one.
    return QzModeler::IsLiveEntity(owner_, ownerId_) ? owner_ : nullptr;
}

QzEntity* QzDocReference::Parent() const {
    return Owner();
}

bool QzDocReference::BindAndWalk(QzModelDoc* document) {
    site_.reset(new QzDocSite(document));
    QzDocReference* cycle = nullptr;
    // The path begins with the owner, so a document that contains it is caught as a cycle. No
    // statistic is passed; the assembly's own walk gathers that.
    return WalkthroughUpdateSubs(QzDocPath(Owner()), cycle, nullptr);
}

// Binds a document to a component that has none; an existing site is never replaced. After a cycle
// the site is dropped again, so another document can be tried.
bool QzDocReference::UpdateDummyDoc(QzModelDoc* document) {
    if (site_ != nullptr || document == nullptr) {
        return false;
    }
    if (!BindAndWalk(document)) {
        site_.reset();
        return false;
    }
    return true;
}

std::string QzDocReference::Path() const {
    const QzAssembly* owner = Owner();
    // Component 3 of assembly 12 gives "12>3"; a lost owner gives "0>3".
    return std::to_string(owner != nullptr ? owner->UUID() : 0) + ">" + std::to_string(Number());
}

bool QzDocReference::Transform(const zRXform& x, bool absolute) {
    // A relative transform acts after the existing placement, in the assembly's space: a component
    // placed at (1, 0, 0) and turned 90 degrees about Z ends up at (0, 1, 0).
    placement_.SetValue(absolute ? x : x * placement_.Value());
    updated_ = true;
    return true;
}

bool QzDocReference::SetVisible(bool visible) {
    QzHasVisibility::SetVisible(visible);
    updated_ = true;
    return true;
}

// ---- Proxies ----

QzDocRefProxy::QzDocRefProxy(QzHasSubDocRefProxies* parent, QzDocReference* source)
    : QzHasIdentifier(parent->Require_a_identifier()),
      parent_(parent),
      source_(source),
      sourceVersion_(source != nullptr ? source->Version() : QzEntityVersion()) {
    parent_->AddChild(this);
}

QzDocRefProxy::~QzDocRefProxy() {
    // The parent must still exist here, which holds because its destructor deletes its proxies.
    parent_->RemoveChild(this);
}

const QzDocReference* QzDocRefProxy::TopComponent() const {
    for (const QzEntity* node = parent_; node != nullptr;
         node = static_cast<const QzDocRefProxy*>(node)->parent_) {
        if (IsComponent(node)) {
            return static_cast<const QzDocReference*>(node);
        }
        // Only a proxy may pass, since the loop step casts the node to one to reach its parent.
        if (!IsProxy(node)) {
            return nullptr;
        }
    }
    return nullptr;
}

// Multiplies placements from this proxy up to the component, each higher one on the left. Shifts
// along X of 1 here, 5 on the proxy above and 10 on the component give 16. A missing source counts
// as no movement, and if no component is reached the product so far is returned.
zRXform QzDocRefProxy::TransformationInAssembly() const {
    const QzDocReference* source = SourceDocRef();
    zRXform placement = source != nullptr ? source->Transformation() : zRXform();
    for (const QzEntity* node = parent_; node != nullptr;) {
        if (IsComponent(node)) {
            return static_cast<const QzDocReference*>(node)->Transformation() * placement;
        }
        if (!IsProxy(node)) {
            break;
        }
        const auto* proxy = static_cast<const QzDocRefProxy*>(node);
        if (const QzDocReference* above = proxy->SourceDocRef()) {
            placement = above->Transformation() * placement;
        }
        node = proxy->parent_;
    }
    return placement;
}

std::string QzDocRefProxy::Path() const {
    // Gathered from here upwards, written from the top down.
    std::vector<int> numbers;
    for (const QzEntity* node = this; IsProxy(node);
         node = static_cast<const QzDocRefProxy*>(node)->parent_) {
        const QzDocReference* source = static_cast<const QzDocRefProxy*>(node)->SourceDocRef();
        // 0 holds the place of a missing source, so the path keeps its depth.
        numbers.push_back(source != nullptr ? source->Number() : 0);
    }
    const QzDocReference* top = TopComponent();
    std::string path = top != nullptr ? top->Path() : std::string("0");
    // Proxy 5 under proxy 4 of component "12>3" gathers 5, 4 and is written as "12>3>4>5".
    for (auto number = numbers.rbegin(); number != numbers.rend(); ++number) {
        path += ">";
        path += std::to_string(*number);
    }
    return path;
}

bool QzDocRefProxy::IsOutdated() const {
    const QzDocReference* source = SourceDocRef();
    // The null test has to come first, as the later ones use the source.
    if (source == nullptr || !QzModeler::ValidEntity(source) ||
        source->Version().Later(sourceVersion_)) {
        return true;
    }
    const QzDocSite* site = source->CSourceDocSite();
    // A source without a site counts as outdated; otherwise the site's own answer decides.
    return site == nullptr || site->IsOutdated() != 0;
}

bool QzDocRefProxy::SetToSourceDocRefVersion() {
    if (const QzDocReference* source = SourceDocRef()) {
        // This settles only the version test in IsOutdated; an outdated site still makes the proxy
        // outdated.
        sourceVersion_ = source->Version();
    }
    return true;
}
