// Conversion between the PK standard forms (the _sf_t records) and OpenCASCADE geometry.
// A form that describes no valid geometry throws PkFailure (bad_value or cant_be_periodic).
#pragma once

#include "EntityTable.h"
#include "QzModel/PK_geom.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <vector>

namespace qzmodel {

// ---- vectors and frames ----
gp_Pnt PntOf(const PK_VECTOR_t& vector);
gp_Vec VecOf(const PK_VECTOR_t& vector);
inline PK_VECTOR_t VectorOf(const gp_XYZ& xyz) {
    return PK_VECTOR_t{{xyz.X(), xyz.Y(), xyz.Z()}};
}
inline PK_VECTOR_t VectorOf(const gp_Pnt& point) {
    return VectorOf(point.XYZ());
}
inline PK_VECTOR_t VectorOf(const gp_Vec& vec) {
    return VectorOf(vec.XYZ());
}
inline PK_VECTOR_t VectorOf(const gp_Dir& dir) {
    return VectorOf(dir.XYZ());
}
// A unit direction; a (nearly) zero vector is refused with bad_value.
gp_Dir DirectionOf(const PK_VECTOR_t& vector);
gp_Ax1 AxisOf(const PK_AXIS1_sf_t& axis);
PK_AXIS1_sf_t Axis1Of(const gp_Ax1& axis);
// The axis and the reference direction must be perpendicular (bad_value otherwise).
gp_Ax2 FrameOf(const PK_AXIS2_sf_t& basis);
PK_AXIS2_sf_t BasisOf(const gp_Ax2& frame);
PK_AXIS2_sf_t BasisOf(const gp_Ax3& frame);

// ---- curves ----
Handle(Geom_Line) LineFromForm(const PK_LINE_sf_t& form);
PK_LINE_sf_t FormOf(const Geom_Line& line);
Handle(Geom_Circle) CircleFromForm(const PK_CIRCLE_sf_t& form);
PK_CIRCLE_sf_t FormOf(const Geom_Circle& circle);
// An ellipse as OpenCASCADE holds it (major radius first) and the PK parameter's shift against
// the held one's: pi/2 when R2 is the larger radius, whose axes are then swapped.
struct HeldEllipse {
    Handle(Geom_Ellipse) curve;
    double shift = 0.0;
};
HeldEllipse EllipseFromForm(const PK_ELLIPSE_sf_t& form);
PK_ELLIPSE_sf_t FormOf(const Geom_Ellipse& ellipse, double shift = 0.0);
// A curve entity's PK parameter minus its OpenCASCADE curve's.
double CurveShiftOf(PK_CURVE_t curve);
inline PK_INTERVAL_t Shifted(const PK_INTERVAL_t& interval, double shift) {
    return PK_INTERVAL_t{{interval.value[0] + shift, interval.value[1] + shift}};
}

// A B-curve's content with the layer's own arrays (a record hands out kernel copies).
struct BCurveData {
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    bool closed = false;
    std::vector<double> vertices;  // x*w, y*w, z*w, w per vertex when rational, else x, y, z
    std::vector<int> multiplicities;
    std::vector<double> knots;
    int Dimension() const { return rational ? 4 : 3; }
    int VertexCount() const { return static_cast<int>(vertices.size()) / Dimension(); }
};
// Periodic forms that cannot be made periodic throw cant_be_periodic; other faults bad_value.
Handle(Geom_BSplineCurve) BCurveFromForm(const PK_BCURVE_sf_t& form);
BCurveData DataOf(const Geom_BSplineCurve& curve);

// ---- surfaces ----
Handle(Geom_Plane) PlaneFromForm(const PK_PLANE_sf_t& form);
PK_PLANE_sf_t FormOf(const Geom_Plane& plane);
Handle(Geom_CylindricalSurface) CylinderFromForm(const PK_CYL_sf_t& form);
PK_CYL_sf_t FormOf(const Geom_CylindricalSurface& cylinder);
Handle(Geom_ConicalSurface) ConeFromForm(const PK_CONE_sf_t& form);
PK_CONE_sf_t FormOf(const Geom_ConicalSurface& cone);
Handle(Geom_SphericalSurface) SphereFromForm(const PK_SPHERE_sf_t& form);
PK_SPHERE_sf_t FormOf(const Geom_SphericalSurface& sphere);
Handle(Geom_ToroidalSurface) TorusFromForm(const PK_TORUS_sf_t& form);
PK_TORUS_sf_t FormOf(const Geom_ToroidalSurface& torus);

// ---- transforms ----
gp_Trsf TransformFromForm(const PK_TRANSF_sf_t& form);
PK_TRANSF_sf_t FormOf(const gp_Trsf& transform);

// The curve under a trimmed wrapper (edges' curves may come trimmed).
Handle(Geom_Curve) Unwrapped(const Handle(Geom_Curve) & curve);
Handle(Geom_Surface) Unwrapped(const Handle(Geom_Surface) & surface);

}  // namespace qzmodel

