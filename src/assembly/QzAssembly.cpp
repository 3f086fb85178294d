// Assembly documents: construction, making components, their component list and the lookups
// over it, the walk over their sub-documents with its statistic, and their element of a
// document file, which is refused with a log line until assemblies are written. A component
// that would close a cycle is not made; a component that is dead or undone is passed over.
#include "assembly/QzAssembly.h"

#include "assembly/QzDocReference.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <deque>

namespace {
// Keeps an assembly's components and derives its lookups and statistic from that one list.
// Components enter and leave the list in their own constructor and destructor, so making one
// already changes it, and loops that may delete or remove components run over a copy. The lookups
// go through ValidSubComponents, which filters the list afresh on each call. The sub-document walk
// gathers the documents it meets first, and the counting turns them into totals afterwards.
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
        // An entry can outlast its component, so the modeler is asked before the delete; otherwise
        // a component already gone would be deleted twice.
        if (QzModeler::IsLiveEntity(component)) {
            delete component;
        }
    }
    // Drops the entries of dead components, which no destructor run above takes out.
    components_.Clear();
}

QzDocReference* QzAssembly::MakeSubComponent(QzModelDoc* document, const zRXform& placement) {
    // The constructor has already put the component in the list and walked its document, so a
    // refusal below needs the delete, whose destructor takes it out again.
    auto* component = new QzDocReference(this, document, placement);
    if (component->FoundCycle() || !QzModeler::ValidEntity(component)) {
        delete component;
        return nullptr;
    }
    component->SetOwnerDoc(this);
    // Without an open transaction the component is still made, but no insertion is recorded.
    if (OpenTransaction() != nullptr) {
        LogInsert(component);
    }
    return component;
}

bool QzAssembly::WalkthroughUpdateSubs() {
    QzModelDoc::WalkthroughUpdateSubs();
    // The path starts with this assembly, so a component that leads back to it is recognised as a
    // cycle.
    const QzDocPath path(this);
    // Emptied before the walk, or the counts of successive walks would add up.
    statistic_.ReSet();
    const QzUniqueList<QzDocReference*> components(components_);
    for (QzDocReference* component : components) {
        if (!QzModeler::IsLiveEntity(component)) {
            components_.Remove(component);
            continue;
        }
        QzDocReference* cycle = nullptr;
        // A cycle ends the walk before CountStatistic, so the documents gathered so far stay
        // uncounted.
        if (!component->WalkthroughUpdateSubs(path, cycle, &statistic_)) {
            return false;
        }
    }
    CountStatistic();
    return true;
}

void QzAssembly::CountStatistic() {
    std::set<const QzModelDoc*> counted;
    for (const QzModelDoc* document : statistic_.documents) {
        if (!QzModeler::ValidEntity(document)) {
            continue;
        }
        const bool assembly = document->IsKindOf(QzEntityType_Assembly);
        // Each list entry is an occurrence, and only the first entry of a document is distinct.
        // Part A met twice and assembly B once give 2 part occurrences, 1 distinct part, and 1 of
        // each for sub-assemblies.
        const bool first = counted.insert(document).second;
        (assembly ? statistic_.subAssemblyOccurrences : statistic_.partOccurrences) += 1;
        if (first) {
            (assembly ? statistic_.distinctSubAssemblies : statistic_.distinctParts) += 1;
        }
    }
    // The pointers are dropped once counted, so the statistic does not hold on to documents that
    // may be deleted later.
    statistic_.documents.clear();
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
    // Components and proxies share this base class, so one queue serves every level.
    std::deque<const QzHasSubDocRefProxies*> nodes(components.begin(), components.end());
    while (!nodes.empty()) {
        const QzHasSubDocRefProxies* node = nodes.front();
        nodes.pop_front();
        const QzDocReference* source = node->SourceDocRef();
        const QzDocSite* site = source != nullptr ? source->CSourceDocSite() : nullptr;
        // A node that shows no document adds nothing, yet its proxies are still visited below. The
        // set absorbs documents shown by several nodes.
        if (site != nullptr && site->EvaluatedDoc() != nullptr) {
            documents.insert(site->EvaluatedDoc());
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
