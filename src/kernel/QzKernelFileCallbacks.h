// The kernel's file callbacks (the frustrum): part, schema, journal and rollback files opened,
// read, written, positioned and closed for the kernel. Every callback answers through ifail
// (0 ok, 2 not found, 4 end of file, 12 write, 13 read, 14 close, 99 other, -1 open); none throws.
#pragma once

#include "QzModel/PK_session.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <cstdio>
#include <memory>
#include <string>

// One open frustrum file, known to the kernel by its stream id (1 to 32).
class cvFile {
public:
    enum Mode {
        kModeRead = 1,
        kModeWrite = 2,
        kModeRollback = 3
    };
    static constexpr std::size_t kMaxNameLength = 255;

    // Takes a free stream id and lists the file as open; without a free id the stream id stays
    // 0 and the file is not listed. The record owns `file` from here on.
    cvFile(std::FILE* file, int guise, int format, int mode, const std::string& name,
           const std::string& key, int* ifail);
    // Closes the file when Close has not.
    virtual ~cvFile();
    cvFile(const cvFile&) = delete;
    cvFile& operator=(const cvFile&) = delete;

    // Closes the file and returns its stream id; 14 when the close failed, else 0.
    virtual int Close();
    // Text form (forceText or format 2): one line of at most `maximum` characters, line end
    // included, no terminating zero. Binary form: up to `maximum` bytes.
    virtual void Read(char* buffer, bool forceText, int maximum, int* actualCount, int* ifail);
    virtual void Write(const char* buffer, bool forceText, int count, int* ifail);

    int StreamId() const { return streamId_; }
    int Guise() const { return guise_; }
    int Format() const { return format_; }
    int FileMode() const { return mode_; }
    const std::string& Name() const { return name_; }
    const std::string& Key() const { return key_; }
    std::FILE* File() const { return file_; }

    // A written file goes to a temporary beside its target (the record writes through it) that
    // replaces the target only when a close keeps it; any other end removes the temporary.
    void SetReplacement(std::unique_ptr<zRSafeFiles::AtomicFileWrite> replacement);
    // Renames the temporary over the target (keep) or removes it; 14 when a write, the close
    // or the rename failed, and the target is then as it was. 0 for a file without one.
    int FinishReplacement(bool keep);

private:
    int streamId_ = 0;
    int guise_ = 0;
    int format_ = 0;
    int mode_ = 0;
    std::string name_;
    std::string key_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<zRSafeFiles::AtomicFileWrite> replacement_;
};

// The callbacks in the kernel's frustrum slots.
void FrustrumStart(int* ifail);
void FrustrumAbort(int* ifail);
void FrustrumStop(int* ifail);
void FileOpenRead(const int* guise, const int* format, const char* name, const int* nameLength,
                  const int* skipHeader, int* streamId, int* ifail);
void FileOpenWrite(const int* guise, const int* format, const char* name, const int* nameLength,
                   const char* header, const int* headerLength, int* streamId, int* ifail);
void FileOpenRollback(const int* guise, const int* minimumSize, const int* maximumSize,
                      int* actualSize, int* streamId, int* ifail);
void FileClose(const int* guise, const int* streamId, const int* action, int* ifail);
void FileRead(const int* guise, const int* streamId, const int* maximumCount, char* buffer,
              int* actualCount, int* ifail);
void FileWrite(const int* guise, const int* streamId, const int* count, const char* buffer,
               int* ifail);
void FileSeek(const int* guise, const int* streamId, const int* position, int* ifail);
void FileTell(const int* guise, const int* streamId, int* position, int* ifail);

// The frustrum table the engine registers: these file callbacks with the kernel memory
// callbacks (QzDeltaStore.h); every other slot null.
PK_SESSION_frustrum_t MakeKernelFrustrum();

// The three header lines written at the top of every file this frustrum writes.
const std::string& FrustrumHeaderLine(int line);
// Where the rollback file of this process lives: a private folder made for the process at the
// first rollback open (empty before).
std::string RollbackFilePath();
// The path a schema file name is looked up at.
std::string SchemaFilePath(const std::string& name);
