// Conversion of base-library curves and surfaces into OpenCASCADE geometry for the algorithms
// that are borrowed from it (projection, intersection, boxes). A curve or surface that OpenCASCADE
// refuses converts to a null handle; nothing throws out of these functions.
#pragma once

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbFrame.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

class zRcbCurve;
class zRcbSurface;

namespace zRcbOcct {

inline gp_Pnt ToPnt(const zRPoint3<double>& p) {
    return {p.X(), p.Y(), p.Z()};
}
inline gp_Vec ToVec(const zRVector3<double>& v) {
    return {v.X(), v.Y(), v.Z()};
}
inline zRPoint3<double> FromPnt(const gp_Pnt& p) {
    return {p.X(), p.Y(), p.Z()};
}
inline zRVector3<double> FromVec(const gp_Vec& v) {
    return {v.X(), v.Y(), v.Z()};
}
// The frame as an OpenCASCADE placement (main direction Z, X direction X).
gp_Ax3 ToAx3(const zRcbFrame& frame);

// An OpenCASCADE curve and the shift between the parameters: occt = ours + shift. (An ellipse
// whose first radius is the smaller one is built on its Y axis, a quarter turn on.)
struct Curve {
    Handle(Geom_Curve) curve;
    double shift = 0.0;
};

// Lines, circles, ellipses and B-curves; composite curves and refusals give a null curve.
Curve ToCurve(const zRcbCurve& curve);
// An OpenCASCADE surface and the parameter shifts: occt (u, v) = ours + (uShift, vShift). They
// come from a shifted ellipse under an extrusion (u) or a revolution (v).
struct Surface {
    Handle(Geom_Surface) surface;
    double uShift = 0.0;
    double vShift = 0.0;
};

// Every surface kind; a refusal gives a null surface.
Surface ToSurface(const zRcbSurface& surface);

}  // namespace zRcbOcct
