// The session: start and stop, registered callbacks, flags, tidy and abort, kernel memory.
// Functions answer error codes through the call wrapper; nothing here throws to the caller.
#include "QzModel/PK_session.h"
#include "QzModel/PK_partition.h"

#include "EntityTable.h"
#include "MarkDeltas.h"
#include "SessionState.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>

using namespace qzmodel;

namespace {

// OpenCASCADE's algorithms print through the default messenger; this layer keeps stdout quiet.
void SilenceOpenCascade() {
    // The default messenger is shared by the whole process, so the host's own printers on it go
    // too. Removal changes the list, so the loop takes the first printer until none is left; with
    // none to begin with it does nothing.
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    while (!messenger->Printers().IsEmpty())
        messenger->RemovePrinter(messenger->Printers().First());
}

// The pointer to member lets one body serve each session flag. Any value other than
// PK_LOGICAL_false is stored as true, so a caller passing 5 reads back PK_LOGICAL_true from
// AskFlag.
PK_ERROR_code_t SetFlag(const char* function, bool Session::*flag, PK_LOGICAL_t value) {
    return Guarded(
        function, [&] { CurrentSession().*flag = value != PK_LOGICAL_false; }, int(value));
}

PK_ERROR_code_t AskFlag(const char* function, bool Session::*flag, PK_LOGICAL_t* value) {
    return Guarded(function, [&] {
        RequireArgument(value);
        *value = CurrentSession().*flag ? PK_LOGICAL_true : PK_LOGICAL_false;
    });
}

}  // namespace

extern "C" {

// Goes through the wrapper for calls without a session, because the host registers before it
// starts. The table is copied whole, replacing the earlier one entry by entry, null entries
// included, and ResetModel leaves it in place, so it serves the next start as well.
PK_ERROR_code_t PK_SESSION_register_frustrum(const PK_SESSION_frustrum_t* frustrum) {
    return GuardedNoSession("PK_SESSION_register_frustrum", [&] {
        RequireArgument(frustrum);
        CurrentSession().frustrum = *frustrum;
    });
}

PK_ERROR_code_t PK_SESSION_ask_frustrum(PK_SESSION_frustrum_t* frustrum) {
    return GuardedNoSession("PK_SESSION_ask_frustrum", [&] {
        RequireArgument(frustrum);
        *frustrum = CurrentSession().frustrum;
    });
}

// Taken by value and stored without a check on which entries are set, unlike the delta callbacks
// below.
PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks) {
    return GuardedNoSession("PK_ERROR_register_callbacks",
                            [&] { CurrentSession().errorCallbacks = callbacks; });
}

PK_ERROR_code_t PK_ERROR_ask_callbacks(PK_ERROR_frustrum_t* callbacks) {
    return GuardedNoSession("PK_ERROR_ask_callbacks", [&] {
        RequireArgument(callbacks);
        *callbacks = CurrentSession().errorCallbacks;
    });
}

PK_ERROR_code_t PK_DELTA_register_callbacks(PK_DELTA_frustrum_t callbacks) {
    return GuardedNoSession("PK_DELTA_register_callbacks", [&] {
        // Each !! turns a pointer into 0 or 1, so the sum counts the entries given: five set makes
        // 5 and is refused, while an all-null table makes 0 and unregisters the callbacks.
        int given = !!callbacks.open_for_write_fn + !!callbacks.open_for_read_fn +
                    !!callbacks.close_fn + !!callbacks.write_fn + !!callbacks.read_fn +
                    !!callbacks.delete_fn;
        // All six or none: a partial table could write deltas it cannot read back.
        Require(given == 0 || given == 6, PK_ERROR_bad_value);
        // Without callbacks a mark holds the partition's state itself; with them it is a link in a
        // delta chain. Changing the table while marks exist would leave them in a form the new
        // setting does not match, so even registering the same table again is refused.
        Require(CurrentSession().pmarks.empty(), PK_ERROR_bad_pmark);
        CurrentSession().deltaCallbacks = callbacks;
    });
}

