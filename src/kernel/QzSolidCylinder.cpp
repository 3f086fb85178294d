// Solid cylinders on a rule-fixed frame. The kernel call is the only one that can refuse; its
// refusal leaves the partition as it was and answers 0.
#include "kernel/QzSolidCylinder.h"

#include "QzModel/PK_body.h"

#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRXform.h"

#include <cmath>

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// The guide vector with its part along the axis removed, scaled by |a|^2: (a x h) x a.
zRVector3<double> GuideAcrossAxis(const zRVector3<double>& a) {
    const double ax = a.X(), ay = a.Y(), az = a.Z();
    const bool guideIsY = std::fabs(ax) > std::fabs(ay) || std::fabs(az) > std::fabs(ay);
    if (guideIsY)
        return {-ax * ay, ax * ax + az * az, -ay * az};
    return {ay * ay + az * az, -ax * ay, -ax * az};
}

}  // namespace

void ReferenceDirectionForAxis(const double axis[3], double out[3]) {
    const zRVector3<double> a(axis[0], axis[1], axis[2]);
    const zRUnitVector3<double> guide(GuideAcrossAxis(a));
    const zRVector3<double> turned = zRXform::RotateAboutAxis(kQuarterTurn, guide) * a;
    zRUnitVector3<double>(turned).GetData(out);
}

cvBody MakeSolidCylinder(const double base[3], const double axis[3], double radius, double height) {
    PK_AXIS2_sf_t frame{};
    for (int i = 0; i < 3; ++i) {
        frame.location.coord[i] = base[i];
        frame.axis.coord[i] = axis[i];
    }
    ReferenceDirectionForAxis(axis, frame.ref_direction.coord);
    PK_BODY_t body = 0;
    if (PK_BODY_create_solid_cyl(radius, height, &frame, &body) != PK_ERROR_no_errors)
        return 0;
    return body;
}
