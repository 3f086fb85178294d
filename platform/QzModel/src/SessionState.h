// The session's state behind the PK functions: registered callbacks, flags, partitions, marks
// and attribute definitions. Only this layer's core files include it; nothing here fails.
#pragma once

#include "EntityTable.h"
#include "RecordVersionCache.h"
#include "QzModel/PK_attrib.h"
#include "QzModel/PK_session.h"

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

namespace qzmodel {

struct Session {
    // Registrations outlive a stop: the host registers before it starts.
    PK_SESSION_frustrum_t frustrum;
    PK_ERROR_frustrum_t errorCallbacks;
    PK_DELTA_frustrum_t deltaCallbacks;

    bool running = false;
    bool rollForward = false;
    bool generalTopology = false;
    bool checkSelfIntersection = true;
    bool checkContinuity = true;
    int callDepth = 0;  // PK functions running on the stack (callbacks may re-enter)

    PK_PARTITION_t current = 0;
    std::map<PK_PARTITION_t, Partition> partitions;
    std::map<PK_PMARK_t, Pmark> pmarks;
    long markSequence = 0;
    int deltaVersion = 0;               // numbers the links of the delta chains
    RecordVersionCache recordVersions;  // records of the deltas, held for gotos

    std::map<PK_ATTDEF_t, AttdefData> attdefs;
    std::map<std::string, PK_ATTDEF_t> attdefByName;
    std::map<PK_ATTDEF_t, PK_ATTDEF_callback_t> attdefCallbacks;

    long kernelBytes = 0;
    // Where each tag was last written: lookups try that partition before the others.
    std::unordered_map<PK_ENTITY_t, PK_PARTITION_t>
        homeOf;  // handed out by AllocateKernel and not yet freed

    void ResetModel();  // forgets partitions, marks and definitions (stop)
};

Partition& PartitionOf(PK_PARTITION_t partition);  // throws bad_tag
bool DeltaCallbacksRegistered();
void DefineSystemAttributes();
PK_ATTDEF_t FindOrDefineAttdef(const AttdefData& data);
const AttdefData& AttdefDataOf(PK_ATTDEF_t attdef);  // throws bad_tag

// With delta callbacks a mark keeps no snapshot in memory: its delta (the records that changed
// since the partition's previous mark, and the tags gone) goes to the host; beside it stay only
// the versions that make up each mark and a bounded cache of records.
void WriteMarkDelta(PK_PMARK_t pmark, Partition& partition);
std::shared_ptr<const PartitionState> ReadMarkState(Partition& partition, PK_PMARK_t pmark);
void ReleaseMarkDelta(Partition& partition, PK_PMARK_t pmark);  // merges it into the next one
void DeleteAllDeltas(Partition& partition);
// Forgets every record and state held in memory beside the deltas (later gotos read them back).
void DropDeltaCaches();

}  // namespace qzmodel
