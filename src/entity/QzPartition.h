// QzPartition (a document's kernel partition) and PartitionSwitch (puts the previous partition
// back at scope end). Kernel refusals in the switches and the deletion are not reported.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzKernelTags.h"

// Remembers the partition that was current before a switch and makes it current again when the
// scope ends (nothing when it remembers none).
class VARNHOLT_API PartitionSwitch {
public:
    explicit PartitionSwitch(cvPartition previous = 0) : previous_(previous) {}
    ~PartitionSwitch();
    PartitionSwitch(PartitionSwitch&& other) noexcept : previous_(other.previous_) {
        other.previous_ = 0;
    }
    PartitionSwitch& operator=(PartitionSwitch&&) = delete;
    PartitionSwitch(const PartitionSwitch&) = delete;
    PartitionSwitch& operator=(const PartitionSwitch&) = delete;

    cvPartition Previous() const { return previous_; }

private:
    cvPartition previous_ = 0;
};

// Owns one kernel partition (0 when none). Destroying it, or Delete(), first makes the dummy
// partition current, so that the deleted partition is never current, then deletes it with
// everything in it.
class VARNHOLT_API QzPartition {
public:
    QzPartition() = default;
    explicit QzPartition(cvPartition partition) : partition_(partition) {}
    ~QzPartition() { Delete(); }
    QzPartition(const QzPartition&) = delete;
    QzPartition& operator=(const QzPartition&) = delete;

    cvPartition Tag() const { return partition_; }
    bool IsNull() const { return partition_ == 0; }
    // Takes ownership of a partition, deleting the one held before.
    void Reset(cvPartition partition);
    // Hands the partition to the caller without deleting it.
    cvPartition Release();
    void Delete();

    // Makes this partition current when it is not; the guard makes the partition that was
    // current before (this one included) current again at its end.
    [[nodiscard]] PartitionSwitch MakeCurrent() const;

private:
    cvPartition partition_ = 0;
};
