// The solid primitive requests (sphere, box, cylinder) and their replays. Each answers the new
// body's id, 0 on any failure: a refused length opens no transaction; a kernel refusal or a
// body the document does not take rolls the transaction back with nothing added.
#include <Varnholt/QzWeb.h>

#include "document/QzModelDoc.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeatureReplay.h"
#include "interface/QzInterfaceFrame.h"
#include "interface/feature/QzFeatureRequestFrame.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzSolidCylinder.h"

#include "QzModel/PK_body.h"
#include "QzModel/PK_surf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace {

using Params = QzDataProcessor;

// Makes the body in the document's partition; 0 when the kernel refused.
using MakeSolid = std::function<cvBody()>;

// Three numbers of the caller into the record; a null list stays zero (the request refuses it).
void CopyPoint(const double* from, double* to) {
    // Null has to be tolerated here because the request functions fill their records before
    // RequireList has looked at the caller's lists.
    if (from != nullptr) {
        std::copy(from, from + 3, to);
    }
}

// The unit vector of v; a vector of squared length below 1e-16 becomes the zero vector.
PK_VECTOR_t UnitVector(const double v[3]) {
    // The squared length is compared so that no root is taken of a tiny value; 1e-16 stands for a
    // length of 1e-8. {0, 0, 2} has squared length 4 and gives {0, 0, 1}, while {1e-9, 0, 0} has
    // 1e-18 and gives the zero vector. The test also keeps the division below from dividing by
    // zero.
    const double squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (squared < 1e-16) {
        // A zero direction is not reported here: it travels on to the kernel call, and only an
        // error from that call makes the request fail.
        return PK_VECTOR_t{{0.0, 0.0, 0.0}};
    }
    const double length = std::sqrt(squared);
    return PK_VECTOR_t{{v[0] / length, v[1] / length, v[2] / length}};
}

PK_VECTOR_t Vector(const double v[3]) {
    return PK_VECTOR_t{{v[0], v[1], v[2]}};
}

// Every length through ConvertInputLength with negatives refused, in order; the first refusal
// ends the conversion.
bool ConvertLengths(QzModelDoc* document, std::initializer_list<double*> lengths) {
    // Each length is converted in place through its pointer, and all_of stops at the first
    // refusal, so the lengths before it are already changed. Callers therefore pass pointers to
    // local copies, never to the values they record.
    return std::all_of(lengths.begin(), lengths.end(), [&](double* length) {
        return ConvertInputLength(document, false, true, length);
    });
}

// Steps after the conversion: partition, transaction, the body made and taken into the
// document, the feature added.
std::int64_t AddSolid(QzModelDoc* document, const QzFeatureKind& kind, const MakeSolid& make) {
    // The transaction must be open before make() runs, so that whatever the kernel creates falls
    // inside it. Every return that does not pass through a successful Succeed() leaves the
    // destructor to roll back.
    QzFeatureTransaction transaction(document, kind.transaction);
    const cvBody body = make();
    if (body == 0) {
        LogLine("\tThe kernel made no solid.");
        return 0;
    }
    // A body the document does not take is rolled back with the transaction's partition mark.
    const std::int64_t id = document->AddBody(body) ? QzModeler::UUID(body) : 0;
    // This line is written for a refused body too, then with id 0, and before the feature is
    // added. An id in the log is therefore no proof that the request succeeded.
    LogLine(FormatString("\tCreated Solid = %ld", static_cast<long>(id)));
    // The short circuit matters: Succeed() is called only for a body the document took, so no
    // feature is committed without its solid. If Succeed() refuses, the answer is 0 and the body
    // goes with the rollback.
    return id != 0 && transaction.Succeed() ? id : 0;
}

// The axis and reference direction are fixed to Z and X, since the shape of a sphere does not
// depend on its orientation; the caller supplies only centre and radius.
cvBody MakeSphere(const double center[3], double radius) {
    PK_SPHERE_sf_t form{};
    form.basis_set.location = Vector(center);
    form.basis_set.axis = PK_VECTOR_t{{0.0, 0.0, 1.0}};
    form.basis_set.ref_direction = PK_VECTOR_t{{1.0, 0.0, 0.0}};
    form.radius = radius;
    PK_SPHERE_t sphere = 0;
    PK_BODY_t body = 0;
    // The solid is asked for only when the sphere surface was created. A surface left behind by a
    // failing second call needs no cleanup here, because AddSolid answers the 0 by rolling back.
    if (PK_SPHERE_create(&form, &sphere) != PK_ERROR_no_errors ||
        PK_SPHERE_make_solid_body(sphere, &body) != PK_ERROR_no_errors) {
        return 0;
    }
    return body;
}

// Both directions are normalised, but nothing here checks that they are perpendicular. An error
// from the kernel for the basis or the sizes becomes 0, which AddSolid logs and rolls back.
cvBody MakeBox(const double origin[3], const double axis[3], const double referenceDirection[3],
               const double sizes[3]) {
    PK_AXIS2_sf_t basis{};
    basis.location = Vector(origin);
    basis.axis = UnitVector(axis);
    basis.ref_direction = UnitVector(referenceDirection);
    PK_BODY_t body = 0;
    if (PK_BODY_create_solid_block(sizes[0], sizes[1], sizes[2], &basis, &body) !=
        PK_ERROR_no_errors) {
        return 0;
    }
    return body;
}

// The unit vector is kept in a named local because MakeSolidCylinder receives a pointer into it,
// which must stay valid for the whole call.
cvBody MakeCylinder(const double base[3], const double axis[3], double radius, double height) {
    const PK_VECTOR_t unit = UnitVector(axis);
    return MakeSolidCylinder(base, unit.coord, radius, height);
}

