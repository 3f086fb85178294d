// libFuzzer target: part receive in binary form (see PartReceiveHarness.h).
#include "PartReceiveHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzPartReceive(data, size, false);
}
