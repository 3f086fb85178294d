// The entity base: version counting and ordering, registration of entities for their lifetime.
// Registration cannot fail short of memory exhaustion, which propagates before an id is drawn.
#include "entity/QzEntity.h"

#include "entity/QzEntityRegistry.h"

#include <tuple>

namespace {
constexpr std::int16_t kPartMaximum = 32767;

// Adds one to a part unless it is exhausted; an exhausted part is left for the caller to carry.
bool StepPart(std::int16_t& part) {
    if (part == kPartMaximum) {
        return false;
    }
    ++part;
    return true;
}
}  // namespace

bool QzEntityVersion::Increase() {
    if (StepPart(minor_)) {
        return true;
    }
    minor_ = 0;
    if (StepPart(middle_)) {
        return true;
    }
    middle_ = 0;
    return StepPart(major_);
}

bool QzEntityVersion::operator<(const QzEntityVersion& other) const {
    return std::tie(major_, middle_, minor_) < std::tie(other.major_, other.middle_, other.minor_);
}

bool QzEntityVersion::operator==(const QzEntityVersion& other) const {
    return major_ == other.major_ && middle_ == other.middle_ && minor_ == other.minor_;
}

QzEntity::QzEntity() {
    id_ = QzEntityRegistry::EnterNewEntity(this);
    modified_ = true;
}

QzEntity::~QzEntity() {
    QzEntityRegistry::EraseEntity(this);
}

QzEntity::QzEntity(const QzEntity& other)
    : QzHasVersion(other), id_(other.id_), modified_(other.modified_) {}

QzEntity& QzEntity::operator=(const QzEntity& other) {
    QzHasVersion::operator=(other);
    modified_ = other.modified_;
    return *this;
}