PK_ERROR_code_t PK_DELTA_ask_callbacks(PK_DELTA_frustrum_t* callbacks) {
    return GuardedNoSession("PK_DELTA_ask_callbacks", [&] {
        RequireArgument(callbacks);
        *callbacks = CurrentSession().deltaCallbacks;
    });
}

PK_ERROR_code_t PK_SESSION_start(const PK_SESSION_start_o_t* options) {
    return GuardedNoSession("PK_SESSION_start", [&] {
        Session& session = CurrentSession();
        // Checked before anything else, so a second start neither calls fstart again nor clears
        // the running model.
        Require(!g_callFacts.running, PK_ERROR_already_started);
        Require(!options || options->o_t_version == 1, PK_ERROR_bad_option_version);
        SilenceOpenCascade();
        if (session.frustrum.fstart) {
            // Starts at 0, so a callback that never writes it counts as success. A failure leaves
            // here before the reset, with the session still not running.
            int ifail = 0;
            session.frustrum.fstart(&ifail);
            Require(ifail == 0, PK_ERROR_file_access);
        }
        // Also puts the flags back to their defaults and forgets the attribute definitions, so it
        // must come before the partition and the system attributes are made.
        session.ResetModel();
        // New entities need a current partition from the start.
        PK_PARTITION_t initial = NewTag();
        Partition partition;
        partition.state = std::make_shared<const PartitionState>();
        session.current = initial;
        // A std::map never moves its elements, so this pointer stays good while other partitions
        // come and go; it must be changed only when this entry is erased or another becomes
        // current.
        session.currentPartition =
            &session.partitions.emplace(initial, std::move(partition)).first->second;
        RecordsChanged();
        DefineSystemAttributes();
        // Set last: a throw from any step above leaves the session not running, and start can be
        // called again.
        g_callFacts.running = true;
    });
}

PK_ERROR_code_t PK_SESSION_stop() {
    // The code is held rather than returned at once, so that the journal is flushed whether the
    // stop succeeded or failed.
    const PK_ERROR_code_t code = Guarded("PK_SESSION_stop", [&] {
        Session& session = CurrentSession();
        // Must precede the reset: the partitions hold the only list of the deltas written, and
        // once they are cleared nothing could name the deltas to delete.
        if (DeltaCallbacksRegistered())
            for (auto& [tag, partition] : session.partitions)
                DeleteAllDeltas(partition);
        session.ResetModel();
        // Runs after the reset, so the callback finds no partitions or marks left. Its ifail does
        // not affect the code returned.
        if (session.frustrum.fstop) {
            int ifail = 0;
            session.frustrum.fstop(&ifail);
        }
    });
    // The stop's own journal line is written on the way out of the call: flush after it.
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    FlushJournal();
    return code;
}

PK_ERROR_code_t PK_SESSION_is_running(PK_LOGICAL_t* running) {
    return GuardedNoSession("PK_SESSION_is_running", [&] {
        RequireArgument(running);
        *running = SessionRunning() ? PK_LOGICAL_true : PK_LOGICAL_false;
    });
}

PK_ERROR_code_t PK_SESSION_is_in_kernel(PK_LOGICAL_t* in_kernel, PK_LOGICAL_t* must_abort) {
    // Either output may be null. Asked from outside the depth is 1 and the answer false; asked
    // from a callback such as fstart, inside PK_SESSION_start, it is 2 and the answer true.
    return GuardedNoSession("PK_SESSION_is_in_kernel", [&] {
        // This call itself counts one; more means a callback of a running PK function asks.
        if (in_kernel)
            *in_kernel = CallDepth() > 1 ? PK_LOGICAL_true : PK_LOGICAL_false;
        // Every function here completes or changes nothing, so a session never needs an abort.
        if (must_abort)
            *must_abort = PK_LOGICAL_false;
    });
}

// A failed call has already undone its work; tidy and abort have nothing left to clear.
PK_ERROR_code_t PK_SESSION_tidy() {
    return Guarded("PK_SESSION_tidy", [] {});
}

