// Conversion between the PK standard forms and OpenCASCADE geometry handles.
// Invalid forms throw PkFailure before any geometry is made; nothing here touches the session.
#include "GeometryForms.h"

#include <BSplCLib.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Mat.hxx>

#include <algorithm>
#include <cmath>

namespace qzmodel {

namespace {

// An absolute limit, shared by vector lengths, the transform's corner element and its determinant.
// The determinant grows with the cube of the scale, so a uniform scale of 1e-5 gives 1e-15 and is
// refused.
constexpr double kZeroLength = 1e-12;
constexpr double kPerpendicular = 1e-6;  // |cos| allowed between axis and reference direction
constexpr double kConformal = 1e-6;      // relative departure of a transform from rotation x scale

// The finiteness test is needed for infinity, which would pass the comparison with zero.
void RequirePositive(double value) {
    Require(std::isfinite(value) && value > 0.0, PK_ERROR_bad_value);
}

void RequireFinite(const PK_VECTOR_t& vector) {
    for (double c : vector.coord)
        Require(std::isfinite(c), PK_ERROR_bad_value);
}

}  // namespace

// ---------------------------------------------------------------- vectors and frames
gp_Pnt PntOf(const PK_VECTOR_t& vector) {
    RequireFinite(vector);
    return gp_Pnt(vector.coord[0], vector.coord[1], vector.coord[2]);
}

gp_Vec VecOf(const PK_VECTOR_t& vector) {
    RequireFinite(vector);
    return gp_Vec(vector.coord[0], vector.coord[1], vector.coord[2]);
}

gp_Dir DirectionOf(const PK_VECTOR_t& vector) {
    gp_Vec vec = VecOf(vector);
    // The length is tested first because gp_Dir normalises its argument and cannot do so for a
    // zero vector. Only the direction survives: (0, 0, 5) comes back as (0, 0, 1).
    Require(vec.Magnitude() > kZeroLength, PK_ERROR_bad_value);
    return gp_Dir(vec);
}

gp_Ax1 AxisOf(const PK_AXIS1_sf_t& axis) {
    return gp_Ax1(PntOf(axis.location), DirectionOf(axis.axis));
}

PK_AXIS1_sf_t Axis1Of(const gp_Ax1& axis) {
    return PK_AXIS1_sf_t{VectorOf(axis.Location()), VectorOf(axis.Direction())};
}

gp_Ax2 FrameOf(const PK_AXIS2_sf_t& basis) {
    gp_Dir axis = DirectionOf(basis.axis);
    gp_Dir reference = DirectionOf(basis.ref_direction);
    // Both directions are unit vectors here, so the dot product is the cosine of their angle.
    // gp_Ax2 recomputes its X direction square to the axis, so a reference that is slightly off
    // passes but may come back changed by up to about 1e-6.
    Require(std::abs(axis.Dot(reference)) < kPerpendicular, PK_ERROR_bad_value);
    return gp_Ax2(PntOf(basis.location), axis, reference);
}

PK_AXIS2_sf_t BasisOf(const gp_Ax2& frame) {
    // A gp_Ax2 is right-handed by construction, so location, axis and X direction describe it
    // completely and Y need not be recorded.
    return PK_AXIS2_sf_t{VectorOf(frame.Location()), VectorOf(frame.Direction()),
                         VectorOf(frame.XDirection())};
}

PK_AXIS2_sf_t BasisOf(const gp_Ax3& frame) {
    // A left-handed frame (left behind by a mirror) is answered by its right-handed counterpart
    // about X and Y, so that axis x ref_direction still gives the v direction.
    gp_Dir axis =
        frame.Direct() ? frame.Direction() : frame.XDirection().Crossed(frame.YDirection());
    // With X (1,0,0), Y (0,1,0) and a main direction of (0,0,-1), Direct() is false and the axis
    // written is X x Y = (0,0,1).
    return PK_AXIS2_sf_t{VectorOf(frame.Location()), VectorOf(axis), VectorOf(frame.XDirection())};
}

Handle(Geom_Curve) Unwrapped(const Handle(Geom_Curve) & curve) {
    Handle(Geom_Curve) basis = curve;
    // DownCast gives a null handle for anything but a trimmed curve, which ends the loop; a null
    // input therefore comes back null. The result is the basis curve itself and not a copy, and
    // the trimming range is lost.
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis))
        basis = trimmed->BasisCurve();
    return basis;
}

