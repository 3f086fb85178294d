// Assembly documents: construction, their component list and the lookups over it, and their
// element of a document file, which is refused with a log line until assemblies are written.
// Nothing else fails; a component that is dead or undone is passed over.
#include "assembly/QzAssembly.h"

#include "assembly/QzDocReference.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <deque>

namespace {
constexpr const char* kAssemblyName = "装配";
}  // namespace

QzAssembly::QzAssembly() {
    SetDocType(QzModelDocType_Assembly);
    SetName(kAssemblyName);
    for (const auto& plane : RefPlaneRecords()) {
        plane.Get()->SetVisible(false);
    }
}

QzAssembly::~QzAssembly() {
    // A copy: a component takes itself out of the list as it goes.
    const QzUniqueList<QzDocReference*> components(components_);
    for (QzDocReference* component : components) {
        if (QzModeler::IsLiveEntity(component)) {
            delete component;
        }
    }
    components_.Clear();
}

const char* QzAssembly::DefaultName() {
    return kAssemblyName;
}

std::vector<QzDocReference*> QzAssembly::ValidSubComponents() const {
    std::vector<QzDocReference*> valid;
    for (QzDocReference* component : components_) {
        if (QzModeler::ValidEntity(component, false)) {
            valid.push_back(component);
        }
    }
    return valid;
}

QzDocReference* QzAssembly::FindSubComponent(int number, bool bySavedNumber) const {
    for (QzDocReference* component : ValidSubComponents()) {
        if ((bySavedNumber ? component->SavedNumber() : component->Number()) == number) {
            return component;
        }
    }
    return nullptr;
}

std::set<const QzModelDoc*> QzAssembly::ReferencedDocments(bool includeSelf) const {
    std::set<const QzModelDoc*> documents;
    if (includeSelf) {
        documents.insert(this);
    }
    const std::vector<QzDocReference*> components = ValidSubComponents();
    std::deque<const QzHasSubDocRefProxies*> nodes(components.begin(), components.end());
    while (!nodes.empty()) {
        const QzHasSubDocRefProxies* node = nodes.front();
        nodes.pop_front();
        const QzDocReference* source = node->SourceDocRef();
        const QzDocSite* site = source != nullptr ? source->CSourceDocSite() : nullptr;
        if (site != nullptr && site->Document() != nullptr) {
            documents.insert(site->Document());
        }
        for (const QzDocRefProxy* proxy : node->SubDocRefProxies()) {
            nodes.push_back(proxy);
        }
    }
    return documents;
}

rapidxml::xml_node<char>* QzAssembly::CreateXMLNode(rapidxml::xml_document<char>&,
                                                    rapidxml::xml_node<char>*,
                                                    QzModelDocSaveOptions&,
                                                    QzUniqueList<const QzModelDoc*>&) {
    LogLine("XML error. Assemblies cannot be written yet.");
    return nullptr;
}
