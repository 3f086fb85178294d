// The in-memory delta store behind the kernel's partition marks, and the kernel memory
// callbacks. Failures are codes returned to the kernel; the state is left as it was.
#include "kernel/QzDeltaStore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One link of a delta's chain. The used count runs from 0 to kBlockSize and is also the offset at
// which the next byte is written.
struct Block {
    std::uint64_t used = 0;
    Block* next = nullptr;
    char data[QzDeltaStore::kBlockSize];
};

// A delta is written once: it is opened for writing, filled and closed, and can then be opened for
// reading any number of times. No function reopens an existing delta for writing.
struct Delta {
    PK_PMARK_t pmark = 0;
    bool open = false;
    bool reading = false;
    Block* first = nullptr;
    // While writing this is the last block of the chain; while reading it is the block that holds
    // the next byte. It stays null until the first write.
    Block* current = nullptr;
    // Offset within the current block, from 0 to kBlockSize inclusive. The upper end means the
    // block is used up and the next read that needs bytes must move on.
    int readOffset = 0;
    // Bytes written and bytes read so far, so that a read past the stored data is refused
    // before anything is copied.
    std::size_t size = 0;
    std::size_t readPosition = 0;
};

// Process-wide and never shrunk; the kernel calls these only under the interface lock.
std::vector<Delta*> slots;
bool slotsAllocated = false;

// The data bytes are left as they are: reads never go past the bytes written.
Block* NewBlock() {
    return new (std::nothrow) Block;
}

// The next pointer is fetched before the delete, since the block can't be read afterwards. A loop
// rather than recursion keeps stack use constant for long chains.
void FreeBlocks(Block* block) {
    while (block != nullptr) {
        Block* next = block->next;
        delete block;
        block = next;
    }
}

// Kernel indices start at 1, so index 1 is slots[0] and 0 never names a delta. Null is returned
// for an index out of range as well as for an empty slot, and callers turn both into the same
// answer.
Delta* Slot(PK_DELTA_t index) {
    if (index <= 0 || static_cast<std::size_t>(index) > slots.size())
        return nullptr;
    return slots[static_cast<std::size_t>(index) - 1];
}