Handle(Geom_Surface) Unwrapped(const Handle(Geom_Surface) & surface) {
    Handle(Geom_Surface) basis = surface;
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
        basis = trimmed->BasisSurface();
    return basis;
}

// ---------------------------------------------------------------- curves
Handle(Geom_Line) LineFromForm(const PK_LINE_sf_t& form) {
    return new Geom_Line(AxisOf(form.basis_set));
}

PK_LINE_sf_t FormOf(const Geom_Line& line) {
    return PK_LINE_sf_t{Axis1Of(line.Position())};
}

Handle(Geom_Circle) CircleFromForm(const PK_CIRCLE_sf_t& form) {
    // Geom_Circle itself accepts a radius of zero, so this check is what keeps a degenerate circle
    // out.
    RequirePositive(form.radius);
    return new Geom_Circle(FrameOf(form.basis_set), form.radius);
}

PK_CIRCLE_sf_t FormOf(const Geom_Circle& circle) {
    return PK_CIRCLE_sf_t{BasisOf(circle.Position()), circle.Radius()};
}

HeldEllipse EllipseFromForm(const PK_ELLIPSE_sf_t& form) {
    RequirePositive(form.R1);
    RequirePositive(form.R2);
    gp_Ax2 frame = FrameOf(form.basis_set);
    // Geom_Ellipse requires the major radius to be at least the minor one. Equal radii take this
    // branch and need no shift.
    if (form.R2 <= form.R1)
        return {new Geom_Ellipse(frame, form.R1, form.R2), 0.0};
    // The major axis along the second direction: held(s) = form(s + pi/2).
    gp_Ax2 swapped(frame.Location(), frame.Direction(), frame.YDirection());
    // With R1 = 2 and R2 = 5 the held ellipse has major radius 5 along the form's Y and minor
    // radius 2 along its -X. Its point at 0 is the form's point at pi/2. The shift must be kept
    // beside the curve, since the geometry alone does not show that the axes were swapped.
    return {new Geom_Ellipse(swapped, form.R2, form.R1), M_PI / 2};
}

PK_ELLIPSE_sf_t FormOf(const Geom_Ellipse& ellipse, double shift) {
    // The shift serves only as a flag for swapped axes, so it must be the one EllipseFromForm
    // returned for this ellipse; its size is not used.
    if (shift == 0.0)
        return PK_ELLIPSE_sf_t{BasisOf(ellipse.Position()), ellipse.MajorRadius(),
                               ellipse.MinorRadius()};
    const gp_Ax2& held = ellipse.Position();
    // Undoes the swap: the held X is the form's Y and the held Y is the form's -X, so reversing
    // the held Y restores the reference direction. The radii trade places again below.
    gp_Ax2 frame(held.Location(), held.Direction(), held.YDirection().Reversed());
    return PK_ELLIPSE_sf_t{BasisOf(frame), ellipse.MinorRadius(), ellipse.MajorRadius()};
}

double CurveShiftOf(PK_CURVE_t curve) {
    return GeometryOf(curve).parameterShift;
}

