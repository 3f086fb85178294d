// zRLogger: a line-oriented log file, safe to write from any thread. Open reports failure by
// its result; writing never throws and answers false only when nothing could be written or held.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

// Lines are written in pieces: WriteLine(text, newEntry, endLine). newEntry starts a new entry,
// which begins with the logger's entry header "[YYYY-MM-DD hh:mm:ss.mmm] " (local time);
// endLine ends the line. A whole line is (true, true); a line in pieces is (true, false),
// then (false, false) for each middle piece, then (false, true); ("", false, true) ends the
// current line, or writes an empty one.
//
// Pieces are gathered per calling thread and reach the file only as whole lines, under the
// logger's own mutex, so concurrent lines never interleave and a thread that never finishes
// its line cannot block the others. A new entry on a thread whose previous line is still open
// first writes that line as it stands, so no text is lost. Pieces still open at Close are
// written then.
//
// Before Open the logger holds whole lines in memory (up to kHeldLimit bytes, later lines are
// dropped) and writes them first when it opens, so that lines logged before the engine start
// reach the log.
class zRLogger {
public:
    static constexpr std::size_t kHeldLimit = 256 * 1024;
    // A log file this logger creates gets this mode whatever the umask; Open never follows a
    // link at the log's path.
    static constexpr unsigned kLogFileMode = 0640;

    zRLogger() = default;
    ~zRLogger();
    zRLogger(const zRLogger&) = delete;
    zRLogger& operator=(const zRLogger&) = delete;

    // The process-wide log of the library. It is made unopened when the library loads and lives
    // until the process ends, so threads still running at exit can keep writing.
    static zRLogger& ProcessLog();

    // Opens the log file. A name with a folder part ("/" or "\\") is used as a path, "\\" read
    // as "/"; a bare name is a file in the current directory and gets ".log" when it has no
    // extension. append keeps an existing file's content, otherwise the file is truncated.
    // buffered lets the C library buffer the writes; unbuffered (the usual case) flushes after
    // every line so that a crash loses at most the line being built.
    // Answers false when the logger is already open or the file cannot be opened.
    bool Open(const std::string& nameOrPath, bool append = false, bool buffered = false);
    bool IsOpen() const;
    // Writes out open pieces and closes the file; the logger can be opened again.
    void Close();
    // The path of the open file, empty while closed.
    std::string GetPath() const;

    // Narrow text is UTF-8. A null text counts as empty.
    bool WriteLine(const std::string& text, bool newEntry = true, bool endLine = true);
    bool WriteLine(const char* text, bool newEntry = true, bool endLine = true);
    // UTF-16 and wide (UTF-32 on Linux) texts are written as UTF-8.
    bool WriteLine(const std::u16string& text, bool newEntry = true, bool endLine = true);
    bool WriteLine(const char16_t* text, bool newEntry = true, bool endLine = true);
    bool WriteLine(const wchar_t* text, bool newEntry = true, bool endLine = true);

    // The path Open would use for a name, without opening anything.
    static std::string ResolvePath(const std::string& nameOrPath);

private:
    static std::string EntryHeader();
    // Both expect mutex_ to be held.
    bool EmitLocked(const std::string& line);
    void FlushPendingLocked();

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool buffered_ = false;
    std::string path_;
    std::string held_;
    std::unordered_map<std::thread::id, std::string> pending_;
};
