// Users with their active documents, the clean-up timer and the idle clean-up pass. The pass
// answers nothing and never throws out of its thread; timer start failures propagate.
#include "kernel/QzUserManager.h"

#include "document/QzModelDoc.h"
#include "entity/QzUniqueList.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK_partition.h"

#include <chrono>
#include <map>
#include <system_error>
#include <vector>

std::atomic<int> QzUserManager::idleLimitSeconds_{1830};

namespace {
// The stop flag of the timer whose thread this is; null on every other thread.
thread_local const std::atomic<bool>* currentTimerRunning = nullptr;
std::atomic<bool> failNextTimerStart{false};
}  // namespace

// ---- QzTimer ----

QzTimer::~QzTimer() {
    stop();
    join();
}

void QzTimer::join() {
    if (!thread_.joinable()) {
        return;
    }
    // Joining its own thread would be refused; the worker ends by itself once stopped.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void QzTimer::start(double seconds, void (*callback)()) {
    if (running_.load()) {
        return;
    }
    if (failNextTimerStart.exchange(false)) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "QzTimer: cannot start the thread");
    }
    // A thread left by an earlier stop has ended or is ending; it must be joined before the
    // handle is reused.
    join();
    running_.store(true);
    try {
        thread_ = std::thread(&QzTimer::Work, this, seconds, callback);
    } catch (...) {
        running_.store(false);
        throw;
    }
}

void QzTimer::stop() {
    {
        // Under the wake mutex, so that the worker cannot miss the change between its test of
        // the flag and its wait.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        running_.store(false);
    }
    wake_.notify_all();
}

bool QzTimer::StopRequestedOnThisThread() {
    return currentTimerRunning != nullptr && !currentTimerRunning->load();
}

void QzTimer::FailNextStartForTesting() {
    failNextTimerStart.store(true);
}

void QzTimer::Work(double seconds, void (*callback)()) {
    currentTimerRunning = &running_;
    const auto period = std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0);
    while (running_.load()) {
        // An exception must not end the process from this thread; the next period tries again.
        try {
            callback();
        } catch (...) {
            LogLine("Unknown exception occurs.");
        }
        std::unique_lock<std::mutex> lock(wakeMutex_);
        wake_.wait_for(lock, period, [this] { return !running_.load(); });
    }
    currentTimerRunning = nullptr;
}

// ---- QzUser ----

bool QzUserManager::QzUser::HasValidDocument() const {
    return activeDocument_ != nullptr && QzModeler::ValidEntity(activeDocument_, activeDocumentId_);
}

QzModelDoc* QzUserManager::QzUser::ActiveModelDoc(bool touch) {
    if (touch) {
        UpdateAccessTime();
        if (HasValidDocument()) {
            activeDocument_->UpdateAccessTime();
        }
    }
    return activeDocument_;
}

void QzUserManager::QzUser::SwitchActiveModelDoc(QzModelDoc* document) {
    activeDocument_ = document;
    activeDocumentId_ = document != nullptr ? document->UUID() : 0;
    UpdateAccessTime();
    if (!HasValidDocument()) {
        return;
    }
    document->UpdateAccessTime();
    const cvPartition partition = document->Partition().Tag();
    if (partition != 0) {
        PK_PARTITION_set_current(partition);
    }
}

// ---- QzUserManager ----

QzUserManager::QzUserManager(bool webMode) {
    timer_.start(CleanUpPeriodSeconds(webMode), &QzUserManager::QzWeb_CleanUp);
    int limit = 1;
    if (webMode) {
        limit = 1830;
    } else if (QzModeler::gsGMEngineTye == QzModeler::QZ_GM_CorvidCloud) {
        limit = 10;
    }
    idleLimitSeconds_.store(limit);
}

QzUserManager::~QzUserManager() {
    // The thread goes first, so that no pass can be looking at the users while they go.
    timer_.stop();
    timer_.join();
    for (QzUser* user : users_) {
        delete user;
    }
    users_.clear();
}

