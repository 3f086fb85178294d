// The queries every surface shares, answered through OpenCASCADE's geometry: derivatives,
// projection, bounds, boxes, sheet sizes and grids. Surfaces OpenCASCADE refuses answer false or
// error codes; its exceptions are caught here.
#include "zRCommonBase/zRcbSurface.h"

#include "OcctGeometry.h"

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Answers the general surface queries by converting the surface to its OpenCASCADE form on each
// call and translating the results back. The converted surface may use shifted parameters, so the
// shifts are added on the way in and subtracted on the way out. Evaluate, Normal and Tessellate
// build on EvaluateDerivatives, while sheet sizes and the comparison of two surfaces build on
// ProjectPoint. Magnitudes from 1e100 upwards count as unbounded throughout.
constexpr double kUnbounded = 1e100;
// Unbounded directions are searched this far for a projection.
constexpr double kSearchBound = 1e7;

// OpenCASCADE marks infinite directions with values around 2e100. Cutting them to exactly 1e100
// makes them recognisable to IsBounded, which rejects that value.
double Bound(double value) {
    return std::clamp(value, -kUnbounded, kUnbounded);
}

bool IsBounded(const zRcbBoxUV& box) {
    for (double v : {box.ULow(), box.UHigh(), box.VLow(), box.VHigh()})
        if (!std::isfinite(v) || std::abs(v) >= kUnbounded)
            return false;
    return true;
}

}  // namespace

zRPoint3<double> zRcbSurface::Evaluate(double u, double v) const {
    std::vector<zRVector3<double>> d;
    if (!EvaluateDerivatives(u, v, 0, d)) {
        // When evaluation fails, a surface with a frame still returns a meaningful place, its
        // origin; others return a default point. Callers that must notice the failure should use
        // EvaluateDerivatives.
        if (const auto* framed = dynamic_cast<const zRcbHasFrame*>(this))
            return framed->Frame().Origin();
        return {};
    }
    return {d[0].X(), d[0].Y(), d[0].Z()};
}

bool zRcbSurface::EvaluateDerivatives(double u, double v, int order,
                                      std::vector<zRVector3<double>>& derivatives) const {
    // Cleared before the checks, so a false result leaves the list empty. On success it holds 1, 3
    // or 6 vectors for order 0, 1 or 2.
    derivatives.clear();
    if (order < 0 || order > 2 || !std::isfinite(u) || !std::isfinite(v))
        return false;
    const zRcbOcct::Surface occt = zRcbOcct::ToSurface(*this);
    const Handle(Geom_Surface)& surface = occt.surface;
    if (surface.IsNull())
        return false;
    u += occt.uShift;
    v += occt.vShift;
    try {
        gp_Pnt p;
        gp_Vec su, sv, suu, svv, suv;
        if (order == 0)
            surface->D0(u, v, p);
        else if (order == 1)
            surface->D1(u, v, p, su, sv);
        else
            surface->D2(u, v, p, su, sv, suu, svv, suv);
        derivatives.push_back(zRcbOcct::FromPnt(p).AsVector());
        if (order >= 1) {
            derivatives.push_back(zRcbOcct::FromVec(su));
            derivatives.push_back(zRcbOcct::FromVec(sv));
        }
        if (order == 2) {
            // The output order is uu, uv, vv, whereas D2 delivers the mixed derivative last.
            derivatives.push_back(zRcbOcct::FromVec(suu));
            derivatives.push_back(zRcbOcct::FromVec(suv));
            derivatives.push_back(zRcbOcct::FromVec(svv));
        }
        return true;
    } catch (const Standard_Failure&) {
        derivatives.clear();
        return false;
    }
}

zRUnitVector3<double> zRcbSurface::Normal(double u, double v) const {
    std::vector<zRVector3<double>> d;
    if (!EvaluateDerivatives(u, v, 1, d))
        return {};
    // The order of the factors fixes the side: the normal points along the u derivative crossed
    // with the v derivative.
    return zRUnitVector3<double>(d[1].Cross(d[2]));
}

