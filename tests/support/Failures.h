// Tests of checks: the failure messages a piece of work reports, intercepted so that the test
// that runs it does not fail and can look at what the check said instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vt {

// Every failure (fatal or not) reported on this thread while the work runs, in order.
std::vector<std::string> FailureMessagesOf(const std::function<void()>& work);

}  // namespace vt
