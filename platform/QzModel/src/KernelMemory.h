// Memory handed to the caller: blocks from the registered allocator (or malloc), freed by the
// caller with PK_MEMORY_free. An allocation that fails throws PkFailure(memory_full).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qzmodel {

void* AllocateKernel(size_t bytes);  // through the registered allocator; throws memory_full
void FreeKernel(void* block);
template <class T>
T* KernelCopy(const T* values, size_t count) {
    if (count == 0)
        return nullptr;
    T* block = static_cast<T*>(AllocateKernel(sizeof(T) * count));
    for (size_t i = 0; i < count; ++i)
        block[i] = values[i];
    return block;
}
// Hands an array to the caller: *n = size; *out = kernel memory (null when empty). Either
// pointer may be null when the caller asks for the count only or the array only.
template <class T>
void OutputArray(const std::vector<T>& values, int* n, T** out) {
    if (out)
        *out = KernelCopy(values.data(), values.size());
    if (n)
        *n = static_cast<int>(values.size());
}
char* KernelString(const std::string& text);

}  // namespace qzmodel
