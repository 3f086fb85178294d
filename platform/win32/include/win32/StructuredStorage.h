// Structured storage on Linux: compound (OLE2) files read and written through libgsf, behind
// the storage, stream and enumerator interfaces of the Windows API, with UTF-16 names.
// Every call answers an HRESULT; nothing throws. A written file replaces its target only on commit.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);

constexpr bool SUCCEEDED(HRESULT result) {
    return result >= 0;
}
constexpr bool FAILED(HRESULT result) {
    return result < 0;
}

constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
constexpr DWORD STGM_CREATE = 0x1000;

constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;

constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr DWORD MEMCTX_TASK = 1;

constexpr DWORD STGC_DEFAULT = 0;

// One element of a storage. The name is allocated by the task allocator (CoGetMalloc) and is
// freed by the caller with IMalloc::Free; it is null when the statistics were asked without name.
struct STATSTG {
    char16_t* pwcsName = nullptr;
    DWORD type = 0;
    std::uint64_t cbSize = 0;
};

class IUnknown {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IMalloc : public IUnknown {
public:
    virtual void* Alloc(std::uint64_t bytes) = 0;
    virtual void Free(void* block) = 0;
};

class IStream : public IUnknown {
public:
    // Reads up to `count` bytes; `read` receives how many came (fewer only at the end).
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    // Writes all `count` bytes or fails (STG_E_WRITEFAULT or STG_E_MEDIUMFULL).
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
    virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT Stat(STATSTG* statistics, DWORD flags) = 0;
};

class IEnumSTATSTG : public IUnknown {
public:
    // Gives up to `count` elements; S_OK when all came, S_FALSE when the list ended first.
    virtual HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;
};

class IStorage : public IUnknown {
public:
    virtual HRESULT CreateStream(const char16_t* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream) = 0;
    virtual HRESULT OpenStream(const char16_t* name, void* reserved1, DWORD mode, DWORD reserved2,
                               IStream** stream) = 0;
    virtual HRESULT CreateStorage(const char16_t* name, DWORD mode, DWORD reserved1,
                                  DWORD reserved2, IStorage** storage) = 0;
    virtual HRESULT OpenStorage(const char16_t* name, IStorage* priority, DWORD mode,
                                char16_t** exclude, DWORD reserved, IStorage** storage) = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                 IEnumSTATSTG** elements) = 0;
    // On the root of a written file: finishes the file and renames it over its target. Every
    // stream and storage made below must have been released first.
    virtual HRESULT Commit(DWORD flags) = 0;
};

// Creates a compound file for writing. The bytes go to a temporary beside `name` that Commit
// renames over it; a root released uncommitted removes the temporary and leaves `name` as it was.
HRESULT StgCreateDocfile(const char16_t* name, DWORD mode, DWORD reserved, IStorage** storage);
// Opens a compound file for reading.
HRESULT StgOpenStorage(const char16_t* name, IStorage* priority, DWORD mode, char16_t** exclude,
                       DWORD reserved, IStorage** storage);
HRESULT CoGetMalloc(DWORD context, IMalloc** allocator);
