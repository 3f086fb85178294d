// Files read for and written to outside callers: reads only of regular files within a size cap,
// writes through an unpredictable temporary renamed over the target, opens that follow no link.
// Every function answers failure by its result with errno set; nothing throws.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace zRSafeFiles {

// The largest file any reader of outside input takes in: a document's part stream can be large.
constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t(1) << 30;

// Opens `path` for reading when it is a regular file of at most kMaxInputFileBytes; a FIFO,
// device or folder is refused without blocking. The descriptor, or -1 with errno (ENOENT when
// missing, EINVAL when not a regular file, EFBIG when too large).
int OpenRegularFileForReading(const std::string& path);
// The same as a stdio stream ("rb"); null with errno.
std::FILE* OpenRegularFile(const std::string& path);
// Reads the whole of a regular file of at most kMaxInputFileBytes.
bool ReadRegularFile(const std::string& path, std::string& bytes);

// Opens for writing with O_NOFOLLOW (a planted link at `path` is refused) and gives a file that
// this call creates exactly `mode`, whatever the umask. `flags` are added to O_WRONLY|O_CREAT.
int OpenNoFollow(const std::string& path, int flags, mode_t mode);

// Makes a folder (and any missing parents) and gives the folder itself exactly `mode` when this
// call creates it; an existing folder keeps its mode. False when it does not exist afterwards.
bool MakeDirectory(const std::string& path, mode_t mode);

// The mode a new file gets from open(…, 0666): 0666 less the process's umask.
mode_t DefaultFileMode();

// One atomic replacement of a file: Open makes a temporary with mkstemp in the target's folder,
// with the mode of the file it replaces (a new file gets DefaultFileMode()); Commit closes it
// and renames it over the target only when every write and the close succeeded; otherwise, or
// when the object goes away uncommitted, the temporary is removed and the target is untouched.
class AtomicFileWrite {
public:
    AtomicFileWrite() = default;
    ~AtomicFileWrite();
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

    bool Open(const std::string& target);
    std::FILE* File() const { return file_; }
    int Descriptor() const;
    const std::string& Target() const { return target_; }
    const std::string& TemporaryPath() const { return temporary_; }
    // False when a write, the flush, the close or the rename failed; the target then is as it was.
    bool Commit();
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
};

}  // namespace zRSafeFiles
