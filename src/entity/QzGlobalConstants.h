// The global constants shared read-only by the geometry and view code, built at load.
// They are plain values; nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "zRCommonBase/zRVector.h"

VARNHOLT_API extern const zRUnitVector3<double> gsXAxis3d;
VARNHOLT_API extern const zRUnitVector3<double> gsYAxis3d;
VARNHOLT_API extern const zRUnitVector3<double> gsZAxis3d;
VARNHOLT_API extern const zRUnitVector2<double> gsXAxis2d;
VARNHOLT_API extern const zRUnitVector2<double> gsYAxis2d;
