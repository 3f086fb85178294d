// QzEntityLinks: the count behind it, one atomic counter that only grows. Nothing here fails.
#include "entity/QzEntityLinks.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> gEpoch{1};
}  // namespace

std::uint64_t QzEntityLinks::Epoch() {
    return gEpoch.load(std::memory_order_relaxed);
}

void QzEntityLinks::Changed() {
    gEpoch.fetch_add(1, std::memory_order_relaxed);
}