PK_ERROR_code_t PK_SESSION_abort(int level) {
    return Guarded(
        "PK_SESSION_abort",
        [&] {
            // The callback is optional, and the level does not change what is done here.
            if (CurrentSession().frustrum.fabort) {
                int ifail = 0;
                CurrentSession().frustrum.fabort(&ifail);
            }
        },
        level);
}

// Start and stop both reset the flags through ResetModel, so a value set in one session does not
// carry into the next.
PK_ERROR_code_t PK_SESSION_set_roll_forward(PK_LOGICAL_t roll_forward) {
    return SetFlag("PK_SESSION_set_roll_forward", &Session::rollForward, roll_forward);
}
PK_ERROR_code_t PK_SESSION_ask_roll_forward(PK_LOGICAL_t* roll_forward) {
    return AskFlag("PK_SESSION_ask_roll_forward", &Session::rollForward, roll_forward);
}
PK_ERROR_code_t PK_SESSION_set_general_topology(PK_LOGICAL_t general_topology) {
    return SetFlag("PK_SESSION_set_general_topology", &Session::generalTopology, general_topology);
}
PK_ERROR_code_t PK_SESSION_ask_general_topology(PK_LOGICAL_t* general_topology) {
    return AskFlag("PK_SESSION_ask_general_topology", &Session::generalTopology, general_topology);
}
PK_ERROR_code_t PK_SESSION_set_check_self_int(PK_LOGICAL_t check) {
    return SetFlag("PK_SESSION_set_check_self_int", &Session::checkSelfIntersection, check);
}
PK_ERROR_code_t PK_SESSION_ask_check_self_int(PK_LOGICAL_t* check) {
    return AskFlag("PK_SESSION_ask_check_self_int", &Session::checkSelfIntersection, check);
}
PK_ERROR_code_t PK_SESSION_set_check_continuity(PK_LOGICAL_t check) {
    return SetFlag("PK_SESSION_set_check_continuity", &Session::checkContinuity, check);
}
PK_ERROR_code_t PK_SESSION_ask_check_continuity(PK_LOGICAL_t* check) {
    return AskFlag("PK_SESSION_ask_check_continuity", &Session::checkContinuity, check);
}

PK_ERROR_code_t PK_SESSION_ask_curr_partition(PK_PARTITION_t* partition) {
    return Guarded("PK_SESSION_ask_curr_partition", [&] {
        RequireArgument(partition);
        *partition = CurrentSession().current;
    });
}

PK_ERROR_code_t PK_SESSION_ask_partitions(int* n_partitions, PK_PARTITION_t** partitions) {
    return Guarded("PK_SESSION_ask_partitions", [&] {
        std::vector<PK_PARTITION_t> tags;
        for (const auto& [tag, partition] : CurrentSession().partitions)
            tags.push_back(tag);
        // The tags come in ascending order, since the map is keyed by tag. The array is kernel
        // memory, which the caller releases with PK_MEMORY_free.
        OutputArray(tags, n_partitions, partitions);
    });
}

PK_ERROR_code_t PK_SESSION_ask_memory_usage(long* total, long* free_bytes) {
    // The total counts the bytes handed out by AllocateKernel and not yet freed, not the memory of
    // the model. Either output may be null.
    return Guarded("PK_SESSION_ask_memory_usage", [&] {
        if (total)
            *total = CurrentSession().kernelBytes;
        if (free_bytes)
            *free_bytes = 0;
    });
}

PK_ERROR_code_t PK_MEMORY_alloc(size_t n_bytes, void** pointer) {
    return GuardedNoSession(
        "PK_MEMORY_alloc",
        [&] {
            // The output is cleared before allocating, so a throw from AllocateKernel leaves the
            // caller with null and not a stale address.
            RequireArgument(pointer);
            *pointer = nullptr;
            *pointer = AllocateKernel(n_bytes);
        },
        int(n_bytes));
}

PK_ERROR_code_t PK_MEMORY_free(void* pointer) {
    // Needs no running session, so arrays received earlier can still be released after a stop.
    return GuardedNoSession("PK_MEMORY_free", [&] { FreeKernel(pointer); });
}

}  // extern "C"
