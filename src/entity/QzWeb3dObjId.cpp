// Numbering of view-object ids per prefix, and the aspect that keeps an entity's id.
// Numbers only grow, so no number is handed out twice for a prefix in one document.
#include "entity/QzWeb3dObjId.h"

int QzWeb3dObjIdGenerator::genNextId(const std::string& prefix, std::string& idText) {
    int& last = lastNumbers_[prefix];
    ++last;
    idText = prefix + "_" + std::to_string(last);
    return last;
}

bool QzHasWeb3dObjId::updateWeb3dObjId(QzWeb3dObjIdGenerator* generator) {
    if (number_ != 0 || generator == nullptr) {
        return false;
    }
    number_ = generator->genNextId(prefix_, idText_);
    return number_ != 0;
}
