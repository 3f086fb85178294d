// The frame of every feature request on top of the recording request frame: the document's
// partition made current, one transaction, the recorded feature added on success and the view
// refreshed. A refusal or an exception rolls the transaction back and puts the partition back;
// the exception itself is logged by the request frame ("Unknown exception occurs.").
#pragma once

#include "entity/QzPartition.h"
#include "entity/QzTransactionDoc.h"
#include "interface/QzRequestRecording.h"
#include "interface/feature/QzFeatureCatalog.h"

#include <cstdint>
#include <utility>

class QzModelDoc;

// A feature request without an active document logs "\tNo active document is found.".
inline constexpr QzFrameOptions kFeatureRequest{};

// The partition and transaction of one feature operation, opened in that order and undone in
// the reverse order on every way out: ended onto the undo list, and rolled back unless the
// operation succeeded.
class QzFeatureTransaction {
public:
    QzFeatureTransaction(QzModelDoc* document, const char* name);
    QzFeatureTransaction(const QzFeatureTransaction&) = delete;
    QzFeatureTransaction& operator=(const QzFeatureTransaction&) = delete;

    // The operation succeeded: the pending feature joins the document inside the open
    // transaction (so undo takes it back with the geometry), and the transaction is kept.
    // False, the transaction left to roll back, when the document refuses the feature.
    bool Succeed();
    // Succeed, then the view files of the document rebuilt into the directory before the
    // transaction ends. A refresh that fails keeps the change and answers false with a line of
    // its own.
    bool SucceedAndRefresh(const char* viewDataDirectory);

private:
    QzModelDoc* document_;
    PartitionSwitch partition_;
    QzAutoBeginEndTransaction transaction_;
};

// A feature request whose record `package` packs: the request frame of `entry` (lock, log,
// channel switch, active document), the request recorded as the pending feature unless the
// document replays, then `work`. What is still pending when the work ends is discarded, so a
// failed request leaves the slot empty.
template <class Package, class Work>
auto RunFeatureRequest(const QzFrameEntry& entry, std::uint32_t user, const QzFeatureKind& kind,
                       Package&& package, Work&& work) {
    const QzRecordedRequest request{kind.operation, kind.featureName,
                                    std::forward<Package>(package)};
    return RunFramedRecorded(
        entry, user, kFeatureRequest, request, [] {}, std::forward<Work>(work));
}

// The packing of a request record R with the caller's values, entity ids already replaced by
// the caller; recording gives request id 0 and the user's id.
template <class R>
auto PackageFeatureRecord(const R& record, std::uint32_t user) {
    return [record, user](QzModelDoc*) {
        return PackageRecorded(record, user);
    };
}

// A variant that names its axis by an object calls its base request through this: the document
// replays for the call, so the base records nothing and adds, on success, the feature that the
// variant left pending. The flag is put back on every way out.
template <class Base>
auto CallBaseRequest(QzModelDoc* document, Base&& base) {
    const QzReplayingFeatureScope replaying(document);
    return std::forward<Base>(base)();
}
