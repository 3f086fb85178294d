// Solid cylinders: the reference-direction rule as a table (which guide each axis takes shows in
// where the quarter turn lands), its perpendicularity over many axes, and real cylinders whose
// side surface carries the rule's direction; a refused cylinder leaves the partition unchanged.
#include "kernel/QzSolidCylinder.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using vt::KernelSessionTest;

namespace {

using Vec = std::array<double, 3>;

// The result starts as nines, so a function that left its output unwritten would show up in every
// check, including the one that expects zeros.
Vec ReferenceFor(const Vec& axis) {
    Vec out{9, 9, 9};
    ReferenceDirectionForAxis(axis.data(), out.data());
    return out;
}

double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

TEST(ReferenceDirectionTest, GuideChoiceTable) {
    // Z and X take the guide Y, Y and (1, 1, 0) take X; the answer is the axis turned a quarter
    // turn (right hand) about the guide's part across the axis.
    struct Row {
        Vec axis;
        Vec expected;
    };
    // For Z the guide Y is already across the axis, and turning Z about Y gives Y x Z = (1, 0, 0).
    // For (1, 1, 0) the part of X across the axis runs along (1, -1, 0), and the turn gives (0, 0,
    // 1). The last row shows that the axis length drops out.
    const Row rows[] = {
        {{0, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, -1}},
        {{1, 1, 0}, {0, 0, 1}}, {{0, 0, 5}, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.axis[0] << "," << row.axis[1] << "," << row.axis[2]);
        const Vec out = ReferenceFor(row.axis);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], row.expected[i], 1e-12);
    }
}

TEST(ReferenceDirectionTest, ZeroAxisGivesZeroDirection) {
    const Vec out = ReferenceFor({0, 0, 0});
    // The comparison is exact: the zeros must be written, not just approached.
    EXPECT_EQ(out, (Vec{0, 0, 0}));
}

TEST(ReferenceDirectionTest, UnitAndPerpendicularForManyAxes) {
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 12; ++j) {
            // Dividing by 11 makes j = 0 and j = 11 land on the two poles, where the axis runs
            // along Z. The axes have length 3, so the unit check below also proves that the length
            // is removed.
            const double phi = 2 * std::numbers::pi * i / 24, theta = std::numbers::pi * j / 11;
            const Vec axis{3 * std::sin(theta) * std::cos(phi), 3 * std::sin(theta) * std::sin(phi),
                           3 * std::cos(theta)};
            const Vec out = ReferenceFor(axis);
            EXPECT_NEAR(Dot(out, axis), 0.0, 1e-12) << i << " " << j;
            EXPECT_NEAR(Dot(out, out), 1.0, 1e-12) << i << " " << j;
        }
    }
}

TEST_F(KernelSessionTest, SolidCylinderHasVolumeAndRuleFrame) {
    const Vec base{1, 2, 3};
    const Vec axes[] = {{0, 0, 1}, {1, 1, 0}, {0.3, -2, 0.5}};
    for (const Vec& axis : axes) {
        const double length = std::sqrt(Dot(axis, axis));
        // The cylinder is made from a unit axis, and the expected direction further down is taken
        // from the same vector.
        const Vec unitAxis{axis[0] / length, axis[1] / length, axis[2] / length};
        const cvBody body = MakeSolidCylinder(base.data(), unitAxis.data(), 0.5, 2.0);
        ASSERT_NE(body, 0);
        EXPECT_TRUE(vt::IsValidBody(body));
        // The volume is pi times radius squared times height: pi * 0.25 * 2, about 1.571.
        EXPECT_TRUE(vt::HasVolume(body, std::numbers::pi * 0.25 * 2.0));

        cvEntArray<cvFace> faces;
        ASSERT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
        int cylinders = 0;
        const Vec expected = ReferenceFor(unitAxis);
        for (cvFace face : faces) {
            PK_SURF_t surf = 0;
            PK_CLASS_t surfClass = 0;
            ASSERT_EQ(PK_FACE_ask_surf(face, &surf), PK_ERROR_no_errors);
            ASSERT_EQ(PK_ENTITY_ask_class(surf, &surfClass), PK_ERROR_no_errors);
            // The flat end faces lie on planes and are skipped; only the side surface carries the
            // reference direction under test.
            if (surfClass != PK_CLASS_cyl)
                continue;
            ++cylinders;
            PK_CYL_sf_t sf{};
            ASSERT_EQ(PK_CYL_ask(surf, &sf), PK_ERROR_no_errors);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(sf.basis_set.ref_direction.coord[i], expected[i], 1e-9);
        }
        // Without this count the test would pass even if no cylindrical face had been found and no
        // direction compared.
        EXPECT_EQ(cylinders, 1);
    }
}

TEST_F(KernelSessionTest, RefusedCylinderChangesNothing) {
    const Vec base{0, 0, 0}, axis{0, 0, 1};
    struct Row {
        double radius, height;
    };
    // A zero radius, a negative radius and a zero height must each answer 0, with nothing left
    // behind in the partition.
    for (const Row& row : {Row{0.0, 1.0}, Row{-1.0, 1.0}, Row{1.0, 0.0}}) {
        SCOPED_TRACE(::testing::Message() << row.radius << " x " << row.height);
        EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(), {
            EXPECT_EQ(MakeSolidCylinder(base.data(), axis.data(), row.radius, row.height), 0);
        });
    }
}
