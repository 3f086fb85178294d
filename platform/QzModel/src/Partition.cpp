// Partitions and partition marks. A mark shares the partition's immutable state (or, with
// delta callbacks, sends its delta to the host); a goto swaps the state in whole or not at all.
#include "QzModel/PK_partition.h"

#include "EntityTable.h"
#include "MarkDeltas.h"
#include "SessionState.h"

#include <algorithm>

using namespace qzmodel;

namespace {

// Finds a mark of the current session by tag. Fail must not return, because the line after it
// dereferences the iterator. The reference points into the session's table, so it is dead once
// that mark is erased.
Pmark& PmarkOf(PK_PMARK_t pmark) {
    auto found = CurrentSession().pmarks.find(pmark);
    if (found == CurrentSession().pmarks.end())
        Fail(PK_ERROR_bad_pmark, pmark);
    return found->second;
}

// Takes a mark out of every place that knows it: its delta when callbacks are registered, the
// partition's list and the session's table. The table entry goes last because `mark` refers into
// it. The call shrinks partition.marks, so a caller must not be looping over that list; GotoMark
// copies the tags out first for this reason.
void ForgetMark(PK_PMARK_t pmark) {
    Session& session = CurrentSession();
    Pmark& mark = PmarkOf(pmark);
    Partition& partition = PartitionOf(mark.partition);
    if (DeltaCallbacksRegistered())
        ReleaseMarkDelta(partition, pmark);
    // Keeps the remaining marks in order: forgetting 8 in {5, 8, 9} leaves {5, 9}.
    partition.marks.erase(std::remove(partition.marks.begin(), partition.marks.end(), pmark),
                          partition.marks.end());
    session.pmarks.erase(pmark);
}

// Tags sorted by what the goto does to them, seen from the state being left: a body made since the
// mark counts as deleted, and one deleted since counts as created.
struct GotoReport {
    std::vector<PK_ENTITY_t> created, modified, deleted;
};

GotoReport Compare(const PartitionState& before, const PartitionState& after) {
    GotoReport report;
    // `now` is the record in `after` and `old` the one in `before`; a null means the tag is absent
    // on that side. With tags 3 and 5 before, and a changed 5 and a new 7 after, 3 is deleted, 5
    // modified and 7 created.
    after.records.ForEachDifference(
        before.records, [&](PK_ENTITY_t tag, const RecordPtr& now, const RecordPtr& old) {
            if (!old)
                report.created.push_back(tag);
            else if (!now)
                report.deleted.push_back(tag);
            else
                report.modified.push_back(tag);
        });
    return report;  // each list ascending, as the tables are visited
}

// Looks up, reads, compares and fills the outputs before it assigns the partition's state, so a
// failure in any of those steps leaves the partition where it was. Later marks are forgotten only
// after the swap.
void GotoMark(PK_PMARK_t pmark, int* n_new, PK_ENTITY_t** new_entities, int* n_mod,
              PK_ENTITY_t** mod_entities, int* n_del, PK_ENTITY_t** del_entities) {
    Session& session = CurrentSession();
    Pmark& mark = PmarkOf(pmark);
    Partition& partition = PartitionOf(mark.partition);
    // With callbacks registered, PK_PARTITION_make_pmark leaves mark.state unset, so the state has
    // to be read back through the delta.
    std::shared_ptr<const PartitionState> target =
        DeltaCallbacksRegistered() ? ReadMarkState(partition, pmark) : mark.state;
    GotoReport report;
    // One non-null output is enough to ask for the comparison; with all six null it is skipped.
    bool wantReport = n_new || new_entities || n_mod || mod_entities || n_del || del_entities;
    if (wantReport)
        report = Compare(*partition.state, *target);
    // Collected before anything is erased. With marks numbered 4, 6 and 9, a goto to 6 gathers
    // only 9: the target itself stays and can be gone to again.
    std::vector<PK_PMARK_t> later;
    if (!session.rollForward)
        for (PK_PMARK_t other : partition.marks)
            if (PmarkOf(other).sequence > mark.sequence)
                later.push_back(other);
    if (wantReport) {
        OutputArray(report.created, n_new, new_entities);
        OutputArray(report.modified, n_mod, mod_entities);
        OutputArray(report.deleted, n_del, del_entities);
    }
    // `target` is its own reference to the state, so moving it leaves the mark's copy in place.
    partition.state = std::move(target);
    RecordsChanged();
    // Without roll-forward the marks made after the target go: nothing can come back to them.
    for (PK_PMARK_t other : later)
        ForgetMark(other);
}

}  // namespace

