// Document partitions and the partition switch guard. Kernel refusals while switching or
// deleting are not reported to the caller.
#include "entity/QzPartition.h"

#include "entity/QzKernelServices.h"

#include "QzModel/PK_partition.h"
#include "QzModel/PK_session.h"

// A moved-from guard holds 0, so only the last holder switches back. Nested guards must end in
// reverse order.
PartitionSwitch::~PartitionSwitch() {
    if (previous_ != 0)
        PK_PARTITION_set_current(previous_);
    previous_ = 0;
}

void QzPartition::Reset(cvPartition partition) {
    // Without this test, Delete would destroy the very partition being handed in.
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
    QzKernelServices::SwitchToDummyPartition();
    PK_PARTITION_delete_o_t options;
    options.delete_non_empty = PK_LOGICAL_true;
    PK_PARTITION_delete(partition_, &options);
    // Clearing the tag makes a later Delete, such as the destructor's, do nothing.
    partition_ = 0;
}

PartitionSwitch QzPartition::MakeCurrent() const {
    cvPartition current = 0;
    PK_SESSION_ask_curr_partition(&current);
    if (current != partition_)
        PK_PARTITION_set_current(partition_);
    // The guard keeps a bare tag without owning it, so that partition must outlive the guard.
    return PartitionSwitch(current);
}
