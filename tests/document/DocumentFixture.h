// The fixture of the document tests: an engine object with a running kernel session and the
// program's attribute definitions, torn down after each test, plus a few kernel helpers.
#pragma once

#include "kernel/QzKernelErrors.h"
#include "kernel/QzModeler.h"
#include "support/EngineObjectFixture.h"

#include "QzModel/PK_body.h"
#include "QzModel/PK_entity.h"
#include "QzModel/PK_session.h"

#include <gtest/gtest.h>

namespace vt {

class DocumentTest : public EngineObjectTest {
protected:
    void SetUp() override {
        EngineObjectTest::SetUp();
        PK_SESSION_start_o_t options;
        ASSERT_EQ(PK_SESSION_start(&options), 0);
        // The engine start turns roll-forward on; without it a backward goto drops later marks
        // and nothing could be redone.
        ASSERT_EQ(PK_SESSION_set_roll_forward(PK_LOGICAL_true), 0);
        RegisterAttributeDefinitions();
    }
    void TearDown() override {
        PK_SESSION_stop();
        EngineObjectTest::TearDown();
    }

    // A unit block in the current partition.
    static PK_BODY_t MakeBlock(double size = 1.0) {
        PK_AXIS2_sf_t basis{};
        basis.axis.coord[2] = 1.0;
        basis.ref_direction.coord[0] = 1.0;
        PK_BODY_t body = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(size, size, size, &basis, &body), 0);
        return body;
    }

    static bool IsBody(PK_ENTITY_t tag) {
        PK_CLASS_t kernelClass = 0;
        return PK_ENTITY_ask_class(tag, &kernelClass) == 0 && kernelClass == PK_CLASS_body;
    }
};

}  // namespace vt