int zRcbSurface::ProjectPoint(const zRPoint3<double>& p, zRPoint2<double>& uv) const {
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z()))
        return zRcbInvalidInput;
    const zRcbOcct::Surface occt = zRcbOcct::ToSurface(*this);
    const Handle(Geom_Surface)& surface = occt.surface;
    if (surface.IsNull())
        return zRcbDegenerate;
    try {
        double u0, u1, v0, v1;
        surface->Bounds(u0, u1, v0, v1);
        // The projector needs a finite search area, so unbounded directions are cut to the search
        // bound. A nearest point farther out than that in parameter space is not found.
        GeomAPI_ProjectPointOnSurf projector(
            zRcbOcct::ToPnt(p), surface, std::max(u0, -kSearchBound), std::min(u1, kSearchBound),
            std::max(v0, -kSearchBound), std::min(v1, kSearchBound));
        if (projector.NbPoints() == 0)
            return zRcbNoSolution;
        double u = 0.0, v = 0.0;
        // Several perpendicular feet may exist, for instance on both sides of a cylinder; the
        // nearest is taken.
        projector.LowerDistanceParameters(u, v);
        uv = zRPoint2<double>(u - occt.uShift, v - occt.vShift);
        return zRcbNoError;
    } catch (const Standard_Failure&) {
        return zRcbNotConverged;
    }
}

zRcbBoxUV zRcbSurface::NaturalBox() const {
    const zRcbOcct::Surface occt = zRcbOcct::ToSurface(*this);
    if (occt.surface.IsNull())
        return {};
    double u0, u1, v0, v1;
    occt.surface->Bounds(u0, u1, v0, v1);
    // The shift is removed before clamping, so an unbounded end stays exactly at the limit.
    return {Bound(u0 - occt.uShift), Bound(u1 - occt.uShift), Bound(v0 - occt.vShift),
            Bound(v1 - occt.vShift)};
}

bool zRcbSurface::IsPeriodicU(double* period) const {
    const Handle(Geom_Surface) surface = zRcbOcct::ToSurface(*this).surface;
    const bool periodic = !surface.IsNull() && surface->IsUPeriodic();
    // The period is optional output and is set to 0 when the surface is not periodic in u.
    if (period)
        *period = periodic ? surface->UPeriod() : 0.0;
    return periodic;
}

bool zRcbSurface::IsPeriodicV(double* period) const {
    const Handle(Geom_Surface) surface = zRcbOcct::ToSurface(*this).surface;
    const bool periodic = !surface.IsNull() && surface->IsVPeriodic();
    if (period)
        *period = periodic ? surface->VPeriod() : 0.0;
    return periodic;
}

zRBox3<double> zRcbSurface::GetBoundingBox(const zRcbBoxUV& box) const {
    zRBox3<double> result;
    const zRcbOcct::Surface occt = zRcbOcct::ToSurface(*this);
    // An empty box is the answer for every failure here, including a parameter box with an
    // unbounded side.
    if (occt.surface.IsNull() || !IsBounded(box))
        return result;
    try {
        Bnd_Box occtBox;
        // AddOptimal computes a tighter box than the plain Add, and the zero tolerance adds no
        // margin.
        BndLib_AddSurface::AddOptimal(
            GeomAdaptor_Surface(occt.surface, box.ULow() + occt.uShift, box.UHigh() + occt.uShift,
                                box.VLow() + occt.vShift, box.VHigh() + occt.vShift),
            0.0, occtBox);
        // Reading the limits of a void box would throw.
        if (!occtBox.IsVoid()) {
            double x0, y0, z0, x1, y1, z1;
            occtBox.Get(x0, y0, z0, x1, y1, z1);
            result.Add(zRBox3<double>({x0, y0, z0}, {x1, y1, z1}));
        }
    } catch (const Standard_Failure&) {
        result.SetEmpty();
    }
    return result;
}

