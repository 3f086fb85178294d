// The kernel's delta store (the changes between partition marks, kept in memory in chains of
// 1024-byte blocks) and its memory callbacks. Delta callbacks answer 0, 565 (bad index or
// state), 901 (no memory) or 1082 (read past the stored data); the allocator answers ifail 15.
#pragma once

#include "QzModel/PK_session.h"

#include <cstddef>

namespace QzDeltaStore {

inline constexpr int kBlockSize = 1024;
inline constexpr int kInitialSlots = 10;
inline constexpr PK_ERROR_code_t kBadDelta = 565;
inline constexpr PK_ERROR_code_t kNoMemory = 901;
inline constexpr PK_ERROR_code_t kReadPastEnd = 1082;

// Makes the slot table of 10 empty slots the first time in the process (the engine start does
// this before the first session); later calls keep the table as it is.
void AllocateSlotTable();
int SlotCount();
// The deltas the store holds (slots in use).
int DeltasInUse();
// The blocks of a delta and the bytes in each (for inspection); 0 for a bad index.
int BlockCount(PK_DELTA_t index);
int BlockUsed(PK_DELTA_t index, int block);

PK_ERROR_code_t OpenForWrite(PK_PMARK_t pmark, PK_DELTA_t* index);
PK_ERROR_code_t OpenForRead(PK_DELTA_t index);
PK_ERROR_code_t Close(PK_DELTA_t index);
PK_ERROR_code_t Write(PK_DELTA_t index, int count, const char* bytes);
// A null destination skips the bytes.
PK_ERROR_code_t Read(PK_DELTA_t index, int count, char* bytes);
PK_ERROR_code_t Delete(PK_DELTA_t index);

// The delta callbacks in their registration order.
PK_DELTA_frustrum_t MakeDeltaFrustrum();

}  // namespace QzDeltaStore

// The kernel's memory callbacks (frustrum slots FMALLO and FMFREE).
void KernelMemoryAllocate(const int* size, void** pointer, int* ifail);
void KernelMemoryFree(const int* size, void** pointer, int* ifail);
