// The kernel services the entity model uses besides the registry: the log, partition marks, the
// configured modeller and the dummy partition. kernel/QzKernelServices.cpp implements them, so
// this layer names no engine class. None throws; a kernel refusal answers false.
#pragma once

#include "entity/QzKernelTags.h"

#include <string>

namespace QzKernelServices {

// Writes one whole line to the library's log.
void LogLine(const std::string& text);

// Moves the current partition to the mark; false when the kernel refuses.
bool GotoMark(cvPMark mark);
// Deletes the one mark; false when the kernel refuses.
bool DeleteMark(cvPMark mark);

// Whether the configured modeller is Corvid, which has no light partitions.
bool IsCorvidModeler();

// Makes the engine's empty partition current, so that a partition about to be deleted is not;
// false without an engine or when the kernel refuses.
bool SwitchToDummyPartition();

}  // namespace QzKernelServices
