// The session's state behind the PK functions: registered callbacks, flags, partitions, marks
// and attribute definitions. Only this layer's core files include it; nothing here fails.
#pragma once

#include "ChunkedTable.h"
#include "EntityRecords.h"
#include "RecordVersionCache.h"
#include "QzModel/PK_attrib.h"
#include "QzModel/PK_session.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qzmodel {

using RecordTable = ChunkedTable<RecordPtr>;
using VersionTable = ChunkedTable<int>;  // tag to the version of its record in the deltas

struct PartitionState {
    RecordTable records;
};

struct Pmark {
    PK_PARTITION_t partition = 0;
    long sequence = 0;                            // creation order within the session
    std::shared_ptr<const PartitionState> state;  // the partition as it stood (no deltas)
};

// One link of a partition's delta chain: a mark and the versions of the records that make up
// the partition at it. A record version is numbered by the link that first held it; a deleted
// mark's link goes at once, or (the newest) when the next mark is made.
struct MarkDelta {
    PK_PMARK_t mark = 0;
    int version = 0;
    // The tags alive at the mark with the versions of their records, kept beside the deltas so
    // that a goto finds what differs without reading them; shares chunks with its neighbours.
    VersionTable versions;
};

// A record version the deltas hold: the delta it is written in (0 while it is held in memory
// only, see MarkDeltas.cpp) and the number of runs of consecutive links that use it. It goes
// when no link uses it any more.
struct StoredVersion {
    PK_DELTA_t delta = 0;
    int runs = 0;
    size_t weight = 0;  // of a version not written yet: its estimated encoded size
};

// A delta written through the callbacks: how many record versions it holds, and how many of
// them are still used. It is deleted when none is, and rewritten when most are not.
struct DeltaContent {
    int records = 0;
    int used = 0;
};

struct Partition {
    int type = 0;
    std::shared_ptr<const PartitionState> state;
    std::vector<PK_PMARK_t> marks;  // in creation order
    // With delta callbacks only:
    std::vector<MarkDelta> chain;                        // ascending version
    std::unordered_map<PK_PMARK_t, int> linkOfMark;      // a mark's link, by its version
    std::unordered_map<uint64_t, StoredVersion> stored;  // by VersionKey(tag, version)
    std::map<PK_DELTA_t, DeltaContent> deltas;           // every delta written and not deleted
    std::vector<uint64_t> unwritten;                     // keys of versions not written yet
    size_t unwrittenWeight = 0;
    std::shared_ptr<const PartitionState> lastMarked;  // the state at the newest link
    // The states last rebuilt for marks (most recent last, a few only): an undo and redo between
    // the same marks swap them in without rebuilding.
    std::vector<std::pair<PK_PMARK_t, std::shared_ptr<const PartitionState>>> rebuiltStates;
};

struct Session {
    // Registrations outlive a stop: the host registers before it starts.
    PK_SESSION_frustrum_t frustrum;
    PK_ERROR_frustrum_t errorCallbacks;
    PK_DELTA_frustrum_t deltaCallbacks;

    bool rollForward = false;
    bool generalTopology = false;
    bool checkSelfIntersection = true;
    bool checkContinuity = true;

    PK_PARTITION_t current = 0;
    Partition* currentPartition = nullptr;  // of `current`: lookups try it first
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

}  // namespace qzmodel
