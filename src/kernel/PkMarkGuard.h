// PkMarkGuard and the other scope guards of kernel operations: partition marks that roll the
// session back on failure, result records freed and temporary entities deleted on every way out,
// the general-topology setting and the session checks put back. Kernel refusals inside the
// guards are not reported; nothing here throws.
#pragma once

#include "kernel/pkMemory.h"

#include "QzModel/PK_partition.h"
#include "QzModel/PK_session.h"

#include <functional>
#include <vector>

// A partition mark taken in the current partition when the guard is made. The destructor
// deletes the mark, after rolling back to it when rollbackOnExit is set; a mark that an
// earlier rollback already removed is left alone.
class PkMarkGuard {
public:
    PkMarkGuard();
    ~PkMarkGuard();
    PkMarkGuard(const PkMarkGuard&) = delete;
    PkMarkGuard& operator=(const PkMarkGuard&) = delete;

    // Returns the session to the mark; false when there is no mark or the kernel refuses.
    bool Rollback();

    cvPMark Mark() const { return mark_; }
    bool RollbackOnExit() const { return rollbackOnExit_; }
    void SetRollbackOnExit(bool rollback) { rollbackOnExit_ = rollback; }

private:
    cvPMark mark_ = 0;
    bool rollbackOnExit_ = false;
};

// Moves the mark's partition to the mark, backward or forward; true when the kernel did it.
bool GotoPMark(cvPMark mark);
// Deletes that one mark; true when the kernel did it.
bool DeletePMark(cvPMark mark);

// The shape of every modelling operation: a mark first, then the operation. When the operation
// throws (a serious kernel error), the session is tidied or aborted, rolled back to the mark
// and the answer is false; when it answers false and rollbackOnFailure is set, the session is
// rolled back too. The mark is deleted on every way out.
bool RunUnderPMark(const std::function<bool()>& operation, bool rollbackOnFailure = true);

// Frees a kernel result record with its matching free call when the scope ends, by any way.
// Used as PkResultGuard<PK_boolean_r_t, PK_boolean_r_f> guard(results);
template <class Record, void (*FreeRecord)(Record*)>
class PkResultGuard {
public:
    explicit PkResultGuard(Record& record) : record_(record) {}
    ~PkResultGuard() { FreeRecord(&record_); }
    PkResultGuard(const PkResultGuard&) = delete;
    PkResultGuard& operator=(const PkResultGuard&) = delete;

private:
    Record& record_;
};

// Sets the session's general-topology setting back to `previous` when the scope ends; the
// default constructor reads the setting itself (PK_SESSION_ask_general_topology).
class GeneralTopologyGuard {
public:
    GeneralTopologyGuard();
    explicit GeneralTopologyGuard(bool previous) : previous_(previous) {}
    ~GeneralTopologyGuard();
    GeneralTopologyGuard(const GeneralTopologyGuard&) = delete;
    GeneralTopologyGuard& operator=(const GeneralTopologyGuard&) = delete;

    bool Previous() const { return previous_; }

private:
    bool previous_ = false;
};

// Switches the session's continuity and self-intersection checks off (continuity first) for the
// scope and sets both back to the values they had (continuity first) when it ends, by any way.
class SessionChecksOffGuard {
public:
    SessionChecksOffGuard();
    ~SessionChecksOffGuard();
    SessionChecksOffGuard(const SessionChecksOffGuard&) = delete;
    SessionChecksOffGuard& operator=(const SessionChecksOffGuard&) = delete;

private:
    PK_LOGICAL_t continuity_ = PK_LOGICAL_true;
    PK_LOGICAL_t selfIntersection_ = PK_LOGICAL_true;
};

// Kernel entities made for one call (free geometry, helper wires and sheets), deleted when the
// call ends by any way. After a rollback the entities are gone already; only the live ones are
// deleted, which keeps the kernel quiet.
class TemporaryGeometry {
public:
    TemporaryGeometry() = default;
    TemporaryGeometry(const TemporaryGeometry&) = delete;
    TemporaryGeometry& operator=(const TemporaryGeometry&) = delete;
    ~TemporaryGeometry();

    // Keeps a tag (0 is ignored) and answers it.
    int Keep(int tag) {
        if (tag != 0)
            tags_.push_back(tag);
        return tag;
    }

    void DeleteAll();

private:
    std::vector<int> tags_;
};
