// Kernel memory: blocks with a header that records their size and allocator, so that a free
// goes back to the allocator that gave the block. A failed allocation throws memory_full.
#include "KernelMemory.h"

#include "Guarded.h"
#include "SessionState.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace qzmodel {

namespace {
struct KernelBlockHeader {
    size_t bytes;
    unsigned magic;
    unsigned viaFrustrum;
};
constexpr unsigned kBlockMagic = 0x514b4d42u;
constexpr size_t kHeaderSize = 16;
static_assert(sizeof(KernelBlockHeader) <= kHeaderSize);
}  // namespace

void* AllocateKernel(size_t bytes) {
    Session& session = CurrentSession();
    size_t total = bytes + kHeaderSize;
    void* block = nullptr;
    bool viaFrustrum = session.frustrum.fmallo != nullptr;
    if (viaFrustrum) {
        if (total > static_cast<size_t>(INT_MAX))
            Fail(PK_ERROR_memory_full);
        int size = static_cast<int>(total), ifail = 0;
        session.frustrum.fmallo(&size, &block, &ifail);
        if (ifail != 0)
            block = nullptr;
    } else {
        block = std::malloc(total);
    }
    if (!block)
        throw PkFailure(PK_ERROR_memory_full, 0, PK_ERROR_serious);
    auto* header = static_cast<KernelBlockHeader*>(block);
    header->bytes = bytes;
    header->magic = kBlockMagic;
    header->viaFrustrum = viaFrustrum ? 1u : 0u;
    session.kernelBytes += static_cast<long>(bytes);
    return static_cast<char*>(block) + kHeaderSize;
}

void FreeKernel(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kHeaderSize;
    auto* header = static_cast<KernelBlockHeader*>(block);
    Require(header->magic == kBlockMagic, PK_ERROR_bad_value);
    Session& session = CurrentSession();
    header->magic = 0;  // a second free of the same block is refused above
    session.kernelBytes -= static_cast<long>(header->bytes);
    int size = static_cast<int>(header->bytes + kHeaderSize);
    if (header->viaFrustrum && session.frustrum.fmfree) {
        int ifail = 0;
        session.frustrum.fmfree(&size, &block, &ifail);
    } else if (!header->viaFrustrum) {
        std::free(block);
    }
    // A block from an allocator that has since been unregistered is left to that allocator.
}

char* KernelString(const std::string& text) {
    char* copy = static_cast<char*>(AllocateKernel(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace qzmodel
