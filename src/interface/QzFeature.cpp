// Recorded requests: construction, copies, the owner rule, the display name and the replay.
// Nothing fails short of memory exhaustion; a replay that cannot run answers false.
#include "interface/QzFeature.h"

#include "interface/QzFeatureReplay.h"

// Keeps a recorded operation with the request record it owns and can run it again. The record
// pointer goes into a unique_ptr, so the caller must not delete it, and a copied feature gets its
// own record. Apply leaves the status alone; the caller stores the outcome through SetStatus, and
// NameWithId then shows it.
QzFeature::QzFeature(QzWebAPI_ID operation, QzData* request, const char* name)
    : QzHasWeb3dObjId("Feature"), operation_(operation), request_(request) {
    SetName(name != nullptr ? name : "");
}

QzFeature::QzFeature(const QzFeature& other)
    : QzTransactionalEntity(other),
      QzHasName(other),
      QzHasVisibility(other),
      QzHasWeb3dObjId(other),
      status_(other.status_),
      operation_(other.operation_),
      request_(other.request_ != nullptr ? std::make_unique<QzData>(*other.request_) : nullptr),
      owner_(other.owner_) {}

bool QzFeature::setOwner(QzEntity* owner) {
    QzEntity* const current = Owner();
    // A dead owner reads as null here, so another document can take the feature without clearing
    // it first.
    if (current != nullptr && owner != nullptr && owner != current) {
        return false;
    }
    owner_ = QzEntityRecord<QzEntity>(owner);
    return true;
}

std::string QzFeature::NameWithId() const {
    const std::string name = Name();
    const char* separator = "_";
    if (status_ == kStatusReplayed) {
        separator = "_(s)_";
    } else if (status_ == kStatusReplayFailed) {
        separator = "_(F)_";
    }
    // Status 1, an empty name and object number 12 give "feature_(s)_12".
    return (name.empty() ? "feature" : name) + separator + std::to_string(getWeb3dObjId());
}

bool QzFeature::Apply(const char* viewDataDirectory,
                      std::optional<std::uint32_t> callingUser) const {
    QzReplayContext context;
    context.viewDataDirectory = viewDataDirectory;
    context.callingUser = callingUser;
    ReplayApiCall(request_.get(), context);
    // When nothing was called the result is still 0, so that also answers false.
    return context.result != 0;
}
