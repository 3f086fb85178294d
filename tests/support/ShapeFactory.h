// The bodies tests are built on, made in the current partition through the PK interface. A PK
// call that fails inside a maker fails the test and the maker answers 0.
#pragma once

#include "QzModel/PK.h"

#include <initializer_list>
#include <vector>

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
// grid): exactly `faces` faces for faces >= 6, e.g. 100, 400 or 1600. OpenCASCADE's boolean
// sets the cost (release build: about 0.25 s for 100 faces, 1 s for 400, 8 s for 1600), so
// tests take the smallest that shows what they check.
PK_BODY_t MakePlate(int faces);

// The factory's bodies with what is known of them in closed form: the rows of the tables that
// check a kernel or document operation over several shapes.
struct KnownBody {
    const char* name;
    PK_BODY_t (*make)();
    double volume;
    int faces, edges, vertices;
};
// A 1 x 2 x 3 block, a cylinder of radius 1 and height 2, the block minus cylinder above and a
// 100-face plate.
const std::vector<KnownBody>& KnownBodies();

// An attribute definition of one field type for the owner classes; 0 (a test failure) when
// refused.
PK_ATTDEF_t MakeAttdef(const char* name, std::initializer_list<PK_CLASS_t> owners, int fieldType);

}  // namespace vt
