// The stream frustrum: kernel part data moved to and from a stream of a compound file by file
// callbacks registered for the length of one transfer. Each transfer answers false on any
// failure, a nested transfer included, and restores the callbacks it found on every way out.
#pragma once

#include "win32/StructuredStorage.h"

// Kernel part data of `count` bodies into `stream`, text or binary.
bool TransmitBodiesToStream(IStream* stream, int count, const int* bodyTags, bool text);
// Kernel part data from `stream` into the current partition; the received tags land in an
// array of kernel memory that the caller frees with the kernel's memory call.
bool ReceiveBodiesFromStream(IStream* stream, int* count, int** partTags, bool text);
// Registers the kernel's current callback table with its five file entries replaced by the
// stream callbacks. Only a transfer calls it.
void RegisterStreamFrustrum();
