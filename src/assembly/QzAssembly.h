// QzAssembly, the assembly document: a model document of components that refer to other
// documents, with the statistic of its last sub-document walk. Lookups answer null; making a
// component that would make a document contain itself answers null.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzModelDoc.h"
#include "entity/QzUniqueList.h"

#include "QzAsmSolver/QzSolver3DBase.h"

#include "zRCommonBase/zRXform.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <vector>

class QzDocReference;

// What the last sub-document walk met.
struct VARNHOLT_API QzAssemblyStatistic {
    // The largest number of documents above any node met (the top assembly counts as 1).
    int maxDepth = 0;
    // Every document met, once per node, in the order met; emptied once counted.
    std::list<const QzModelDoc*> documents;
    std::uint32_t distinctParts = 0;
    std::uint32_t partOccurrences = 0;
    std::uint32_t distinctSubAssemblies = 0;
    std::uint32_t subAssemblyOccurrences = 0;

    void ReSet() { *this = QzAssemblyStatistic(); }
};

class VARNHOLT_API QzAssembly : public QzModelDoc {
public:
    // Named "装配" (assembly); its base planes are hidden.
    QzAssembly();
    // Deletes the components that are still live.
    ~QzAssembly() override;

    QZ_ENTITY_TYPE(QzEntityType_Assembly)

    static const char* DefaultName();

    // A new component of the document at the placement, numbered by this assembly with the
    // prefix "DocReference" and its creation recorded in the open transaction; its
    // sub-documents are walked. Null, with no component left, when the document contains this
    // assembly (the cycle is logged). A null document gives a component without a site.
    QzDocReference* MakeSubComponent(QzModelDoc* document, const zRXform& placement);

    // The first valid component, in list order, whose saved number (bySavedNumber) or number
    // equals `number`; null when none.
    QzDocReference* FindSubComponent(int number, bool bySavedNumber) const;
    // The components that are live and not undone, in the order they were added.
    std::vector<QzDocReference*> ValidSubComponents() const;
    // The documents that the valid components and their proxies show, breadth first through the
    // proxies, with this assembly when includeSelf is set.
    std::set<const QzModelDoc*> ReferencedDocments(bool includeSelf) const;

    // The model document's walk, then the walk of every live component (dead ones leave the
    // list) with the statistic; false at once when a walk finds a cycle.
    bool WalkthroughUpdateSubs() override;
    const QzAssemblyStatistic& Statistic() const { return statistic_; }

    // The solver of the assembly's mates, which the assembly owns; null before the first mate
    // solve. It keeps records of its last solve, so whoever changes the model behind its back
    // asks it for a full calculation.
    QzAsmSolver::QzSolver3DBase* AsmSolver() const { return asmSolver_.get(); }
    void SetAsmSolver(std::unique_ptr<QzAsmSolver::QzSolver3DBase> solver) {
        asmSolver_ = std::move(solver);
    }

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
    friend class QzDocReference;

    // The statistic's counts from its document list, which is emptied.
    void CountStatistic();

    QzUniqueList<QzDocReference*> components_;
    QzAssemblyStatistic statistic_;
    std::unique_ptr<QzAsmSolver::QzSolver3DBase> asmSolver_;
};
