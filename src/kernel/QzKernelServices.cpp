// The engine's side of the entity model's kernel services: each forwards to the log, the mark
// helpers, the configuration or the engine partitions, and answers what they answer.
#include "entity/QzKernelServices.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/QzPartition.h"

void QzKernelServices::LogLine(const std::string& text) {
    ::LogLine(text);
}

bool QzKernelServices::GotoMark(cvPMark mark) {
    return GotoPMark(mark);
}

bool QzKernelServices::DeleteMark(cvPMark mark) {
    return DeletePMark(mark);
}

bool QzKernelServices::IsCorvidModeler() {
    return QzEngineConfig::IsCorvidModeler();
}

bool QzKernelServices::SwitchToDummyPartition() {
    return QzEnginePartitions::SwitchToDummyPartition();
}