// ---------------------------------------------------------------- B-curves
namespace {

// A checked B-curve record in the shape the Geom_BSplineCurve constructors take: arrays count from
// 1, poles are already divided by their weights and knots are distinct. multiplicitySum is the
// length of the knot vector with repeats written out, from which BCurveFromForm tells the layouts
// apart.
struct BCurveArrays {
    TColgp_Array1OfPnt poles;
    TColStd_Array1OfReal weights;
    TColStd_Array1OfReal knots;
    TColStd_Array1OfInteger multiplicities;
    bool rational = false;
    int degree = 0;
    int multiplicitySum = 0;
};

// Reads and checks the record's arrays; equal neighbouring knots are merged.
BCurveArrays ArraysOf(const PK_BCURVE_sf_t& form) {
    Require(form.degree >= 1 && form.degree <= Geom_BSplineCurve::MaxDegree(), PK_ERROR_bad_value);
    bool rational = form.is_rational != PK_LOGICAL_false;
    // vertex_dim is also the stride through the vertex array below, so it has to agree with the
    // rational flag exactly.
    Require(form.vertex_dim == (rational ? 4 : 3), PK_ERROR_bad_value);
    Require(form.n_vertices >= 2 && form.n_knots >= 2, PK_ERROR_bad_value);
    RequireArgument(form.vertex);
    RequireArgument(form.knot);
    RequireArgument(form.knot_mult);

    std::vector<double> knots;
    std::vector<int> multiplicities;
    for (int i = 0; i < form.n_knots; ++i) {
        Require(std::isfinite(form.knot[i]) && form.knot_mult[i] >= 1, PK_ERROR_bad_value);
        // Only exactly equal values merge. Knots 0, 0, 1, 1 with multiplicities 2, 1, 1, 2 become
        // 0, 1 with 3, 3. OpenCASCADE wants strictly increasing knots, so the repeats cannot be
        // passed on as they are.
        if (!knots.empty() && form.knot[i] == knots.back()) {
            multiplicities.back() += form.knot_mult[i];
            continue;
        }
        Require(knots.empty() || form.knot[i] > knots.back(), PK_ERROR_bad_value);
        knots.push_back(form.knot[i]);
        multiplicities.push_back(form.knot_mult[i]);
    }
    // Checked again after merging: a record with knots 0, 0 passes the count test above but leaves
    // one distinct value and no parameter range.
    Require(knots.size() >= 2, PK_ERROR_bad_value);

    BCurveArrays arrays{TColgp_Array1OfPnt(1, form.n_vertices),
                        TColStd_Array1OfReal(1, form.n_vertices),
                        TColStd_Array1OfReal(1, static_cast<int>(knots.size())),
                        TColStd_Array1OfInteger(1, static_cast<int>(knots.size()))};
    arrays.rational = rational;
    arrays.degree = form.degree;
    for (int i = 0; i < form.n_vertices; ++i) {
        const double* v = form.vertex + static_cast<size_t>(i) * form.vertex_dim;
        double w = rational ? v[3] : 1.0;
        // The weight must be checked before the division below. A non-rational form gets weight 1,
        // so both kinds share the same arithmetic.
        Require(std::isfinite(w) && w > 0.0, PK_ERROR_bad_value);
        for (int c = 0; c < 3; ++c)
            Require(std::isfinite(v[c]), PK_ERROR_bad_value);
        // Rational vertices arrive multiplied by their weight: (2, 4, 6, 2) becomes the pole (1,
        // 2, 3) with weight 2. DataOf multiplies it back.
        arrays.poles.SetValue(i + 1, gp_Pnt(v[0] / w, v[1] / w, v[2] / w));
        arrays.weights.SetValue(i + 1, w);
    }
    for (size_t i = 0; i < knots.size(); ++i) {
        // Tested on the merged multiplicities, since several entries that are acceptable alone can
        // add up to too many. Finer conditions are left to the constructor called in MakeCurve.
        Require(multiplicities[i] <= form.degree + 1, PK_ERROR_bad_value);
        arrays.knots.SetValue(static_cast<int>(i) + 1, knots[i]);
        arrays.multiplicities.SetValue(static_cast<int>(i) + 1, multiplicities[i]);
        arrays.multiplicitySum += multiplicities[i];
    }
    return arrays;
}

Handle(Geom_BSplineCurve) MakeCurve(const BCurveArrays& arrays, bool periodic) {
    // The constructor's own refusals are turned into bad_value here; uncaught, they would reach
    // the caller through CodeOfCurrentException as modelling_failed.
    try {
        if (arrays.rational)
            return new Geom_BSplineCurve(arrays.poles, arrays.weights, arrays.knots,
                                         arrays.multiplicities, arrays.degree, periodic);
        return new Geom_BSplineCurve(arrays.poles, arrays.knots, arrays.multiplicities,
                                     arrays.degree, periodic);
    } catch (const Standard_Failure&) {
        Fail(PK_ERROR_bad_value);
    }
}

double Size(const Geom_BSplineCurve& curve) {
    double size = 1.0;
    for (int i = 1; i <= curve.NbPoles(); ++i)
        size = std::max(size, curve.Pole(i).XYZ().Modulus());
    return size;
}

bool SameVector(const gp_Vec& a, const gp_Vec& b, double scale) {
    // Derivatives can be far longer than the curve's own size, so the tolerance follows the
    // longest of the three lengths.
    return (a - b).Magnitude() <= 1e-7 * std::max({scale, a.Magnitude(), b.Magnitude()});
}

// A clamped curve can run on periodically only when it closes with matching derivatives up
// to degree - 1; its periodic form then has the same poles less the repeated last one.
Handle(Geom_BSplineCurve) PeriodicFromClamped(const Handle(Geom_BSplineCurve) & clamped) {
    double first = clamped->FirstParameter();
    double last = clamped->LastParameter();
    double size = Size(*clamped);
    Require(clamped->Value(first).Distance(clamped->Value(last)) <= 1e-7 * size,
            PK_ERROR_cant_be_periodic);
    // A cubic is compared in its first and second derivatives. For degree 1 the loop does not run
    // and closing is enough.
    for (int order = 1; order < clamped->Degree(); ++order)
        Require(SameVector(clamped->DN(first, order), clamped->DN(last, order), size),
                PK_ERROR_cant_be_periodic);

    // SetPeriodic changes the curve in place, so it works on a copy; the clamped original is still
    // needed for the comparison below.
    Handle(Geom_BSplineCurve) periodic = Handle(Geom_BSplineCurve)::DownCast(clamped->Copy());
    try {
        periodic->SetPeriodic();
    } catch (const Standard_Failure&) {
        Fail(PK_ERROR_cant_be_periodic);
    }
    // The periodic form must trace the same points; check a few before accepting it.
    constexpr int kSamples = 16;
    for (int i = 0; i <= kSamples; ++i) {
        double t = first + (last - first) * i / kSamples;
        Require(periodic->Value(t).Distance(clamped->Value(t)) <= 1e-7 * size,
                PK_ERROR_cant_be_periodic);
    }
    return periodic;
}

}  // namespace

