// Helix sweeps of real profiles: coils whose volume is the profile's area times the helix length
// and whose hand shows in where the last quarter turn ends, a tapered twisted square, the radius
// taken from a rim point when the profile is centred on its axis, the option block, refusals
// that leave the partition as it was, and the session checks put back on every way out.
#include "kernel/QzCurveBodies.h"
#include "kernel/QzHelixSweep.h"
#include "kernel/QzModeler.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include "KernelOperationSupport.h"
#include "SeriousKernelErrors.h"
#include "TrimmedCurveLists.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace {

using vt::CurveList;
using vt::P3;
using vt::V3;

constexpr double kPi = 3.141592653589793;

class HelixBodyTest : public vt::EngineSessionTest {
protected:
    static PK_BODY_t Sheet(const CurveList& curves) {
        const PK_BODY_t sheet = QzModeler::CreateSheetFromSketch(curves, 1e-6);
        EXPECT_NE(sheet, 0);
        return sheet;
    }

    // A disc of radius 0.2 about (1, 0, 0) in the plane y = 0, which holds the z axis.
    static PK_BODY_t CoilProfile() {
        return Sheet(std::move(CurveList().Circle(P3(1, 0, 0), V3(1, 0, 0), V3(0, 0, 1), 0.2)));
    }

    // The square of side 2 about the z axis at z = 0.
    static PK_BODY_t CentredSquare() { return Sheet(vt::Square(-1, -1, 2)); }

    static PK_VECTOR_t CentreOfGravity(PK_BODY_t body) {
        const PK_TOPOL_eval_mass_props_o_t options;
        PK_VECTOR_t centre{};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, &options, nullptr, nullptr, &centre,
                                           nullptr, nullptr),
                  PK_ERROR_no_errors);
        return centre;
    }

    static PK_CURVE_t ZAxisLine() {
        const PK_LINE_sf_t form{{{{0, 0, 0}}, {{0, 0, 1}}}};
        PK_LINE_t line = 0;
        EXPECT_EQ(PK_LINE_create(&form, &line), PK_ERROR_no_errors);
        return line;
    }

    static std::pair<PK_LOGICAL_t, PK_LOGICAL_t> SessionChecks() {
        PK_LOGICAL_t continuity = 9, selfIntersection = 9;
        PK_SESSION_ask_check_continuity(&continuity);
        PK_SESSION_ask_check_self_int(&selfIntersection);
        return {continuity, selfIntersection};
    }
};

const double kOrigin[3] = {0, 0, 0};

TEST_F(HelixBodyTest, CoilVolumeIsProfileAreaTimesHelixLengthAndHandShows) {
    // 2.25 turns of pitch 0.5: the last quarter turn leaves the coil's centre of gravity on the
    // +y side for a right hand and on the -y side for a left hand.
    const double pitch = 0.5, turns = 2.25, length = pitch * turns;
    const double area = kPi * 0.2 * 0.2;
    const double helixLength = turns * std::sqrt(std::pow(2 * kPi, 2) + pitch * pitch);
    const double top[3] = {0, 0, length};
    for (bool rightHanded : {true, false}) {
        SCOPED_TRACE(rightHanded ? "right hand" : "left hand");
        const PK_BODY_t profile = CoilProfile();
        bool repaired = true;
        const int coil =
            MakeHelixBody(profile, kOrigin, top, &repaired, pitch, 0.0, rightHanded, 0.0, 0.0, 1.0);
        ASSERT_NE(coil, 0);
        EXPECT_FALSE(repaired);
        EXPECT_TRUE(vt::IsValidBody(coil));
        EXPECT_TRUE(vt::HasVolume(coil, area * helixLength, 0.01));
        const PK_VECTOR_t centre = CentreOfGravity(coil);
        EXPECT_GT(rightHanded ? centre.coord[1] : -centre.coord[1], 0.05);
        EXPECT_TRUE(vt::IsAlive(profile));
    }
}

TEST_F(HelixBodyTest, SuccessLeavesOnlyTheNewBodyBehind) {
    // The axis line and both helper wires are deleted: every new entity belongs to the coil.
    const PK_BODY_t profile = CoilProfile();
    const vt::PartitionImage before = vt::TakePartitionImage(partition_);
    const double top[3] = {0, 0, 1};
    const int coil = MakeHelixBody(profile, kOrigin, top, nullptr, 0.5, 0.0, true, 0.0, 0.0, 1.0);
    ASSERT_NE(coil, 0);
    const std::set<PK_ENTITY_t> outside = vt::NewEntitiesOutside(before, coil);
    EXPECT_TRUE(outside.empty()) << outside.size() << " new entities outside the coil, first tag "
                                 << (outside.empty() ? 0 : *outside.begin());
    EXPECT_EQ(vt::BodiesOf(partition_).size(), 2u);
}

