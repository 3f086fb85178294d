// The encoding and rebuilding of mark deltas. With delta callbacks a mark keeps no snapshot in
// memory: its delta goes to the host, and a goto rebuilds the partition from what the deltas and
// the caches beside them hold. A callback's refusal throws PkFailure(delta_failed).
#pragma once

#include "SessionState.h"

#include <memory>

namespace qzmodel {

// A mark's delta holds the records changed since the partition's previous mark and the tags
// gone; beside it stay only the versions that make up each mark and a bounded cache of records.
void WriteMarkDelta(PK_PMARK_t pmark, Partition& partition);
std::shared_ptr<const PartitionState> ReadMarkState(Partition& partition, PK_PMARK_t pmark);
void ReleaseMarkDelta(Partition& partition, PK_PMARK_t pmark);  // merges it into the next one
void DeleteAllDeltas(Partition& partition);
// Forgets every record and state held in memory beside the deltas (later gotos read them back).
void DropDeltaCaches();

}  // namespace qzmodel
