// Document partitions, the partition switch guard and the engine's dummy partition.
// Kernel refusals while switching or deleting are not reported to the caller.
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

PartitionSwitch::~PartitionSwitch() {
    if (previous_ != 0)
        PK_PARTITION_set_current(previous_);
    previous_ = 0;
}

void QzPartition::Reset(cvPartition partition) {
    if (partition == partition_)
        return;
    Delete();
    partition_ = partition;
}

cvPartition QzPartition::Release() {
    const cvPartition partition = partition_;
    partition_ = 0;
    return partition;
}

void QzPartition::Delete() {
    if (partition_ == 0)
        return;
    QzEnginePartitions::SwitchToDummyPartition();
    PK_PARTITION_delete_o_t options;
    options.delete_non_empty = PK_LOGICAL_true;
    PK_PARTITION_delete(partition_, &options);
    partition_ = 0;
}

PartitionSwitch QzPartition::MakeCurrent() const {
    cvPartition current = 0;
    PK_SESSION_ask_curr_partition(&current);
    if (current != partition_)
        PK_PARTITION_set_current(partition_);
    return PartitionSwitch(current);
}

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