double zRcbSurface::HalfExtendDistanceForSheet(const zRBox3<double>& box) const {
    // An empty box has no corners to project.
    if (box.IsEmpty())
        return 0.0;
    const zRPoint3<double>& lo = box.Min();
    const zRPoint3<double>& hi = box.Max();
    double reach = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose low or high for X, Y and Z: corner 5 is high X, low
        // Y, high Z.
        const zRPoint3<double> p(corner & 1 ? hi.X() : lo.X(), corner & 2 ? hi.Y() : lo.Y(),
                                 corner & 4 ? hi.Z() : lo.Z());
        zRPoint2<double> uv;
        // A corner that cannot be projected is left out; the margin below still gives a positive
        // size if all of them fail.
        if (ProjectPoint(p, uv) != zRcbNoError)
            continue;
        // A plane needs both directions; the round surfaces only their axial one.
        reach = std::max(reach, std::abs(uv.Y()));
        if (GetType() == zRcbSurfacePlane)
            reach = std::max(reach, std::abs(uv.X()));
    }
    // Ten percent plus a share of the diagonal lets the sheet reach past the box, and the last
    // term keeps it above zero. For the plane z = 0 and a box from -1 to 1 on each axis, the reach
    // is 1, the diagonal 3.464 and the result about 1.273.
    return reach * 1.1 + 0.05 * box.DiagonalLength() + 1e-6;
}

bool zRcbSurface::Tessellate(const zRcbBoxUV& box, int uCount, int vCount,
                             std::vector<zRPoint3<double>>& points,
                             std::vector<zRUnitVector3<double>>& normals) const {
    points.clear();
    normals.clear();
    // More than ten million grid points is a mistake, not a mesh.
    if (uCount < 1 || vCount < 1 || !IsBounded(box) ||
        static_cast<double>(uCount + 1) * (vCount + 1) > 1e7)
        return false;
    std::vector<zRVector3<double>> d;
    // Points are stored row by row with u running fastest, so grid point (i, j) has the index j *
    // (uCount + 1) + i. With uCount = 4, point (1, 2) is number 11. Normals use the same index.
    for (int j = 0; j <= vCount; ++j) {
        const double v = box.VLow() + (box.VHigh() - box.VLow()) * j / vCount;
        for (int i = 0; i <= uCount; ++i) {
            const double u = box.ULow() + (box.UHigh() - box.ULow()) * i / uCount;
            // One failed point discards the whole grid, so callers do not see a partial mesh.
            if (!EvaluateDerivatives(u, v, 1, d)) {
                points.clear();
                normals.clear();
                return false;
            }
            points.emplace_back(d[0].X(), d[0].Y(), d[0].Z());
            normals.emplace_back(d[1].Cross(d[2]));
        }
    }
    return true;
}

namespace {

// A 5 x 5 grid over the natural box, unbounded directions cut to [-1, 1].
std::vector<zRPoint3<double>> SampleGrid(const zRcbSurface& surface) {
    const zRcbBoxUV box = surface.NaturalBox();
    const auto cut = [](double low, double high, double& a, double& b) {
        a = std::abs(low) >= kUnbounded ? -1.0 : low;
        b = std::abs(high) >= kUnbounded ? 1.0 : high;
    };
    double u0, u1, v0, v1;
    cut(box.ULow(), box.UHigh(), u0, u1);
    cut(box.VLow(), box.VHigh(), v0, v1);
    std::vector<zRPoint3<double>> points;
    // Samples lie at the middle of the cells, away from borders where surfaces may close or
    // degenerate: a range of 0 to 10 gives 1, 3, 5, 7 and 9.
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            points.push_back(
                surface.Evaluate(u0 + (u1 - u0) * (i + 0.5) / 5, v0 + (v1 - v0) * (j + 0.5) / 5));
    return points;
}

bool LiesOn(const std::vector<zRPoint3<double>>& points, const zRcbSurface& surface,
            double tolerance) {
    for (const auto& p : points) {
        zRPoint2<double> uv;
        // Distances in space are compared instead of parameters, so two surfaces with different
        // parametrisations can still match. A point that cannot be projected counts as not lying
        // on the surface.
        if (surface.ProjectPoint(p, uv) != zRcbNoError ||
            surface.Evaluate(uv.X(), uv.Y()).DistanceTo(p) > tolerance)
            return false;
    }
    return true;
}

}  // namespace

bool zRcbSurface::CoincidentForms(const zRcbGeometry& other, double tolerance) const {
    const auto* surface = dynamic_cast<const zRcbSurface*>(&other);
    // Both directions are tested because a small patch can lie entirely on a larger surface that
    // reaches beyond it. The type check comes first, as it is cheap and spares the projections.
    // The answer rests on 25 samples from each side.
    return surface && surface->GetType() == GetType() &&
           LiesOn(SampleGrid(*this), *surface, tolerance) &&
           LiesOn(SampleGrid(*surface), *this, tolerance);
}
