// The interface guards: the interface mutex with the request's log frame, and the deletion of
// temporary kernel entities. Locking failures propagate; deletion never throws.
#include "kernel/QzInterfaceGuards.h"

#include "document/QzModelDoc.h"
#include "kernel/QzLog.h"

#include "QzModel/PK_entity.h"

#include <chrono>
#include <thread>

std::recursive_mutex ApiMutex;

namespace {
// How long a guard that may give up sleeps between two tries of the mutex.
constexpr auto kRetryPause = std::chrono::milliseconds(2);
}  // namespace

LockAndLogFunction::LockAndLogFunction(const std::string& name, std::recursive_mutex* mutex,
                                       bool log)
    : name_(name), log_(log) {
    WriteNameLines();
    if (mutex != nullptr) {
        lock_ = std::make_unique<std::unique_lock<std::recursive_mutex>>(*mutex);
    }
    WriteStartLine();
}

LockAndLogFunction::LockAndLogFunction(const std::string& name, std::recursive_mutex* mutex,
                                       bool log, const std::function<bool()>& giveUp)
    : name_(name), log_(log) {
    WriteNameLines();
    if (mutex == nullptr) {
        WriteStartLine();
        return;
    }
    // Never blocks on the mutex: whoever holds it may be waiting for this thread to end.
    auto lock = std::make_unique<std::unique_lock<std::recursive_mutex>>(*mutex, std::try_to_lock);
    while (!lock->owns_lock()) {
        if (giveUp && giveUp()) {
            return;
        }
        std::this_thread::sleep_for(kRetryPause);
        lock->try_lock();
    }
    lock_ = std::move(lock);
    WriteStartLine();
}

LockAndLogFunction::~LockAndLogFunction() {
    lock_.reset();
    if (log_) {
        gWriteLogLine(name_.c_str(), true, false);
        gWriteLogLine(": End.", false, true);
    }
}

void LockAndLogFunction::WriteNameLines() const {
    if (log_) {
        gWriteLogLine("", false, true);
        gWriteLogLine(name_.c_str(), true, true);
    }
}

void LockAndLogFunction::WriteStartLine() const {
    if (log_) {
        gWriteLogLine(name_.c_str(), true, false);
        gWriteLogLine(": Start ...", false, true);
    }
}

AutoDeleteCvEntity::~AutoDeleteCvEntity() {
    for (cvEnt entity : entities_) {
        // A serious kernel error throws out of the kernel call; a destructor must not pass it
        // on, and the remaining entities are still worth deleting.
        try {
            if (document_ != nullptr) {
                document_->DeleteBody(entity);
            } else {
                PK_ENTITY_delete(1, &entity);
            }
        } catch (...) {
        }
    }
}