Handle(Geom_BSplineCurve) BCurveFromForm(const PK_BCURVE_sf_t& form) {
    BCurveArrays arrays = ArraysOf(form);
    int n = form.n_vertices;
    int lastMultiplicity = arrays.multiplicities.Value(arrays.multiplicities.Upper());
    // The usual count for a non-periodic B-spline: 4 poles of degree 2 need multiplicities adding
    // up to 7, such as 3, 1, 3.
    bool clampedLayout = arrays.multiplicitySum == n + arrays.degree + 1;
    if (form.is_periodic == PK_LOGICAL_false) {
        Require(clampedLayout, PK_ERROR_bad_value);
        return MakeCurve(arrays, false);
    }
    // In OpenCASCADE's periodic layout the last knot is the first one again, so its multiplicity
    // is left out of the count: 4 poles of degree 2 fit knots 0 to 4 with multiplicity 1 each, as
    // 5 - 1 = 4. The limit by degree separates the layouts, because the clamped 3, 1, 3 also
    // satisfies 7 - 3 = 4 and equal ends, and only 3 <= 2 fails.
    bool periodicLayout = arrays.multiplicitySum - lastMultiplicity == n &&
                          arrays.multiplicities.Value(1) == lastMultiplicity &&
                          lastMultiplicity <= arrays.degree;
    if (periodicLayout)
        return MakeCurve(arrays, true);
    Require(clampedLayout, PK_ERROR_bad_value);
    return PeriodicFromClamped(MakeCurve(arrays, false));
}

BCurveData DataOf(const Geom_BSplineCurve& curve) {
    BCurveData data;
    data.degree = curve.Degree();
    data.rational = curve.IsRational();
    data.periodic = curve.IsPeriodic();
    data.closed = curve.IsClosed();
    // A periodic curve is answered unwrapped, the way other libraries hold one: its flat knots
    // run a degree beyond the period at each end and the first vertices repeat at the end.
    TColStd_Array1OfReal flat(1, BSplCLib::KnotSequenceLength(curve.Multiplicities(),
                                                              curve.Degree(), curve.IsPeriodic()));
    curve.KnotSequence(flat);
    // A flat knot vector holds degree + 1 more entries than there are vertices. For a periodic
    // curve of degree 2 with 4 poles and 5 single knots it has 9 entries, giving 6 vertices.
    int vertexCount = data.periodic ? flat.Length() - data.degree - 1 : curve.NbPoles();
    for (int i = 0; i < vertexCount; ++i) {
        // Wraps round to the first poles for a periodic curve: with 4 poles, vertices 4 and 5 are
        // poles 1 and 2 again. Otherwise the index stays below NbPoles and never wraps.
        int pole = i % curve.NbPoles() + 1;
        double w = data.rational ? curve.Weight(pole) : 1.0;
        gp_XYZ p = curve.Pole(pole).XYZ();
        if (data.rational)
            p *= w;
        data.vertices.insert(data.vertices.end(), {p.X(), p.Y(), p.Z()});
        if (data.rational)
            data.vertices.push_back(w);
    }
    for (int i = flat.Lower(); i <= flat.Upper(); ++i) {
        // Folds the flat vector back into distinct knots: 0, 0, 0, 1, 1, 1 becomes 0, 1 with
        // multiplicities 3, 3.
        if (!data.knots.empty() && flat.Value(i) == data.knots.back()) {
            ++data.multiplicities.back();
            continue;
        }
        data.knots.push_back(flat.Value(i));
        data.multiplicities.push_back(1);
    }
    return data;
}