bool GrowSlots() {
    try {
        // The table goes from 0 to 10 slots, then 20, 40 and so on. Existing entries keep their
        // positions, so indices already given to the kernel stay valid. A failed allocation is
        // caught here so that no exception passes through the kernel.
        slots.resize(slots.empty() ? QzDeltaStore::kInitialSlots : slots.size() * 2, nullptr);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

namespace QzDeltaStore {

void AllocateSlotTable() {
    if (slotsAllocated)
        return;
    // If the growth fails the flag stays false, and a later call tries again.
    slotsAllocated = GrowSlots();
}

int SlotCount() {
    return static_cast<int>(slots.size());
}

int DeltasInUse() {
    int used = 0;
    for (const Delta* delta : slots)
        used += delta != nullptr ? 1 : 0;
    return used;
}

int BlockCount(PK_DELTA_t index) {
    const Delta* delta = Slot(index);
    int count = 0;
    for (const Block* block = delta != nullptr ? delta->first : nullptr; block != nullptr;
         block = block->next)
        ++count;
    return count;
}

int BlockUsed(PK_DELTA_t index, int blockIndex) {
    const Delta* delta = Slot(index);
    const Block* block = delta != nullptr ? delta->first : nullptr;
    // A negative block index skips this loop and is turned into 0 by the test below; an index past
    // the chain ends with a null block and also gives 0.
    for (int i = 0; block != nullptr && i < blockIndex; ++i)
        block = block->next;
    return block != nullptr && blockIndex >= 0 ? static_cast<int>(block->used) : 0;
}

PK_ERROR_code_t OpenForWrite(PK_PMARK_t pmark, PK_DELTA_t* index) {
    if (index == nullptr)
        return kBadDelta;
    *index = 0;
    // The lowest empty slot is taken, so the index of a deleted delta is used again. With 10 full
    // slots the search stops at 10, the table grows to 20, and the new delta gets slot 10, which
    // is index 11.
    std::size_t free = 0;
    while (free < slots.size() && slots[free] != nullptr)
        ++free;
    if (free == slots.size() && !GrowSlots())
        return kNoMemory;
    // The table may have been made by the growth above; setting the flag keeps a later
    // AllocateSlotTable from doubling it.
    slotsAllocated = true;
    Delta* delta = new (std::nothrow) Delta;
    if (delta == nullptr)
        return kNoMemory;
    delta->pmark = pmark;
    delta->open = true;
    slots[free] = delta;
    *index = static_cast<PK_DELTA_t>(free + 1);
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t OpenForRead(PK_DELTA_t index) {
    Delta* delta = Slot(index);
    if (delta == nullptr || delta->open)
        return kBadDelta;
    // Each opening rewinds to the first byte. For a delta without data the current block is null,
    // which Read never touches because its size check refuses any count above 0.
    delta->current = delta->first;
    delta->open = true;
    delta->reading = true;
    delta->readOffset = 0;
    delta->readPosition = 0;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t Close(PK_DELTA_t index) {
    Delta* delta = Slot(index);
    if (delta == nullptr || !delta->open)
        return kBadDelta;
    // The reading flag is left set, and the open flag alone decides whether Read and Write are
    // accepted after this.
    delta->open = false;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t Write(PK_DELTA_t index, int count, const char* bytes) {
    Delta* delta = Slot(index);
    if (delta == nullptr || !delta->open || delta->reading || count < 0 ||
        (bytes == nullptr && count > 0))
        return kBadDelta;
    if (delta->first == nullptr) {
        delta->first = NewBlock();
        if (delta->first == nullptr)
            return kNoMemory;
        delta->current = delta->first;
    }
    std::size_t remaining = static_cast<std::size_t>(count);
    while (remaining > 0) {
        Block* block = delta->current;
        // A new block is added only when bytes are still waiting, so exactly 1024 bytes occupy one
        // block, with no empty one behind it.
        if (block->used == kBlockSize) {
            block->next = NewBlock();
            if (block->next == nullptr)
                return kNoMemory;
            delta->current = block = block->next;
        }
        const std::size_t room = kBlockSize - block->used;
        // Writing 1500 bytes to an empty delta copies 1024 into the first block and 476 into a
        // second; the next write continues at offset 476 there.
        const std::size_t piece = remaining < room ? remaining : room;
        std::memcpy(block->data + block->used, bytes, piece);
        block->used += piece;
        bytes += piece;
        remaining -= piece;
        delta->size += piece;
    }
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t Read(PK_DELTA_t index, int count, char* bytes) {
    Delta* delta = Slot(index);
    if (delta == nullptr || !delta->open || !delta->reading || count < 0)
        return kBadDelta;
    // The read position never exceeds the size, so the unsigned subtraction can't wrap. With 1500
    // bytes stored and 1000 read, a request for 600 is refused whole and the position stays at
    // 1000.
    if (static_cast<std::size_t>(count) > delta->size - delta->readPosition)
        return kReadPastEnd;
    std::size_t remaining = static_cast<std::size_t>(count);
    while (remaining > 0) {
        // Moving on is put off until more bytes are needed, so finishing a full last block does
        // not step to null. The size check above guarantees that a next block exists here.
        if (delta->readOffset == kBlockSize) {
            delta->current = delta->current->next;
            delta->readOffset = 0;
        }
        // The full block size can be used instead of the used count: every block before the last
        // is full, and the size check stops the read within the last one.
        const std::size_t room = static_cast<std::size_t>(kBlockSize - delta->readOffset);
        const std::size_t piece = remaining < room ? remaining : room;
        if (bytes != nullptr) {
            std::memcpy(bytes, delta->current->data + delta->readOffset, piece);
            bytes += piece;
        }
        delta->readOffset += static_cast<int>(piece);
        delta->readPosition += piece;
        remaining -= piece;
    }
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t Delete(PK_DELTA_t index) {
    Delta* delta = Slot(index);
    // An open delta is refused, so its blocks can't disappear between an opening and its close.
    if (delta == nullptr || delta->open)
        return kBadDelta;
    FreeBlocks(delta->first);
    delete delta;
    // Emptying the slot makes the index free for the next OpenForWrite; the table keeps its
    // length.
    slots[static_cast<std::size_t>(index) - 1] = nullptr;
    return PK_ERROR_no_errors;
}

PK_DELTA_frustrum_t MakeDeltaFrustrum() {
    PK_DELTA_frustrum_t callbacks;
    callbacks.open_for_write_fn = OpenForWrite;
    callbacks.open_for_read_fn = OpenForRead;
    callbacks.close_fn = Close;
    callbacks.write_fn = Write;
    callbacks.read_fn = Read;
    callbacks.delete_fn = Delete;
    return callbacks;
}

}  // namespace QzDeltaStore

void KernelMemoryAllocate(const int* size, void** pointer, int* ifail) {
    *ifail = PK_ERROR_no_errors;
    *pointer = nullptr;
    if (size == nullptr || *size < 0) {
        *ifail = PK_ifail_memory;
        return;
    }
    // A request of 0 bytes still gets a block of its own, so that null always means failure.
    *pointer = std::malloc(*size > 0 ? static_cast<std::size_t>(*size) : 1);
    if (*pointer == nullptr)
        *ifail = PK_ifail_memory;
}

void KernelMemoryFree(const int* /*size*/, void** pointer, int* ifail) {
    if (pointer != nullptr) {
        // Freeing a null pointer is harmless, and the pointer is cleared afterwards, so a second
        // call with the same variable does nothing.
        std::free(*pointer);
        *pointer = nullptr;
    }
    *ifail = PK_ERROR_no_errors;
}
