// The feature request frame. The transaction guard rolls back on every way out but success;
// a refused feature insertion fails the request rather than keep an unrecorded step.
#include "interface/feature/QzFeatureRequestFrame.h"

#include "document/QzModelDoc.h"
#include "kernel/QzLog.h"
#include "viewdata/QzWeb3DViewData.h"

QzFeatureTransaction::QzFeatureTransaction(QzModelDoc* document, const char* name)
    : document_(document),
      partition_(document->Partition().MakeCurrent()),
      transaction_(document, name) {}

bool QzFeatureTransaction::Succeed() {
    if (!CommitPendingFeature(document_)) {
        LogLine("\tFailed to add the feature to the document.");
        return false;
    }
    transaction_.succeeded = true;
    return true;
}

bool QzFeatureTransaction::SucceedAndRefresh(const char* viewDataDirectory) {
    if (!Succeed()) {
        return false;
    }
    if (CreateWeb3DViewData(document_, viewDataDirectory, false)) {
        return true;
    }
    // The operation stays done and undoable: the host learns that only its view is stale.
    LogLine("\tThe operation succeeded but its view data could not be refreshed.");
    return false;
}
