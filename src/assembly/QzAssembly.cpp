// Construction of assembly documents, and their element of a document file, which is refused
// with a log line until assemblies are written. Nothing else fails.
#include "assembly/QzAssembly.h"

#include "kernel/QzLog.h"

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

const char* QzAssembly::DefaultName() {
    return kAssemblyName;
}

rapidxml::xml_node<char>* QzAssembly::CreateXMLNode(rapidxml::xml_document<char>&,
                                                    rapidxml::xml_node<char>*,
                                                    QzModelDocSaveOptions&,
                                                    QzUniqueList<const QzModelDoc*>&) {
    LogLine("XML error. Assemblies cannot be written yet.");
    return nullptr;
}