namespace qzmodel {

// The geometry of a tag known to be of class cls, as OpenCASCADE type T (wrong_class otherwise).
template <class T>
Handle(T) CurveAs(PK_CURVE_t tag, PK_CLASS_t cls) {
    RecordOfClass(tag, cls);
    Handle(T) typed = Handle(T)::DownCast(Unwrapped(CurveOf(tag)));
    Require(!typed.IsNull(), PK_ERROR_wrong_class, tag);
    return typed;
}

template <class T>
Handle(T) SurfaceAs(PK_SURF_t tag, PK_CLASS_t cls) {
    RecordOfClass(tag, cls);
    Handle(T) typed = Handle(T)::DownCast(Unwrapped(SurfaceOf(tag)));
    Require(!typed.IsNull(), PK_ERROR_wrong_class, tag);
    return typed;
}

// The create and ask functions of one standard-form family. create refuses null pointers and
// makes the entity from MAKE's geometry through CREATE; ask reads the form back from the
// geometry AS finds for the tag (wrong_class for a tag of another class).
#define QZ_FORM_FAMILY(NAME, FORM, CLASS, TYPE, MAKE, CREATE, AS)           \
    PK_ERROR_code_t NAME##_create(const FORM* form, PK_ENTITY_t* entity) {  \
        return qzmodel::Guarded(#NAME "_create", [&] {                      \
            qzmodel::RequireArgument(form);                                 \
            qzmodel::RequireArgument(entity);                               \
            *entity = qzmodel::CREATE(qzmodel::MAKE(*form));                \
        });                                                                 \
    }                                                                       \
    PK_ERROR_code_t NAME##_ask(PK_ENTITY_t entity, FORM* form) {            \
        return qzmodel::Guarded(                                            \
            #NAME "_ask",                                                   \
            [&] {                                                           \
                qzmodel::RequireArgument(form);                             \
                *form = qzmodel::FormOf(*qzmodel::AS<TYPE>(entity, CLASS)); \
            },                                                              \
            entity);                                                        \
    }

// An interval with finite ends, low below high (bad_value otherwise).
void RequireInterval(const PK_INTERVAL_t& interval);

// The parameter in [low, high] of the curve point nearest to the point, and its distance; the
// ends count (no perpendicular foot reaches them) unless infinite. Distance infinite: none found.
struct Nearest {
    double parameter = 0.0;
    double distance = 0.0;
};
Nearest NearestOnCurve(const Handle(Geom_Curve) & curve, const gp_Pnt& point, double low,
                       double high);
inline Nearest NearestOnCurve(const Handle(Geom_Curve) & curve, const gp_Pnt& point) {
    return NearestOnCurve(curve, point, curve->FirstParameter(), curve->LastParameter());
}

// Kernel arrays handed out by one call: freed again unless the call reaches Release().
class KernelArrays {
public:
    KernelArrays() = default;
    KernelArrays(const KernelArrays&) = delete;
    KernelArrays& operator=(const KernelArrays&) = delete;
    ~KernelArrays() {
        for (void* block : blocks_)
            FreeKernel(block);
    }
    template <class T>
    T* Copy(const std::vector<T>& values) {
        T* block = KernelCopy(values.data(), values.size());
        if (block)
            blocks_.push_back(block);
        return block;
    }
    void Release() { blocks_.clear(); }

private:
    std::vector<void*> blocks_;
};

}  // namespace qzmodel
