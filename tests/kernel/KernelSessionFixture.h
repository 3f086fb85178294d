// A kernel session for one test, started as the engine starts it (the program's file, memory,
// delta and error callbacks, the attribute definitions), with a partition of its own current.
// Failures to start fail the test that asked for the fixture.
#pragma once

#include "kernel/QzDeltaStore.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

namespace vtest {

class KernelSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const PK_SESSION_frustrum_t frustrum = MakeKernelFrustrum();
        ASSERT_EQ(PK_SESSION_register_frustrum(&frustrum), PK_ERROR_no_errors);
        if (withDeltaStore_) {
            QzDeltaStore::AllocateSlotTable();
            ASSERT_EQ(PK_DELTA_register_callbacks(QzDeltaStore::MakeDeltaFrustrum()),
                      PK_ERROR_no_errors);
        }
        PK_ERROR_frustrum_t errors;
        errors.handler_fn = PkErrorHandler;
        ASSERT_EQ(PK_ERROR_register_callbacks(errors), PK_ERROR_no_errors);
        PK_SESSION_start_o_t options;
        ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors);
        RegisterAttributeDefinitions();
        ASSERT_EQ(PK_PARTITION_create_empty(&partition_), PK_ERROR_no_errors);
        ASSERT_EQ(PK_PARTITION_set_current(partition_), PK_ERROR_no_errors);
    }

    void TearDown() override {
        PK_SESSION_stop();
        PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
    }

    static cvBody MakeBlock(double size = 1.0) {
        PK_AXIS2_sf_t basis{};
        basis.axis.coord[2] = 1.0;
        basis.ref_direction.coord[0] = 1.0;
        cvBody body = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(size, size, size, &basis, &body), PK_ERROR_no_errors);
        return body;
    }

    static bool IsAlive(PK_ENTITY_t entity) {
        PK_LOGICAL_t alive = PK_LOGICAL_false;
        return PK_ENTITY_is(entity, &alive) == PK_ERROR_no_errors && alive == PK_LOGICAL_true;
    }

    static cvPartition CurrentPartition() {
        cvPartition current = 0;
        PK_SESSION_ask_curr_partition(&current);
        return current;
    }

    cvPartition partition_ = 0;
    // Marks keep their deltas in the program's store, as under the engine's own modeller;
    // a test that clears this before SetUp runs as under Corvid (the kernel keeps them).
    bool withDeltaStore_ = true;
};

}  // namespace vtest
