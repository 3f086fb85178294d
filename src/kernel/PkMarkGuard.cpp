// Partition marks for modelling operations, going to and deleting marks, the settings guards and
// the temporary entities.
// Kernel refusals give false or are ignored; a serious error inside an operation is rolled back.
#include "kernel/PkMarkGuard.h"

#include "kernel/QzKernelErrors.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK_entity.h"

namespace {

// The kernel's answer arrays of a goto, freed unread on every way out.
struct GotoAnswers {
    pkMemory<PK_ENTITY_t> created, modified, deleted;
};

constexpr int kGotoReportToken = 26290;

}  // namespace

PkMarkGuard::PkMarkGuard() {
    PK_PARTITION_t partition = 0;
    if (PK_SESSION_ask_curr_partition(&partition) != PK_ERROR_no_errors || partition == 0)
        return;
    PK_PMARK_t mark = 0;
    if (PK_PARTITION_make_pmark(partition, &mark) == PK_ERROR_no_errors)
        mark_ = mark;
}

PkMarkGuard::~PkMarkGuard() {
    if (mark_ == 0)
        return;
    PK_LOGICAL_t isMark = PK_LOGICAL_false;
    if (PK_PMARK_is(mark_, &isMark) != PK_ERROR_no_errors || isMark != PK_LOGICAL_true)
        return;
    // A destructor must not throw: a serious error while tidying up is already logged and
    // the session tidied by the error handler.
    try {
        if (rollbackOnExit_)
            Rollback();
        DeletePMark(mark_);
    } catch (...) {
    }
}

bool PkMarkGuard::Rollback() {
    if (mark_ == 0)
        return false;
    PK_PMARK_goto_o_t options;
    options.want_new_entities = PK_LOGICAL_true;
    options.want_mod_entities = PK_LOGICAL_true;
    options.want_del_entities = PK_LOGICAL_true;
    options.report_kind = kGotoReportToken;
    GotoAnswers answers;
    return PK_PMARK_goto_2(mark_, &options, answers.created.CountOut(), answers.created.DataOut(),
                           answers.modified.CountOut(), answers.modified.DataOut(),
                           answers.deleted.CountOut(),
                           answers.deleted.DataOut()) == PK_ERROR_no_errors;
}

bool GotoPMark(cvPMark mark) {
    GotoAnswers answers;
    return PK_PMARK_goto(mark, answers.created.CountOut(), answers.created.DataOut(),
                         answers.modified.CountOut(), answers.modified.DataOut(),
                         answers.deleted.CountOut(),
                         answers.deleted.DataOut()) == PK_ERROR_no_errors;
}

bool DeletePMark(cvPMark mark) {
    pkMemory<PK_PMARK_t> deleted;
    return PK_PMARK_delete(1, &mark, deleted.CountOut(), deleted.DataOut()) == PK_ERROR_no_errors;
}

bool RunUnderPMark(const std::function<bool()>& operation, bool rollbackOnFailure) {
    PkMarkGuard mark;
    try {
        const bool succeeded = operation();
        if (!succeeded && rollbackOnFailure)
            mark.SetRollbackOnExit(true);
        return succeeded;
    } catch (...) {
        // The error handler has logged the error; a second failure while recovering must not
        // escape either, the answer is failure all the same.
        try {
            SessionTidyOrAbort();
            mark.Rollback();
        } catch (...) {
        }
        return false;
    }
}

GeneralTopologyGuard::GeneralTopologyGuard() {
    PK_LOGICAL_t general = PK_LOGICAL_false;
    if (PK_SESSION_ask_general_topology(&general) == PK_ERROR_no_errors)
        previous_ = general == PK_LOGICAL_true;
}

GeneralTopologyGuard::~GeneralTopologyGuard() {
    try {
        PK_SESSION_set_general_topology(previous_ ? PK_LOGICAL_true : PK_LOGICAL_false);
    } catch (...) {
    }
}

SessionChecksOffGuard::SessionChecksOffGuard() {
    PK_SESSION_ask_check_self_int(&selfIntersection_);
    PK_SESSION_ask_check_continuity(&continuity_);
    PK_SESSION_set_check_continuity(PK_LOGICAL_false);
    PK_SESSION_set_check_self_int(PK_LOGICAL_false);
}

SessionChecksOffGuard::~SessionChecksOffGuard() {
    try {
        PK_SESSION_set_check_continuity(continuity_);
        PK_SESSION_set_check_self_int(selfIntersection_);
    } catch (...) {
    }
}

TemporaryGeometry::~TemporaryGeometry() {
    try {
        DeleteAll();
    } catch (...) {
    }
}

void TemporaryGeometry::DeleteAll() {
    std::vector<int> live;
    for (int tag : tags_)
        if (IsPkEntity(tag))
            live.push_back(tag);
    tags_.clear();
    if (!live.empty())
        PK_ENTITY_delete(static_cast<int>(live.size()), live.data());
}
