// Mark deltas through the host's delta callbacks (to be completed).
#include "EntityTable.h"
#include "SessionState.h"

namespace qzmodel {
void WriteMarkDelta(PK_PMARK_t, Partition&) { Fail(PK_ERROR_unsupported); }
std::shared_ptr<const PartitionState> ReadMarkState(const Partition&, PK_PMARK_t) { Fail(PK_ERROR_unsupported); }
void ReleaseMarkDelta(Partition&, PK_PMARK_t) {}
void DeleteAllDeltas(Partition&) {}
}  // namespace qzmodel