// The replay goes through the exported request itself, so it meets the same checks, conversion and
// transaction as a first call. That is why the record must hold the radius as the caller gave it:
// a converted one would be converted a second time.
std::int64_t ReplaySphere(const Params::CreateSolidSphere_params& record,
                          const QzReplayContext& context) {
    return QzWeb_CreateSolidSphere(context.UserFor(record.userId), nullptr, record.center,
                                   record.radius);
}

std::int64_t ReplayBox(const Params::CreateSolidBox_params& record,
                       const QzReplayContext& context) {
    return QzWeb_CreateSolidBox(context.UserFor(record.userId), nullptr, record.origin,
                                record.axisDirection, record.referenceDirection, record.sizes);
}

std::int64_t ReplayCylinder(const Params::CreateSolidCylinder_params& record,
                            const QzReplayContext& context) {
    return QzWeb_CreateSolidCylinder(context.UserFor(record.userId), nullptr, record.baseCenter,
                                     record.axisDirection, record.radius, record.height);
}

// The enumerator must be the one that the matching request gives to QzFeatureKindOf, and the
// record type the one it packs. A new primitive needs its own line here as well as its own
// request.
QZ_REPLAY(QzWebAPI_CreateSolidSphere,
          (ReplayRecord<Params::CreateSolidSphere_params, ReplaySphere>));
QZ_REPLAY(QzWebAPI_CreateSolidBox, (ReplayRecord<Params::CreateSolidBox_params, ReplayBox>));
QZ_REPLAY(QzWebAPI_CreateSolidCylinder,
          (ReplayRecord<Params::CreateSolidCylinder_params, ReplayCylinder>));

}  // namespace

extern "C" {

VARNHOLT_API int64_t QzWeb_CreateSolidSphere(uint32_t user, void* /*reserved*/,
                                             const double center[3], double radius) {
    constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_CreateSolidSphere);
    Params::CreateSolidSphere_params record;
    CopyPoint(center, record.center);
    // The unconverted radius is recorded; the conversion in the work below acts on a separate
    // copy.
    record.radius = radius;
    return RunFeatureRequest(
        QzFrameOf("QzWeb_CreateSolidSphere"), user, kind, PackageFeatureRecord(record, user),
        [&](QzRequestFrame& frame) -> std::int64_t {
            QzModelDoc* document = frame.Document();
            double size = radius;
            // The null check comes first because MakeSphere reads three numbers from center. Both
            // checks stand before AddSolid, so a refusal here opens no transaction.
            if (!RequireList(3, center, "center") || !ConvertLengths(document, {&size})) {
                return 0;
            }
            // The lambda captures locals by reference, which holds because AddSolid calls it
            // before returning and does not store it.
            return AddSolid(document, kind, [&] { return MakeSphere(center, size); });
        });
}

VARNHOLT_API int64_t QzWeb_CreateSolidBox(uint32_t user, void* /*reserved*/, const double origin[3],
                                          const double axis[3], const double referenceDirection[3],
                                          const double sizes[3]) {
    constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_CreateSolidBox);
    Params::CreateSolidBox_params record;
    CopyPoint(origin, record.origin);
    CopyPoint(axis, record.axisDirection);
    CopyPoint(referenceDirection, record.referenceDirection);
    CopyPoint(sizes, record.sizes);
    return RunFeatureRequest(
        QzFrameOf("QzWeb_CreateSolidBox"), user, kind, PackageFeatureRecord(record, user),
        [&](QzRequestFrame& frame) -> std::int64_t {
            QzModelDoc* document = frame.Document();
            // The lists are checked in turn and the first missing one ends the request, so the
            // copies and kernel calls below can read three numbers from each.
            if (!RequireList(3, origin, "origin") || !RequireList(3, axis, "axis") ||
                !RequireList(3, referenceDirection, "refDirection") ||
                !RequireList(3, sizes, "sizes")) {
                return 0;
            }
            // The caller's sizes are const and the conversion writes in place, hence the local
            // copy. It is made after the null checks, since CopyPoint would leave the array
            // uninitialised for a null list.
            double converted[3];
            CopyPoint(sizes, converted);
            if (!ConvertLengths(document, {&converted[0], &converted[1], &converted[2]})) {
                return 0;
            }
            return AddSolid(document, kind,
                            [&] { return MakeBox(origin, axis, referenceDirection, converted); });
        });
}

VARNHOLT_API int64_t QzWeb_CreateSolidCylinder(uint32_t user, void* /*reserved*/,
                                               const double base[3], const double axis[3],
                                               double radius, double height) {
    constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_CreateSolidCylinder);
    Params::CreateSolidCylinder_params record;
    CopyPoint(base, record.baseCenter);
    CopyPoint(axis, record.axisDirection);
    record.radius = radius;
    record.height = height;
    return RunFeatureRequest(
        QzFrameOf("QzWeb_CreateSolidCylinder"), user, kind, PackageFeatureRecord(record, user),
        [&](QzRequestFrame& frame) -> std::int64_t {
            QzModelDoc* document = frame.Document();
            // Radius and height are converted as copies in this order; a refused radius ends the
            // request before the height is looked at.
            double size = radius;
            double length = height;
            if (!RequireList(3, base, "base") || !RequireList(3, axis, "axis") ||
                !ConvertLengths(document, {&size, &length})) {
                return 0;
            }
            return AddSolid(document, kind, [&] { return MakeCylinder(base, axis, size, length); });
        });
}

}  // extern "C"
