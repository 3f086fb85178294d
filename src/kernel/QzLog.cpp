// The process log: its name, its opening, and line writers over the base library's logger,
// which takes its own lock so that any thread may write. Results report, never throw.
#include "kernel/QzLog.h"

#include "kernel/QzModeler.h"
#include "zRCommonBase/zRLogger.h"

#include <mutex>
#include <unistd.h>

namespace {
// Guards the log name, which the engine start completes while other threads may log.
std::mutex& LogNameMutex() {
    // A function-local static is built on first use, with initialisation that is thread-safe by
    // the language, so a caller running during static initialisation still finds a live mutex.
    static std::mutex mutex;
    return mutex;
}

std::string& LogNameText() {
    static std::string name = "Quillon";
    return name;
}
}  // namespace

zRLogger& QzProcessLogger() {
    return zRLogger::ProcessLog();
}

std::string QzLogName() {
    // The guard outlives the copy into the return value, so the caller gets a string of its own
    // and never a reference that a concurrent OpenLogger could be rewriting.
    std::lock_guard<std::mutex> lock(LogNameMutex());
    return LogNameText();
}

bool OpenLogger(const char* name) {
    // Held over the open test, the renaming and the opening together, so two threads calling this
    // at once cannot both change the name: the second finds the logger open and leaves at the
    // first return. The mutex is not recursive, so nothing called below may come back to
    // QzLogName.
    std::lock_guard<std::mutex> lock(LogNameMutex());
    zRLogger& logger = QzProcessLogger();
    if (logger.IsOpen()) {
        // A name passed when the logger is already open is ignored, and the stored name stays as
        // it was.
        return true;
    }
    std::string& logName = LogNameText();
    if (name != nullptr) {
        logName = name;
    } else {
        // The suffix goes onto whatever name is stored: "Quillon" in process 4711 becomes
        // "Quillon_4711".
        logName += '_';
        logName += std::to_string(static_cast<long>(::getpid()));
    }
    return logger.Open(logName, false, false);
}

bool gWriteLogLine(const char* text, bool newEntry, bool endLine) {
    return QzProcessLogger().WriteLine(text, newEntry, endLine);
}

bool QzModeler::WriteLogLine(const char* text, bool newEntry, bool endLine) {
    return gWriteLogLine(text, newEntry, endLine);
}

bool QzModeler::WriteLogLine(const char16_t* text, bool newEntry, bool endLine) {
    return QzProcessLogger().WriteLine(text, newEntry, endLine);
}

const char* QzLogLevelMark(int level) {
    switch (level) {
        case 0:
            return "[Info] ";
        case 1:
            return "[Warning] ";
        case 2:
            return "[Error] ";
        default:
            // Empty text rather than null, because LogMessage adds the result straight to a
            // std::string.
            return "";
    }
}

bool LogLine(const std::string& text) {
    return QzProcessLogger().WriteLine(text, true, true);
}

bool LogDetail(const std::string& text) {
    return LogLine("\t" + text);
}

bool LogMessage(int level, const std::string& text) {
    // Level 1 with the text "gap" gives a tab followed by "[Warning] gap"; level 7 gives a tab and
    // "gap" alone.
    return LogLine(std::string("\t") + QzLogLevelMark(level) + text);
}

bool LogWarning(const std::string& text) {
    return LogMessage(1, text);
}

bool LogError(const std::string& text) {
    return LogMessage(2, text);
}

bool LogBlockBegin(const char* name) {
    const bool named = LogLine(name != nullptr ? name : "");
    // The write stands left of the && so that the brace is written even when the name line failed;
    // swapped, a failure would leave the block without its opening.
    return LogLine("{") && named;
}

bool LogBlockEnd() {
    return LogLine("}");
}

bool LogInputIds(int n, const char* const* ids, const char* label) {
    const std::string head =
        FormatString("\tCheck the input %s: n = %d: ", label != nullptr ? label : "", n);
    std::string list;
    // The null test sits in the loop condition, so a null list with a positive count is never
    // indexed. The ids "a", null, "b" give "a, , b, ", which keeps each position visible.
    for (int index = 0; ids != nullptr && index < n; ++index) {
        if (ids[index] != nullptr) {
            list += ids[index];
        }
        list += ", ";
    }
    const bool begun = QzProcessLogger().WriteLine(head, true, false);
    return QzProcessLogger().WriteLine(list, false, true) && begun;
}
