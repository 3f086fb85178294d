// The PK surface family: analytic, swept, spun and offset surfaces, their standard forms,
// parameters and evaluation. Every function answers an error code; a refusal creates nothing.
#include "GeometryForms.h"
#include "QzModel/PK_geom.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLib.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Precision.hxx>

#include <cmath>

using namespace qzmodel;

namespace {

// Creates, reads back and evaluates surface entities held as OpenCASCADE geometry. The create
// calls copy their input geometry before wrapping it in a new surface, and the ask calls copy the
// basis out again, so the two sides share no geometry object. Evaluation takes one of two paths by
// the total order asked, and both get their normal from NormalFrom. Outputs are written after the
// steps that can refuse. This constant caps the derivative order in u and in v separately and
// sizes the evaluation buffer.
constexpr int kMaxSurfaceDerivatives = 4;

// Copy() answers a handle to the general geometry class, so the result is cast back to a curve.
// Without the copy, a later change to the source curve would also reshape the surface built on it.
Handle(Geom_Curve) CopiedCurve(PK_CURVE_t curve) {
    return Handle(Geom_Curve)::DownCast(CurveOf(curve)->Copy());
}

// The period is forced to zero when the direction is not periodic, whatever was passed. A
// cylinder's u gives range 0 to 2 pi, periodic, period 2 pi, closed.
PK_PARAM_sf_t ParamOf(double first, double last, bool periodic, double period, bool closed) {
    PK_PARAM_sf_t param{};
    param.range = PK_INTERVAL_t{{first, last}};
    param.is_periodic = periodic ? PK_LOGICAL_true : PK_LOGICAL_false;
    param.period = periodic ? period : 0.0;
    param.is_closed = closed ? PK_LOGICAL_true : PK_LOGICAL_false;
    return param;
}

// The normal from the first derivatives at (u, v); at a pole (a sphere's, a cone's apex), where
// they are parallel, the limit of the neighbouring normals.
gp_Dir NormalFrom(const Handle(Geom_Surface) & surface, double u, double v, const gp_Vec& du,
                  const gp_Vec& dv) {
    // |du x dv| > 1e-12 max(1, |du| |dv|), squared: one square root fewer for each side.
    gp_Vec cross = du.Crossed(dv);
    // With |du| = |dv| = 1000 the right side is 1e-24 * 1e12 = 1e-12, so the cross product must be
    // longer than 1e-6, a sine of 1e-12 between the two. When the product of the lengths is below
    // 1, the max keeps an absolute floor of 1e-12, so tiny derivatives count as degenerate too.
    if (cross.SquareMagnitude() >
        1e-24 * std::max(1.0, du.SquareMagnitude() * dv.SquareMagnitude()))
        return gp_Dir(cross);
    gp_Dir normal;
    // A status above 1 is taken as no usable normal and refuses the whole evaluation.
    int status = GeomLib::NormEstim(surface, gp_Pnt2d(u, v), Precision::Confusion(), normal);
    Require(status <= 1, PK_ERROR_bad_value);
    return normal;
}

// Costs a D1 call of its own, so it serves the higher orders only; FirstOrderAnswer passes the
// derivatives it already has to NormalFrom.
gp_Dir NormalAt(const Handle(Geom_Surface) & surface, double u, double v) {
    gp_Vec du, dv;
    gp_Pnt point;
    surface->D1(u, v, point, du, dv);
    return NormalFrom(surface, u, v, du, dv);
}

// The position and the asked derivatives, u fastest: those of order two or less from one call,
// higher ones one by one.
void EvaluateSurface(const Handle(Geom_Surface) & s, double u, double v, int n_u, int n_v,
                     PK_VECTOR_t* values) {
    gp_Pnt point;
    gp_Vec du, dv, duu, dvv, duv;
    // The sum decides, not the larger count: n_u = n_v = 1 needs the mixed derivative duv and so
    // D2. Sums above 2 also stop at D2, and the loop fetches the rest with DN.
    const int order = std::min(n_u + n_v, 2);
    if (order == 0)
        s->D0(u, v, point);
    else if (order == 1)
        s->D1(u, v, point, du, dv);
    else
        s->D2(u, v, point, du, dv, duu, dvv, duv);
    for (int j = 0; j <= n_v; ++j)
        for (int i = 0; i <= n_u; ++i) {
            // For n_u = 2, n_v = 1 the order is P, du, duu, dv, duv, duuv; the last has i + j = 3
            // and comes from DN. In the final branch i + j is 1 or 2, so i == 2 implies j == 0,
            // and what remains after the four tests is i = j = 1.
            PK_VECTOR_t& value = values[i + (n_u + 1) * j];
            if (i + j == 0)
                value = VectorOf(point);
            else if (i + j > 2)
                value = VectorOf(s->DN(u, v, i, j));
            else
                value = VectorOf(i == 1 && j == 0   ? du
                                 : i == 0 && j == 1 ? dv
                                 : i == 2           ? duu
                                 : j == 2           ? dvv
                                                    : duv);
        }
}

// The position, the one first derivative asked (if any) and the normal from one D1 call.
gp_Dir FirstOrderAnswer(const Handle(Geom_Surface) & s, double u, double v, int n_u, int n_v,
                        PK_VECTOR_t* p) {
    gp_Pnt point;
    gp_Vec du, dv;
    // Needs n_u + n_v <= 1. The single derivative belongs at index 1 in either direction, since 0
    // + (0 + 1) * 1 is also 1, which matches the layout of EvaluateSurface. The normal is found
    // before p is written, so a refusal there leaves p untouched.
    s->D1(u, v, point, du, dv);
    gp_Dir normal = NormalFrom(s, u, v, du, dv);
    p[0] = VectorOf(point);
    if (n_u + n_v == 1)
        p[1] = VectorOf(n_u == 1 ? du : dv);
    return normal;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- analytic surfaces
#define QZ_SURFACE_FAMILY(NAME, FORM, CLASS, TYPE, MAKE) \
    QZ_FORM_FAMILY(NAME, FORM, CLASS, TYPE, MAKE, CreateSurfaceEntity, SurfaceAs)

QZ_SURFACE_FAMILY(PK_PLANE, PK_PLANE_sf_t, PK_CLASS_plane, Geom_Plane, PlaneFromForm)
QZ_SURFACE_FAMILY(PK_CYL, PK_CYL_sf_t, PK_CLASS_cyl, Geom_CylindricalSurface, CylinderFromForm)
QZ_SURFACE_FAMILY(PK_CONE, PK_CONE_sf_t, PK_CLASS_cone, Geom_ConicalSurface, ConeFromForm)
QZ_SURFACE_FAMILY(PK_SPHERE, PK_SPHERE_sf_t, PK_CLASS_sphere, Geom_SphericalSurface, SphereFromForm)
QZ_SURFACE_FAMILY(PK_TORUS, PK_TORUS_sf_t, PK_CLASS_torus, Geom_ToroidalSurface, TorusFromForm)
#undef QZ_SURFACE_FAMILY

// ---------------------------------------------------------------- surfaces built on curves and
// surfaces
PK_ERROR_code_t PK_SWEPT_create(const PK_SWEPT_sf_t* swept_sf, PK_SWEPT_t* swept) {
    // The tag after the body is evaluated before the body runs its null check, hence the test on
    // the pointer there; the other create calls do the same.
    return Guarded(
        "PK_SWEPT_create",
        [&] {
            RequireArgument(swept_sf);
            RequireArgument(swept);
            gp_Dir direction = DirectionOf(swept_sf->direction);
            *swept = CreateSurfaceEntity(
                new Geom_SurfaceOfLinearExtrusion(CopiedCurve(swept_sf->curve), direction));
        },
        swept_sf ? swept_sf->curve : 0);
}

PK_ERROR_code_t PK_SWEPT_ask(PK_SWEPT_t swept, PK_SWEPT_sf_t* swept_sf) {
    return Guarded(
        "PK_SWEPT_ask",
        [&] {
            RequireArgument(swept_sf);
            auto surface = SurfaceAs<Geom_SurfaceOfLinearExtrusion>(swept, PK_CLASS_swept);
            // Read before the curve entity is created, so that only a plain assignment is left
            // once the new entity exists.
            PK_VECTOR1_t direction = VectorOf(surface->Direction());
            swept_sf->curve =
                CreateCurveEntity(Handle(Geom_Curve)::DownCast(surface->BasisCurve()->Copy()));
            swept_sf->direction = direction;
        },
        swept);
}

PK_ERROR_code_t PK_SPUN_create(const PK_SPUN_sf_t* spun_sf, PK_SPUN_t* spun) {
    return Guarded(
        "PK_SPUN_create",
        [&] {
            RequireArgument(spun_sf);
            RequireArgument(spun);
            // On the resulting surface u is the angle about the axis and v the curve's own
            // parameter; on a swept surface u is the curve's parameter and v the distance along
            // the direction.
            gp_Ax1 axis = AxisOf(spun_sf->axis);
            *spun = CreateSurfaceEntity(
                new Geom_SurfaceOfRevolution(CopiedCurve(spun_sf->curve), axis));
        },
        spun_sf ? spun_sf->curve : 0);
}

PK_ERROR_code_t PK_SPUN_ask(PK_SPUN_t spun, PK_SPUN_sf_t* spun_sf) {
    return Guarded(
        "PK_SPUN_ask",
        [&] {
            RequireArgument(spun_sf);
            auto surface = SurfaceAs<Geom_SurfaceOfRevolution>(spun, PK_CLASS_spun);
            PK_AXIS1_sf_t axis = Axis1Of(surface->Axis());
            spun_sf->curve =
                CreateCurveEntity(Handle(Geom_Curve)::DownCast(surface->BasisCurve()->Copy()));
            spun_sf->axis = axis;
        },
        spun);
}

PK_ERROR_code_t PK_OFFSET_create(const PK_OFFSET_sf_t* offset_sf, PK_OFFSET_t* offset) {
    return Guarded(
        "PK_OFFSET_create",
        [&] {
            RequireArgument(offset_sf);
            RequireArgument(offset);
            // Zero and negative distances pass; a negative one offsets against the basis surface's
            // du x dv.
            Require(std::isfinite(offset_sf->offset_distance), PK_ERROR_bad_value);
            Handle(Geom_Surface) basis =
                Handle(Geom_Surface)::DownCast(SurfaceOf(offset_sf->underlying_surface)->Copy());
            *offset =
                CreateSurfaceEntity(new Geom_OffsetSurface(basis, offset_sf->offset_distance));
        },
        offset_sf ? offset_sf->underlying_surface : 0);
}

PK_ERROR_code_t PK_OFFSET_ask(PK_OFFSET_t offset, PK_OFFSET_sf_t* offset_sf) {
    return Guarded(
        "PK_OFFSET_ask",
        [&] {
            RequireArgument(offset_sf);
            auto surface = SurfaceAs<Geom_OffsetSurface>(offset, PK_CLASS_offset);
            double distance = surface->Offset();
            offset_sf->underlying_surface = CreateSurfaceEntity(
                Handle(Geom_Surface)::DownCast(surface->BasisSurface()->Copy()));
            offset_sf->offset_distance = distance;
        },
        offset);
}

// ---------------------------------------------------------------- parameters and evaluation
PK_ERROR_code_t PK_SURF_ask_params(PK_SURF_t surf, PK_PARAM_sf_t params[2]) {
    return Guarded(
        "PK_SURF_ask_params",
        [&] {
            RequireArgument(params);
            Handle(Geom_Surface) s = SurfaceOf(surf);
            double u1, u2, v1, v2;
            s->Bounds(u1, u2, v1, v2);
            // UPeriod and VPeriod throw on a direction that is not periodic, so they are called
            // only after the test. Infinite bounds are passed on here, unlike in
            // PK_SURF_ask_uvbox.
            params[0] = ParamOf(u1, u2, s->IsUPeriodic(), s->IsUPeriodic() ? s->UPeriod() : 0.0,
                                s->IsUClosed());
            params[1] = ParamOf(v1, v2, s->IsVPeriodic(), s->IsVPeriodic() ? s->VPeriod() : 0.0,
                                s->IsVClosed());
        },
        surf);
}

PK_ERROR_code_t PK_SURF_ask_uvbox(PK_SURF_t surf, PK_UVBOX_t* uvbox) {
    return Guarded(
        "PK_SURF_ask_uvbox",
        [&] {
            RequireArgument(uvbox);
            double u1, u2, v1, v2;
            SurfaceOf(surf)->Bounds(u1, u2, v1, v2);
            // One infinite bound refuses the whole box: a full cylinder fails on v although its u
            // is finite. A sphere passes and gives 0, -pi/2, 2 pi, pi/2, because the box holds
            // both lows before both highs while Bounds answers them by direction.
            for (double bound : {u1, u2, v1, v2})
                Require(!Precision::IsInfinite(bound), PK_ERROR_bad_value);
            *uvbox = PK_UVBOX_t{{u1, v1, u2, v2}};
        },
        surf);
}

PK_ERROR_code_t PK_SURF_eval_with_normal(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs,
                                         PK_LOGICAL_t triangular, PK_VECTOR_t* p,
                                         PK_VECTOR_t* normal) {
    return Guarded(
        "PK_SURF_eval_with_normal",
        [&] {
            RequireArgument(p);
            RequireArgument(normal);
            const GeometryData& held = GeometryOf(surf);
            const Handle(Geom_Surface)& s = held.surface;
            Require(!s.IsNull(), PK_ERROR_wrong_class, surf);
            Require(triangular == PK_LOGICAL_false, PK_ERROR_unsupported);
            // These limits keep the writes inside the local array below. Each count is checked
            // alone, so the total order can reach 8.
            Require(n_u_derivs >= 0 && n_u_derivs <= kMaxSurfaceDerivatives && n_v_derivs >= 0 &&
                        n_v_derivs <= kMaxSurfaceDerivatives,
                    PK_ERROR_bad_value);
            double u = uv.param[0], v = uv.param[1];
            Require(std::isfinite(u) && std::isfinite(v), PK_ERROR_bad_value);
            // The position alone or with one first derivative needs a single D1 call, normal
            // included.
            if (n_u_derivs + n_v_derivs <= 1) {
                *normal = VectorOf(FirstOrderAnswer(s, u, v, n_u_derivs, n_v_derivs, p));
                return;
            }
            gp_Dir n = NormalAt(s, u, v);
            // Room for 5 * 5 = 25 vectors. Results are gathered here and copied out only when
            // every derivative has succeeded; the caller's array must hold (n_u_derivs + 1) *
            // (n_v_derivs + 1) vectors.
            PK_VECTOR_t values[(kMaxSurfaceDerivatives + 1) * (kMaxSurfaceDerivatives + 1)];
            EvaluateSurface(s, u, v, n_u_derivs, n_v_derivs, values);
            std::copy(values, values + (n_u_derivs + 1) * (n_v_derivs + 1), p);
            *normal = VectorOf(n);
        },
        surf);
}

PK_ERROR_code_t PK_SURF_parameterise_vector(PK_SURF_t surf, PK_VECTOR_t position, PK_UV_t* uv) {
    return Guarded(
        "PK_SURF_parameterise_vector",
        [&] {
            RequireArgument(uv);
            Handle(Geom_Surface) s = SurfaceOf(surf);
            GeomAPI_ProjectPointOnSurf projection(PntOf(position), s);
            // The position need not lie on the surface: the parameters of the nearest projection
            // are answered, with no limit on its distance. Finding no projection at all is a
            // failure.
            Require(projection.IsDone() && projection.NbPoints() > 0, PK_ERROR_modelling_failed);
            double u = 0.0, v = 0.0;
            projection.LowerDistanceParameters(u, v);
            *uv = PK_UV_t{{u, v}};
        },
        surf);
}

}  // extern "C"