namespace qzmodel {
// The write callback alone decides. Making, going to, forgetting and deleting marks all branch on
// this answer.
bool DeltaCallbacksRegistered() {
    return CurrentSession().deltaCallbacks.open_for_write_fn != nullptr;
}
}  // namespace qzmodel

extern "C" {

PK_ERROR_code_t PK_PARTITION_create_empty(PK_PARTITION_t* partition) {
    return Guarded("PK_PARTITION_create_empty", [&] {
        RequireArgument(partition);
        Partition made;
        // An empty state, not a null pointer: the emptiness test, the body query and Compare
        // dereference it unchecked.
        made.state = std::make_shared<const PartitionState>();
        PK_PARTITION_t tag = NewTag();
        CurrentSession().partitions.emplace(tag, std::move(made));
        RecordsChanged();
        *partition = tag;
    });
}

PK_ERROR_code_t PK_PARTITION_set_current(PK_PARTITION_t partition) {
    return Guarded(
        "PK_PARTITION_set_current",
        [&] {
            // Looked up first, so an unknown tag fails before either session field changes.
            Partition& made = PartitionOf(partition);
            CurrentSession().current = partition;
            // Points at the entry in the partitions table, which must therefore outlive its time
            // as current; PK_PARTITION_delete refuses the current partition.
            CurrentSession().currentPartition = &made;
        },
        partition);
}

PK_ERROR_code_t PK_PARTITION_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_partition) {
    return ValueQuery("PK_PARTITION_is", entity, is_partition, [&] {
        return CurrentSession().partitions.count(entity) ? PK_LOGICAL_true : PK_LOGICAL_false;
    });
}

PK_ERROR_code_t PK_PARTITION_delete(PK_PARTITION_t partition,
                                    const PK_PARTITION_delete_o_t* options) {
    return Guarded(
        "PK_PARTITION_delete",
        [&] {
            Require(!options || options->o_t_version == 1, PK_ERROR_bad_option_version);
            Session& session = CurrentSession();
            // All checks come before the first erase, so a refused delete leaves the partition and
            // its marks intact.
            Partition& doomed = PartitionOf(partition);
            Require(session.current != partition, PK_ERROR_current_partition, partition);
            bool deleteNonEmpty = options && options->delete_non_empty;
            // Only the present state counts: a partition that is empty now is deleted without the
            // option even if its marks hold bodies.
            Require(deleteNonEmpty || doomed.state->records.empty(), PK_ERROR_partition_not_empty,
                    partition);
            // Erased directly, since ForgetMark would shrink doomed.marks under this loop.
            for (PK_PMARK_t pmark : doomed.marks)
                session.pmarks.erase(pmark);
            if (DeltaCallbacksRegistered())
                DeleteAllDeltas(doomed);
            // Ends the life of `doomed`, so its deltas must be dealt with before this.
            session.partitions.erase(partition);
            RecordsChanged();
        },
        partition);
}

PK_ERROR_code_t PK_PARTITION_set_type(PK_PARTITION_t partition, int type) {
    return Guarded(
        "PK_PARTITION_set_type",
        [&] {
            Require(type == PK_PARTITION_type_standard_c || type == PK_PARTITION_type_light_c,
                    PK_ERROR_bad_value);
            // Held on the partition, outside PartitionState, so a goto does not bring back an
            // earlier type.
            PartitionOf(partition).type = type;
        },
        partition, type);
}

PK_ERROR_code_t PK_PARTITION_ask_type(PK_PARTITION_t partition, int* type) {
    return Guarded(
        "PK_PARTITION_ask_type",
        [&] {
            RequireArgument(type);
            // A held 0 is answered as the standard type.
            int held = PartitionOf(partition).type;
            *type = held ? held : PK_PARTITION_type_standard_c;
        },
        partition);
}

PK_ERROR_code_t PK_PARTITION_ask_bodies(PK_PARTITION_t partition, int* n_bodies,
                                        PK_BODY_t** bodies) {
    return Guarded(
        "PK_PARTITION_ask_bodies",
        [&] {
            std::vector<PK_BODY_t> tags;
            PartitionOf(partition).state->records.ForEach(
                [&](PK_ENTITY_t tag, const RecordPtr& record) {
                    if (record->cls == PK_CLASS_body)
                        tags.push_back(tag);
                });
            // Makes the answer ascending without relying on the order in which the records are
            // visited.
            std::sort(tags.begin(), tags.end());
            OutputArray(tags, n_bodies, bodies);
        },
        partition);
}

