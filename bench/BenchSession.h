// A running kernel session with a fresh current partition for one benchmark program.
// Set-up failures surface as the first benchmarked call failing; nothing here throws.
#pragma once

#include "QzModel/PK.h"

struct BenchSession {
    BenchSession() {
        PK_SESSION_start_o_t options;
        PK_SESSION_start(&options);
        PK_PARTITION_t partition = 0;
        PK_PARTITION_create_empty(&partition);
        PK_PARTITION_set_current(partition);
    }
    ~BenchSession() { PK_SESSION_stop(); }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;
};
