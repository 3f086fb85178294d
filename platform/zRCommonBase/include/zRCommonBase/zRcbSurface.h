// zRcbSurface, the base of the parametric surfaces (plane, cylinder, cone, sphere, torus, offset,
// extrusion and revolution surfaces): evaluation with derivatives, normals, projection, boxes and
// grid tessellation. Queries that can fail answer an int (0 on success) or a bool; none throws.
#pragma once

#include "zRCommonBase/zRBox.h"
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbGeometry.h"

#include <vector>

// Parametrisations (u, v), all from a frame (origin O, directions X, Y, Z) unless said otherwise:
//   plane       O + u X + v Y
//   cylinder    O + r (cos u X + sin u Y) + v Z
//   cone        O + (r + v sin a) (cos u X + sin u Y) + v cos a Z   (v along the generator; the
//               apex is at v = -r / sin a)
//   sphere      O + r cos v (cos u X + sin u Y) + r sin v Z,  v in [-pi/2, pi/2]
//   torus       O + (R + r cos v) (cos u X + sin u Y) + r sin v Z
//   extrusion   C(u) + v D
//   revolution  C(v) turned by u about the axis
//   offset      S(u, v) + d N(u, v)
class zRcbSurface : public zRcbGeometry {
public:
    virtual int GetType() const = 0;
    virtual bool IsKindOf(int type) const { return type == GetType(); }
    zRcbSurface* Clone() const override = 0;
    // Same type, and every point of a sample grid of each surface lies on the other.
    bool CoincidentForms(const zRcbGeometry& other, double tolerance = 1e-7) const override;

    virtual zRPoint3<double> Evaluate(double u, double v) const;
    // derivatives receives S, Su, Sv and, for order 2, Suu, Suv, Svv (S as a vector from the
    // global origin). False for an order outside 0 to 2 or a surface that cannot be evaluated
    // (a cone of zero angle, say).
    virtual bool EvaluateDerivatives(double u, double v, int order,
                                     std::vector<zRVector3<double>>& derivatives) const;
    // Unit Su x Sv; zero at a pole or on a degenerate surface.
    zRUnitVector3<double> Normal(double u, double v) const;

    // (u, v) of the point of the surface nearest to p. Answers 0, or a zRcbError code with uv
    // untouched.
    virtual int ProjectPoint(const zRPoint3<double>& p, zRPoint2<double>& uv) const;

    // The whole parameter range; an unbounded direction is +-1e100.
    virtual zRcbBoxUV NaturalBox() const;
    bool IsPeriodicU(double* period = nullptr) const;
    bool IsPeriodicV(double* period = nullptr) const;

    // The box of the surface over a uv box (empty when the uv box is unbounded or the surface
    // cannot be evaluated).
    zRBox3<double> GetBoundingBox(const zRcbBoxUV& box) const;

    // Half the size of a parameter square (plane: u and v in [-d, d]; cylinder and cone: v in
    // [-d, d] about the frame origin) that holds the given model box on the surface, with a
    // margin. 0 for an empty box.
    double HalfExtendDistanceForSheet(const zRBox3<double>& box) const;

    // A grid of (uCount + 1) x (vCount + 1) points over the uv box, row after row of constant v,
    // with their normals. False (outputs cleared) for counts below 1, more than ten million
    // points or an unbounded box.
    bool Tessellate(const zRcbBoxUV& box, int uCount, int vCount,
                    std::vector<zRPoint3<double>>& points,
                    std::vector<zRUnitVector3<double>>& normals) const;

protected:
    zRcbSurface() = default;
    zRcbSurface(const zRcbSurface&) = default;
    zRcbSurface& operator=(const zRcbSurface&) = default;
};
