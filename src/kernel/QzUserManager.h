// The engine's users, each with one active document, and the idle clean-up that a timer
// thread runs: idle users and idle, unreferenced documents that no user works on are removed.
// Lookups answer null; a timer thread that cannot be made raises std::system_error.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntityMixins.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

class QzModelDoc;

// Calls a function at once and then again each period after the previous call ended, on a
// thread of its own, until stopped. Stopping wakes the thread at once.
class QzTimer {
public:
    QzTimer() = default;
    // Stops the timer and joins its thread.
    ~QzTimer();
    QzTimer(const QzTimer&) = delete;
    QzTimer& operator=(const QzTimer&) = delete;

    // Starts the thread unless the timer runs already.
    void start(double seconds, void (*callback)());
    // Asks the thread to end; it ends before its next call of the callback.
    void stop();
    // Waits for a stopped timer's thread to end (on that thread itself it only lets go).
    void join();
    bool IsRunning() const { return running_.load(); }

    // True on a timer's thread once that timer has been asked to stop; false on any other
    // thread. Work on the timer's thread asks this instead of waiting for a lock without end.
    static bool StopRequestedOnThisThread();

    // Makes the next start fail as the runtime does when it cannot make a thread.
    static void FailNextStartForTesting();

private:
    void Work(double seconds, void (*callback)());

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

class VARNHOLT_API QzUserManager {
public:
    // One client of the engine, known by its id, with the document its requests work on.
    class VARNHOLT_API QzUser : public QzHasTime {
    public:
        explicit QzUser(int userId) : userId_(userId) {}
        ~QzUser() override = default;

        int UserId() const { return userId_; }
        // The stored document (never followed when it died). With touch, the user's access
        // time is set to now, and the document's too when it is still valid.
        QzModelDoc* ActiveModelDoc(bool touch);
        // Whether the stored document is still a live, not undone document.
        bool HasValidDocument() const;
        // Stores the document and touches the user; a valid document is touched as well and
        // its kernel partition made current.
        void SwitchActiveModelDoc(QzModelDoc* document);

    private:
        int userId_;
        QzModelDoc* activeDocument_ = nullptr;
        // The id the document had when it was stored, so that a dead pointer is recognised.
        std::int64_t activeDocumentId_ = 0;
    };

    // Starts the clean-up timer: every 300 seconds in web mode, every 18 otherwise.
    explicit QzUserManager(bool webMode);
    // Stops the timer, waits for its thread, then deletes the users. A pass waiting for
    // ApiMutex gives up, so this may run while ApiMutex is held.
    ~QzUserManager();
    QzUserManager(const QzUserManager&) = delete;
    QzUserManager& operator=(const QzUserManager&) = delete;

    // The first user with the id, touched; null when there is none.
    QzModelDoc* ActiveModelDoc(int userId);
    // Switches the user to the document, making the user when it is new.
    void SwitchActiveModelDoc(int userId, QzModelDoc* document);
    // The user with the id, or null.
    QzUser* FindUser(int userId) const;
    // Users in the order of their creation.
    const std::list<QzUser*>& Users() const { return users_; }

    // The clean-up pass (see QzUserManager.cpp): idle users go while at least two remain, then
    // idle and unreferenced documents that are no remaining user's active one are closed.
    static void QzWeb_CleanUp();

    // Seconds without access after which a user or document counts as idle: 1830 in web mode;
    // otherwise 10 under the Corvid cloud modeller, else 1.
    static int IdleLimitSeconds() { return idleLimitSeconds_.load(); }
    static double CleanUpPeriodSeconds(bool webMode) { return webMode ? 300.0 : 18.0; }

private:
    void RemoveIdleUsers();
    void CloseIdleDocuments() const;

    std::list<QzUser*> users_;
    QzTimer timer_;
    static std::atomic<int> idleLimitSeconds_;
};
