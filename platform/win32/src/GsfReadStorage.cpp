// Compound files read through libgsf: storages, streams and element lists of an opened file.
// A file that is missing, unreadable, not a compound file or one whose directory is damaged fails
// the open; reads stop at the end of a stream and never read past it.
#include "CompoundDirectory.h"
#include "GsfCommon.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace win32detail {
namespace {

// libgsf answers -1 children for a stream and a count, possibly 0, for a storage.
bool IsStorage(GsfInput* input) {
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

// Holds one libgsf input. The constructor takes over the caller's reference without adding one and
// the destructor drops it, so code that hands in an input must not unref it afterwards.
class ReadStream final : public Counted<IStream> {
public:
    explicit ReadStream(GsfInput* input) : input_(input) {}
    ~ReadStream() override { g_object_unref(input_); }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        // Cleared before any check, so every failure below reports zero bytes.
        if (read != nullptr) {
            *read = 0;
        }
        if (buffer == nullptr && count > 0) {
            return STG_E_INVALIDPOINTER;
        }
        // libgsf reads nothing when asked past the end, so the request is clamped to what is left.
        const auto remaining =
            static_cast<std::uint64_t>(std::max<gsf_off_t>(0, gsf_input_remaining(input_)));
        // At position 8 of a 10-byte stream a request for 5 finds 2 remaining, so take is 2. The
        // minimum is formed in 64 bits, so a remainder too large for ULONG is not cut before the
        // comparison, and the result never exceeds count.
        const auto take = static_cast<ULONG>(std::min<std::uint64_t>(count, remaining));
        if (take > 0 && gsf_input_read(input_, take, static_cast<guint8*>(buffer)) == nullptr) {
            return STG_E_READFAULT;
        }
        // A short read is still S_OK, and at the end of the stream it is S_OK with 0 bytes.
        // Callers notice the end from this count, not from the result.
        if (read != nullptr) {
            *read = take;
        }
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG* written) override {
        if (written != nullptr) {
            *written = 0;
        }
        return STG_E_ACCESSDENIED;
    }
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override {
        // Indexed by origin, so the order must match STREAM_SEEK_SET, STREAM_SEEK_CUR and
        // STREAM_SEEK_END (0, 1, 2). The range test stands first in the condition below so that a
        // larger origin never reaches the table.
        static constexpr GSeekType kTypes[] = {G_SEEK_SET, G_SEEK_CUR, G_SEEK_END};
        // gsf_input_seek answers TRUE on failure.
        if (origin > STREAM_SEEK_END || gsf_input_seek(input_, move, kTypes[origin])) {
            return STG_E_INVALIDFUNCTION;
        }
        if (newPosition != nullptr) {
            *newPosition = static_cast<std::uint64_t>(gsf_input_tell(input_));
        }
        return S_OK;
    }
    HRESULT Stat(STATSTG* statistics, DWORD flags) override {
        return StreamStatistics(statistics, flags,
                                static_cast<std::uint64_t>(gsf_input_size(input_)),
                                gsf_input_name(input_));
    }

private:
    GsfInput* input_;
};

// A list of elements taken when the enumerator is made.
class ElementList final : public Counted<IEnumSTATSTG> {
public:
    explicit ElementList(std::vector<STATSTG> elements, std::vector<std::string> names)
        : elements_(std::move(elements)), names_(std::move(names)) {}

