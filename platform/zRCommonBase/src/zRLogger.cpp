// The line-oriented log file. Open fails by its result; writes never throw, and a line that
// cannot be written is answered with false.
#include "zRCommonBase/zRLogger.h"

#include "zRCommonBase/zRSafeFiles.h"
#include "zRCommonBase/zRStringConverter.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

zRLogger::~zRLogger() {
    Close();
}

zRLogger& zRLogger::ProcessLog() {
    // Never destroyed: threads that outlive static destruction may still log.
    static zRLogger* const log = new zRLogger;
    return *log;
}

namespace {
// The process log exists, unopened, from the library's load on.
[[maybe_unused]] const zRLogger& gProcessLogAtLoad = zRLogger::ProcessLog();
}  // namespace

std::string zRLogger::ResolvePath(const std::string& nameOrPath) {
    std::string path = nameOrPath;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.find('/') != std::string::npos)
        return path;
    if (std::filesystem::path(path).extension().empty())
        path += ".log";
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? path : (folder / path).string();
}

bool zRLogger::Open(const std::string& nameOrPath, bool append, bool buffered) {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr || nameOrPath.empty())
        return false;
    const std::string path = ResolvePath(nameOrPath);
    // The log's name is predictable: a link planted there is refused, never followed, and the
    // log is readable by its owner's group only.
    const int fd = zRSafeFiles::OpenNoFollow(path, append ? O_APPEND : O_TRUNC, kLogFileMode);
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    file_ = file;
    buffered_ = buffered;
    path_ = path;
    if (!held_.empty()) {
        std::fwrite(held_.data(), 1, held_.size(), file_);
        held_.clear();
        std::fflush(file_);
    }
    return true;
}

bool zRLogger::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

std::string zRLogger::GetPath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void zRLogger::Close() {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr)
        return;
    FlushPendingLocked();
    std::fclose(file_);
    file_ = nullptr;
    path_.clear();
}

std::string zRLogger::EntryHeader() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "[%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d] ", static_cast<int>(millis));
    return text;
}

bool zRLogger::EmitLocked(const std::string& line) {
    if (file_ == nullptr) {
        if (held_.size() + line.size() > kHeldLimit)
            return false;
        held_ += line;
        return true;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
    if (!buffered_)
        std::fflush(file_);
    return written;
}

void zRLogger::FlushPendingLocked() {
    for (auto& [thread, line] : pending_)
        EmitLocked(line + "\n");
    pending_.clear();
}

bool zRLogger::WriteLine(const std::string& text, bool newEntry, bool endLine) {
    // The header's time is that of the entry's first piece, taken before waiting for the lock.
    std::string piece = newEntry ? EntryHeader() + text : text;
    std::lock_guard lock(mutex_);
    bool ok = true;
    const auto open = pending_.find(std::this_thread::get_id());
    if (open != pending_.end()) {
        if (newEntry) {
            // The previous line was never ended; keep its text as a line of its own.
            ok = EmitLocked(open->second + "\n");
        } else {
            piece = open->second + piece;
        }
        pending_.erase(open);
    }
    if (!endLine) {
        pending_[std::this_thread::get_id()] = std::move(piece);
        return ok;
    }
    piece += '\n';
    return EmitLocked(piece) && ok;
}

bool zRLogger::WriteLine(const char* text, bool newEntry, bool endLine) {
    return WriteLine(std::string(text != nullptr ? text : ""), newEntry, endLine);
}

bool zRLogger::WriteLine(const std::u16string& text, bool newEntry, bool endLine) {
    return WriteLine(zRStringConverter::Utf16ToUtf8(text), newEntry, endLine);
}

bool zRLogger::WriteLine(const char16_t* text, bool newEntry, bool endLine) {
    return WriteLine(std::u16string(text != nullptr ? text : u""), newEntry, endLine);
}

bool zRLogger::WriteLine(const wchar_t* text, bool newEntry, bool endLine) {
    return WriteLine(zRStringConverter::WideToUtf8(text != nullptr ? text : L""), newEntry,
                     endLine);
}
