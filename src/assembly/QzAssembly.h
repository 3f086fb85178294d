// QzAssembly, the assembly document: a model document of components that refer to other
// documents. Its components and mates grow with the assembly requests; lookups answer null.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzModelDoc.h"
#include "entity/QzUniqueList.h"

#include <set>
#include <vector>

class QzDocReference;

class VARNHOLT_API QzAssembly : public QzModelDoc {
public:
    // Named "装配" (assembly); its base planes are hidden.
    QzAssembly();
    // Deletes the components that are still live.
    ~QzAssembly() override;

    QZ_ENTITY_TYPE(QzEntityType_Assembly)

    static const char* DefaultName();

    // The first valid component, in list order, whose saved number (bySavedNumber) or number
    // equals `number`; null when none.
    QzDocReference* FindSubComponent(int number, bool bySavedNumber) const;
    // The components that are live and not undone, in the order they were added.
    std::vector<QzDocReference*> ValidSubComponents() const;
    // The documents that the valid components and their proxies show, breadth first through the
    // proxies, with this assembly when includeSelf is set.
    std::set<const QzModelDoc*> ReferencedDocments(bool includeSelf) const;

    // Assemblies are not written to document files yet: null, with a log line.
    rapidxml::xml_node<char>* CreateXMLNode(rapidxml::xml_document<char>& xml,
                                            rapidxml::xml_node<char>* parent,
                                            QzModelDocSaveOptions& options,
                                            QzUniqueList<const QzModelDoc*>& documents) override;

protected:
    // The component's constructor and destructor enter and leave the list.
    bool AddChild(QzDocReference* component) { return components_.Add(component); }
    bool RemoveChild(QzDocReference* component) { return components_.Remove(component); }

private:
    QzUniqueList<QzDocReference*> components_;
};
