// Compound files written through libgsf: the root owns a temporary beside the target that its
// commit finishes, flushes and renames over the target; a root released uncommitted removes it.
// A failed write of the file (a full disk, a size limit) fails the write or the commit.
#include "GsfCommon.h"

#include "zRCommonBase/zRStringConverter.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace win32detail {
namespace {

// The file behind a written compound file, and whether everything written so far reached it.
struct WrittenFile {
    // One record is shared by the root and everything created below it. The root deletes it in
    // CloseRoot, so it must outlive every child; the references children hold on their parents
    // ensure that.
    std::string target;
    std::string temporary;
    std::FILE* file = nullptr;
    GsfOutput* sink = nullptr;
    // Counts live streams and storages at every depth, not just the root's own children: one
    // nested storage with one open stream in it makes 2.
    int openChildren = 0;
    bool committed = false;
    // Once set it stays set, so a later successful write cannot hide an earlier loss and Commit
    // refuses to replace the target.
    bool failed = false;
};

// Reads errno, so it must be called before anything else can change it.
HRESULT WriteFailure() {
    return errno == EFBIG || errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

// Anything written below this storage failed when the sink or the file reports an error.
bool SinkFailed(const WrittenFile& file) {
    // The file is buffered, so a full disk may show only at a later write or at the flush in
    // Commit, which therefore checks again.
    return file.failed || gsf_output_error(file.sink) != nullptr || std::ferror(file.file) != 0;
}

class WriteStorage;

// Holds a reference to its parent storage, so a stream keeps the whole chain up to the root alive
// even after the caller has released those storages.
class WriteStream final : public Counted<IStream> {
public:
    WriteStream(GsfOutput* output, WriteStorage* parent, WrittenFile* file);
    ~WriteStream() override;

    HRESULT Read(void*, ULONG, ULONG* read) override {
        if (read != nullptr) {
            *read = 0;
        }
        return STG_E_ACCESSDENIED;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written != nullptr) {
            *written = 0;
        }
        if (buffer == nullptr && count > 0) {
            return STG_E_INVALIDPOINTER;
        }
        // A count of 0 succeeds without touching the output. Otherwise the sink is checked too,
        // since the output can accept bytes that the file behind it did not.
        if (count > 0 && (!gsf_output_write(output_, count, static_cast<const guint8*>(buffer)) ||
                          SinkFailed(*file_))) {
            file_->failed = true;
            return WriteFailure();
        }
        if (written != nullptr) {
            *written = count;
        }
        return S_OK;
    }
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override {
        static constexpr GSeekType kTypes[] = {G_SEEK_SET, G_SEEK_CUR, G_SEEK_END};
        // Unlike gsf_input_seek, gsf_output_seek answers TRUE on success, hence the negation here.
        if (origin > STREAM_SEEK_END || !gsf_output_seek(output_, move, kTypes[origin])) {
            return STG_E_INVALIDFUNCTION;
        }
        if (newPosition != nullptr) {
            *newPosition = static_cast<std::uint64_t>(gsf_output_tell(output_));
        }
        return S_OK;
    }
    HRESULT Stat(STATSTG* statistics, DWORD flags) override {
        return StreamStatistics(statistics, flags,
                                static_cast<std::uint64_t>(gsf_output_size(output_)),
                                gsf_output_name(output_));
    }

private:
    GsfOutput* output_;
    WriteStorage* parent_;
    WrittenFile* file_;
};

// A null parent_ marks the root, which alone finishes or discards the file. Nested storages close
// their own output and leave the rest to the root.
class WriteStorage final : public Counted<IStorage> {
public:
    // The root: owns the file record.
    WriteStorage(GsfOutfile* outfile, WrittenFile* file) : outfile_(outfile), file_(file) {}
    WriteStorage(GsfOutfile* outfile, WriteStorage* parent, WrittenFile* file)
        : outfile_(outfile), parent_(parent), file_(file) {
        parent_->AddRef();
        ++file_->openChildren;
    }
    ~WriteStorage() override {
        if (parent_ == nullptr) {
            CloseRoot();
            return;
        }
        CloseOutput(GSF_OUTPUT(outfile_));
        --file_->openChildren;
        // Must come last: this may delete the parent and, if that is the root, file_ with it.
        parent_->Release();
    }

