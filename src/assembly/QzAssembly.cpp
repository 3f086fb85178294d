// Construction of assembly documents. Nothing fails.
#include "assembly/QzAssembly.h"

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
