// What the libgsf-backed storages share: the one-time library start, reference counting,
// UTF-16 and UTF-8 names, and element names allocated for the caller's task allocator.
// Name conversions answer false on text that is not valid Unicode; nothing throws.
#pragma once

#include "win32/StructuredStorage.h"

#include <string>

namespace win32detail {

// Starts libgsf once per process.
void EnsureGsfStarted();

// Converts an element or file name; empty and invalid names are refused.
bool NameToUtf8(const char16_t* name, std::string& utf8);
// A copy of `utf8` as a zero-ended UTF-16 string from the task allocator, or null.
char16_t* AllocateName(const std::string& utf8);
// Fills a stream's statistics: its type, size and, unless STATFLAG_NONAME, its name.
HRESULT StreamStatistics(STATSTG* statistics, DWORD flags, std::uint64_t size, const char* name);

// Counts references and deletes the object at the last release.
template <typename Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    ULONG references_ = 1;
};

}  // namespace win32detail
