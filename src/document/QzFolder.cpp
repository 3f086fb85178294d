// Folders and the part-document store: construction, copying and the store's assignments.
// Nothing fails short of memory exhaustion.
#include "document/QzFolder.h"

QzFolder::QzFolder(const std::string& name) {
    SetName(name);
}

QzFolder& QzFolder::operator=(const QzFolder& other) {
    QzEntity::operator=(other);
    QzHasName::operator=(other);
    QzHasVisibility::operator=(other);
    return *this;
}

QzPartDocStore& QzPartDocStore::operator=(const QzPartDocStore& other) {
    if (this != &other) {
        parts_ = other.parts_;
    }
    return *this;
}

QzPartDocStore& QzPartDocStore::operator=(QzPartDocStore&& other) noexcept {
    if (this != &other) {
        parts_.clear();
        parts_.swap(other.parts_);
    }
    return *this;
}
