// libFuzzer target: a document file's XML text through the nesting check, the parse and the part
// reader; the part it reads is deleted, and no entry of the read record may outlive its entity.
#include "FuzzEngineSession.h"

#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlFrame.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngineSession();
    if (!started)
        std::abort();
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    QzXmlDocument xml;
    if (ParseXmlText(xml, text.data(), size)) {
        QzModelDocReadOptions options;
        for (QzXmlNode* element = xml.first_node(); element; element = element->next_sibling()) {
            QzPart* part = QzPart::ParseXMLNode(element, options);
            const bool mapNamesLiveEntities = [&] {
                for (const auto& [id, entity] : options.entities)
                    if (!QzModeler::ValidEntity(entity, true))
                        return false;
                return true;
            }();
            if (!mapNamesLiveEntities)
                std::abort();
            delete part;
            options.entities.clear();
        }
    }
    if (QzModeler::NumberOfLiveEntities() != liveBefore)
        std::abort();
    return 0;
}
