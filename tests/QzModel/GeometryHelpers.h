// Small builders of the records the geometry tests pass (vectors, axes, bases) and their
// comparisons, each an assertion result naming the member that differs.
#pragma once

#include "QzModel/PK.h"
#include "PKHelpers.h"
#include "support/ShapeChecks.h"

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace vt {

// Builds PK vectors, axes and bases from plain numbers or OpenCASCADE values, and compares them
// within a tolerance. The comparisons return a gtest assertion result, so a failed check prints
// the values, and SameBasis builds on SameVector to add which part of the basis was wrong.
inline PK_VECTOR_t Vec(double x, double y, double z) {
    return PK_VECTOR_t{{x, y, z}};
}
inline PK_AXIS1_sf_t Axis1(PK_VECTOR_t location, PK_VECTOR_t axis) {
    return PK_AXIS1_sf_t{location, axis};
}
inline PK_AXIS2_sf_t Axis2(PK_VECTOR_t location, PK_VECTOR_t axis, PK_VECTOR_t ref) {
    return PK_AXIS2_sf_t{location, axis, ref};
}
inline PK_AXIS2_sf_t WorldBasis() {
    return Axis2(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0));
}
// A tilted right-handed basis away from the origin, so that mixed-up members show.
inline PK_AXIS2_sf_t TiltedBasis() {
    // With s the square root of one half, the axis (0, s, s) has length 1 and is perpendicular to
    // the reference direction (1, 0, 0).
    double s = std::sqrt(0.5);
    return Axis2(Vec(1, -2, 3), Vec(0, s, s), Vec(1, 0, 0));
}
inline PK_VECTOR_t VectorOfPoint(const gp_Pnt& p) {
    return PK_VECTOR_t{{p.X(), p.Y(), p.Z()}};
}
inline PK_VECTOR_t VectorOfVec(const gp_Vec& v) {
    return PK_VECTOR_t{{v.X(), v.Y(), v.Z()}};
}
inline gp_Pnt Pnt(const PK_VECTOR_t& v) {
    return gp_Pnt(v.coord[0], v.coord[1], v.coord[2]);
}

// The tolerance applies to each coordinate separately, not to the distance between the vectors.
// The first coordinate out of range ends the comparison, but the message prints both vectors
// whole.
inline ::testing::AssertionResult SameVector(const PK_VECTOR_t& actual, const PK_VECTOR_t& expected,
                                             double tolerance = 1e-9) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(actual.coord[i] - expected.coord[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << actual.coord[0] << ", " << actual.coord[1] << ", " << actual.coord[2]
                   << ") differs from (" << expected.coord[0] << ", " << expected.coord[1] << ", "
                   << expected.coord[2] << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameBasis(const PK_AXIS2_sf_t& actual,
                                            const PK_AXIS2_sf_t& expected) {
    // Compares location, axis and reference direction in that order and stops at the first that
    // differs, so a later difference is not reported.
    for (auto [a, e, name] :
         {std::tuple{actual.location, expected.location, "location"},
          std::tuple{actual.axis, expected.axis, "axis"},
          std::tuple{actual.ref_direction, expected.ref_direction, "ref_direction"}}) {
        auto same = SameVector(a, e);
        if (!same)
            return same << " in " << name;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vt
