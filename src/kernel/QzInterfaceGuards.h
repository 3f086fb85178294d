// The scope guards of the interface functions: ApiMutex with the start and end log lines
// (LockAndLogFunction), and deletion of temporary kernel entities (AutoDeleteCvEntity).
// A failure to lock raises std::system_error; kernel refusals while deleting are ignored.
#pragma once

#include "entity/QzUniqueList.h"
#include "kernel/pkMemory.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QzModelDoc;

// The interface mutex: every locking request and the idle clean-up pass hold it. Recursive,
// because requests call one another on the same thread (replay, numbered variants).
extern std::recursive_mutex ApiMutex;

// Holds `mutex` for its scope and frames the request in the log. With log set it writes an
// empty line and the name before it waits for the mutex, "<name>: Start ..." once it holds it,
// and "<name>: End." after releasing it, so a request that waits shows its name line early.
class LockAndLogFunction {
public:
    LockAndLogFunction(const std::string& name, std::recursive_mutex* mutex, bool log);
    // For a caller that must not wait for the mutex without end: it tries the mutex until it
    // gets it or `giveUp` answers true. A guard that gave up holds nothing and writes no start
    // line (Holds() is false).
    LockAndLogFunction(const std::string& name, std::recursive_mutex* mutex, bool log,
                       const std::function<bool()>& giveUp);
    virtual ~LockAndLogFunction();
    LockAndLogFunction(const LockAndLogFunction&) = delete;
    LockAndLogFunction& operator=(const LockAndLogFunction&) = delete;

    bool Holds() const { return lock_ != nullptr; }
    const std::string& Name() const { return name_; }

private:
    void WriteNameLines() const;
    void WriteStartLine() const;

    std::string name_;
    std::unique_ptr<std::unique_lock<std::recursive_mutex>> lock_;
    bool log_ = false;
};

// Kernel entities a request makes on the way (sheets from sketches, copies), deleted when the
// request leaves its scope unless it called Clear after it succeeded. With a document, bodies
// are deleted through the document so that its body list stays right.
class AutoDeleteCvEntity {
public:
    explicit AutoDeleteCvEntity(QzModelDoc* document = nullptr) : document_(document) {}
    virtual ~AutoDeleteCvEntity();
    AutoDeleteCvEntity(const AutoDeleteCvEntity&) = delete;
    AutoDeleteCvEntity& operator=(const AutoDeleteCvEntity&) = delete;

    // Lists an entity once, in the order of its first addition; 0 is refused (false).
    bool Add(cvEnt entity) { return entities_.Add(entity); }
    // The entities now belong to the result: nothing is deleted.
    void Clear() { entities_.Clear(); }
    const QzUniqueList<cvEnt>& Entities() const { return entities_; }

private:
    QzUniqueList<cvEnt> entities_;
    QzModelDoc* document_ = nullptr;
};
