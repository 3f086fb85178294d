// QzAssembly, the assembly document: a model document of components that refer to other
// documents. Its components and mates grow with the assembly requests; nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzModelDoc.h"

class VARNHOLT_API QzAssembly : public QzModelDoc {
public:
    // Named "装配" (assembly); its base planes are hidden.
    QzAssembly();
    ~QzAssembly() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Assembly)

    static const char* DefaultName();

    // Assemblies are not written to document files yet: null, with a log line.
    rapidxml::xml_node<char>* CreateXMLNode(rapidxml::xml_document<char>& xml,
                                            rapidxml::xml_node<char>* parent,
                                            QzModelDocSaveOptions& options,
                                            QzUniqueList<const QzModelDoc*>& documents) override;
};
