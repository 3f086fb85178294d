// The sub-document walk of a component or proxy: breadth first through the documents it shows,
// binding outdated ones again, keeping the proxy tree in step with the sub-assemblies and
// detecting documents that contain themselves. A cycle answers false with its log line; a
// component whose document cannot be had is kept unbound and logged, never deleted.
#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "document/QzModelDoc.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <vector>

namespace {

// The document the component shows, bound again first when its binding is outdated.
const QzModelDoc* CurrentDocument(QzDocSite& site) {
    if (QzModelDoc* document = site.EvaluatedDoc()) {
        return document;
    }
    return site.ReEvaluatingDoc();
}

void LogUnboundComponent(const QzDocReference& component, const QzDocSite& site) {
    LogLine(FormatString("\tComponent (%" PRId64 ", %s) is kept without its document (%s).",
                         component.UUID(), component.Path().c_str(), site.Path().c_str()));
}

}  // namespace

bool QzHasSubDocRefProxies::WalkthroughUpdateSubs(const QzDocPath& path, QzDocReference*& cycle,
                                                  QzAssemblyStatistic* statistic) {
    cycle = nullptr;
    std::vector<QzHasSubDocRefProxies*> nodes{this};
    std::vector<QzDocPath> paths{path};
    for (std::size_t next = 0; next < nodes.size(); ++next) {
        QzHasSubDocRefProxies* node = nodes[next];
        QzDocReference* component = nullptr;
        if (node->IsKindOf(QzEntityType_DocRefProxy)) {
            component = node->SourceDocRef();
            if (component == nullptr || !QzModeler::ValidEntity(component)) {
                delete node;
                continue;
            }
        } else if (node->IsKindOf(QzEntityType_DocReference)) {
            component = static_cast<QzDocReference*>(node);
        } else {
            continue;
        }
        QzDocSite* site = component->SourceDocSite();
        if (!QzModeler::ValidEntity(component) || site == nullptr) {
            continue;
        }
        const QzModelDoc* document = CurrentDocument(*site);
        if (document == nullptr) {
            // A missing file must not take part of a saved assembly with it: a later walk
            // binds the component again once the file is back.
            LogUnboundComponent(*component, *site);
            continue;
        }
        const QzDocPath& nodePath = paths[next];
        if (statistic != nullptr) {
            statistic->documents.push_back(document);
            statistic->maxDepth = std::max(statistic->maxDepth, nodePath.Levels());
        }
        if (nodePath.ContainsNode(document)) {
            LogLine("\tFound cyclic loop: " + nodePath.String() + "--x-->" + document->Name());
            cycle = component;
            return false;
        }
        if (const auto* assembly = dynamic_cast<const QzAssembly*>(document)) {
            node->UpdateChildProxies(*assembly, nodes);
        }
        QzDocPath childPath(nodePath);
        childPath.AddNode(document);
        paths.resize(nodes.size(), childPath);
    }
    return true;
}

void QzHasSubDocRefProxies::UpdateChildProxies(const QzAssembly& assembly,
                                               std::vector<QzHasSubDocRefProxies*>& nodes) {
    DeleteOrphanProxies();
    for (QzDocReference* source : assembly.ValidSubComponents()) {
        QzDocRefProxy* proxy = FindChildBySource(source);
        if (proxy != nullptr && QzModeler::ValidEntity(proxy)) {
            if (!proxy->IsOutdated()) {
                nodes.push_back(proxy);
                continue;
            }
            delete proxy;
        }
        nodes.push_back(new QzDocRefProxy(this, source));
    }
}

void QzHasSubDocRefProxies::DeleteOrphanProxies() {
    std::vector<QzDocRefProxy*> orphans;
    for (QzDocRefProxy* proxy : proxies_) {
        if (proxy->SourceDocRef() == nullptr) {
            orphans.push_back(proxy);
        }
    }
    // Each proxy takes itself out of the list as it goes.
    for (QzDocRefProxy* proxy : orphans) {
        delete proxy;
    }
}