    // Hands out elements from the cursor onward and moves it. With 2 elements left, a request for
    // 3 fills 2 and answers S_FALSE; the next request fills none and answers S_FALSE again.
    HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) override {
        if (elements == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        ULONG given = 0;
        while (given < count && next_ < elements_.size()) {
            elements[given] = elements_[next_];
            // The stored record carries no name; it is allocated anew for each element handed out,
            // so the caller owns it and a pass after Reset does not share pointers with an earlier
            // one.
            elements[given].pwcsName = AllocateName(names_[next_]);
            ++given;
            ++next_;
        }
        if (fetched != nullptr) {
            *fetched = given;
        }
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    // Runs parallel to names_: the same index means the same element, so both must be filled
    // together.
    std::vector<STATSTG> elements_;
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

// Serves the root and nested storages alike, and owns one reference to its infile. Calls that
// would create something are refused, with the out pointer cleared where there is one.
class ReadStorage final : public Counted<IStorage> {
public:
    explicit ReadStorage(GsfInfile* infile) : infile_(infile) {}
    ~ReadStorage() override { g_object_unref(infile_); }

    HRESULT CreateStream(const char16_t*, DWORD, DWORD, DWORD, IStream** stream) override {
        if (stream != nullptr) {
            *stream = nullptr;
        }
        return STG_E_ACCESSDENIED;
    }
    HRESULT CreateStorage(const char16_t*, DWORD, DWORD, DWORD, IStorage** storage) override {
        if (storage != nullptr) {
            *storage = nullptr;
        }
        return STG_E_ACCESSDENIED;
    }
    HRESULT OpenStream(const char16_t* name, void*, DWORD, DWORD, IStream** stream) override {
        GsfInput* child = nullptr;
        // FindChild also checks and clears the out pointer, so it may be written without a further
        // test on success. The child's reference then belongs to the new wrapper.
        const HRESULT found = FindChild(name, false, reinterpret_cast<void**>(stream), child);
        if (SUCCEEDED(found)) {
            *stream = new ReadStream(child);
        }
        return found;
    }
    HRESULT OpenStorage(const char16_t* name, IStorage*, DWORD, char16_t**, DWORD,
                        IStorage** storage) override {
        GsfInput* child = nullptr;
        const HRESULT found = FindChild(name, true, reinterpret_cast<void**>(storage), child);
        // The cast holds because FindChild, asked for a storage, accepts only a child that
        // IsStorage has found to be an infile.
        if (SUCCEEDED(found)) {
            *storage = new ReadStorage(GSF_INFILE(child));
        }
        return found;
    }
    // Opens each child briefly to learn its kind and size, then gives the collected lists to the
    // enumerator, which needs neither the children nor this storage afterwards.
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** list) override {
        if (list == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        std::vector<STATSTG> elements;
        std::vector<std::string> names;
        const int count = gsf_infile_num_children(infile_);
        for (int index = 0; index < count; ++index) {
            GsfInput* child = gsf_infile_child_by_index(infile_, index);
            const char* name = gsf_infile_name_by_index(infile_, index);
            // An element that cannot be opened or has no name is left out of the list rather than
            // failing it. A child that did open still holds a reference, which must be dropped
            // before moving on.
            if (child == nullptr || name == nullptr) {
                if (child != nullptr) {
                    g_object_unref(child);
                }
                continue;
            }
            STATSTG element;
            element.type = IsStorage(child) ? STGTY_STORAGE : STGTY_STREAM;
            element.cbSize = element.type == STGTY_STREAM
                                 ? static_cast<std::uint64_t>(gsf_input_size(child))
                                 : 0;
            elements.push_back(element);
            names.emplace_back(name);
            // The name has been copied into names by now, so nothing from the child is needed any
            // longer.
            g_object_unref(child);
        }
        *list = new ElementList(std::move(elements), std::move(names));
        return S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }

private:
    // Finds a direct child by name and kind. On success child carries a reference that the caller
    // must take over; on failure child is null or untouched and *out is null.
    HRESULT FindChild(const char16_t* name, bool wantStorage, void** out, GsfInput*& child) {
        if (out == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        *out = nullptr;
        std::string utf8;
        if (!NameToUtf8(name, utf8)) {
            return STG_E_INVALIDNAME;
        }
        child = gsf_infile_child_by_name(infile_, utf8.c_str());
        if (child == nullptr) {
            return STG_E_FILENOTFOUND;
        }
        // An element of the other kind is answered as not found, so opening a stream under a
        // storage's name fails just like a missing name.
        if (IsStorage(child) != wantStorage) {
            g_object_unref(child);
            child = nullptr;
            return STG_E_FILENOTFOUND;
        }
        return S_OK;
    }

    GsfInfile* infile_;
};

}  // namespace
}  // namespace win32detail

// Checks the arguments, then the file, then its directory, and only then lets libgsf parse it.
// Each failure after the pointer check leaves *storage null.
HRESULT StgOpenStorage(const char16_t* name, IStorage*, DWORD mode, char16_t**, DWORD,
                       IStorage** storage) {
    using namespace win32detail;
    if (storage == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *storage = nullptr;
    std::string path;
    if (!NameToUtf8(name, path)) {
        return STG_E_INVALIDNAME;
    }
    // STGM_READ is zero and cannot be tested as a bit, so a mode is read-only when neither write
    // bit is set.
    if ((mode & (STGM_WRITE | STGM_READWRITE)) != 0) {
        return STG_E_INVALIDFUNCTION;
    }
    EnsureGsfStarted();
    // Only regular files within the input cap are taken; a FIFO or device never blocks the open.
    const int descriptor = zRSafeFiles::OpenRegularFileForReading(path);
    if (descriptor < 0) {
        // errno is read straight after the failed open, before another call can replace it.
        return errno == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
    }
    // libgsf leaks what it had read of a directory whose tree loops, so such a file is refused
    // here, as libgsf would refuse it, before libgsf sees it.
    const bool directorySound = CompoundDirectoryIsSound(descriptor);
    ::close(descriptor);
    if (!directorySound) {
        return STG_E_INVALIDHEADER;
    }
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (input == nullptr) {
        g_clear_error(&error);
        return STG_E_ACCESSDENIED;
    }
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    // The infile keeps its own reference to the input, so this one is dropped before root is
    // checked, which covers success and failure alike.
    g_object_unref(input);
    if (root == nullptr) {
        g_clear_error(&error);
        return STG_E_INVALIDHEADER;
    }
    *storage = new ReadStorage(root);
    return S_OK;
}
