// Points, transforms and the nearest-point query of the PK geometry family.
// Every function answers an error code; a refused form creates no entity.
#include "GeometryForms.h"
#include "QzModel/PK_geom.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Precision.hxx>

#include <algorithm>

using namespace qzmodel;

namespace {

// An infinite distance from NearestOnCurve means no point was found; the answer is then false and
// range stays untouched. The parameter written belongs to the curve handle passed in, so a caller
// working for an entity must still add that entity's shift.
bool RangeToCurve(const Handle(Geom_Curve) & curve, const gp_Pnt& point,
                  PK_range_vector_r_t& range) {
    Nearest nearest = NearestOnCurve(curve, point);
    if (Precision::IsInfinite(nearest.distance))
        return false;
    range.distance = nearest.distance;
    range.vector = VectorOf(curve->Value(nearest.parameter));
    range.parameters[0] = nearest.parameter;
    range.parameters[1] = 0.0;
    return true;
}

bool RangeToSurface(const Handle(Geom_Surface) & surface, const gp_Pnt& point,
                    PK_range_vector_r_t& range) {
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    // A projection can finish and still hold no point. The Lower queries throw on an empty result,
    // so both tests must come first.
    if (!projection.IsDone() || projection.NbPoints() == 0)
        return false;
    double u = 0.0, v = 0.0;
    projection.LowerDistanceParameters(u, v);
    range.distance = projection.LowerDistance();
    range.vector = VectorOf(surface->Value(u, v));
    range.parameters[0] = u;
    range.parameters[1] = v;
    return true;
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_POINT_create(const PK_POINT_sf_t* point_sf, PK_POINT_t* point) {
    return Guarded("PK_POINT_create", [&] {
        RequireArgument(point_sf);
        RequireArgument(point);
        *point = CreatePointEntity(PntOf(point_sf->position));
    });
}

PK_ERROR_code_t PK_POINT_ask(PK_POINT_t point, PK_POINT_sf_t* point_sf) {
    return Guarded(
        "PK_POINT_ask",
        [&] {
            RequireArgument(point_sf);
            point_sf->position = VectorOf(PointOf(point));
        },
        point);
}

PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* transf_sf, PK_TRANSF_t* transf) {
    return Guarded("PK_TRANSF_create", [&] {
        RequireArgument(transf_sf);
        RequireArgument(transf);
        *transf = CreateTransformEntity(TransformFromForm(*transf_sf));
    });
}

PK_ERROR_code_t PK_TRANSF_ask(PK_TRANSF_t transf, PK_TRANSF_sf_t* transf_sf) {
    return ValueQuery("PK_TRANSF_ask", transf, transf_sf,
                      [&] { return FormOf(TransformOf(transf)); });
}

PK_ERROR_code_t PK_TRANSF_create_reflection(PK_VECTOR_t position, PK_VECTOR_t normal,
                                            PK_TRANSF_t* transf) {
    return Guarded("PK_TRANSF_create_reflection", [&] {
        RequireArgument(transf);
        gp_Trsf mirror;
        // A gp_Ax2 makes this a mirror in the plane through position, across normal; a gp_Ax1
        // would give a half turn about an axis. With position (0, 0, 5) and normal (0, 0, 1), the
        // point (1, 2, 2) goes to (1, 2, 8).
        mirror.SetMirror(gp_Ax2(PntOf(position), DirectionOf(normal)));
        *transf = CreateTransformEntity(mirror);
    });
}

// The status leaves through ifail instead of a return value. The tag starts at zero and is set
// only once the entity exists, so a refused matrix puts 0 in transf.
void CRETFM(const double* matrix, PK_TRANSF_t* transf, int* ifail) {
    PK_TRANSF_t made = 0;
    PK_ERROR_code_t code = Guarded("CRETFM", [&] {
        RequireArgument(matrix);
        PK_TRANSF_sf_t form{};
        // The caller must supply sixteen doubles. They are copied in memory order, so element 1
        // lands in matrix[0][1] and nothing is transposed.
        std::copy(matrix, matrix + 16, &form.matrix[0][0]);
        made = CreateTransformEntity(TransformFromForm(form));
    });
    if (transf)
        *transf = made;
    if (ifail)
        *ifail = code;
}

PK_ERROR_code_t PK_GEOM_range_vector(PK_GEOM_t geom, PK_VECTOR_t vector,
                                     const PK_GEOM_range_vector_o_t* options, int* result,
                                     PK_range_vector_r_t* range) {
    return Guarded(
        "PK_GEOM_range_vector",
        [&] {
            RequireArgument(result);
            RequireArgument(range);
            gp_Pnt point = PntOf(vector);
            const Record& record = RecordOf(geom);
            PK_range_vector_r_t found{};
            bool ok = false;
            if (IsCurveClass(record.cls)) {
                ok = RangeToCurve(CurveOf(geom), point, found);
                // Turns the held curve's parameter into the entity's: 0.5 with a shift of 2 is
                // reported as 2.5. After a failed search the sum does not matter, because found is
                // dropped.
                found.parameters[0] += CurveShiftOf(geom);
            } else if (IsSurfaceClass(record.cls)) {
                ok = RangeToSurface(SurfaceOf(geom), point, found);
            } else {
                // Any class other than curve, surface or point is refused here, before result or
                // range is written. For a point the parameters keep the zeros found began with.
                Require(record.cls == PK_CLASS_point, PK_ERROR_wrong_class, geom);
                gp_Pnt position = PointOf(geom);
                found.distance = position.Distance(point);
                found.vector = VectorOf(position);
                ok = true;
            }
            *result = ok ? PK_range_result_found_c : PK_range_result_failed_c;
            // A search that finds nothing is reported through result, not as an error, and leaves
            // the caller's range as it was.
            if (ok)
                *range = found;
        },
        geom);
}

}  // extern "C"
