// STEP files through the modelling library: bodies (or an assembly, flattened) written to and
// read from ISO 10303-21 files. Both answer non-zero on success and 0 on any failure.
#pragma once

#include "QzModel/PK_types.h"

extern "C" {

// Reads every solid, sheet and wire of the file into new bodies of the current partition.
// *tags is kernel memory (free it with PK_MEMORY_free); nothing is created on a failure.
int CVGMImportStepFile(const char* path, int* count, int** tags);

// Writes the bodies, or the one assembly with its instances placed, to path (UTF-8). The file
// is written beside the target under a temporary name and replaces the target only once whole.
int CVGMSaveStepFile(const char* path, int count, int* tags);

}  // extern "C"
