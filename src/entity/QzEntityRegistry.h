// The two registry services the entity base needs from the engine; kernel/QzModeler.cpp
// implements them, so this layer names no engine class. Neither reports failure.
#pragma once

#include <cstdint>

class QzEntity;

namespace QzEntityRegistry {

// Enters a new entity in the live-entity set when an engine object exists, then draws the
// next process-wide id, which it answers. Without an engine object the id is still drawn.
std::int64_t EnterNewEntity(const QzEntity* entity);

// Erases an entity that is being destroyed; nothing when it is not registered.
void EraseEntity(const QzEntity* entity);

}  // namespace QzEntityRegistry
