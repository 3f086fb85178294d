// QzEntityLinks: a process-wide count of the events that can change what a stored entity
// reference answers. Caches of validity tests keyed on it skip the tests while it stands still.
// Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>

namespace QzEntityLinks {

// Counts up on every such event: an entity leaving or entering the registry (the engine
// object going or coming included), an undone flag turning, an owner link or a constraint's
// geometry list changing, a parameter that decides a constraint's validity changing.
VARNHOLT_API std::uint64_t Epoch();
VARNHOLT_API void Changed();

}  // namespace QzEntityLinks