// ---------------------------------------------------------------- surfaces
Handle(Geom_Plane) PlaneFromForm(const PK_PLANE_sf_t& form) {
    // FrameOf yields a right-handed frame, so every surface built from a form starts out
    // right-handed.
    return new Geom_Plane(gp_Ax3(FrameOf(form.basis_set)));
}

PK_PLANE_sf_t FormOf(const Geom_Plane& plane) {
    return PK_PLANE_sf_t{BasisOf(plane.Position())};
}

Handle(Geom_CylindricalSurface) CylinderFromForm(const PK_CYL_sf_t& form) {
    RequirePositive(form.radius);
    return new Geom_CylindricalSurface(gp_Ax3(FrameOf(form.basis_set)), form.radius);
}

PK_CYL_sf_t FormOf(const Geom_CylindricalSurface& cylinder) {
    return PK_CYL_sf_t{BasisOf(cylinder.Position()), cylinder.Radius()};
}

Handle(Geom_ConicalSurface) ConeFromForm(const PK_CONE_sf_t& form) {
    // Unlike the other radii this one may be zero, which puts the cone's apex at the location.
    Require(std::isfinite(form.radius) && form.radius >= 0.0, PK_ERROR_bad_value);
    // The open range leaves out the limits where the cone would degenerate into a cylinder (0) or
    // a plane (pi/2).
    Require(std::isfinite(form.semi_angle) && form.semi_angle > 1e-9 &&
                form.semi_angle < M_PI / 2 - 1e-9,
            PK_ERROR_bad_value);
    // The constructor takes the angle before the radius, the reverse of the form's order. Both are
    // doubles, so exchanging them would still compile.
    return new Geom_ConicalSurface(gp_Ax3(FrameOf(form.basis_set)), form.semi_angle, form.radius);
}

PK_CONE_sf_t FormOf(const Geom_ConicalSurface& cone) {
    PK_CONE_sf_t form{BasisOf(cone.Position()), cone.RefRadius(), cone.SemiAngle()};
    if (form.semi_angle < 0.0) {
        // A cone that narrows along its axis is the same cone widening along the reversed axis.
        form.semi_angle = -form.semi_angle;
        // Location, radius and reference direction stay as they are: an angle of -0.3 along
        // (0,0,1) is answered as 0.3 along (0,0,-1).
        for (double& c : form.basis_set.axis.coord)
            c = -c;
    }
    return form;
}

Handle(Geom_SphericalSurface) SphereFromForm(const PK_SPHERE_sf_t& form) {
    RequirePositive(form.radius);
    return new Geom_SphericalSurface(gp_Ax3(FrameOf(form.basis_set)), form.radius);
}

PK_SPHERE_sf_t FormOf(const Geom_SphericalSurface& sphere) {
    return PK_SPHERE_sf_t{BasisOf(sphere.Position()), sphere.Radius()};
}

Handle(Geom_ToroidalSurface) TorusFromForm(const PK_TORUS_sf_t& form) {
    // Each radius is checked by itself; the two are not compared with each other here.
    RequirePositive(form.major_radius);
    RequirePositive(form.minor_radius);
    return new Geom_ToroidalSurface(gp_Ax3(FrameOf(form.basis_set)), form.major_radius,
                                    form.minor_radius);
}

PK_TORUS_sf_t FormOf(const Geom_ToroidalSurface& torus) {
    return PK_TORUS_sf_t{BasisOf(torus.Position()), torus.MajorRadius(), torus.MinorRadius()};
}

