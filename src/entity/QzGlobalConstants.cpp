// Definitions of the global unit vectors; each is normalised from its components at load.
// None of them can degenerate.
#include "entity/QzGlobalConstants.h"

const zRUnitVector3<double> gsXAxis3d(1.0, 0.0, 0.0);
const zRUnitVector3<double> gsYAxis3d(0.0, 1.0, 0.0);
const zRUnitVector3<double> gsZAxis3d(0.0, 0.0, 1.0);
const zRUnitVector2<double> gsXAxis2d(1.0, 0.0);
const zRUnitVector2<double> gsYAxis2d(0.0, 1.0);
