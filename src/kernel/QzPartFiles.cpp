// Documents of the parts read from a file: loose bodies into one part named by the file's title.
// Refusals answer null with the error text set and leave nothing made; a body that cannot be
// taken into the part is deleted, never left behind unowned.
#include "kernel/QzModeler.h"

#include "document/QzPart.h"
#include "kernel/QzBodyColour.h"
#include "kernel/QzLog.h"

#include "QzModel/PK_entity.h"

#include <memory>
#include <vector>

namespace {

PK_CLASS_t ClassOf(PK_ENTITY_t entity) {
    PK_CLASS_t kind = PK_CLASS_null;
    return PK_ENTITY_ask_class(entity, &kind) == 0 ? kind : PK_CLASS_null;
}

void DeleteBodies(const std::vector<int>& bodies) {
    for (int body : bodies) {
        if (ClassOf(body) == PK_CLASS_body) {
            PK_ENTITY_delete(1, &body);
        }
    }
}

}  // namespace

std::string QzModeler::FileTitleOfPath(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    std::string name =
        separator == std::string::npos || separator == 0 ? path : path.substr(separator + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

QzModelDoc* QzModeler::ProcessReadParts(QzModelDoc* target, int count, const int* parts,
                                        const std::string& path, std::string& error,
                                        bool /*asPart*/, bool /*deleteRedundant*/) {
    std::vector<int> bodies;
    for (int index = 0; index < count && parts != nullptr; ++index) {
        const PK_CLASS_t kind = ClassOf(parts[index]);
        if (kind == PK_CLASS_assembly) {
            error = "Kernel assemblies cannot be read yet.";
            LogLine(error);
            return nullptr;
        }
        if (kind == PK_CLASS_body) {
            bodies.push_back(parts[index]);
        }
    }
    if (bodies.empty()) {
        error = "The file contains nothing.";
        return nullptr;
    }
    std::unique_ptr<QzPart> made;
    QzModelDoc* part =
        target != nullptr && target->DocType() == QzModelDocType_Part ? target : nullptr;
    if (part == nullptr) {
        made = std::make_unique<QzPart>();
        made->SetName(FileTitleOfPath(path));
        ApplyBodyColour(bodies.front(), made.get());
        part = made.get();
    }
    std::vector<int> left;
    // The modelling library keeps no redundant topology, so there is none to delete.
    for (int body : bodies) {
        if (!part->AddBody(body)) {
            left.push_back(body);
        }
    }
    DeleteBodies(left);
    made.release();
    return part;
}