TEST_F(HelixBodyTest, TaperScalesAboutTheRimOfACentredProfile) {
    // A square centred on its axis: its edge centre lies on the axis, so the radius sqrt(2)
    // comes from a corner. tan(taper) = r / L doubles the section over the length, half a turn:
    // the volume is A L (1 + s + s^2) / 3 = 4 * 2 * 7 / 3.
    const double length = 2.0, radius = std::sqrt(2.0);
    const double top[3] = {0, 0, length};
    const int body = MakeHelixBody(CentredSquare(), kOrigin, top, nullptr, 4.0, 0.0, true, 0.0,
                                   std::atan(radius / length), 1.0);
    ASSERT_NE(body, 0);
    EXPECT_TRUE(vt::IsValidBody(body));
    EXPECT_TRUE(vt::HasVolume(body, 4.0 * length * 7.0 / 3.0, 0.01));
}

TEST_F(HelixBodyTest, ProfileRangeFallsBackToTheFirstEndPointOffTheAxis) {
    const PK_CURVE_t axis = ZAxisLine();
    struct Row {
        const char* name;
        PK_BODY_t profile;
        double radius;
        P3 scaleCentre;
    };
    const Row rows[] = {
        {"disc beside the axis: its centre", CoilProfile(), 1.0, P3(1, 0, 0)},
        {"square about the axis: its first corner", CentredSquare(), std::sqrt(2.0),
         P3(NAN, NAN, NAN)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<PK_EDGE_t> edges = vt::EdgesOf(row.profile);
        const HelixProfileRange range = RangeProfileToAxis(int(edges.size()), edges.data(), axis);
        ASSERT_TRUE(range.found);
        EXPECT_NEAR(range.radius, row.radius, 1e-9);
        const P3 centre(range.scaleCentre.coord[0], range.scaleCentre.coord[1],
                        range.scaleCentre.coord[2]);
        if (std::isnan(row.scaleCentre.X())) {
            PK_VECTOR_t ends[2]{};
            ASSERT_EQ(PK_EDGE_ask_geometry(edges[0], PK_LOGICAL_false, nullptr, nullptr, ends,
                                           nullptr, nullptr),
                      PK_ERROR_no_errors);
            EXPECT_TRUE(vt::Near(centre, P3(ends[0].coord[0], ends[0].coord[1], ends[0].coord[2])));
        } else {
            EXPECT_TRUE(vt::Near(centre, row.scaleCentre, 1e-6));
        }
    }
    // A profile lying on the axis has no radius at all.
    CurveList onAxis;
    onAxis.Segment(P3(0, 0, 0), P3(0, 0, 1));
    const PK_BODY_t wire = MakeWireBodyFromCurves(onAxis, false, nullptr, nullptr, 1e-6);
    const std::vector<PK_EDGE_t> edges = vt::EdgesOf(wire);
    EXPECT_LE(RangeProfileToAxis(int(edges.size()), edges.data(), axis).radius, 1e-11);
}

TEST_F(HelixBodyTest, OptionBlockCarriesTheTwistAndOnlyWithATaperTheScale) {
    const HelixTwistLaw law = HelixTwist(2.0, 1.0, 0.5, 0.0, true);
    using M = vt::BlockMember;
    HelixSweepSettings settings(law, 1e-6);
    const PK_BODY_make_swept_body_o_t& o = settings.options;
    EXPECT_TRUE(vt::BlockHas(o, {{M::Token, 12, 21832},
                                 {M::Token, 16, 21573},
                                 {M::Token, 48, 2},
                                 {M::Token, 52, 3},
                                 {M::Token, 72, 2},
                                 {M::Double, 200, 1e-6},
                                 {M::Logical, 208, 1},
                                 {M::Token, 104, 21570},
                                 {M::Token, 112, 0},
                                 {M::Token, 212, 22542}}));
    EXPECT_EQ(std::vector<double>(o.twist_values, o.twist_values + 3),
              std::vector<double>(law.values.begin(), law.values.end()));
    EXPECT_EQ(std::vector<double>(o.twist_knots, o.twist_knots + 2),
              std::vector<double>(law.angles.begin(), law.angles.end()));
    EXPECT_EQ(std::vector<int>(o.twist_multiplicities, o.twist_multiplicities + 2),
              (std::vector<int>{3, 3}));
    EXPECT_EQ(vt::BlockValue<const void*>(o, 120), nullptr);

    // The scale values follow the path's vertex order: 1 at the start vertex, s at the other.
    settings.SetTaper({71, 72}, 72, 1.5, PK_VECTOR_t{{1, 2, 3}});
    EXPECT_TRUE(vt::BlockHas(o, {{M::Token, 104, 21571},
                                 {M::Token, 112, 2},
                                 {M::Token, 212, 22540},
                                 {M::Double, 216, 1},
                                 {M::Double, 224, 2},
                                 {M::Double, 232, 3}}));
    EXPECT_EQ(std::vector<int>(o.scale_vertices, o.scale_vertices + 2), (std::vector<int>{71, 72}));
    EXPECT_EQ(std::vector<double>(o.scale_values, o.scale_values + 2),
              (std::vector<double>{1.5, 1.0}));
}

TEST_F(HelixBodyTest, RefusedHelixChangesNothing) {
    const PK_BODY_t profile = CoilProfile();
    CurveList onAxis;
    onAxis.Segment(P3(0, 0, 0), P3(0, 0, 1));
    const PK_BODY_t axisWire = MakeWireBodyFromCurves(onAxis, false, nullptr, nullptr, 1e-6);
    const double top[3] = {0, 0, 1};
    struct Row {
        const char* name;
        PK_BODY_t profile;
        const double* end;
        double pitch, growth, taper, divisor;
    };
    const Row rows[] = {
        {"zero pitch", profile, top, 0.0, 0.0, 0.0, 1.0},
        {"negative pitch", profile, top, -0.5, 0.0, 0.0, 1.0},
        {"zero axis", profile, kOrigin, 0.5, 0.0, 0.0, 1.0},
        {"no real turn count (2aL + p^2 < 0)", profile, top, 0.5, -1.0, 0.0, 1.0},
        {"taper of a right angle", profile, top, 0.5, 0.0, kPi / 2, 1.0},
        {"taper beyond a right angle", profile, top, 0.5, 0.0, -2.0, 1.0},
        {"zero tolerance divisor", profile, top, 0.5, 0.0, 0.0, 0.0},
        {"negative tolerance divisor", profile, top, 0.5, 0.0, 0.0, -1.0},
        {"profile on the axis (no radius)", axisWire, top, 0.5, 0.0, 0.1, 1.0},
        {"missing profile", 999999, top, 0.5, 0.0, 0.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool repaired = true;
        EXPECT_PARTITION_UNCHANGED(partition_, {
            EXPECT_EQ(MakeHelixBody(row.profile, kOrigin, row.end, &repaired, row.pitch, row.growth,
                                    true, 0.0, row.taper, row.divisor),
                      0);
        });
        EXPECT_FALSE(repaired);
    }
}

TEST_F(HelixBodyTest, SessionChecksAreAsBeforeAfterSuccessAndFailure) {
    const PK_BODY_t profile = CoilProfile();
    const double top[3] = {0, 0, 1};
    const std::pair<PK_LOGICAL_t, PK_LOGICAL_t> settings[] = {
        {PK_LOGICAL_true, PK_LOGICAL_false},
        {PK_LOGICAL_false, PK_LOGICAL_true},
        {PK_LOGICAL_true, PK_LOGICAL_true},
    };
    for (const auto& [continuity, selfIntersection] : settings) {
        PK_SESSION_set_check_continuity(continuity);
        PK_SESSION_set_check_self_int(selfIntersection);
        EXPECT_NE(MakeHelixBody(profile, kOrigin, top, nullptr, 0.5, 0.0, true, 0.0, 0.0, 1.0), 0);
        EXPECT_EQ(SessionChecks(), std::make_pair(continuity, selfIntersection));
        // A missing profile fails after the checks were switched off, also when the kernel's
        // error is serious and throws through the call.
        EXPECT_EQ(MakeHelixBody(999999, kOrigin, top, nullptr, 0.5, 0.0, true, 0.0, 0.0, 1.0), 0);
        EXPECT_EQ(SessionChecks(), std::make_pair(continuity, selfIntersection));
        {
            const vt::SeriousKernelErrors serious;
            EXPECT_PARTITION_UNCHANGED(partition_, {
                EXPECT_EQ(
                    MakeHelixBody(999999, kOrigin, top, nullptr, 0.5, 0.0, true, 0.0, 0.0, 1.0), 0);
            });
        }
        EXPECT_EQ(SessionChecks(), std::make_pair(continuity, selfIntersection));
    }
}

}  // namespace
