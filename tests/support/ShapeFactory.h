// The bodies tests are built on, made in the current partition through the PK interface. A PK
// call that fails inside a maker fails the test and the maker answers 0.
#pragma once

#include "QzModel/PK.h"

namespace vt {

PK_AXIS2_sf_t Basis(double x = 0, double y = 0, double z = 0);

// Centred on the basis location in x and y, standing on it in z.
PK_BODY_t MakeBlock(double x, double y, double z, PK_AXIS2_sf_t basis = Basis());
// Standing on its base circle at the basis location.
PK_BODY_t MakeCylinder(double r, double h, PK_AXIS2_sf_t basis = Basis());
// A 10 x 10 x 10 block (base at the origin) less a through cylinder of radius 2 on its axis:
// 7 faces, 14 edges, 10 vertices, volume 1000 - 40 pi.
PK_BODY_t MakeBlockMinusCylinder();
// A plate of faces - 6 through holes (a 2-thick plate pierced by radius-1 holes on a 5-pitch
// grid): exactly `faces` faces for faces >= 6, e.g. 100, 400 or 1600.
PK_BODY_t MakePlate(int faces);

}  // namespace vt
