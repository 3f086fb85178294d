// The axis of a model entity: a reference axis or plane, a 2D sketch, or a 2D or 3D sketch
// curve. False for any other entity and for a curve with no place in space; every decision is
// logged and nothing changes.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"

#include "zRCommonBase/zRcbFrame.h"

VARNHOLT_API bool AxisFromSketchEntity(QzEntity* entity, zRcbAxis& axis, bool placeOnEntity);
