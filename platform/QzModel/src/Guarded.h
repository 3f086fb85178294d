// The call wrapper of every PK function and the failure type it catches: a PkFailure thrown by
// Fail() becomes the function's error code, the journal line and the error handler's call.
#pragma once

#include "ApiLock.h"
#include "QzModel/PK_types.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

namespace qzmodel {

// The few facts the wrapper reads on every call, kept out of the session so that the wrapper
// reads them inline: a query's whole cost is a few tens of nanoseconds.
struct CallFacts {
    bool running = false;     // between PK_SESSION_start and PK_SESSION_stop
    int depth = 0;            // PK functions running on the stack (callbacks may re-enter)
    FILE* journal = nullptr;  // the open call journal, if any
};
inline CallFacts g_callFacts;

inline bool SessionRunning() {
    return g_callFacts.running;
}

// ---------------------------------------------------------------- failures
class PkFailure : public std::exception {
public:
    PkFailure(PK_ERROR_code_t code, PK_ENTITY_t entity = 0, int severity = PK_ERROR_mild)
        : code_(code), entity_(entity), severity_(severity) {}
    const char* what() const noexcept override { return "PK failure"; }
    PK_ERROR_code_t code() const { return code_; }
    PK_ENTITY_t entity() const { return entity_; }
    int severity() const { return severity_; }

private:
    PK_ERROR_code_t code_;
    PK_ENTITY_t entity_;
    int severity_;
};

[[noreturn]] void Fail(PK_ERROR_code_t code, PK_ENTITY_t entity = 0);
inline void Require(bool condition, PK_ERROR_code_t code, PK_ENTITY_t entity = 0) {
    if (!condition)
        Fail(code, entity);
}
template <class T>
inline void RequireArgument(const T* pointer) {
    if (pointer == nullptr)
        Fail(PK_ERROR_null_argument);
}

// ---------------------------------------------------------------- the call wrapper
void JournalLine(const char* function, const std::string& arguments, PK_ERROR_code_t code);
inline bool JournalOpen() {
    return g_callFacts.journal != nullptr;
}
bool OpenJournal(const std::string& path);  // appends; false when it cannot be opened
void CloseJournal();
void FlushJournal();
inline int& CallDepth() {  // PK functions running on the stack
    return g_callFacts.depth;
}
struct CallScope {
    CallScope() { ++g_callFacts.depth; }
    ~CallScope() { --g_callFacts.depth; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};
PK_ERROR_code_t ReportFailure(const char* function, PK_ERROR_code_t code, int severity,
                              PK_ENTITY_t entity);
inline RecursiveApiLock g_apiLock;
inline RecursiveApiLock& ApiLock() {
    return g_apiLock;
}

inline void AppendArgument(std::string& text, int value) {
    text += std::to_string(value);
}
// The shortest text that reads back as the same double, so small tolerances stay visible.
inline void AppendArgument(std::string& text, double value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, written.ptr);
}
inline void AppendArgument(std::string& text, const char* value) {
    text += '"';
    text += value ? value : "";
    text += '"';
}
template <class T>
inline void AppendArgument(std::string& text, const T* pointer) {
    text += pointer ? "ptr" : "null";
}

template <class... Args>
std::string JournalArguments(const Args&... args) {
    std::string text;
    ((text.empty() ? void() : void(text += ", "), AppendArgument(text, args)), ...);
    return text;
}

PK_ERROR_code_t CodeOfCurrentException(PK_ENTITY_t& entity, int& severity);

template <class Body, class... Args>
PK_ERROR_code_t GuardedCall(bool needsSession, const char* function, Body&& body,
                            const Args&... args) {
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    CallScope scope;
    PK_ERROR_code_t code = PK_ERROR_no_errors;
    PK_ENTITY_t entity = 0;
    int severity = PK_ERROR_mild;
    try {
        if (needsSession && !SessionRunning())
            Fail(PK_ERROR_not_started);
        body();
    } catch (...) {
        code = CodeOfCurrentException(entity, severity);
    }
    if (JournalOpen())
        JournalLine(function, JournalArguments(args...), code);
    if (code != PK_ERROR_no_errors)
        return ReportFailure(function, code, severity, entity);
    return code;
}

template <class Body, class... Args>
PK_ERROR_code_t Guarded(const char* function, Body&& body, const Args&... args) {
    return GuardedCall(true, function, body, args...);
}
template <class Body, class... Args>
PK_ERROR_code_t GuardedNoSession(const char* function, Body&& body, const Args&... args) {
    return GuardedCall(false, function, body, args...);
}

// A query with one answer through an out pointer, journalled with its tag; a null pointer is
// refused as a missing argument before the answer is worked out.
template <class T, class Answer>
PK_ERROR_code_t ValueQuery(const char* function, PK_ENTITY_t tag, T* out, Answer answer) {
    return Guarded(
        function,
        [&] {
            RequireArgument(out);
            *out = answer();
        },
        tag);
}

}  // namespace qzmodel
