// pkMemory<T> and cvEntArray<T>: owners of arrays that the kernel allocates, freed with the
// kernel's own memory call on every way out. Allocate throws "PKMemoryError" when refused.
#pragma once

#include "entity/QzKernelTags.h"

#include "QzModel/PK_session.h"
#include "QzModel/PK_types.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

// An array of kernel memory: `count` elements at `data`, or empty (null, -1). Kernel calls
// that answer an array are handed DataOut() and CountOut(), so that what the kernel allocates
// is freed here; both first release what the owner held.
template <class T>
class pkMemory {
public:
    pkMemory() = default;
    ~pkMemory() { Release(); }
    pkMemory(const pkMemory&) = delete;
    pkMemory& operator=(const pkMemory&) = delete;

    // Frees what is held, then, for n > 0, holds n zeroed elements of kernel memory.
    // A kernel refusal throws std::runtime_error("PKMemoryError") and leaves the owner empty.
    void Allocate(int n) {
        static_assert(std::is_trivially_copyable_v<T>, "kernel arrays hold plain records only");
        Release();
        if (n <= 0)
            return;
        void* block = nullptr;
        const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
        if (PK_MEMORY_alloc(bytes, &block) != PK_ERROR_no_errors || block == nullptr)
            throw std::runtime_error("PKMemoryError");
        std::memset(block, 0, bytes);
        data_ = static_cast<T*>(block);
        count_ = n;
    }

    void Release() {
        if (data_ != nullptr)
            PK_MEMORY_free(data_);
        data_ = nullptr;
        count_ = -1;
    }

    T** DataOut() {
        Release();
        return &data_;
    }
    int* CountOut() {
        Release();
        return &count_;
    }

    T* Data() const { return data_; }
    // -1 while empty; a kernel call may also set 0.
    int Count() const { return count_; }
    // The number of elements that can be read (0 while empty).
    int Size() const { return data_ != nullptr && count_ > 0 ? count_ : 0; }
    bool IsEmpty() const { return Size() == 0; }

    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T* begin() const { return data_; }
    T* end() const { return data_ + Size(); }

private:
    T* data_ = nullptr;
    int count_ = -1;
};

// Kernel tags of one kind of entity (T is cvBody, cvFace, cvEdge, cvVertex or cvEnt).
template <class T>
class cvEntArray : public pkMemory<int> {
public:
    T Tag(int i) const { return static_cast<T>((*this)[i]); }
};
