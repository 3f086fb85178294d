// The one-time libgsf start, name conversions and the task allocator.
// Conversions refuse invalid text by their result; the allocator answers null when out of memory.
#include "GsfCommon.h"

#include "zRCommonBase/zRStringConverter.h"

#include <gsf/gsf-utils.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace win32detail {

void EnsureGsfStarted() {
    static std::once_flag started;
    std::call_once(started, [] { gsf_init(); });
}

bool NameToUtf8(const char16_t* name, std::string& utf8) {
    if (name == nullptr || *name == u'\0') {
        return false;
    }
    const std::u16string text(name);
    utf8 = zRStringConverter::Utf16ToUtf8(text);
    return !utf8.empty() && zRStringConverter::Utf8ToUtf16(utf8) == text;
}

char16_t* AllocateName(const std::string& utf8) {
    const std::u16string text = zRStringConverter::Utf8ToUtf16(utf8);
    IMalloc* allocator = nullptr;
    CoGetMalloc(MEMCTX_TASK, &allocator);
    auto* copy = static_cast<char16_t*>(allocator->Alloc((text.size() + 1) * sizeof(char16_t)));
    allocator->Release();
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    return copy;
}

HRESULT StreamStatistics(STATSTG* statistics, DWORD flags, std::uint64_t size, const char* name) {
    if (statistics == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    statistics->type = STGTY_STREAM;
    statistics->cbSize = size;
    statistics->pwcsName = flags == STATFLAG_NONAME ? nullptr : AllocateName(name);
    return S_OK;
}

namespace {

// The task allocator is the C heap; one object serves every caller.
class TaskAllocator final : public IMalloc {
public:
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* Alloc(std::uint64_t bytes) override { return std::malloc(bytes == 0 ? 1 : bytes); }
    void Free(void* block) override { std::free(block); }
};

}  // namespace

}  // namespace win32detail

HRESULT CoGetMalloc(DWORD context, IMalloc** allocator) {
    if (allocator == nullptr) {
        return E_INVALIDARG;
    }
    static win32detail::TaskAllocator task;
    *allocator = context == MEMCTX_TASK ? &task : nullptr;
    return *allocator != nullptr ? S_OK : E_INVALIDARG;
}