// ---------------------------------------------------------------- transforms
gp_Trsf TransformFromForm(const PK_TRANSF_sf_t& form) {
    const auto& m = form.matrix;
    for (const auto& row : m)
        for (double value : row)
            Require(std::isfinite(value), PK_ERROR_bad_value);
    Require(m[3][0] == 0.0 && m[3][1] == 0.0 && m[3][2] == 0.0, PK_ERROR_bad_value);
    double w = m[3][3];
    // The corner element divides the whole matrix, so it acts as an inverse scale: 0.5 doubles
    // everything. It may be negative, in which case the division also turns the sign of the linear
    // part.
    Require(std::abs(w) > kZeroLength, PK_ERROR_bad_value);

    gp_Mat linear(m[0][0] / w, m[0][1] / w, m[0][2] / w, m[1][0] / w, m[1][1] / w, m[1][2] / w,
                  m[2][0] / w, m[2][1] / w, m[2][2] / w);
    double determinant = linear.Determinant();
    Require(std::abs(determinant) > kZeroLength, PK_ERROR_bad_value);
    // A rotation times scale s has determinant s^3, negative when it also reflects. Determinants
    // of 8 and -8 both give the scale 2.
    double scale = std::cbrt(std::abs(determinant));
    // Only rotations and reflections times one scale are offered: L^T L must be scale^2 I.
    gp_Mat gram = linear.Transposed() * linear;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double expected = i == j ? scale * scale : 0.0;
            // The tolerance grows with scale^2, so large and small transforms are judged alike.
            // diag(2, 2, 2.001) fails: its last entry is off by about 0.0027 where about 4e-6 is
            // allowed. The test has to precede SetValues, which orthogonalises the matrix and
            // would alter a sheared one without complaint.
            Require(std::abs(gram.Value(i, j) - expected) <= kConformal * scale * scale,
                    PK_ERROR_bad_value);
        }
    gp_Trsf transform;
    transform.SetValues(linear.Value(1, 1), linear.Value(1, 2), linear.Value(1, 3), m[0][3] / w,  //
                        linear.Value(2, 1), linear.Value(2, 2), linear.Value(2, 3), m[1][3] / w,  //
                        linear.Value(3, 1), linear.Value(3, 2), linear.Value(3, 3), m[2][3] / w);
    return transform;
}

PK_TRANSF_sf_t FormOf(const gp_Trsf& transform) {
    gp_Mat linear = transform.VectorialPart();
    gp_XYZ translation = transform.TranslationPart();
    // OpenCASCADE may hold a reflection as a negative scale factor. Taking the absolute value
    // leaves that sign in the 3x3 part and keeps the corner element positive.
    double scale = std::abs(transform.ScaleFactor());
    PK_TRANSF_sf_t form{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            form.matrix[i][j] = linear.Value(i + 1, j + 1) / scale;
        form.matrix[i][3] = translation.Coord(i + 1) / scale;
    }
    // The scale is carried by the corner alone. Scale 2 with translation (6, 0, 0) is written with
    // 3 in the translation column and 0.5 here, and TransformFromForm's division restores both.
    // The other bottom elements stay at the exact zeros it demands.
    form.matrix[3][3] = 1.0 / scale;
    return form;
}

}  // namespace qzmodel

namespace qzmodel {

void RequireInterval(const PK_INTERVAL_t& interval) {
    // Equal ends are refused too, so an accepted interval has a length above zero.
    Require(std::isfinite(interval.value[0]) && std::isfinite(interval.value[1]) &&
                interval.value[0] < interval.value[1],
            PK_ERROR_bad_value);
}

Nearest NearestOnCurve(const Handle(Geom_Curve) & curve, const gp_Pnt& point, double low,
                       double high) {
    // Precision::Infinite() is a large finite number, so a caller must recognise a failed search
    // with Precision::IsInfinite and not with std::isinf.
    Nearest best{0.0, Precision::Infinite()};
    GeomAPI_ProjectPointOnCurve projection(point, curve, low, high);
    // LowerDistance may be asked only when a foot exists; with none it raises an exception.
    if (projection.NbPoints() > 0)
        best = {projection.LowerDistanceParameter(), projection.LowerDistance()};
    for (double end : {low, high}) {
        if (Precision::IsInfinite(end))
            continue;
        double distance = curve->Value(end).Distance(point);
        // An end has to be nearer by more than the confusion tolerance, so a foot wins a near tie
        // and the low end wins on a closed curve. On a line limited to 0..10 along X, the point
        // (12, 0, 0) has no foot in range; the low end gives distance 12, then the high end
        // replaces it with parameter 10 and distance 2.
        if (distance < best.distance - Precision::Confusion())
            best = {end, distance};
    }
    return best;
}

}  // namespace qzmodel
