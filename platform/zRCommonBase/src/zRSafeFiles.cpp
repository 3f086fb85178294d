// Safe opens, capped reads and atomic replacement of files. Failures answer false, null or -1
// with errno set; a failed replacement leaves the target byte for byte as it was.
#include "zRCommonBase/zRSafeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace zRSafeFiles {

int OpenRegularFileForReading(const std::string& path) {
    // Non-blocking, so that opening a FIFO without a writer does not wait for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (static_cast<std::uint64_t>(status.st_size) > kMaxInputFileBytes)
        error = EFBIG;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFile(const std::string& path) {
    int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size > 0)  // measured and capped when opened
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The file may grow after it was measured; the cap holds for what is read.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxInputFileBytes) {
            errno = EFBIG;
            ok = false;
            break;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    int error = errno;
    ::close(fd);
    errno = error;
    if (!ok)
        bytes.clear();
    return ok;
}

int OpenNoFollow(const std::string& path, int flags, mode_t mode) {
    // O_EXCL first tells whether this call creates the file, and so whether to set its mode.
    int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | flags, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode);
        return fd;
    }
    if (errno != EEXIST || (flags & O_EXCL) != 0)
        return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, mode);
}

bool MakeDirectory(const std::string& path, mode_t mode) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (::mkdir(folder.c_str(), mode) == 0)
        return ::chmod(folder.c_str(), mode) == 0;
    if (errno == ENOENT) {
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos || slash == 0 ||
            !MakeDirectory(folder.substr(0, slash), DefaultFileMode() | 0111))
            return false;
        if (::mkdir(folder.c_str(), mode) == 0)
            return ::chmod(folder.c_str(), mode) == 0;
    }
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

mode_t DefaultFileMode() {
    // The umask is read from /proc, since umask() can only be read by changing it, which would
    // race with other threads creating files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
    return 0644;
}

AtomicFileWrite::~AtomicFileWrite() {
    Discard();
}

bool AtomicFileWrite::Open(const std::string& target) {
    Discard();
    mode_t mode = DefaultFileMode();
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {  // a folder or device is never replaced
            errno = EINVAL;
            return false;
        }
        mode = status.st_mode & 07777;
    }
    std::vector<char> name(target.begin(), target.end());
    const char suffix[] = ".tmp-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    temporary_ = name.data();
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr || ::fchmod(fd, mode) != 0) {
        int error = errno;
        if (file_ == nullptr)
            ::close(fd);
        else
            std::fclose(file_);
        file_ = nullptr;
        ::unlink(temporary_.c_str());
        temporary_.clear();
        errno = error;
        return false;
    }
    target_ = target;
    return true;
}

int AtomicFileWrite::Descriptor() const {
    return file_ != nullptr ? ::fileno(file_) : -1;
}

bool AtomicFileWrite::Commit() {
    if (file_ == nullptr)
        return false;
    bool written = std::ferror(file_) == 0 && std::fflush(file_) == 0;
    written = ::fsync(::fileno(file_)) == 0 && written;
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        int error = errno;
        Discard();
        errno = error;
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFileWrite::Discard() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace zRSafeFiles
