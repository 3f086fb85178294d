// The engine's empty dummy partition; the document partitions and the partition switch are
// entity/QzPartition.h. SwitchToDummyPartition answers false when it could not switch.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzPartition.h"

// The engine's empty partition, current whenever no document partition may be (before a
// document partition is deleted, at the end of the engine start). QzModeler derives from this
// class, so this is also QzModeler::SwitchToDummyPartition.
class VARNHOLT_API QzEnginePartitions {
public:
    // False without an engine object. Reuses the remembered dummy partition while the kernel
    // still knows it, else makes a new empty one; then makes it current. True when it is.
    static bool SwitchToDummyPartition();
    // The remembered dummy partition, 0 before the first switch.
    static cvPartition DummyPartition();
};
