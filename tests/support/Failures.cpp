// Intercepting failures with GoogleTest's fake result reporter. Nothing here fails by itself.
#include "support/Failures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vt {

std::vector<std::string> FailureMessagesOf(const std::function<void()>& work) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        work();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

}  // namespace vt
