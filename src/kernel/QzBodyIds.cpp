// Body ids in the body-id attribute and the process-wide map from id to body. A kernel refusal
// to store the attribute leaves the body without a stored id; the id is still answered.
#include "kernel/QzBodyIds.h"

#include "kernel/QzKernelErrors.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK_entity.h"
#include "zRCommonBase/zRStringConverter.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

std::map<std::int64_t, cvBody>& BodyIdMap() {
    static std::map<std::int64_t, cvBody> map;
    return map;
}

// Reads a decimal 64-bit number from the start of the text; 0 when it has none.
std::int64_t LeadingNumber(const std::string& text) {
    return zRStringConverter::LeadingInt64(text.c_str());
}

}  // namespace

std::int64_t QzBodyIds::UUID(cvBody body) {
    if (body == 0) {
        return 0;
    }
    const std::string text = GetBodyIdAttribute(body);
    const std::int64_t oldId = text.empty() ? 0 : LeadingNumber(text.substr(0, text.find(',')));
    if (oldId != 0) {
        auto found = BodyIdMap().find(oldId);
        if (found != BodyIdMap().end() && found->second == body) {
            return oldId;
        }
    }
    const std::int64_t newId = QzModeler::Require_an_uuid();
    std::string newText = std::to_string(newId);
    if (oldId != 0) {
        newText.push_back(',');
        newText.append(std::to_string(oldId));
    }
    SetStringAttribute(body, BodyIdAttributeDefinition(), newText);
    BodyIdMap()[newId] = body;
    return newId;
}

std::int64_t QzBodyIds::SavedUUID(cvBody body) {
    if (body == 0) {
        return 0;
    }
    const std::string text = GetBodyIdAttribute(body);
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return 0;
    }
    return LeadingNumber(text.substr(comma + 1));
}

cvBody QzBodyIds::BodyOfId(std::int64_t id) {
    auto found = BodyIdMap().find(id);
    return found != BodyIdMap().end() ? found->second : 0;
}

const std::map<std::int64_t, cvBody>& QzBodyIds::Entries() {
    return BodyIdMap();
}

bool QzBodyIds::IsAliveBody(cvBody body) {
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    PK_CLASS_t cls = PK_CLASS_null;
    return body != 0 && PK_ENTITY_is(body, &alive) == PK_ERROR_no_errors &&
           alive == PK_LOGICAL_true && PK_ENTITY_ask_class(body, &cls) == PK_ERROR_no_errors &&
           cls == PK_CLASS_body;
}

void QzBodyIds::Clear() {
    BodyIdMap().clear();
}
