// A test fixture for the system tests (folders that link the whole system): each test gets an
// engine object, the registry of live entities, destroyed afterwards as the engine stop does.
#pragma once

#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

namespace vt {

class EngineObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QzModeler::CreateEngineObject()); }
    void TearDown() override { QzModeler::DestroyEngineObject(); }
};

}  // namespace vt
