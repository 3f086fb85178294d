// The failure path of the call wrapper: exceptions to error codes, the error handler's call and
// the call journal. A journal that cannot be opened is reported by OpenJournal's answer.
#include "Guarded.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include "SessionState.h"

#include <Standard_Failure.hxx>

#include <cstdio>
#include <cstring>
#include <new>

namespace qzmodel {

void Fail(PK_ERROR_code_t code, PK_ENTITY_t entity) {
    throw PkFailure(code, entity);
}

// Successful calls are buffered, since a flush per call costs a system call on every query;
// a failing call flushes at once, so the line that explains a failure is on disk before the
// caller reacts to it, and so does the session's stop.
bool OpenJournal(const std::string& path) {
    if (g_callFacts.journal)
        std::fclose(g_callFacts.journal);
    g_callFacts.journal = nullptr;
    // The journal gets mode 0640 whatever the umask and is never opened through a link.
    const int fd = path.empty() ? -1 : zRSafeFiles::OpenNoFollow(path, O_APPEND, 0640);
    if (fd >= 0 && (g_callFacts.journal = ::fdopen(fd, "a")) == nullptr)
        ::close(fd);
    if (g_callFacts.journal)
        std::setvbuf(g_callFacts.journal, nullptr, _IOFBF, 1 << 16);
    return g_callFacts.journal != nullptr;
}

void FlushJournal() {
    if (g_callFacts.journal)
        std::fflush(g_callFacts.journal);
}

void CloseJournal() {
    if (g_callFacts.journal)
        std::fclose(g_callFacts.journal);
    g_callFacts.journal = nullptr;
}

void JournalLine(const char* function, const std::string& arguments, PK_ERROR_code_t code) {
    if (!g_callFacts.journal)
        return;
    std::fprintf(g_callFacts.journal, "%s(%s) -> %d\n", function, arguments.c_str(), code);
    if (code != PK_ERROR_no_errors)
        std::fflush(g_callFacts.journal);
}

PK_ERROR_code_t CodeOfCurrentException(PK_ENTITY_t& entity, int& severity) {
    try {
        throw;
    } catch (const PkFailure& failure) {
        entity = failure.entity();
        severity = failure.severity();
        return failure.code();
    } catch (const Standard_Failure&) {
        severity = PK_ERROR_mild;
        return PK_ERROR_modelling_failed;
    } catch (const std::bad_alloc&) {
        severity = PK_ERROR_serious;
        return PK_ERROR_memory_full;
    } catch (...) {
        severity = PK_ERROR_serious;
        return PK_ERROR_internal;
    }
}

const char* ErrorToken(PK_ERROR_code_t code) {
    switch (code) {
        case PK_ERROR_bad_tag:
            return "PK_ERROR_bad_tag";
        case PK_ERROR_wrong_class:
            return "PK_ERROR_wrong_class";
        case PK_ERROR_bad_value:
            return "PK_ERROR_bad_value";
        case PK_ERROR_null_argument:
            return "PK_ERROR_null_argument";
        case PK_ERROR_bad_option_version:
            return "PK_ERROR_bad_option_version";
        case PK_ERROR_not_started:
            return "PK_ERROR_not_started";
        case PK_ERROR_already_started:
            return "PK_ERROR_already_started";
        case PK_ERROR_memory_full:
            return "PK_ERROR_memory_full";
        case PK_ERROR_partition_not_empty:
            return "PK_ERROR_partition_not_empty";
        case PK_ERROR_bad_pmark:
            return "PK_ERROR_bad_pmark";
        case PK_ERROR_file_access:
            return "PK_ERROR_file_access";
        case PK_ERROR_corrupt_file:
            return "PK_ERROR_corrupt_file";
        case PK_ERROR_modelling_failed:
            return "PK_ERROR_modelling_failed";
        case PK_ERROR_boolean_failed:
            return "PK_ERROR_boolean_failed";
        case PK_ERROR_bad_field:
            return "PK_ERROR_bad_field";
        case PK_ERROR_unsupported:
            return "PK_ERROR_unsupported";
        case PK_ERROR_delta_failed:
            return "PK_ERROR_delta_failed";
        case PK_ERROR_current_partition:
            return "PK_ERROR_current_partition";
        case PK_ERROR_attdef_exists:
            return "PK_ERROR_attdef_exists";
        case PK_ERROR_cant_be_periodic:
            return "PK_ERROR_cant_be_periodic";
        case PK_ERROR_internal:
            return "PK_ERROR_internal";
        default:
            return "PK_ERROR_unknown";
    }
}

PK_ERROR_code_t ReportFailure(const char* function, PK_ERROR_code_t code, int severity,
                              PK_ENTITY_t entity) {
    PK_ERROR_handler_f handler = CurrentSession().errorCallbacks.handler_fn;
    if (!handler)
        return code;
    PK_ERROR_sf_t error{};
    std::strncpy(error.function, function, sizeof(error.function) - 1);
    std::strncpy(error.code_token, ErrorToken(code), sizeof(error.code_token) - 1);
    error.code = code;
    error.severity = severity;
    error.entity = entity;
    handler(&error);  // may throw; the failed call has changed nothing
    return code;
}

}  // namespace qzmodel