    // Closes and releases an output. Destructors call it and cannot return an error, so a failed
    // close is kept in failed for Commit to report.
    void CloseOutput(GsfOutput* output) {
        if (!gsf_output_is_closed(output) && !gsf_output_close(output)) {
            file_->failed = true;
        }
        g_object_unref(output);
    }

    HRESULT CreateStream(const char16_t* name, DWORD, DWORD, DWORD, IStream** stream) override {
        return CreateChild(name, false, reinterpret_cast<void**>(stream));
    }
    HRESULT CreateStorage(const char16_t* name, DWORD, DWORD, DWORD, IStorage** storage) override {
        return CreateChild(name, true, reinterpret_cast<void**>(storage));
    }
    HRESULT OpenStream(const char16_t*, void*, DWORD, DWORD, IStream** stream) override {
        if (stream != nullptr) {
            *stream = nullptr;
        }
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT OpenStorage(const char16_t*, IStorage*, DWORD, char16_t**, DWORD,
                        IStorage** storage) override {
        if (storage != nullptr) {
            *storage = nullptr;
        }
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** elements) override {
        if (elements != nullptr) {
            *elements = nullptr;
        }
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT Commit(DWORD) override;

private:
    HRESULT CreateChild(const char16_t* name, bool isStorage, void** out) {
        if (out == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        *out = nullptr;
        std::string utf8;
        if (!NameToUtf8(name, utf8)) {
            return STG_E_INVALIDNAME;
        }
        // The committed test comes first because a committed root has a null outfile_. Names are
        // tracked per storage, so two sibling storages may each hold a stream of the same name.
        if (file_->committed || std::find(names_.begin(), names_.end(), utf8) != names_.end()) {
            return file_->committed ? STG_E_REVERTED : STG_E_FILEALREADYEXISTS;
        }
        GsfOutput* child = gsf_outfile_new_child(outfile_, utf8.c_str(), isStorage);
        if (child == nullptr) {
            return STG_E_ACCESSDENIED;
        }
        // Recorded only once the child exists, so a failed creation may be retried under its name.
        // Releasing the child does not free the name again.
        names_.push_back(utf8);
        if (isStorage) {
            *out = static_cast<IStorage*>(new WriteStorage(GSF_OUTFILE(child), this, file_));
        } else {
            *out = static_cast<IStream*>(new WriteStream(child, this, file_));
        }
        return S_OK;
    }

    // Runs when the last reference to the root goes. After a Commit, successful or not, the sink
    // and file are already gone and only the record is left to delete; otherwise everything is
    // closed and the temporary removed.
    void CloseRoot() {
        if (!file_->committed) {
            CloseOutput(GSF_OUTPUT(outfile_));
            if (!gsf_output_is_closed(file_->sink)) {
                gsf_output_close(file_->sink);
            }
            g_object_unref(file_->sink);
            // The sink was created to leave the file open, so it is closed here, after the sink
            // that writes to it.
            std::fclose(file_->file);
            ::unlink(file_->temporary.c_str());
        }
        delete file_;
    }

    GsfOutfile* outfile_;
    WriteStorage* parent_ = nullptr;
    WrittenFile* file_;
    std::vector<std::string> names_;
};

WriteStream::WriteStream(GsfOutput* output, WriteStorage* parent, WrittenFile* file)
    : output_(output), parent_(parent), file_(file) {
    parent_->AddRef();
    ++file_->openChildren;
}

WriteStream::~WriteStream() {
    parent_->CloseOutput(output_);
    --file_->openChildren;
    // Last for the same reason as in the storage's destructor: file_ may be gone once this
    // returns.
    parent_->Release();
}

// Does its work only on the root, and only once. Open children block it because their outputs must
// be closed before the root's; that refusal changes nothing, so the caller can release them and
// commit again.
HRESULT WriteStorage::Commit(DWORD) {
    if (parent_ != nullptr) {
        return S_OK;
    }
    if (file_->committed) {
        return STG_E_REVERTED;
    }
    if (file_->openChildren > 0) {
        return STG_E_ACCESSDENIED;
    }
    CloseOutput(GSF_OUTPUT(outfile_));
    outfile_ = nullptr;
    // The root's close may already have closed the sink.
    const bool written = !SinkFailed(*file_) &&
                         (gsf_output_is_closed(file_->sink) || gsf_output_close(file_->sink)) &&
                         gsf_output_error(file_->sink) == nullptr;
    g_object_unref(file_->sink);
    // Cleared so that writeErrno can only come from the flush and sync that follow.
    errno = 0;
    // The data is forced to disk before the rename, so the target's name is not moved onto
    // contents still waiting to be written. The first failing step skips the others.
    bool ok = written && std::fflush(file_->file) == 0 && std::ferror(file_->file) == 0 &&
              ::fsync(::fileno(file_->file)) == 0;
    const int writeErrno = errno;
    // fclose stands first so that it runs even when ok is already false.
    ok = std::fclose(file_->file) == 0 && ok;
    // Set on failure too, because the sink and file are released either way. A second Commit and
    // any new child then answer STG_E_REVERTED.
    file_->committed = true;
    if (!ok || ::rename(file_->temporary.c_str(), file_->target.c_str()) != 0) {
        ::unlink(file_->temporary.c_str());
        // The first cause wins: if the flush failed with ENOSPC, the caller gets STG_E_MEDIUMFULL
        // whatever the later calls left in errno.
        errno = writeErrno != 0 ? writeErrno : errno;
        return WriteFailure();
    }
    return S_OK;
}

// The temporary's mode: the old file's, or what a new file would get under the umask.
mode_t ModeForTarget(const std::string& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        return old.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644, and 077 gives 0600.
    return 0666 & ~mask;
}

}  // namespace
}  // namespace win32detail

// Prepares the temporary and the libgsf outputs on top of it. The target itself is not touched
// until the root's Commit, so an existing file survives a failure here.
HRESULT StgCreateDocfile(const char16_t* name, DWORD mode, DWORD, IStorage** storage) {
    using namespace win32detail;
    if (storage == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *storage = nullptr;
    std::string target;
    if (!NameToUtf8(name, target)) {
        return STG_E_INVALIDNAME;
    }
    if ((mode & (STGM_WRITE | STGM_READWRITE)) == 0) {
        return STG_E_INVALIDPARAMETER;
    }
    if ((mode & STGM_CREATE) == 0 && ::access(target.c_str(), F_OK) == 0) {
        return STG_E_FILEALREADYEXISTS;
    }
    EnsureGsfStarted();
    // "a/b.doc" gives the folder "a/", and a bare name gives an empty one, the current directory.
    // Sharing the target's folder keeps both names on one file system, which rename needs.
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temporary = folder + ".qzstorage-XXXXXX";
    // mkstemp replaces the X characters in place, so temporary holds the real name from here on.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return errno == ENOENT || errno == ENOTDIR ? STG_E_PATHNOTFOUND : STG_E_ACCESSDENIED;
    }
    // mkstemp creates the file for its owner alone, so the mode is set before anything is written.
    std::FILE* file =
        ::fchmod(descriptor, ModeForTarget(target)) == 0 ? ::fdopen(descriptor, "wb") : nullptr;
    GsfOutput* sink =
        file != nullptr ? gsf_output_stdio_new_FILE(temporary.c_str(), file, TRUE) : nullptr;
    GsfOutfile* root = sink != nullptr ? gsf_outfile_msole_new(sink) : nullptr;
    if (root == nullptr) {
        if (sink != nullptr) {
            g_object_unref(sink);
        }
        // fclose also closes the descriptor, so exactly one of the two calls may run.
        if (file != nullptr) {
            std::fclose(file);
        } else {
            ::close(descriptor);
        }
        ::unlink(temporary.c_str());
        return STG_E_ACCESSDENIED;
    }
    *storage = new WriteStorage(root, new WrittenFile{target, temporary, file, sink});
    return S_OK;
}