QzUserManager::QzUser* QzUserManager::FindUser(int userId) const {
    for (QzUser* user : users_) {
        if (user->UserId() == userId) {
            return user;
        }
    }
    return nullptr;
}

QzModelDoc* QzUserManager::ActiveModelDoc(int userId) {
    QzUser* user = FindUser(userId);
    return user != nullptr ? user->ActiveModelDoc(true) : nullptr;
}

void QzUserManager::SwitchActiveModelDoc(int userId, QzModelDoc* document) {
    QzUser* user = FindUser(userId);
    if (user == nullptr) {
        LogLine("\tMake new user: " + std::to_string(userId));
        users_.push_back(new QzUser(userId));
        user = users_.back();
    }
    user->SwitchActiveModelDoc(document);
}

void QzUserManager::QzWeb_CleanUp() {
    if (QzModelDoc::InOpeningDocument.load()) {
        return;
    }
    // On the timer's thread the pass gives up waiting once the timer is stopped: the engine
    // stop holds ApiMutex while it waits for this thread to end.
    LockAndLogFunction guard("QzWeb_CleanUp", &ApiMutex, true, &QzTimer::StopRequestedOnThisThread);
    if (!guard.Holds()) {
        return;
    }
    QzUserManager* manager = QzModeler::UserManager();
    if (QzModeler::DefaultModeler() == nullptr || manager == nullptr) {
        return;
    }
    manager->RemoveIdleUsers();
    manager->CloseIdleDocuments();
}

void QzUserManager::RemoveIdleUsers() {
    const std::vector<QzUser*> snapshot(users_.begin(), users_.end());
    std::size_t remaining = snapshot.size();
    for (QzUser* user : snapshot) {
        LogLine("\tUser: " + std::to_string(user->UserId()));
        // The last user always stays.
        if (remaining < 2) {
            LogLine(FormatString("\t Only %d user(s) left, no need to clean anymore.",
                                 static_cast<int>(remaining)));
            break;
        }
        if (user->NoActiveSeconds() > IdleLimitSeconds()) {
            LogLine("\tRemove inactive user: " + std::to_string(user->UserId()));
            users_.remove(user);
            delete user;
            --remaining;
        }
    }
}

namespace {
std::string DocumentFacts(const QzModelDoc* document) {
    return FormatString("(%ld-R %d: %s): %s", static_cast<long>(document->UUID()),
                        document->RefNumber(), document->Name().c_str(),
                        document->Identifier().c_str());
}
}  // namespace

void QzUserManager::CloseIdleDocuments() const {
    QzUniqueList<const QzModelDoc*> candidates;
    // Closing one document may take others with it, so each is checked again by its id.
    std::map<const QzModelDoc*, std::int64_t> idsOfCandidates;
    for (const QzModelDoc* document : QzModeler::AllDocuments()) {
        LogLine("\tDocument " + DocumentFacts(document));
        if (document->NoActiveSeconds() > IdleLimitSeconds() &&
            !QzModeler::IsModelDocReferencedBy(document)) {
            candidates.Add(document);
            idsOfCandidates[document] = document->UUID();
        }
    }
    for (QzUser* user : users_) {
        if (user->HasValidDocument()) {
            candidates.Remove(user->ActiveModelDoc(false));
        }
    }
    int closed = 0;
    for (const QzModelDoc* document :
         std::vector<const QzModelDoc*>(candidates.begin(), candidates.end())) {
        if (!QzModeler::IsLiveEntity(document, idsOfCandidates[document])) {
            continue;
        }
        LogLine("\tClosed inactive document " + DocumentFacts(document));
        QzModeler::CloseModelDoc(document);
        ++closed;
    }
    if (closed > 0) {
        // Logs the kernel's memory figures after the closing.
        QzModeler::AllDocuments();
    }
}
