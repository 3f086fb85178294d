// Checks shared by the interface tests: an engine started for user 1 in a home of its own, the
// log lines it writes from then on, a request record of raw bytes, and whether another thread
// could take ApiMutex now.
#pragma once

#include "document/QzModelDoc.h"
#include "interface/QzData.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzModeler.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace vt {

// A record of the given bytes: the operation id first, then zeros up to size.
inline QzData* RecordOf(std::int32_t operation, std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &operation, std::min<std::uint32_t>(size, 4));
    return new QzData(0, size, bytes.data());
}

// Whether a thread other than this one could take ApiMutex at once.
inline bool ApiMutexFreeForOtherThreads() {
    return std::async(std::launch::async,
                      [] {
                          if (!ApiMutex.try_lock())
                              return false;
                          ApiMutex.unlock();
                          return true;
                      })
        .get();
}

// The engine runs with user 1 and its first part; the clean-up pass of the start has ended,
// so the log holds only what the test writes.
class StartedEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngineAndSettle(1));
        ASSERT_NE(QzModeler::ActiveModelDoc(1), nullptr);
    }
    void TearDown() override {
        QzModeler::StopEngine(0);
        KernelClientChannel.store(0);
    }

    // The line the active-document lookup writes.
    static std::string CurrentDocLine(int user, const QzEntity* document) {
        return "\tCurrent active doc is: user = " + std::to_string(user) +
               ", doc = " + std::to_string(document->UUID()) + " ";
    }

    EngineHome home_;
};

}  // namespace vt
