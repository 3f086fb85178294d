// The engine's dummy partition. A kernel refusal while making it answers false.
#include "kernel/QzPartition.h"

#include "kernel/QzModeler.h"

#include "QzModel/PK_partition.h"
#include "QzModel/PK_session.h"

namespace {

// Process-wide; only touched under the interface lock.
cvPartition dummyPartition = 0;

bool IsKernelPartition(cvPartition partition) {
    PK_LOGICAL_t isPartition = PK_LOGICAL_false;
    return partition != 0 && PK_PARTITION_is(partition, &isPartition) == PK_ERROR_no_errors &&
           isPartition == PK_LOGICAL_true;
}

}  // namespace

bool QzEnginePartitions::SwitchToDummyPartition() {
    if (QzModeler::DefaultModeler() == nullptr)
        return false;
    if (!IsKernelPartition(dummyPartition)) {
        cvPartition made = 0;
        if (PK_PARTITION_create_empty(&made) != PK_ERROR_no_errors)
            made = 0;
        dummyPartition = made;
    }
    if (dummyPartition == 0)
        return false;
    return PK_PARTITION_set_current(dummyPartition) == PK_ERROR_no_errors;
}

cvPartition QzEnginePartitions::DummyPartition() {
    return dummyPartition;
}
