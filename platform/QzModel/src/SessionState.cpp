// The session's state: the one session of the process, its reset at a stop and the lookup of
// partitions. PartitionOf throws PkFailure(bad_tag) for a partition that does not exist.
#include "SessionState.h"

namespace qzmodel {

Session& CurrentSession() {
    static Session session;
    return session;
}

void Session::ResetModel() {
    g_callFacts.running = false;
    current = 0;
    currentPartition = nullptr;
    partitions.clear();
    RecordsChanged();
    pmarks.clear();
    recordVersions.Clear();
    recordVersions.SetCapacity(RecordVersionCache::kDefaultCapacityBytes);
    homeOf.clear();
    attdefs.clear();
    attdefByName.clear();
    attdefCallbacks.clear();
    generalTopology = false;
    checkSelfIntersection = true;
    checkContinuity = true;
    rollForward = false;
}

Partition& PartitionOf(PK_PARTITION_t partition) {
    auto found = CurrentSession().partitions.find(partition);
    if (found == CurrentSession().partitions.end())
        Fail(PK_ERROR_bad_tag, partition);
    return found->second;
}

}  // namespace qzmodel