PK_ERROR_code_t PK_PARTITION_ask_pmarks(PK_PARTITION_t partition, int* n_pmarks,
                                        PK_PMARK_t** pmarks) {
    return Guarded(
        "PK_PARTITION_ask_pmarks",
        [&] { OutputArray(PartitionOf(partition).marks, n_pmarks, pmarks); }, partition);
}

PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark) {
    return Guarded(
        "PK_PARTITION_make_pmark",
        [&] {
            RequireArgument(pmark);
            Session& session = CurrentSession();
            Partition& owner = PartitionOf(partition);
            PK_PMARK_t tag = NewTag();
            Pmark mark;
            mark.partition = partition;
            // One counter serves the whole session, so a partition's numbers rise but may have
            // gaps. GotoMark compares them to tell which marks are later.
            mark.sequence = ++session.markSequence;
            // Runs before the mark enters either table, so a failed write leaves no mark behind.
            // Without callbacks the mark just shares the pointer, which works because the state is
            // const and a change has to replace it.
            if (DeltaCallbacksRegistered())
                WriteMarkDelta(tag, owner);  // complete, or nothing written
            else
                mark.state = owner.state;
            owner.marks.push_back(tag);
            session.pmarks.emplace(tag, std::move(mark));
            *pmark = tag;
        },
        partition);
}

PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark, int* n_new, PK_ENTITY_t** new_entities, int* n_mod,
                              PK_ENTITY_t** mod_entities, int* n_del, PK_ENTITY_t** del_entities) {
    return Guarded(
        "PK_PMARK_goto",
        [&] { GotoMark(pmark, n_new, new_entities, n_mod, mod_entities, n_del, del_entities); },
        pmark);
}

PK_ERROR_code_t PK_PMARK_goto_2(PK_PMARK_t pmark, const PK_PMARK_goto_o_t* options, int* n_new,
                                PK_ENTITY_t** new_entities, int* n_mod, PK_ENTITY_t** mod_entities,
                                int* n_del, PK_ENTITY_t** del_entities) {
    return Guarded(
        "PK_PMARK_goto_2",
        [&] {
            // Null options are accepted; otherwise the version must be 6, checked before the goto
            // starts.
            Require(!options || options->o_t_version == 6, PK_ERROR_bad_option_version);
            GotoMark(pmark, n_new, new_entities, n_mod, mod_entities, n_del, del_entities);
        },
        pmark);
}

PK_ERROR_code_t PK_PMARK_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_pmark) {
    return ValueQuery("PK_PMARK_is", entity, is_pmark, [&] {
        return CurrentSession().pmarks.count(entity) ? PK_LOGICAL_true : PK_LOGICAL_false;
    });
}

PK_ERROR_code_t PK_PMARK_ask_partition(PK_PMARK_t pmark, PK_PARTITION_t* partition) {
    return ValueQuery("PK_PMARK_ask_partition", pmark, partition,
                      [&] { return PmarkOf(pmark).partition; });
}

PK_ERROR_code_t PK_PMARK_delete(int n_pmarks, const PK_PMARK_t* pmarks, int* n_deleted,
                                PK_PMARK_t** deleted) {
    return Guarded(
        "PK_PMARK_delete",
        [&] {
            Require(n_pmarks >= 0, PK_ERROR_bad_value);
            // A null array is accepted only with a count of 0.
            Require(n_pmarks == 0 || pmarks, PK_ERROR_null_argument);
            for (int i = 0; i < n_pmarks; ++i)
                PmarkOf(pmarks[i]);  // every mark checked before any goes
            std::vector<PK_PMARK_t> gone;
            // The lookup skips repeats, which would otherwise fail in ForgetMark: {7, 7} deletes 7
            // once and reports {7}.
            for (int i = 0; i < n_pmarks; ++i)
                if (CurrentSession().pmarks.count(pmarks[i])) {
                    ForgetMark(pmarks[i]);
                    gone.push_back(pmarks[i]);
                }
            OutputArray(gone, n_deleted, deleted);
        },
        n_pmarks);
}

}  // extern "C"
