// Conversion of base-library geometry into OpenCASCADE geometry. OpenCASCADE reports bad input
// by exceptions; they are caught here and turned into null handles.
#include "OcctGeometry.h"

#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include "BSplineMath.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>

namespace zRcbOcct {

// Each conversion reads the type tag of a base-library object, casts to the matching concrete
// class and builds the OpenCASCADE counterpart from its frame, axis or control points. Offset,
// extrusion and revolution surfaces first convert the surface or curve they rest on, and carry its
// parameter shift into their own result. The unguarded converters let OpenCASCADE exceptions
// escape, so outside callers enter through ToCurve and ToSurface, which catch them. A null handle
// means no geometry, and it passes upward through nested surfaces.
gp_Ax3 ToAx3(const zRcbFrame& frame) {
    return gp_Ax3(ToPnt(frame.Origin()), gp_Dir(ToVec(frame.DirZ())), gp_Dir(ToVec(frame.DirX())));
}

namespace {

// OpenCASCADE wants distinct knots with multiplicities, so the flat vector is compressed first.
// Tolerance 0.0 merges exactly equal knots only. For degree 3, flat knots 0,0,0,0,1,1,1,1 become
// 0,1 with multiplicities 4,4, whose sum 8 equals 4 poles + 3 + 1.
Handle(Geom_Curve) ToBSpline(const zRcbBCurve& curve) {
    std::vector<double> knots;
    std::vector<int> multiplicities;
    zRcbBSplineMath::CompressKnots(curve.FlatKnots(), 0.0, knots, multiplicities);
    const auto& points = curve.ControlPoints();
    // OpenCASCADE arrays run from 1 to an inclusive upper bound here, hence the i + 1 in every
    // SetValue.
    TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles.SetValue(static_cast<int>(i) + 1, ToPnt(points[i]));
    TColStd_Array1OfReal knotArray(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger multArray(1, static_cast<int>(knots.size()));
    for (std::size_t i = 0; i < knots.size(); ++i) {
        knotArray.SetValue(static_cast<int>(i) + 1, knots[i]);
        multArray.SetValue(static_cast<int>(i) + 1, multiplicities[i]);
    }
    // A polynomial curve takes the constructor without weights, so Weights() is not indexed for
    // it. The final false means not periodic, even for a closed curve, which keeps the
    // multiplicity sum at poles + degree + 1.
    if (!curve.IsRational())
        return new Geom_BSplineCurve(poles, knotArray, multArray, curve.Degree(), false);
    TColStd_Array1OfReal weights(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        weights.SetValue(static_cast<int>(i) + 1, curve.Weights()[i]);
    return new Geom_BSplineCurve(poles, weights, knotArray, multArray, curve.Degree(), false);
}

// The static casts are unchecked: GetType() must agree with the object's real class.
Curve ToCurveUnguarded(const zRcbCurve& curve) {
    switch (curve.GetType()) {
        case zRcbCurveLine: {
            const auto& line = static_cast<const zRcbLine&>(curve);
            // gp_Dir normalises its vector and raises an exception for one of zero length, which
            // ToCurve turns into a null curve.
            return {new Geom_Line(ToPnt(line.Origin()), gp_Dir(ToVec(line.Direction()))), 0.0};
        }
        case zRcbCurveCircle: {
            const auto& circle = static_cast<const zRcbCircle&>(curve);
            return {new Geom_Circle(ToAx3(circle.Frame()).Ax2(), circle.Radius()), 0.0};
        }
        case zRcbCurveEllipse: {
            const auto& ellipse = static_cast<const zRcbEllipse&>(curve);
            const zRcbFrame& f = ellipse.Frame();
            // Geom_Ellipse refuses a major radius below the minor one, so the larger radius must
            // come first. Equal radii need no turn.
            if (ellipse.FirstRadius() >= ellipse.SecondRadius())
                return {
                    new Geom_Ellipse(ToAx3(f).Ax2(), ellipse.FirstRadius(), ellipse.SecondRadius()),
                    0.0};
            // With Y as the main axis, the second axis Z x Y is the old -X. For radii 2 and 5, our
            // parameter 0 is the point 2 on X; at -pi/2 the turned ellipse gives 5 cos = 0 along Y
            // and 2 sin = -2 along -X, the same point.
            const gp_Ax2 turned(ToPnt(f.Origin()), gp_Dir(ToVec(f.DirZ())),
                                gp_Dir(ToVec(f.DirY())));
            return {new Geom_Ellipse(turned, ellipse.SecondRadius(), ellipse.FirstRadius()),
                    -M_PI / 2};
        }
        case zRcbCurveBCurve:
            return {ToBSpline(static_cast<const zRcbBCurve&>(curve)), 0.0};
        default:
            return {};
    }
}

Surface ToSurfaceUnguarded(const zRcbSurface& surface) {
    switch (surface.GetType()) {
        case zRcbSurfacePlane:
            return {new Geom_Plane(ToAx3(static_cast<const zRcbPlane&>(surface).Frame()))};
        case zRcbSurfaceCylinder: {
            const auto& s = static_cast<const zRcbCylinder&>(surface);
            return {new Geom_CylindricalSurface(ToAx3(s.Frame()), s.Radius())};
        }
        case zRcbSurfaceCone: {
            const auto& s = static_cast<const zRcbCone&>(surface);
            // The semi-angle precedes the radius; both are doubles, so swapping them would still
            // compile.
            return {new Geom_ConicalSurface(ToAx3(s.Frame()), s.SemiAngle(), s.Radius())};
        }
        case zRcbSurfaceSphere: {
            const auto& s = static_cast<const zRcbSphere&>(surface);
            return {new Geom_SphericalSurface(ToAx3(s.Frame()), s.Radius())};
        }
        case zRcbSurfaceTorus: {
            const auto& s = static_cast<const zRcbTorus&>(surface);
            return {new Geom_ToroidalSurface(ToAx3(s.Frame()), s.MajorRadius(), s.MinorRadius())};
        }
        case zRcbSurfaceOffset: {
            const auto& s = static_cast<const zRcbOffsetSurface&>(surface);
            // An offset surface shares the parameters of its basis, so both shifts are handed on
            // unchanged. The basis may itself be an offset, in which case this recurses once per
            // level.
            Surface basis = ToSurfaceUnguarded(s.Underlying());
            if (basis.surface.IsNull())
                return {};
            return {new Geom_OffsetSurface(basis.surface, s.Distance()), basis.uShift,
                    basis.vShift};
        }
        case zRcbSurfaceExtrusion: {
            const auto& s = static_cast<const zRcbExtrusionSurface&>(surface);
            Curve c = ToCurveUnguarded(s.Curve());
            // A curve kind without a conversion arrives here as null and must stop before the
            // surface constructor uses it.
            if (c.curve.IsNull())
                return {};
            // On an extrusion u runs along the curve and v along the direction, so the curve's
            // shift belongs to u.
            return {new Geom_SurfaceOfLinearExtrusion(c.curve, gp_Dir(ToVec(s.Direction()))),
                    c.shift, 0.0};
        }
        case zRcbSurfaceRevolution: {
            const auto& s = static_cast<const zRcbRevolutionSurface&>(surface);
            Curve c = ToCurveUnguarded(s.Curve());
            if (c.curve.IsNull())
                return {};
            const zRcbAxis axis = s.Axis();
            // On a revolution u is the angle about the axis and v runs along the curve, so here
            // the shift belongs to v.
            return {new Geom_SurfaceOfRevolution(
                        c.curve, gp_Ax1(ToPnt(axis.Origin()), gp_Dir(ToVec(axis.Direction())))),
                    0.0, c.shift};
        }
        default:
            return {};
    }
}

}  // namespace

Curve ToCurve(const zRcbCurve& curve) {
    try {
        return ToCurveUnguarded(curve);
    } catch (const Standard_Failure&) {
        return {};
    }
}

// One guard covers the whole recursion: a refusal deep inside a nested surface makes the entire
// result null.
Surface ToSurface(const zRcbSurface& surface) {
    try {
        return ToSurfaceUnguarded(surface);
    } catch (const Standard_Failure&) {
        return {};
    }
}

}  // namespace zRcbOcct
